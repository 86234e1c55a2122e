#pragma once
// The world map's strip settles on one world at a time: once a glide dies out, the strip moves in 500 ms to
// the nearest world, so one world always rests in the middle of the screen.
#include <memory>

#include "engine/display.h"

namespace velmi::mondi {

inline constexpr double kPassoMondi = 700; // between two worlds on the strip, up to 16:9

// The step on this screen: 700, or on a screen wider than 16:9 as much more as keeps the next world's edge
// peeping in as far as it does on 16:9, not its stars' counter cut by the edge.
double passoMondi();

// The offset the strip settles on from `offset`: the nearest multiple of the step (halves round up), kept
// between `minimo` and 0.
double offsetAgganciato(double offset, double minimo, double passo = passoMondi());

// Moves the strip there (in-out quadratic, tween group "animGroupMove", which a new touch cancels).
void aggancia(const std::shared_ptr<engine::Group>& nastro, double minimo);

} // namespace velmi::mondi
