#pragma once
// The three display layers core keeps above whatever the current screen builds: the pop-up layer of the exit
// pop-up, the curtain that darkens during a screen switch, and the layer of the switch's bubbles.
#include <memory>

#include "engine/display.h"

namespace velmi {

inline constexpr const char* kImmagineBolla = "image/home/bolla.png";

// Start-up, in this order: the empty pop-up layer first, later the curtain (transparent) and the bubble layer
// with one bubble parked far off screen so its picture is loaded before the first switch.
void creaStratoPopUp();
void creaSiparioEBolle();
// Forgets the layers of an earlier run.
void azzeraStrati();

engine::Group& stratoPopUp();
engine::Group& sipario();
engine::Group& stratoBolle();

} // namespace velmi
