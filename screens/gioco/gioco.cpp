#include "screens/gioco/gioco.h"

#include "core/main.h"
#include "screens/gioco/festa.h"
#include "toolkit/base/ctrans.h"
#include "toolkit/base/gruppi.h"
#include "toolkit/lumo_util.h"

namespace velmi {
namespace gioco {

namespace {

StatoLivello& statoUnico() {
    static StatoLivello s;
    return s;
}

class Gioco : public Schermata {
  public:
    void creaPage() override {
        // The suspend hook opens the pause pop-up of the level on show.
        impostaSospensioneGioco([] { apriPopUpPausa(livello()); });
        allestisciLivello(livello());
    }
    void destroyAll() override { rimuoviTutto(livello()); }
};

} // namespace

StatoLivello& livello() {
    return statoUnico();
}

void avviaFrame(StatoLivello& s) {
    if (s.ascoltoFrame != 0 || !engine::hasRuntime()) return;
    s.ascoltoFrame = s.ambito.frame([&s](double) {
        tieniNelContenitore(s);
        aggiornaFulmini(s);
        hudInCima(s);
        controlloTroppoPieno(s);
    });
}

void fermaFrame(StatoLivello& s) {
    s.ambito.ferma(s.ascoltoFrame);
}

void hudInCima(StatoLivello& s) {
    if (s.hud) s.hud->toFront();
    if (s.vignetta) s.vignetta->toFront();
    // The flash layers and the pop-ups stay above the vignette.
    if (s.rossoFadeAttacco && !s.rossoFadeAttacco->isRemoved()) s.rossoFadeAttacco->toFront();
    if (s.biancoFadeFine && !s.biancoFadeFine->isRemoved()) s.biancoFadeFine->toFront();
    if (s.popUp && !s.popUp->isRemoved()) s.popUp->toFront();
}

void armaTastoPausa(StatoLivello& s) {
    if (!s.tastoPausa) return;
    s.tastoPausa->setTouchListener([&s](const engine::TouchEvent& e) {
        if (G.inpausa) return true;
        if (e.phase == engine::TouchEvent::Began) animaPressione(s.tastoPausa, kGruppoMove);
        if (e.phase == engine::TouchEvent::Ended) apriPopUpPausa(s);
        return true;
    });
}

void stopTutto(StatoLivello& s) {
    if (s.fisica) s.fisica->pause();
    if (engine::hasRuntime()) {
        auto& rt = engine::runtime();
        if (s.timerCaduta != 0) rt.pauseTimer(s.timerCaduta);
        if (s.timerRovescia != 0) rt.pauseTimer(s.timerRovescia);
    }
    s.ambito.ferma(s.ascoltoTocco);
    if (s.tastoPausa) s.tastoPausa->clearTouchListener();
    fermaFrame(s);
}

void rimuoviTutto(StatoLivello& s) {
    for (const char* gruppo : {kGruppoAnim, kGruppoMove, kGruppoMoveConf})
        ctrans::cancelGroup(gruppo);
    festa::rimuovi();
    stopTutto(s);
    s.ambito.chiudi();
    rimuoviOggetti(s);
    rimuoviPausa(s);

    s.catena.clear();
    s.fulmini.clear();
    for (const PezzoPtr& p : s.pezzi)
        if (p->gruppo) p->gruppo->removeSelf();
    s.pezzi.clear();
    // Everything else of the level hangs under the screen group: backdrop, HUD, vignette, flashes, balloons.
    if (s.schermo) s.schermo->removeSelf();
    // The world goes last: removing the objects above already took their bodies with them.
    s.pavimento.reset();
    s.muroSx.reset();
    s.muroDx.reset();
    s.fisica.reset();
    s = StatoLivello{};
}

} // namespace gioco

std::unique_ptr<Schermata> creaGioco() {
    return std::make_unique<gioco::Gioco>();
}

} // namespace velmi
