#include <SDL_image.h>

#include "engine/detail/runtime_impl.h"
#include "engine/runtime.h"

namespace engine {

bool Runtime::screenshot(const std::string& path) {
    Impl& im = runtimeImpl();
    draw();
    if (im.surface) return IMG_SavePNG(im.surface, path.c_str()) == 0;
    // In a window the picture is read back from the renderer before it is shown.
    int w = 0, h = 0;
    SDL_GetRendererOutputSize(im.renderer, &w, &h);
    SDL_Surface* shot = SDL_CreateRGBSurfaceWithFormat(0, w, h, 32, SDL_PIXELFORMAT_ARGB8888);
    if (!shot) return false;
    bool ok = SDL_RenderReadPixels(im.renderer, nullptr, SDL_PIXELFORMAT_ARGB8888, shot->pixels, shot->pitch) == 0 &&
              IMG_SavePNG(shot, path.c_str()) == 0;
    SDL_FreeSurface(shot);
    return ok;
}

} // namespace engine
