#pragma once
// The pop-ups of a locked world: what it takes to open it. While one is open the input lock holds; a touch
// that ends on it closes it at once and calls `chiuso`, which gives input back.
#include <functional>

#include "engine/display.h"

namespace velmi::mondi {

// Worlds 2-6: the stars needed (20, 40, 60, 80 or 100), drawn as a picture between the two lines.
void apriPopBloccato(engine::Group& schermo, int stelle, std::function<void()> chiuso);
// World 7: the Velmi girls must all reach Tidora first.
void apriPopBloccatoUltimo(engine::Group& schermo, std::function<void()> chiuso);

} // namespace velmi::mondi
