// The minigame's pause: its button, what pausing stops, and the game's pause pop-up and help, which are the
// level's with the minigame's own three help pages and questions in black.
#include "screens/comune/pausa.h"
#include "core/globali.h"
#include "core/nomi_schermate.h"
#include "core/schermate.h"
#include "screens/minigame/partita.h"
#include "toolkit/base/gruppi.h"
#include "toolkit/lumo_util.h"

namespace velmi::minigame {

namespace {

PopUpPausa::Regole regoleMinigame() {
    PopUpPausa::Regole r;
    r.strato = []() -> engine::Group& {
        auto& s = partita();
        if (!s.popUp || s.popUp->isRemoved()) s.popUp = engine::newGroup(s.schermo.get());
        s.popUp->toFront();
        return *s.popUp;
    };
    r.sospendi = [] { sospendiGioco(partita()); };
    r.riprendi = [] { riprendiGioco(partita()); };
    r.ricomincia = [] { restartLivello(partita()); };
    r.coloreDomanda = engine::Color{0, 0, 0};
    // Help pages 1 to 3 read the texts numbered 14 to 16, with no picture; the title stands larger, lower,
    // on the white of the box under its blue band, so it is drawn in the accent magenta instead of white.
    r.coloreTitolo = engine::Color{193, 62, 139};
    r.pagine = kPagineHelp;
    r.primaChiave = 14;
    r.yTitolo = -160;
    r.sizeTitolo = 50;
    r.passoTitolo = 50;
    r.paginaMostrata = [](int n) { partita().paginaHelp = n; };
    return r;
}

PopUpPausa& popUp() {
    static PopUpPausa p(regoleMinigame());
    return p;
}

} // namespace

void armaTastoPausa(StatoMinigame& s) {
    if (!s.tastoPausa) return;
    s.tastoPausa->setTouchListener([&s](const engine::TouchEvent& e) {
        if (G.inpausa) return true;
        if (e.phase == engine::TouchEvent::Began) animaPressione(s.tastoPausa, kGruppoMove);
        if (e.phase == engine::TouchEvent::Ended) creaPopUpPausa(s);
        return true;
    });
}

void sospendiGioco(StatoMinigame& s) {
    bloccaInput();
    s.sospeso = true;
    if (s.fisica) s.fisica->pause();
    if (engine::hasRuntime()) {
        auto& rt = engine::runtime();
        if (s.timerTempo != 0) rt.pauseTimer(s.timerTempo);
        if (s.timerCaduta != 0) rt.pauseTimer(s.timerCaduta);
    }
    fermaFrame(s);
    if (s.tastoPausa) s.tastoPausa->clearTouchListener();
}

void riprendiGioco(StatoMinigame& s) {
    sbloccaInput();
    s.sospeso = false;
    if (s.finito || !s.schermo) return;
    if (s.fisica) s.fisica->resume();
    auto& rt = engine::runtime();
    if (s.timerTempo != 0) rt.resumeTimer(s.timerTempo);
    if (s.timerCaduta != 0) rt.resumeTimer(s.timerCaduta);
    avviaFrame(s);
    armaTastoPausa(s);
    // Closing the pop-up stops the shell's wobble and the pause button's press wherever they were; both go
    // back to their size.
    if (s.conchiglia) s.conchiglia->xScale = s.conchiglia->yScale = 1;
    if (s.tastoPausa) s.tastoPausa->xScale = s.tastoPausa->yScale = 1;
}

void creaPopUpPausa(StatoMinigame&) {
    popUp().apri();
}

void cancellaPopUpPausa(StatoMinigame&) {
    popUp().chiudi();
}

void continua(StatoMinigame& s) {
    cancellaPopUpPausa(s);
}

void vuoiuscire(StatoMinigame&) {
    popUp().chiediUscire();
}

void vuoiricominciare(StatoMinigame&) {
    popUp().chiediRicominciare();
}

void cancellaMiniPopConferma(StatoMinigame&) {
    popUp().chiudiConferma();
}

void restartLivello(StatoMinigame&) {
    sbloccaInput();
    cambioSchermata(schermate::kMinigame);
}

void apriHelp(StatoMinigame&) {
    popUp().apriHelp();
}

void apriPaginaHelp(StatoMinigame&, int n) {
    popUp().apriPagina(n);
}

void apriPopUpPausa(StatoMinigame& s) {
    // Also after a yes, when the pop-up waits for the screen switch with G.inpausa already cleared.
    if (G.inpausa || s.sospeso || s.finito || !s.schermo) return;
    creaPopUpPausa(s);
}

bool popUpPausaAperto() {
    return popUp().pausaAperta();
}

bool helpAperto() {
    return popUp().helpAperto();
}

int confermaAperta() {
    return popUp().conferma();
}

void rimuoviPausa(StatoMinigame& s) {
    popUp().rimuoviTutto();
    if (s.popUp) s.popUp->removeSelf();
    s.popUp.reset();
}

} // namespace velmi::minigame
