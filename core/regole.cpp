#include "core/regole.h"

#include <climits>
#include <cmath>
#include <string>

#include "core/archivio.h"
#include "core/globali.h"
#include "engine/runtime.h"

namespace velmi {

namespace {

constexpr int kSoglie[kBadge] = {1, 1, 1, 1, 1, 1, 25000, 1, 50, 1, 6, 500, 100, 1000, 1,
                                 5, 1, 1, 1, 1, 1, 1,     1, 50, 2, 1, 25,  1,   1,    1};

void salvaProfiloAttivo() {
    salvaDati(G.bloccoAttuale);
}

// Counters never wrap: a sum past the largest integer the save file holds stays there.
int somma(int a, int b) {
    const long long s = static_cast<long long>(a) + b;
    return s > INT_MAX ? INT_MAX : s < 0 ? 0 : static_cast<int>(s);
}

// Worlds, levels, counters and objects come from the screens; a number outside its range is a broken
// contract, reported and ignored rather than read past the tables.
bool valido(int n, int massimo, const char* cosa) {
    if (n >= 1 && n <= massimo) return true;
    engine::reportContractError(std::string(cosa) + " " + std::to_string(n) + " is out of range");
    return false;
}

} // namespace

int sogliaBadge(int i) {
    return kSoglie[i - 1];
}

int calcolaStelleMondo(int w) {
    if (!valido(w, kMondi, "world")) return 0;
    int stelle = 0;
    for (const int s : G.livelliStelle[w])
        stelle += s;
    return stelle;
}

int calcolaMancanti(int w) {
    int stelle = 0;
    for (int m = 1; m < w; ++m)
        stelle += calcolaStelleMondo(m);
    return stelle;
}

int calcolaPercentule(int w) {
    return static_cast<int>(std::lround(calcolaStelleMondo(w) * 100.0 / 60.0));
}

int calcolaLivelliMondo(int w) {
    if (!valido(w, kMondi, "world")) return 0;
    int livelli = 0;
    for (const int s : G.livelliStelle[w])
        livelli += s > 0 ? 1 : 0;
    return livelli;
}

bool controllaTidora(int w) {
    return calcolaStelleMondo(w) >= 20;
}

bool mondoAttivoFC(int w) {
    if (!valido(w, kMondi, "world")) return false;
    if (w == kMondi) {
        for (int m = 1; m < kMondi; ++m) {
            if (!controllaTidora(m)) return false;
        }
        aggiornaBadge(23, 1);
        return true;
    }
    if (calcolaMancanti(w) < (w - 1) * 20) return false;
    if (w >= 2) aggiornaBadge(8, 1);
    return true;
}

void aggiornaMondi() {
    for (int w = 1; w < kMondi; ++w)
        G.tidora[w] = controllaTidora(w);
    for (int w = 1; w <= kMondi; ++w)
        G.mondiAttivi[w] = mondoAttivoFC(w);
    for (int w = 1; w <= kMondi; ++w)
        G.livelliFiniti[w] = calcolaLivelliMondo(w);
    int totale = 0;
    for (int w = 1; w <= kMondi; ++w)
        totale += calcolaStelleMondo(w);
    G.puntiStella = totale;
}

void controllaAbilitazioni() {
    const auto stella = [](int w, int l) { return G.livelliStelle[w][l] > 0; };
    G.bomba1 = stella(1, 8);
    G.palleRoccia = stella(2, 1);
    G.tesoro = stella(2, 16);
    G.bomba2 = stella(3, 16);
    G.pallaMulticolore = stella(4, 8);
    G.bombaColore = stella(4, 16);
    G.palleGhiacciate = stella(5, 1);
    G.bomba3 = stella(6, 1);
}

void salvaDatiFineGioco(int w, int l, int punti, int stelle) {
    if (!valido(w, kMondi, "world") || !valido(l, kLivelli, "level")) return;
    // A result is kept with more stars and a higher score. A level without stars takes its first stars at any
    // score: a bonus game of 0 points still earns its star, and without it the level map would lock the
    // levels after it.
    const bool primeStelle = G.livelliStelle[w][l] == 0;
    if (stelle > 0 && stelle > G.livelliStelle[w][l] && (punti > G.livelliPunti[w][l] || primeStelle)) {
        G.livelliStelle[w][l] = stelle;
        G.livelliPunti[w][l] = punti;
    }
    if (w != kMondi && !G.tidora[w] && controllaTidora(w)) {
        aggiornaBadge(6, 1);
        aggiornaBadge(16 + w, 1);
    }
    aggiornaMondi();
    // A level's result is the one save that waits for the disk: it survives a power cut after the results.
    salvaDatiSuDisco(G.bloccoAttuale);
}

void aggiornaPuntiMagia(int k) {
    G.puntiMagia = somma(G.puntiMagia, k);
    salvaProfiloAttivo();
}

void aggiornaBadge(int i, int k) {
    if (!valido(i, kContatori, "badge counter")) return;
    G.badgeDati[i] = somma(G.badgeDati[i], k);
    if (i <= kBadge && !G.badge[i] && G.badgeDati[i] >= sogliaBadge(i)) G.badge[i] = true;
    salvaProfiloAttivo();
}

void controlla16Shop(int o) {
    if (!valido(o, kOggetti, "shop object")) return;
    G.badgeDati[kBadge + o] = 1;
    for (int i = kBadge + 1; i <= kContatori; ++i) {
        if (G.badgeDati[i] != 1) return;
    }
    aggiornaBadge(13, 1);
}

} // namespace velmi
