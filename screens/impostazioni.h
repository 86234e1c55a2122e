#pragma once
#include <memory>

#include "core/schermate.h"

namespace velmi {

// The profiles and settings screen `impostazioni`: the music and effects switches on the left, the three
// profile slots on the right, where a profile is created, made active or deleted.
std::unique_ptr<Schermata> creaImpostazioni();

} // namespace velmi
