#pragma once
#include <memory>

#include "core/schermate.h"

namespace velmi {

// The magic laboratory `shop`: magic points buy extra slots and the objects the player carries into a level,
// and an object in a slot sells back for half its price. Its back button leads to the story hub.
std::unique_ptr<Schermata> creaShop();

} // namespace velmi
