#pragma once
// The bonus minigame `minigame`: two minutes of catching bubbles in a basket moved by tilting the device.
#include <memory>

#include "core/schermate.h"

namespace velmi {

// The screen module, registered as "minigame".
std::unique_ptr<Schermata> creaMinigame();

} // namespace velmi
