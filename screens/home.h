#pragma once
#include <memory>

#include "core/schermate.h"

namespace velmi {

// The title screen. Until its artwork and buttons are built it is an empty stage the game starts on.
std::unique_ptr<Schermata> creaHome();

} // namespace velmi
