// Recipes of the level's feedback and the help pages' diagrams.
#pragma once

#include "tools/art/recipes.h"

namespace art {

// A glow of a colour at the edges of the picture, clear in the middle (the boss attack's red).
void edgeGlow(Ctx& c);
// The diagram of help page `page` (1..13 the level's, 14..16 the minigame's): what the page explains, drawn
// with the pieces themselves, with no words so it reads in every language.
void helpDiagram(Ctx& c);
void helpFinger(Ctx& c);

} // namespace art
