// Emptying the basket and what it scores, the floating points, the score and the clock, and the end of the
// game in the results screen.
#include <cstdio>
#include <string>

#include "core/globali.h"
#include "core/nomi_schermate.h"
#include "core/numeri.h"
#include "core/schermate.h"
#include "core/suono.h"
#include "screens/minigame/partita.h"
#include "toolkit/base/ctrans.h"
#include "toolkit/base/gruppi.h"

namespace velmi::minigame {

namespace {

// Touches this close to the visible left edge are the pause button's corner and never empty the basket.
constexpr double kAngoloPausa = 150;
constexpr double kMsCestoAperto = 2000;

void sostituisci(StatoMinigame& s, std::shared_ptr<engine::Group>& vecchio,
                 std::shared_ptr<engine::Group> nuovo, const engine::Image& box) {
    if (vecchio) vecchio->removeSelf();
    vecchio = std::move(nuovo);
    // The digits stand in the gold box, right of its picture.
    vecchio->x = box.x + 22;
    vecchio->y = box.y;
    vecchio->xScale = vecchio->yScale = 0.8;
    s.hud->insert(vecchio);
}

// The shell under the basket wobbles as it takes what the basket let go.
void scuotiConchiglia(StatoMinigame& s) {
    if (!s.conchiglia) return;
    struct Passo {
        double x, y, ritardo;
    };
    for (const Passo p : {Passo{2.9, 1.9, 150}, Passo{2.6, 1.6, 450}, Passo{2.8, 1.8, 750},
                          Passo{2.65, 1.65, 1050}, Passo{2.7, 1.7, 1350}, Passo{1, 1, 1650}})
        ctrans::to(s.conchiglia, {{"xScale", p.x}, {"yScale", p.y}},
                   {.time = 300, .delay = p.ritardo, .transition = "inOutQuad", .group = kGruppoMove});
}

} // namespace

int puntiBolle(int n) {
    return 5 * n * (n + 1);
}

void toccoSchermo(StatoMinigame& s, const engine::TouchEvent& e) {
    if (e.phase != engine::TouchEvent::Began || G.inpausa || s.sospeso || s.finito) return;
    // Never at content x 150 or less, nor on the pause button, which a narrow screen moves past x 150.
    if (e.x <= kAngoloPausa) return;
    if (s.tastoPausa && s.tastoPausa->containsPoint(e.x, e.y)) return;
    svuotaCesto(s);
}

int svuotaCesto(StatoMinigame& s) {
    if (!s.cesto) return 0;
    playAudio(Suono::Selezione);
    // What the basket holds falls out; it holds again 2000 ms after this release, even when a later one
    // is still letting things through.
    s.cesto->setSensor(true);
    s.ambito.timer(kMsCestoAperto, [&s] {
        if (s.cesto) s.cesto->setSensor(false);
    });
    scuotiConchiglia(s);

    // A bubble scores once, at the first release that finds it in the zone.
    int n = 0;
    for (const OggettoPtr& o : s.oggetti) {
        if (o->tipo != kBolla) continue;
        if (nellaZona(s, o->x(), o->y())) o->xPunti = true;
        if (o->xPunti && !o->usato) {
            o->usato = true;
            ++n;
        }
    }
    const int punti = puntiBolle(n);
    s.punti += punti;
    disegnaPunti(s);
    if (punti > 0) creaPunti(s, punti, s.conchiglia ? s.conchiglia->x : G.middleX, 450);
    return punti;
}

void creaPunti(StatoMinigame& s, int punti, double x, double y) {
    if (!s.punteggi) return;
    auto numero = creaNumero(std::to_string(punti), "bianchi_fuxia", 0, 35);
    numero->x = x;
    numero->y = y;
    numero->xScale = numero->yScale = 1.5;
    s.punteggi->insert(numero);
    // It rises for two seconds and fades out over the second one. No group: a pause does not stop it.
    ctrans::to(numero, {{"y", y - 200}}, {.time = 2000, .transition = "inOutQuad"});
    ctrans::to(numero, {{"alpha", 0}},
               {.time = 1000, .delay = 1000, .onComplete = [](const engine::ObjectPtr& o, ctrans::Record&) {
                    if (o) o->removeSelf();
                }});
}

void disegnaPunti(StatoMinigame& s) {
    if (!s.hud || !s.boxPunti) return;
    sostituisci(s, s.numeroPunti, creaNumero(std::to_string(s.punti), "bianchi_verdi", 0, 35), *s.boxPunti);
}

void visualTempo(StatoMinigame& s) {
    if (!s.hud || !s.boxTempo) return;
    const int t = std::max(0, s.secondi);
    char testo[16];
    std::snprintf(testo, sizeof testo, "%02d_%02d", t / 60, t % 60);
    sostituisci(s, s.orologio, creaNumero(testo, "bianchi_verdi", 0, 35), *s.boxTempo);
}

void aggiornaTempo(StatoMinigame& s) {
    if (s.finito) return;
    --s.secondi;
    if (s.secondi >= 0) {
        visualTempo(s);
        return;
    }
    // Time is up: everything stops where it is and the score is final.
    s.finito = true;
    s.ambito.ferma(s.timerTempo);
    s.ambito.ferma(s.timerCaduta);
    if (s.fisica) s.fisica->pause();
    fermaFrame(s);
    if (s.tastoPausa) s.tastoPausa->clearTouchListener();
    sbloccaInput();
    G.punteggio = s.punti;
    cambioSchermata(schermate::kFinale);
}

} // namespace velmi::minigame
