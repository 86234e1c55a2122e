#include "core/archivio.h"

#include "core/formati.h"
#include "core/globali.h"
#include "core/regole.h"
#include "engine/files.h"

namespace velmi {

namespace {

Progresso progressoInMemoria() {
    return {G.livelliStelle, G.livelliPunti, G.oggettiShop, G.badgeDati, G.puntiMagia, G.puntiStella};
}

void copiaDanneggiato(const std::string& nome, const std::string& contenuto) {
    writeFile(nome + ".damaged", contenuto);
}

} // namespace

std::string nomeFileDati(int n) {
    return "datiapp_" + std::to_string(n) + ".txt";
}

std::pair<bool, std::string> readFile(const std::string& nome) {
    auto contenuto = engine::files().read(nome);
    if (!contenuto || contenuto->empty()) return {false, ""};
    return {true, std::move(*contenuto)};
}

bool writeFile(const std::string& nome, const std::string& contenuto) {
    // Saves come often (one per cleared piece) and each write waits for the disk; a file that already holds
    // exactly these bytes, as the profile list mostly does, is left as it is.
    auto& files = engine::files();
    if (const auto attuale = files.read(nome); attuale && *attuale == contenuto) return true;
    return files.write(nome, contenuto);
}

void deleteFile(const std::string& nome) {
    engine::files().remove(nome);
}

void salvaBlocchi() {
    writeFile(kFileBlocchi, scriviBlocchi(G.blocco));
}

void leggiBlocchi() {
    const auto [ok, contenuto] = readFile(kFileBlocchi);
    if (ok) {
        if (const auto blocchi = leggiTestoBlocchi(contenuto)) {
            G.blocco = *blocchi;
            for (int i = 1; i <= kProfili; ++i) {
                if (G.blocco[i].stato == 3) leggiDati(i);
            }
        } else {
            copiaDanneggiato(kFileBlocchi, contenuto);
        }
    }
    aggiornaMondi();
}

void salvaDati(int n) {
    salvaBlocchi();
    writeFile(nomeFileDati(n), scriviProgresso(progressoInMemoria()));
}

void leggiDati(int n) {
    G.bloccoAttuale = n;
    G.nome = G.blocco[n].nome;
    const std::string nome = nomeFileDati(n);
    const auto [ok, contenuto] = readFile(nome);
    if (!ok) return;
    const auto letto = leggiTestoProgresso(contenuto);
    if (!letto) {
        copiaDanneggiato(nome, contenuto);
        return;
    }
    Progresso p = progressoInMemoria();
    applicaProgresso(*letto, p);
    G.livelliStelle = p.livelliStelle;
    G.livelliPunti = p.livelliPunti;
    G.oggettiShop = p.oggettiShop;
    G.badgeDati = p.badgeDati;
    G.puntiMagia = p.puntiMagia;
    G.puntiStella = p.puntiStella;
}

void resetArray() {
    const Globali nuovo;
    G.livelliStelle = nuovo.livelliStelle;
    G.livelliPunti = nuovo.livelliPunti;
    G.oggettiShop = nuovo.oggettiShop;
    G.puntiMagia = nuovo.puntiMagia;
    G.puntiStella = nuovo.puntiStella;
    G.mondiAttivi = nuovo.mondiAttivi;
    G.tidora = nuovo.tidora;
    G.livelliFiniti = nuovo.livelliFiniti;
}

} // namespace velmi
