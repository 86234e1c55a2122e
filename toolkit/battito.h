#pragma once
// A girl's idle blink, wherever she stands: her picture is a frame image of two frames, eyes open then shut
// (the "_chiusi" twin of the face), and her eyes shut for a moment a while after she appears, and again and
// again. The blink runs on the picture's own tweens in the screen's group, so taking the picture away or
// cancelling the group ends it.
#include <memory>
#include <string>

#include "engine/display.h"

namespace velmi {

// A while after the girl appears, how long between blinks, and how long her eyes stay shut (ms).
constexpr double kPrimoBattito = 1800, kTraIBattiti = 3400, kOcchiChiusi = 150;

// Blinks `ritratto` first `ritardo` ms from now, then every kTraIBattiti + kOcchiChiusi ms.
void battito(const std::shared_ptr<engine::Image>& ritratto, const std::string& gruppo,
             double ritardo = kPrimoBattito);

} // namespace velmi
