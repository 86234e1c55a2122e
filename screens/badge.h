#pragma once
#include <memory>

#include "core/schermate.h"

namespace velmi {

// The badge gallery `badge`: the thirty badges of the active profile on a strip dragged sideways, coloured
// when earned and grey when not. A tap on a badge opens a pop-up with its large icon, title and description;
// the next touch closes it. Badges 25 to 30 keep their secret until earned: their grey icons do not open.
// Back leads to the story hub.
std::unique_ptr<Schermata> creaBadge();

} // namespace velmi
