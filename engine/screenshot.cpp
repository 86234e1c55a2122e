#include <SDL_image.h>

#include "engine/detail/runtime_impl.h"
#include "engine/runtime.h"

namespace engine {

namespace {
// The frame drawn as the window would show it (see turned_pictures.h). Frames nobody looks at skip this.
void drawForPicture(Runtime& rt, Runtime::Impl& im) {
    im.filterTurned = true;
    rt.draw();
    im.filterTurned = false;
}

// The drawn frame as a surface the caller frees: the headless picture itself is copied, a window's is read
// back from the renderer before it is shown.
SDL_Surface* readBack(Runtime::Impl& im) {
    if (im.surface) return SDL_ConvertSurfaceFormat(im.surface, SDL_PIXELFORMAT_ARGB8888, 0);
    int w = 0, h = 0;
    SDL_GetRendererOutputSize(im.renderer, &w, &h);
    SDL_Surface* shot = SDL_CreateRGBSurfaceWithFormat(0, w, h, 32, SDL_PIXELFORMAT_ARGB8888);
    if (shot && SDL_RenderReadPixels(im.renderer, nullptr, SDL_PIXELFORMAT_ARGB8888, shot->pixels,
                                     shot->pitch) != 0) {
        SDL_FreeSurface(shot);
        return nullptr;
    }
    return shot;
}
} // namespace

bool Runtime::screenshot(const std::string& path) {
    drawForPicture(*this, runtimeImpl());
    SDL_Surface* shot = readBack(runtimeImpl());
    if (!shot) return false;
    const bool ok = IMG_SavePNG(shot, path.c_str()) == 0;
    SDL_FreeSurface(shot);
    return ok;
}

Runtime::Picture Runtime::capture() {
    drawForPicture(*this, runtimeImpl());
    Picture p;
    SDL_Surface* shot = readBack(runtimeImpl());
    if (!shot) return p;
    p.width = shot->w;
    p.height = shot->h;
    p.argb.resize(static_cast<std::size_t>(p.width) * p.height);
    for (int y = 0; y < p.height; ++y) {
        const auto* row =
            reinterpret_cast<const std::uint32_t*>(static_cast<const Uint8*>(shot->pixels) + y * shot->pitch);
        std::copy(row, row + p.width, p.argb.begin() + static_cast<std::ptrdiff_t>(y) * p.width);
    }
    SDL_FreeSurface(shot);
    return p;
}

Color Runtime::Picture::at(int x, int y) const {
    if (x < 0 || y < 0 || x >= width || y >= height) return {0, 0, 0};
    const std::uint32_t v = argb[static_cast<std::size_t>(y) * width + x];
    // Alpha is dropped: 0xFF102030 gives 16, 32, 48.
    return {static_cast<double>((v >> 16) & 0xFF), static_cast<double>((v >> 8) & 0xFF),
            static_cast<double>(v & 0xFF)};
}

} // namespace engine
