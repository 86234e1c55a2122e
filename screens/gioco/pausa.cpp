#include "screens/gioco/pausa.h"

#include <string>

#include "core/nomi_schermate.h"
#include "core/regole.h"
#include "core/schermate.h"
#include "screens/comune/pausa.h"
#include "screens/gioco/gioco.h"

namespace velmi::gioco {

namespace {

engine::Group& stratoPopUp(StatoLivello& s) {
    if (!s.popUp || s.popUp->isRemoved()) {
        s.popUp = engine::newGroup(s.schermo.get());
    }
    s.popUp->toFront();
    return *s.popUp;
}

// The level's pop-ups: pausing stops the level, help has the thirteen pages of the pieces and objects.
PopUpPausa::Regole regoleLivello() {
    PopUpPausa::Regole r;
    r.strato = []() -> engine::Group& { return stratoPopUp(livello()); };
    r.sospendi = [] {
        sospendiGioco(livello());
        livello().pausaAperta = true;
    };
    r.riprendi = [] {
        livello().pausaAperta = false;
        riprendiGioco(livello());
    };
    r.ricomincia = [] { restartLivello(livello()); };
    r.pagine = kPagineHelp;
    r.figura = [](int n) { return std::string(immagineHelp(n)); };
    r.paginaMostrata = [](int n) { livello().paginaHelp = n; };
    return r;
}

// The pop-ups of the level on show. There is one level at a time, as there is one StatoLivello.
PopUpPausa& popUp() {
    static PopUpPausa p(regoleLivello());
    return p;
}

} // namespace

const char* immagineHelp(int n) {
    static const char* const figure[kPagineHelp + 1] = {
        "",
        "",
        "",
        "image/oggetti/oggetti3_0.png",
        "image/oggetti/oggetti8.png",
        "image/oggetti/oggetti9.png",
        "image/oggetti/oggetti10.png",
        "image/oggetti/oggetti1_0.png",
        "image/oggetti/oggetti4_0.png",
        "image/oggetti/oggetti7.png",
        "image/oggetti/oggetti6_0.png",
        "image/oggetti/oggetti2_0.png",
        "image/oggetti/oggetti5_0.png",
        "",
    };
    return n >= 1 && n <= kPagineHelp ? figure[n] : "";
}

void sospendiGioco(StatoLivello& s) {
    bloccaInput();
    if (s.fisica) s.fisica->pause();
    if (engine::hasRuntime()) {
        auto& rt = engine::runtime();
        if (s.timerCaduta != 0) rt.pauseTimer(s.timerCaduta);
        if (s.timerRovescia != 0) rt.pauseTimer(s.timerRovescia);
    }
    fermaFrame(s);
    if (s.tastoPausa) s.tastoPausa->clearTouchListener();
}

void riprendiGioco(StatoLivello& s) {
    sbloccaInput();
    // A level that has ended stays stopped; the results are on their way.
    if (s.finito || !s.schermo) return;
    if (s.fisica) s.fisica->resume();
    auto& rt = engine::runtime();
    if (s.timerCaduta != 0) rt.resumeTimer(s.timerCaduta);
    // Closing the pop-up cancels the moving tweens, a quick tap's press of the pause button among them.
    if (s.tastoPausa) s.tastoPausa->xScale = s.tastoPausa->yScale = 1;
    armaTastoPausa(s);
    // During the drain the clock stays stopped and the frame handler gone: the level is ending.
    if (s.inDrenaggio || s.campoPieno) return;
    if (s.timerRovescia != 0) rt.resumeTimer(s.timerRovescia);
    avviaFrame(s);
}

void creaPopUpPausa(StatoLivello&) {
    aggiornaBadge(26, 1);
    popUp().apri();
}

void cancellaPopUpPausa(StatoLivello&) {
    popUp().chiudi();
}

void continua(StatoLivello& s) {
    cancellaPopUpPausa(s);
}

void vuoiuscire(StatoLivello&) {
    popUp().chiediUscire();
}

void vuoiricominciare(StatoLivello&) {
    popUp().chiediRicominciare();
}

void cancellaMiniPopConferma(StatoLivello&) {
    popUp().chiudiConferma();
}

void restartLivello(StatoLivello&) {
    sbloccaInput();
    cambioSchermata(schermate::kGioco);
}

void apriHelp(StatoLivello&) {
    popUp().apriHelp();
}

void apriPaginaHelp(StatoLivello&, int n) {
    popUp().apriPagina(n);
}

void chiudiHelp(StatoLivello&) {
    popUp().chiudiHelp();
}

void apriPopUpPausa(StatoLivello& s) {
    // The finger drawing a chain went with the app: its release, after Continue, must not score it.
    if (s.schermo && !s.finito) svuotaCatena(s);
    // Nothing to pause once the level has ended or is gone; a pop-up already up holds inpausa, or, once a
    // yes has given the lock back for the switch, stays up until the switch.
    if (G.inpausa || s.pausaAperta || s.finito || !s.schermo) return;
    creaPopUpPausa(s);
}

bool popUpPausaAperto(const StatoLivello&) {
    return popUp().pausaAperta();
}

bool helpAperto(const StatoLivello&) {
    return popUp().helpAperto();
}

int confermaAperta(const StatoLivello&) {
    return popUp().conferma();
}

void rimuoviPausa(StatoLivello& s) {
    popUp().rimuoviTutto();
    if (s.popUp) s.popUp->removeSelf();
    s.popUp.reset();
    s.pausaAperta = false;
}

} // namespace velmi::gioco
