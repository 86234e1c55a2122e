#pragma once
// Shared by the desktop's and the browser's video players.
#include <functional>

namespace engine::detail {

// The end of a video that could not start, told on the next frame like any other end (at once when no
// runtime is there to wait for).
void endVideoLater(std::function<void()> onEnd);

} // namespace engine::detail
