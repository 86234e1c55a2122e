#include "core/archivio.h"

#include <map>
#include <optional>

#include "core/avviso_salvataggio.h"
#include "core/formati.h"
#include "core/globali.h"
#include "core/regole.h"
#include "engine/files.h"
#include "toolkit/base/stringhe.h"
#include "toolkit/base/testi.h"

namespace velmi {

namespace {

Progresso progressoInMemoria() {
    return {G.livelliStelle, G.livelliPunti, G.oggettiShop, G.badgeDati, G.puntiMagia, G.puntiStella};
}

void mettiInMemoria(const Progresso& p) {
    G.livelliStelle = p.livelliStelle;
    G.livelliPunti = p.livelliPunti;
    G.oggettiShop = p.oggettiShop;
    G.badgeDati = p.badgeDati;
    G.puntiMagia = p.puntiMagia;
    G.puntiStella = p.puntiStella;
}

// A free name beside `nome` for a copy kept aside: "<name>.<kind>", then "<name>.<kind>-2" and on, so an
// earlier copy is never replaced.
std::string nomeDaParte(const std::string& nome, const std::string& tipo) {
    const auto& files = engine::files();
    std::string candidato = nome + "." + tipo;
    for (int i = 2; files.exists(candidato) && i < 1000; ++i)
        candidato = nome + "." + tipo + "-" + std::to_string(i);
    return candidato;
}

// What a save failed to write, by file name: the bytes the file should hold now. Each later write of that
// name takes its place (or ends it, when it reaches the file), so what is retried is always the latest.
std::map<std::string, std::string> inSospeso;

void copiaDanneggiato(const std::string& nome, const std::string& contenuto) {
    writeFile(nomeDaParte(nome, "damaged"), contenuto);
}

bool spostaDaParte(const std::string& nome, const std::string& tipo) {
    // What was to be written under the name belonged to what is moved away, not to what comes next.
    inSospeso.erase(nome);
    return engine::files().rename(nome, nomeDaParte(nome, tipo));
}

// What reading a save file found.
enum class Esito {
    Letto,    // its bytes
    Assente,  // nothing there, or an empty file
    DaParte,  // something no save reads (too large, a folder, a FIFO, a file without read permission, a link
              // loop), now moved aside untouched: the name is free for a healthy file
    Bloccato, // the same, but it could not be moved: the name stays taken and no save can replace it
};

struct Lettura {
    Esito esito;
    std::string contenuto;
};

Lettura leggiSalvataggio(const std::string& nome) {
    // A save that failed holds what the file is to hold: the bytes on the disk are older (a profile switched
    // away and back while the disk was full finds its latest progress).
    if (const auto sospeso = inSospeso.find(nome); sospeso != inSospeso.end())
        return {Esito::Letto, sospeso->second};
    const auto& files = engine::files();
    const auto dimensione = files.sizeOf(nome);
    const bool enorme = dimensione && *dimensione > kMassimoSalvataggio;
    if (!enorme) {
        // Never waits: a FIFO in the file's place reads as no file at all.
        auto contenuto = files.read(nome, engine::Folder::Documents, kMassimoSalvataggio);
        if (contenuto && !contenuto->empty()) return {Esito::Letto, std::move(*contenuto)};
        if (contenuto || !files.isPresent(nome)) return {Esito::Assente, ""};
    }
    // Moved, not copied: a file this large would cost its size in memory and on the disk again, and one that
    // cannot be read cannot be copied.
    const bool spostato = files.documentsKept() && spostaDaParte(nome, enorme ? "damaged" : "unreadable");
    return {spostato ? Esito::DaParte : Esito::Bloccato, ""};
}

// The progress a file holds, read over the defaults of a new profile; nothing when it is missing or damaged
// (a damaged file is moved aside, so the slot is free for a new profile).
std::optional<Progresso> progressoDelFile(const std::string& nome) {
    const auto [ok, contenuto] = readFile(nome);
    if (!ok) return std::nullopt;
    const auto letto = leggiTestoProgresso(contenuto);
    if (!letto) {
        spostaDaParte(nome, "damaged");
        return std::nullopt;
    }
    const Globali nuovo;
    Progresso p{nuovo.livelliStelle, nuovo.livelliPunti, nuovo.oggettiShop,
                nuovo.badgeDati,     nuovo.puntiMagia,   nuovo.puntiStella};
    applicaProgresso(*letto, p);
    return p;
}

bool soloDefault(const Progresso& p) {
    const Globali nuovo;
    return p.livelliStelle == nuovo.livelliStelle && p.livelliPunti == nuovo.livelliPunti &&
           p.oggettiShop == nuovo.oggettiShop && p.badgeDati == nuovo.badgeDati &&
           p.puntiMagia == nuovo.puntiMagia;
}

// As many bytes as the name entry allows.
constexpr std::size_t kByteNomeRecuperato = 10;

// The length of the well-formed UTF-8 character at the start of `s` and its code point; 0 for a byte that
// begins none (a stray continuation byte, an overlong form, a surrogate half, a sequence cut short).
std::size_t carattereUTF8(std::string_view s, char32_t& codice) {
    const auto b = [&](std::size_t i) { return static_cast<unsigned char>(s[i]); };
    const unsigned char c = b(0);
    const std::size_t n = c < 0x80                 ? 1
                          : c >= 0xC2 && c <= 0xDF ? 2
                          : c >= 0xE0 && c <= 0xEF ? 3
                          : c >= 0xF0 && c <= 0xF4 ? 4
                                                   : 0;
    if (n == 0 || s.size() < n) return 0;
    codice = n == 1 ? c : c & (0x7F >> n);
    for (std::size_t i = 1; i < n; ++i) {
        if ((b(i) & 0xC0) != 0x80) return 0;
        codice = codice << 6 | (b(i) & 0x3F);
    }
    const char32_t minimo[] = {0, 0, 0x80, 0x800, 0x10000};
    if (codice < minimo[n] || codice > 0x10FFFF || (codice >= 0xD800 && codice <= 0xDFFF)) return 0;
    return n;
}

// Characters that show nothing of their own: controls (C0, DEL, C1), line and paragraph separators, the
// invisible format marks (zero widths, direction overrides, the byte-order mark) and non-characters.
bool stampabile(char32_t c) {
    if (c < 0x20 || (c >= 0x7F && c <= 0x9F)) return false;
    if ((c >= 0x200B && c <= 0x200F) || (c >= 0x2028 && c <= 0x202E) || (c >= 0x2060 && c <= 0x206F))
        return false;
    if (c == 0xFEFF || (c >= 0xFFF9 && c <= 0xFFFB) || (c >= 0xFDD0 && c <= 0xFDEF)) return false;
    return (c & 0xFFFE) != 0xFFFE;
}

// A name read out of a damaged list may hold anything the damage left: only its printable characters are
// kept (the Latin-1 vowels the screens repair, repaired first), as many whole ones as fit the name entry's
// ten bytes.
std::string nomeRecuperato(std::string_view grezzo) {
    const std::string testo = CodificaUTF8(grezzo);
    std::string_view resto = testo;
    std::string nome;
    while (!resto.empty()) {
        char32_t codice = 0;
        const std::size_t n = carattereUTF8(resto, codice);
        if (n == 0) {
            resto.remove_prefix(1);
            continue;
        }
        if (stampabile(codice)) {
            if (nome.size() + n > kByteNomeRecuperato) break;
            nome.append(resto.substr(0, n));
        }
        resto.remove_prefix(n);
    }
    return nome;
}

std::string nomeNeutro(int slot) {
    const std::string& testo =
        testi.contiene("testo_salvataggio_0003") ? testi["testo_salvataggio_0003"] : "";
    return (testo.empty() ? std::string("Player") : testo) + " " + std::to_string(slot);
}

// A list that is damaged or gone, beside progress files that still read: each file with progress of its own
// becomes a stored profile again, under the name the list still shows or a neutral one, and the one the list
// marked active (or else the first) is made active. The damaged list was kept aside before.
bool recuperaProfili(const std::optional<std::string>& lista) {
    const ProfiliLeggibili letti = lista ? leggiProfiliDanneggiati(*lista) : ProfiliLeggibili{};
    Blocchi blocchi;
    int attivo = 0;
    for (int n = 1; n <= kProfili; ++n) {
        const auto p = progressoDelFile(nomeFileDati(n));
        if (!p || soloDefault(*p)) continue;
        const std::string nome = letti.nomi[n] ? nomeRecuperato(*letti.nomi[n]) : "";
        blocchi[n] = {nome.empty() ? nomeNeutro(n) : nome, 2};
        if (!attivo || letti.stati[n] == 3) attivo = n;
    }
    if (!attivo) return false;
    blocchi[attivo].stato = 3;
    G.blocco = blocchi;
    return true;
}

// Missing, or empty, which reads the same. A link that leads nowhere is there: it is no save to write over.
bool vuotoOAssente(const std::string& nome) {
    const auto dimensione = engine::files().sizeOf(nome);
    return !engine::files().isPresent(nome) || (dimensione && *dimensione == 0);
}

void salva(int n, engine::Sync sync) {
    const std::string lista = scriviBlocchi(G.blocco);
    const std::string nome = nomeFileDati(n);
    const bool suo = G.progressoDi == n || vuotoOAssente(nome);
    if (sync == engine::Sync::ToDisk) {
        // The progress first: a power cut between the two leaves the new progress beside the old list, never
        // a list naming a profile whose file is not there yet.
        if (suo) scriviSuDisco(nome, scriviProgresso(progressoInMemoria()));
        scriviSuDisco(kFileBlocchi, lista);
    } else {
        writeFile(kFileBlocchi, lista);
        if (suo) writeFile(nome, scriviProgresso(progressoInMemoria()));
    }
    if (suo) G.progressoDi = n;
}

} // namespace

std::string nomeFileDati(int n) {
    return "datiapp_" + std::to_string(n) + ".txt";
}

std::pair<bool, std::string> readFile(const std::string& nome) {
    auto letto = leggiSalvataggio(nome);
    if (letto.esito != Esito::Letto) return {false, ""};
    return {true, std::move(letto.contenuto)};
}

namespace {

// The end of every save of one file: on the disk, or waiting to be tried again.
bool esitoScrittura(const std::string& nome, const std::string& contenuto, bool scritto) {
    if (scritto) {
        inSospeso.erase(nome);
        return true;
    }
    inSospeso[nome] = contenuto;
    segnalaSalvataggioFallito();
    return false;
}

} // namespace

bool writeFile(const std::string& nome, const std::string& contenuto) {
    // Saves come often (one per cleared piece); a file that already holds exactly these bytes, as the profile
    // list mostly does, is left as it is.
    const auto& files = engine::files();
    const auto attuale = files.read(nome, engine::Folder::Documents, kMassimoSalvataggio);
    return esitoScrittura(nome, contenuto,
                          (attuale && *attuale == contenuto) || files.write(nome, contenuto));
}

bool scriviSuDisco(const std::string& nome, const std::string& contenuto) {
    const auto& files = engine::files();
    const auto attuale = files.read(nome, engine::Folder::Documents, kMassimoSalvataggio);
    return esitoScrittura(
        nome, contenuto,
        attuale && *attuale == contenuto
            ? files.flush(nome)
            : files.write(nome, contenuto, engine::Folder::Documents, engine::Sync::ToDisk));
}

void deleteFile(const std::string& nome) {
    inSospeso.erase(nome);
    engine::files().remove(nome);
}

void riprovaSalvataggi() {
    if (inSospeso.empty()) return;
    // The progress first, the list last, as every save writes them.
    const auto daScrivere = inSospeso;
    for (const auto& [nome, contenuto] : daScrivere)
        if (nome != kFileBlocchi) scriviSuDisco(nome, contenuto);
    if (const auto lista = daScrivere.find(kFileBlocchi); lista != daScrivere.end())
        scriviSuDisco(lista->first, lista->second);
}

void azzeraSalvataggiInSospeso() {
    inSospeso.clear();
}

void salvaBlocchi() {
    writeFile(kFileBlocchi, scriviBlocchi(G.blocco));
}

void leggiBlocchi() {
    const auto [ok, contenuto] = readFile(kFileBlocchi); // an unreadable list is moved aside, as missing
    std::optional<Blocchi> blocchi;
    if (ok) blocchi = leggiTestoBlocchi(contenuto);
    if (blocchi) {
        G.blocco = *blocchi;
        bool attivo = false, salvati = false;
        for (const auto& slot : G.blocco) {
            attivo = attivo || slot.stato == 3;
            salvati = salvati || slot.stato == 2;
        }
        if (!attivo && salvati) {
            // A switch cut short between its two steps: the first stored profile takes over, and the list as
            // it was is kept beside it.
            copiaDanneggiato(kFileBlocchi, contenuto);
            for (auto& slot : G.blocco) {
                if (slot.stato == 2) {
                    slot.stato = 3;
                    break;
                }
            }
        }
    } else {
        if (ok) copiaDanneggiato(kFileBlocchi, contenuto);
        // Also with no list at all: the progress files may still hold profiles.
        if (!recuperaProfili(ok ? std::optional<std::string>(contenuto) : std::nullopt)) {
            aggiornaMondi();
            return;
        }
    }
    for (int i = 1; i <= kProfili; ++i) {
        if (G.blocco[i].stato == 3) leggiDati(i);
    }
    aggiornaMondi();
}

void salvaDati(int n) {
    salva(n, engine::Sync::Cached);
}

void salvaDatiSuDisco(int n) {
    salva(n, engine::Sync::ToDisk);
}

void leggiDati(int n) {
    G.bloccoAttuale = n;
    G.nome = G.blocco[n].nome;
    const std::string nome = nomeFileDati(n);
    const auto [esito, contenuto] = leggiSalvataggio(nome);
    switch (esito) {
    case Esito::Letto:
        break;
    case Esito::Assente:
        // Nothing to read: the progress in memory becomes this profile's at its next save.
        G.progressoDi = n;
        return;
    case Esito::DaParte:
        // What stood in the file's place is kept aside as it was; the profile goes on from a new game's
        // values, and its saves reach the file the next start reads.
        resetArray();
        G.progressoDi = n;
        return;
    case Esito::Bloccato:
        // Nothing can be read from that place nor written over it: the player hears it now, not at the next
        // start. Where the whole folder cannot be written the folder's own notice has said so.
        resetArray();
        if (engine::files().documentsKept()) segnalaProfiloNonSalvabile();
        return;
    }
    const auto letto = leggiTestoProgresso(contenuto);
    if (!letto) {
        // The damaged file is kept aside; the profile goes on from a new game's values, not from whatever
        // another profile left in memory.
        copiaDanneggiato(nome, contenuto);
        resetArray();
        G.progressoDi = n;
        return;
    }
    Progresso p = progressoInMemoria();
    applicaProgresso(*letto, p);
    mettiInMemoria(p);
    G.progressoDi = n;
}

void resetArray() {
    static_cast<Avanzamento&>(G) = {};
}

void prendiSlot(int n) {
    const std::string nome = nomeFileDati(n);
    const auto& files = engine::files();
    if (files.isPresent(nome)) {
        const auto attuale = files.read(nome, engine::Folder::Documents, kMassimoSalvataggio);
        if (!attuale || *attuale != scriviProgresso(progressoInMemoria())) spostaDaParte(nome, "old");
    }
    G.progressoDi = n;
}

} // namespace velmi
