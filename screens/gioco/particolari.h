#pragma once
// The special pieces' tables and the helpers the objects and the treasure share with them. The functions the
// other files of the level call are declared in gioco.h.
#include <memory>

#include "engine/display.h"
#include "screens/gioco/stato.h"

namespace velmi::gioco {

// The highest special value a new piece may get in world `mondo`, level `livello` (1: no specials).
int valoreMassimoSpeciale(int mondo, int livello);
// The kind a special value gives (value 1 and anything unknown: a normal piece).
int tipoDelValore(int valore);
// Whether explosion kind 1..4 at (x, y) takes piece `p`; `lati` is the shape a colour bomb clears.
bool colpito(const Pezzo& p, double x, double y, int tipoEsplosione, int lati);

// A frozen piece becomes a normal one where it is, deselected and without its glow. Counts nothing.
void disgela(Pezzo& p);
// Destroys a piece as an explosion does: off the field, the long explosion at its centre, 5 points.
void distruggi(StatoLivello& s, Pezzo& p);

// A reward balloon at (x, y) in the pieces layer: it grows while rising by half its height, fades out a
// second later while moving to 100 units above the point, and goes. `contenuto` is the balloon itself, or a
// group holding it with what it shows.
void mostraBallon(StatoLivello& s, const engine::ObjectPtr& contenuto, double x, double y);

} // namespace velmi::gioco
