// The browser's window is the page's canvas: the page gives its size and place and the browser its full
// screen, and there is nothing to remember between visits.
#include "engine/detail/window.h"

namespace engine::detail {

std::optional<std::string> noDisplay() {
    return std::nullopt;
}

// In the page's device pixels: a phone's canvas holds the screen's own pixels, not its CSS size's.
SDL_Window* openWindow(const Options& o) {
    return SDL_CreateWindow("the World of Velmi", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, o.width,
                            o.height, SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI);
}

void followWindow(SDL_Window*, const SDL_WindowEvent&) {}

void toggleFullScreen(SDL_Window* window) {
    const bool full = SDL_GetWindowFlags(window) & SDL_WINDOW_FULLSCREEN_DESKTOP;
    SDL_SetWindowFullscreen(window, full ? 0 : SDL_WINDOW_FULLSCREEN_DESKTOP);
}

void rememberWindow(SDL_Window*) {}

} // namespace engine::detail
