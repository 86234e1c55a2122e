#pragma once
#include <memory>

#include "core/schermate.h"

namespace velmi {

// The story hub `myhome`: the active profile's name, stars and magic points, the story and the quick game,
// and the ways to the title screen, the settings, the badges and the shop.
std::unique_ptr<Schermata> creaMyhome();

// The quick game's world and level: a random ordinary level of an open world that the level map would let
// the player open (never a bonus or the boss level). Sets `mondoAttivo` and `livelloAttivo`.
void estraiPartitaVeloce();

} // namespace velmi
