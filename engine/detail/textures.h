#pragma once
// Textures the renderer keeps: images cached by path for the whole run, rendered text cached by size and
// string and let go when unused for a while.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include <SDL.h>

namespace engine::detail {

// A stretch of a picture's tiles in one row of tiles, in texels: wholly opaque, or neither opaque nor empty.
struct TileRun {
    int x0, y0, x1, y1;
    bool opaque;
};

struct Texture {
    SDL_Texture* texture = nullptr;
    int width = 0, height = 0; // the picture's own size, in its texels (runs and outlines count in these)
    // The texture's size: the picture's own, or the size it is drawn at in a window (wantDrawnSize).
    int texelWidth = 0, texelHeight = 0;
    bool opaque = false; // no pixel lets what lies below show through
    // Set for a picture with wholly transparent or wholly opaque tiles: the runs to draw instead of the whole
    // quad, so the renderer neither blends the opaque parts nor fills the empty ones.
    std::shared_ptr<const std::vector<TileRun>> runs;
    // Set for a picture without such tiles whose corners or borders are largely empty (a star, a diamond): a
    // convex polygon in texels, at most eight corners, outside which the picture draws nothing. Drawn instead
    // of the whole quad, so the renderer does not blend the empty corners.
    std::shared_ptr<const std::vector<SDL_FPoint>> outline;
};

// The image at a path under the assets folder; null when it is missing or damaged (one contract error each).
const Texture* imageTexture(const std::string& path);
// The game font's rendering of a string at a pixel size, white; null for an empty string or without a font.
const Texture* textTexture(const std::string& utf8, int pixelSize);
// Changes whenever pointers handed out before may have become invalid.
std::uint64_t textureGeneration();

// Called by the runtime: once a frame (lets unused text go) and when the renderer goes away.
void textureFrameDone(std::uint64_t frame);
void releaseTextures();
void setTextureRenderer(SDL_Renderer* renderer);
// A big picture a window draws upright at another size than its texture's: a worker makes it at that size,
// once, and it replaces the texture a few frames later, so that it draws one texel a pixel with nearest
// sampling instead of filtering four texels for each pixel every frame. Asked once a picture.
void wantDrawnSize(const std::string& path, int width, int height);
// Whether pictures are remade at their drawn size and drawn texel for pixel where they can be (on by
// default); the bench turns it off to draw the frame the plain way beside it.
void setPixelExactPictures(bool on);
bool pixelExactPictures();
// The pictures of these folders decoded ahead on a worker (engine::preloadImages).
void preloadFolders(const std::vector<std::string>& folders);
void preloadFiles(const std::vector<std::string>& paths);

} // namespace engine::detail
