#pragma once
// The magic objects of a level: the six slots in the HUD, using an object, arming the ten that wait for a
// tap, and the treasure's gift. The calls the other files of the level make are declared in gioco.h.
#include <vector>

#include "screens/gioco/stato.h"

namespace velmi::gioco {

// Redraws slot `slot` for a value of G.oggettiShop: the locked or open frame and, for 1..16, the object's
// icon at half scale, whose release uses it.
void mostraSlot(StatoLivello& s, int slot, int valore);
// Uses the object in a slot: ignored while G.inpausa is set or when the slot does not hold `oggetto`.
void usaOggetto(StatoLivello& s, int slot, int oggetto);
// Arms object 1..10: the sparkles start and the next release anywhere applies it. Replaces an armed one.
void armaOggetto(StatoLivello& s, int oggetto);
// What object 1..10 does at the point of the tap.
void applicaOggetto(StatoLivello& s, int oggetto, double x, double y);
// The objects a treasure may give under the unlock flags as they stand now.
std::vector<int> candidatiTesoro();

} // namespace velmi::gioco
