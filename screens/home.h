#pragma once
#include <memory>

#include "core/schermate.h"

namespace velmi {

// The title screen `home`: the logo over the moving backdrop and the water band, the opening of the first
// visit of a run, the bobbing buttons (play, settings, two promoted apps), the credits panel folded into the
// top-left corner, and the name entry that makes the first profile.
std::unique_ptr<Schermata> creaHome();

} // namespace velmi
