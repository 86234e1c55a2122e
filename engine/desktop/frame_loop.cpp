// The desktop's windowed loop: one frame after another until the game quits. The browser has its own
// (engine/web), driven by the page's animation frames.
#include <SDL.h>

#include "engine/detail/runtime_impl.h"
#include "engine/runtime.h"

namespace engine {

// A desktop window has no notch: its insets are what the game sets.
bool detail::takePlatformSafeInsets(SafeInsets&) {
    return false;
}

void Runtime::run() {
    const Uint64 freq = SDL_GetPerformanceFrequency();
    while (!quit_) {
        const Uint64 start = SDL_GetPerformanceCounter();
        frame();
        // Without vsync, wait out the rest of the 1/60 s.
        const double spent = static_cast<double>(SDL_GetPerformanceCounter() - start) * 1000.0 / freq;
        if (spent < frameMs - 1) SDL_Delay(static_cast<Uint32>(frameMs - spent));
    }
}

} // namespace engine
