#pragma once
// How a video ends, the same in the desktop's and the browser's video players.
#include <functional>

namespace engine::detail {

// The end of a video that could not start, told on the next frame like any other end (at once when no
// runtime is there to wait for).
void endVideoLater(std::function<void()> onEnd);

// While a video plays, the back key ends it instead of reaching the game's key handler. Taking it twice
// takes it once.
void takeBackKey();
// The game's key handler hears the back key again.
void giveBackKey();

} // namespace engine::detail
