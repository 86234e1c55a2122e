// Placeholder until the pause pop-up lands: the level pauses and resumes its moving parts, no pop-up is
// shown. The functions are declared in gioco.h.
#include "screens/gioco/gioco.h"

namespace velmi::gioco {

void apriPopUpPausa(StatoLivello&) {}

void sospendiGioco(StatoLivello& s) {
    if (s.fisica) s.fisica->pause();
    auto& rt = engine::runtime();
    if (s.timerCaduta != 0) rt.pauseTimer(s.timerCaduta);
    if (s.timerRovescia != 0) rt.pauseTimer(s.timerRovescia);
    fermaFrame(s);
}

void riprendiGioco(StatoLivello& s) {
    if (s.finito) return;
    if (s.fisica) s.fisica->resume();
    auto& rt = engine::runtime();
    if (s.timerCaduta != 0) rt.resumeTimer(s.timerCaduta);
    if (s.timerRovescia != 0 && !s.campoPieno) rt.resumeTimer(s.timerRovescia);
    avviaFrame(s);
}

void rimuoviPausa(StatoLivello&) {}

} // namespace velmi::gioco
