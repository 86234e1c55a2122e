#pragma once
#include <memory>

#include "core/schermate.h"

namespace velmi {

// The level map `livelli`: the twenty levels of the current world on a strip dragged sideways, each playable
// one with its number and stars, the others locked. A tap on a playable level starts it: levels 1 and 20
// through their dialogue, bonus levels as the minigame, the rest straight into play. Back leads to the world
// map, the shop button to the shop.
std::unique_ptr<Schermata> creaLivelli();

} // namespace velmi
