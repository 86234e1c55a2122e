#include "engine/detail/window.h"

#include <algorithm>
#include <charconv>
#include <cstring>
#include <sstream>

#include <SDL_image.h>

#include "engine/files.h"

namespace engine::detail {

namespace {

constexpr const char* kTitle = "the World of Velmi";
constexpr const char* kPlaceFile = "window.txt";
// The menu icon, drawn by the art tools: in the assets of a build, and where the installed game's icons go
// (share/icons beside share/velmi).
constexpr const char* kIcon = "icons/hicolor/128x128/apps/it.brinelle.velmi.png";
constexpr const char* kInstalledIcon = "../icons/hicolor/128x128/apps/it.brinelle.velmi.png";
// A window whose visible part on every display would be less than this, in each direction, is put back in
// the middle of the first display: a display unplugged since the last run must not keep it out of sight.
constexpr int kMinimumOnScreen = 64;

// The size and place of the window as the player last had it out of full screen and unmaximised.
struct Followed {
    SDL_Window* window = nullptr;
    WindowPlace place;
};
Followed followed;

bool sizeAllowed(int w, int h) {
    return w >= 16 && h >= 16 && w <= 16384 && h <= 16384;
}

bool partlyOnADisplay(const WindowPlace& p) {
    for (int i = 0; i < SDL_GetNumVideoDisplays(); ++i) {
        SDL_Rect d;
        if (SDL_GetDisplayBounds(i, &d) != 0) continue;
        const int w = std::min(p.x + p.width, d.x + d.w) - std::max(p.x, d.x);
        const int h = std::min(p.y + p.height, d.y + d.h) - std::max(p.y, d.y);
        if (w >= kMinimumOnScreen && h >= kMinimumOnScreen) return true;
    }
    return false;
}

void setIcon(SDL_Window* window) {
    SDL_Surface* icon = IMG_Load(assetPath(kIcon).c_str());
    if (!icon) icon = IMG_Load(assetPath(kInstalledIcon).c_str());
    if (!icon) return; // the window manager's own icon then
    SDL_SetWindowIcon(window, icon);
    SDL_FreeSurface(icon);
}

bool windowed(SDL_Window* window) {
    return !(SDL_GetWindowFlags(window) & (SDL_WINDOW_FULLSCREEN | SDL_WINDOW_FULLSCREEN_DESKTOP |
                                           SDL_WINDOW_MAXIMIZED | SDL_WINDOW_MINIMIZED));
}

} // namespace

std::optional<std::string> noDisplay() {
    // SDL falls back to drawing off screen when no display answers; a player would wait for a window that
    // never shows. Tests and tools ask for those drivers by name, and get them.
    const char* driver = SDL_GetCurrentVideoDriver();
    const char* asked = SDL_GetHint(SDL_HINT_VIDEODRIVER);
    const bool offScreen = !driver || !std::strcmp(driver, "offscreen") || !std::strcmp(driver, "dummy");
    if (!offScreen || (asked && *asked)) return std::nullopt;
    return std::string("no display answers (DISPLAY and WAYLAND_DISPLAY lead to none)");
}

std::optional<WindowPlace> readWindowPlace(const std::string& text) {
    WindowPlace p;
    bool size[2] = {false, false};
    std::istringstream in(text);
    std::string line;
    while (std::getline(in, line)) {
        const auto eq = line.find('=');
        if (eq == std::string::npos) continue;
        const std::string key = line.substr(0, eq), value = line.substr(eq + 1);
        int n = 0;
        auto [end, ec] = std::from_chars(value.data(), value.data() + value.size(), n);
        if (ec != std::errc() || end != value.data() + value.size()) return std::nullopt;
        if (key == "x")
            p.x = n;
        else if (key == "y")
            p.y = n;
        else if (key == "width")
            p.width = n, size[0] = true;
        else if (key == "height")
            p.height = n, size[1] = true;
        else if (key == "fullscreen")
            p.fullScreen = n != 0;
        else if (key == "maximized")
            p.maximized = n != 0;
    }
    if (!size[0] || !size[1] || !sizeAllowed(p.width, p.height)) return std::nullopt;
    return p;
}

std::string writeWindowPlace(const WindowPlace& p) {
    return "x=" + std::to_string(p.x) + "\ny=" + std::to_string(p.y) + "\nwidth=" + std::to_string(p.width) +
           "\nheight=" + std::to_string(p.height) + "\nfullscreen=" + (p.fullScreen ? "1" : "0") +
           "\nmaximized=" + (p.maximized ? "1" : "0") + "\n";
}

SDL_Window* openWindow(const Options& o) {
    WindowPlace p{SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, o.width, o.height, false, false};
    if (!o.rememberWindow) {
        // Windows of tests and tools neither read nor leave a remembered place.
    } else if (auto saved = files().read(kPlaceFile, Folder::Documents, 4096)) {
        if (auto kept = readWindowPlace(*saved)) {
            // A size on the command line wins over the remembered one, and over full screen.
            if (o.sizeGiven) {
                kept->width = o.width;
                kept->height = o.height;
                kept->fullScreen = kept->maximized = false;
            }
            if (!partlyOnADisplay(*kept)) kept->x = kept->y = SDL_WINDOWPOS_CENTERED;
            p = *kept;
        }
    }
    // Drawn in the screen's own pixels: a scaled desktop gives the renderer more pixels than the window's
    // size in points, and the metrics follow the renderer's.
    Uint32 flags = SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI;
    if (p.fullScreen) flags |= SDL_WINDOW_FULLSCREEN_DESKTOP;
    if (p.maximized) flags |= SDL_WINDOW_MAXIMIZED;
    SDL_Window* window = SDL_CreateWindow(kTitle, p.x, p.y, p.width, p.height, flags);
    if (!window) return nullptr;
    setIcon(window);
    followed = {o.rememberWindow ? window : nullptr, p};
    if (p.x == SDL_WINDOWPOS_CENTERED && windowed(window))
        SDL_GetWindowPosition(window, &followed.place.x, &followed.place.y);
    return window;
}

// Only what the window system reports as done counts: SDL's own idea of the size may still be the full
// screen's a moment after leaving it.
void followWindow(SDL_Window* window, const SDL_WindowEvent& e) {
    if (window != followed.window || !windowed(window)) return;
    if (e.event == SDL_WINDOWEVENT_MOVED) {
        followed.place.x = e.data1;
        followed.place.y = e.data2;
    } else if (e.event == SDL_WINDOWEVENT_SIZE_CHANGED && sizeAllowed(e.data1, e.data2)) {
        followed.place.width = e.data1;
        followed.place.height = e.data2;
    }
}

void toggleFullScreen(SDL_Window* window) {
    if (!(SDL_GetWindowFlags(window) & SDL_WINDOW_FULLSCREEN_DESKTOP)) {
        SDL_SetWindowFullscreen(window, SDL_WINDOW_FULLSCREEN_DESKTOP);
        return;
    }
    SDL_SetWindowFullscreen(window, 0);
    // Back to the window the player had, also when the game started in full screen and so never showed it.
    if (window != followed.window) return;
    const WindowPlace p = followed.place;
    SDL_SetWindowSize(window, p.width, p.height);
    SDL_SetWindowPosition(window, p.x, p.y);
}

void rememberWindow(SDL_Window* window) {
    if (window != followed.window) return;
    WindowPlace p = followed.place;
    const Uint32 flags = SDL_GetWindowFlags(window);
    p.fullScreen = flags & (SDL_WINDOW_FULLSCREEN | SDL_WINDOW_FULLSCREEN_DESKTOP);
    p.maximized = (flags & SDL_WINDOW_MAXIMIZED) && !p.fullScreen;
    if (sizeAllowed(p.width, p.height)) files().write(kPlaceFile, writeWindowPlace(p));
    followed = {};
}

} // namespace engine::detail
