#pragma once
// Engine-internal access to the SDL window and renderer, for services that draw themselves (the video
// player). Game code never includes this.
#include <functional>

#include <SDL.h>

#include "engine/runtime.h"

namespace engine::detail {

SDL_Renderer* sdlRenderer(); // null when no runtime is running
SDL_Window* sdlWindow();     // null headless

// Something drawn over the whole tree each frame, in window pixels (the video player's picture).
ListenerId addOverlay(std::function<void(SDL_Renderer*, const ContentMetrics&)> draw);
void removeOverlay(ListenerId id);

} // namespace engine::detail
