#pragma once
// The ending screen `theend`, opened after the boss of the last world is beaten: the seven world colours
// scroll upward behind turning rays, the group portrait grows out of the bottom edge, and three closing texts
// follow one another at the touch of the arrow; after the third the story hub opens. Every visit counts the
// ending's badge.
#include <memory>

#include "core/schermate.h"

namespace velmi {

// The screen module, registered as "theend".
std::unique_ptr<Schermata> creaTheend();

} // namespace velmi
