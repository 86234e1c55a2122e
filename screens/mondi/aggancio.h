#pragma once
// The world map's strip settles on one world at a time: once a glide dies out, the strip moves in 500 ms to
// the nearest world, so one world always rests in the middle of the screen.
#include <memory>

#include "engine/display.h"

namespace velmi::mondi {

inline constexpr double kPassoMondi = 700; // between two worlds on the strip

// The offset the strip settles on from `offset`: the nearest multiple of the step (halves round up), kept
// between `minimo` and 0.
double offsetAgganciato(double offset, double minimo, double passo = kPassoMondi);

// Moves the strip there (in-out quadratic, tween group "animGroupMove", which a new touch cancels).
void aggancia(const std::shared_ptr<engine::Group>& nastro, double minimo);

} // namespace velmi::mondi
