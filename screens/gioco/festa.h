#pragma once
// The level's feedback: what answers the player's moves and celebrates the wins without touching a rule. The
// live counter at the chain's head with its length and points, links and glow that grow with the chain,
// praise at 6, 10 and 15, the "+N" that flies to the score, the score counting up, the pulse of the field,
// the 1000-point banner, the armed object at the finger and a used object flying to where it acts.
#include <memory>
#include <vector>

#include "engine/display.h"
#include "screens/gioco/stato.h"

namespace velmi::gioco::festa {

// Praise comes at these chain lengths, each once per drag.
inline constexpr int kLode[3] = {6, 10, 15};
// Chains from this length make the field pulse.
inline constexpr int kCatenaLunga = 8;

// The chain changed under the finger (a touch of the field was handled): counter, glow, praise.
void catenaCambiata(StatoLivello& s);
// A chain of three or more is about to be cleared; `punti` is what it scored (after the multiplier) and
// `prima` the score before it. Called before the pieces leave the field.
void catenaRilasciata(StatoLivello& s, const std::vector<PezzoPtr>& catena, int punti, int prima);
// An explosion at (x, y) gave `punti` since the score was `prima`.
void esplosionePunti(StatoLivello& s, double x, double y, int punti, int prima);
// The score the HUD shows: the value on its way up while it counts, else the score.
int punteggioMostrato();
// The 1000-point moment: the banner and the burst of light over the field.
void momento1000(StatoLivello& s);
// An object of `slot` is armed: its icon flies from the slot and then follows the finger, with a hint.
void oggettoArmato(StatoLivello& s, int oggetto, int slot);
// The armed object was applied at (x, y) (`applicato`) or dropped: the icon goes.
void oggettoDisarmato(StatoLivello& s, bool applicato, double x, double y);
// An object that acts at once flies from its slot to what it changes.
void oggettoSubito(StatoLivello& s, int oggetto, int slot);
// Loads the effects' pictures at set-up, so the first long chain does not wait for them.
void prepara();
// Takes every effect off, at teardown.
void rimuovi();

// What tests and the bench look at.
struct Vista {
    std::shared_ptr<engine::Group> contatore; // the chain counter, while a chain is drawn
    std::shared_ptr<engine::Text> lunghezza, punti;
    std::shared_ptr<engine::Image> iconaArmata;  // the armed object at the finger
    std::shared_ptr<engine::Group> suggerimento; // "tap the field", throbbing under it
    bool contaInCorso = false;
};
const Vista& vista();

} // namespace velmi::gioco::festa
