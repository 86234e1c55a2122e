#pragma once
// The desktop window's own behaviour: where it opens, its icon, and the size, place and full-screen state
// it had when the last windowed run ended, kept in "window.txt" in the documents folder. The browser's
// canvas has none of this (engine/web/window.cpp is empty-handed).
#include <optional>
#include <string>

#include <SDL.h>

#include "engine/options.h"

namespace engine::detail {

// Why no window can be opened on this machine (no display to show it on), or nothing when one can. Asked
// after SDL's video has started.
std::optional<std::string> noDisplay();

// Opens the game's window: at the remembered size, place and state, or at the size --size names.
SDL_Window* openWindow(const Options& options);
// Follows the window's moves, resizes and state changes, so that the size and place it returns to after
// full screen are the ones remembered.
void followWindow(SDL_Window* window, const SDL_WindowEvent& event);
// Switches between full screen and the window the player had.
void toggleFullScreen(SDL_Window* window);
// Writes what the next run opens with. Called once as the window closes.
void rememberWindow(SDL_Window* window);

// What window.txt holds, read back; nothing for a missing or damaged file.
struct WindowPlace {
    int x = 0, y = 0, width = 0, height = 0;
    bool fullScreen = false, maximized = false;
};
std::optional<WindowPlace> readWindowPlace(const std::string& text);
std::string writeWindowPlace(const WindowPlace& place);

} // namespace engine::detail
