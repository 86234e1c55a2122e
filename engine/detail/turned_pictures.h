#pragma once
// The headless picture drawn as a window draws it. SDL's software renderer samples the nearest texel inside
// a turned or mirrored triangle, which speckles every edge of a rotated piece; a screenshot instead fills
// those triangles here, filtered between the four nearest texels as a GPU does, and leaves the rest (fills,
// upright pictures, which it already blits filtered) to the renderer.
#include <cstdint>
#include <unordered_map>
#include <vector>

#include <SDL.h>

#include "engine/detail/draw_list.h"

namespace engine::detail {

// The texels of the renderer's textures, read back once each and kept while the textures live.
class TexelCache {
  public:
    struct Texels {
        int width = 0, height = 0;
        std::vector<std::uint32_t> argb; // row by row, straight alpha
    };
    // Null when the renderer cannot read this texture back.
    const Texels* of(SDL_Renderer* renderer, SDL_Texture* texture);

  private:
    std::unordered_map<SDL_Texture*, Texels> texels_;
    std::uint64_t generation_ = 0;
};

// The list into the software renderer drawing into `target`, from its cover on, with the turned pictures
// filtered. Draws the same as DrawList::submit elsewhere.
void submitFiltered(const DrawList& list, SDL_Renderer* renderer, SDL_Surface* target, TexelCache& cache);

} // namespace engine::detail
