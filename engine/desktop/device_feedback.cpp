// A desktop keeps its screen on while the game's window is open (SDL turns the screen saver off) and has
// nothing to buzz.
#include "engine/detail/device_feedback.h"

namespace engine::detail {

void platformKeepScreenAwake(bool) {}
void platformVibrate(int) {}

} // namespace engine::detail
