#pragma once
// The frame's geometry: every object describes itself as textured or plain triangles in window pixels, and
// consecutive triangles that share a texture go to the renderer in one call.
#include <cstdint>
#include <vector>

#include <SDL.h>

#include "engine/detail/textures.h"
#include "engine/display.h"

namespace engine::detail {

struct DrawList {
    struct Batch {
        SDL_Texture* texture;
        SDL_BlendMode blend; // none for opaque pictures and fills, which need no reading back
        int firstIndex, indexCount;
        // Nearest where every texel falls on one pixel (see pixelExact): one read a pixel instead of four.
        SDL_ScaleMode scale = SDL_ScaleModeLinear;
        bool operator==(const Batch&) const = default;
    };
    struct Field {
        const TextField* field;
        Affine world;
        double alpha;
    };
    std::vector<SDL_Vertex> vertices;
    std::vector<int> indices;
    std::vector<Batch> batches;
    std::vector<Field> fields;            // text fields, drawn on top of everything after the tree
    double pixelScale = 1;                // window pixels per content unit, for edges one pixel wide
    double viewWidth = 0, viewHeight = 0; // the window in pixels; nothing wholly outside it is listed
    // Where drawing starts: the last opaque box that covers the whole window hides everything before it.
    int coverIndex = 0;
    bool covered = false; // such a box was listed, so the background clear would not show
    // The cover is a plain fill: where `splitPictures`, the window is cleared to its colour instead, which
    // the renderer does without filling the pixels one by one.
    bool coverIsFill = false;
    SDL_Color coverColor{};

    void clear();
    // Starts a run of triangles with this texture (null: plain colour) and returns the first vertex index.
    int begin(SDL_Texture* texture, int vertexCount, int indexCount,
              SDL_BlendMode blend = SDL_BLENDMODE_BLEND, SDL_ScaleMode scale = SDL_ScaleModeLinear);
    void vertex(const Affine& m, double lx, double ly, SDL_Color c, float u = 0, float v = 0);
    void index(int i) { indices.push_back(i); }
    // True when the box [x0, x1] x [y0, y1] in the space of `m` lies wholly outside the window.
    bool offScreen(const Affine& m, double x0, double y0, double x1, double y1) const;
    // A textured or plain box [x0, x1] x [y0, y1] in the object's space. `opaque`: the texture (or, without
    // one, the fill) has no transparent pixel, so with a solid colour it is drawn without blending.
    void quad(SDL_Texture* texture, const Affine& m, double x0, double y0, double x1, double y1, SDL_Color c,
              bool opaque = false, SDL_ScaleMode scale = SDL_ScaleModeLinear);
    // True where the picture's box [x0, x1] x [y0, y1] is drawn upright at its texture's size, give or take
    // half a pixel (a picture scaled to the window when it loaded): `m` is then moved to whole pixels and
    // stretched by that half pixel at most, so each pixel takes one texel and the picture draws with nearest
    // sampling, the same pixels as a linear filter at texel centres. Only where `splitPictures`.
    bool pixelExact(const Texture& t, Affine& m, double x0, double y0, double x1, double y1) const;
    // A picture given as runs of its tiles (see Texture::runs) over the box [x0, x1] x [y0, y1]: the empty
    // parts left out, the opaque ones unblended while the colour is solid. Only where `splitPictures`.
    void tiles(SDL_Texture* texture, int width, int height, const std::vector<TileRun>& runs, const Affine& m,
               double x0, double y0, double x1, double y1, SDL_Color c,
               SDL_ScaleMode scale = SDL_ScaleModeLinear);
    // A picture given by its outline (see Texture::outline) over the box [x0, x1] x [y0, y1]: the polygon
    // alone, blended, so its empty corners cost nothing. Only where `splitPictures`.
    void outline(SDL_Texture* texture, int width, int height, const std::vector<SDL_FPoint>& points,
                 const Affine& m, double x0, double y0, double x1, double y1, SDL_Color c,
                 SDL_ScaleMode scale = SDL_ScaleModeLinear);
    bool splitPictures = false; // the renderer fills pixels one by one (not the software one, which blits)
    // The finished list into the renderer, from the cover on.
    void submit(SDL_Renderer* renderer) const;
    // Each texture's filter as this frame's batches want it, set before any of them is drawn.
    void useScaleModes(SDL_Renderer* renderer) const;
    // The same triangles, textures and blending as another list: drawing it again would change no pixel.
    bool sameAs(const DrawList& other) const;
};

SDL_Color toSdl(Color c, double alpha);

} // namespace engine::detail
