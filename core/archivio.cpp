#include "core/archivio.h"

#include <optional>

#include "core/avviso_salvataggio.h"
#include "core/formati.h"
#include "core/globali.h"
#include "core/regole.h"
#include "engine/files.h"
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

void copiaDanneggiato(const std::string& nome, const std::string& contenuto) {
    writeFile(nomeDaParte(nome, "damaged"), contenuto);
}

void spostaDaParte(const std::string& nome, const std::string& tipo) {
    engine::files().rename(nome, nomeDaParte(nome, tipo));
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
        blocchi[n] = {letti.nomi[n] ? *letti.nomi[n] : nomeNeutro(n), 2};
        if (!attivo || letti.stati[n] == 3) attivo = n;
    }
    if (!attivo) return false;
    blocchi[attivo].stato = 3;
    G.blocco = blocchi;
    return true;
}

// Missing, or empty, which reads the same.
bool vuotoOAssente(const std::string& nome) {
    const auto dimensione = engine::files().sizeOf(nome);
    return !engine::files().exists(nome) || (dimensione && *dimensione == 0);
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
    const auto& files = engine::files();
    const auto dimensione = files.sizeOf(nome);
    if (dimensione && *dimensione > kMassimoSalvataggio) {
        // Moved, not copied: a file this large would cost its size in memory and on the disk again.
        if (files.documentsKept()) spostaDaParte(nome, "damaged");
        return {false, ""};
    }
    auto contenuto = files.read(nome, engine::Folder::Documents, kMassimoSalvataggio);
    if (!contenuto || contenuto->empty()) return {false, ""};
    return {true, std::move(*contenuto)};
}

bool writeFile(const std::string& nome, const std::string& contenuto) {
    // Saves come often (one per cleared piece); a file that already holds exactly these bytes, as the profile
    // list mostly does, is left as it is.
    const auto& files = engine::files();
    if (const auto attuale = files.read(nome, engine::Folder::Documents, kMassimoSalvataggio);
        attuale && *attuale == contenuto)
        return true;
    if (files.write(nome, contenuto)) return true;
    segnalaSalvataggioFallito();
    return false;
}

bool scriviSuDisco(const std::string& nome, const std::string& contenuto) {
    const auto& files = engine::files();
    const auto attuale = files.read(nome, engine::Folder::Documents, kMassimoSalvataggio);
    if (attuale && *attuale == contenuto
            ? files.flush(nome)
            : files.write(nome, contenuto, engine::Folder::Documents, engine::Sync::ToDisk))
        return true;
    segnalaSalvataggioFallito();
    return false;
}

void deleteFile(const std::string& nome) {
    engine::files().remove(nome);
}

void salvaBlocchi() {
    writeFile(kFileBlocchi, scriviBlocchi(G.blocco));
}

void leggiBlocchi() {
    const auto [ok, contenuto] = readFile(kFileBlocchi);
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
    const auto [ok, contenuto] = readFile(nome);
    if (!ok) {
        // Nothing to read: the progress in memory becomes this profile's at its next save, unless a file it
        // could not read (one that was moved aside, or a read-only folder's) is still there.
        if (vuotoOAssente(nome)) G.progressoDi = n;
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
    if (files.exists(nome)) {
        const auto attuale = files.read(nome, engine::Folder::Documents, kMassimoSalvataggio);
        if (!attuale || *attuale != scriviProgresso(progressoInMemoria())) spostaDaParte(nome, "old");
    }
    G.progressoDi = n;
}

} // namespace velmi
