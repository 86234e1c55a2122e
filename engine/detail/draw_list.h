#pragma once
// The frame's geometry: every object describes itself as textured or plain triangles in window pixels, and
// consecutive triangles that share a texture go to the renderer in one call.
#include <cstdint>
#include <vector>

#include <SDL.h>

#include "engine/display.h"

namespace engine::detail {

struct DrawList {
    struct Batch {
        SDL_Texture* texture;
        int firstIndex, indexCount;
    };
    struct Field {
        const TextField* field;
        Affine world;
        double alpha;
    };
    std::vector<SDL_Vertex> vertices;
    std::vector<int> indices;
    std::vector<Batch> batches;
    std::vector<Field> fields; // text fields, drawn on top of everything after the tree
    double pixelScale = 1;     // window pixels per content unit, for edges one pixel wide

    void clear();
    // Starts a run of triangles with this texture (null: plain colour) and returns the first vertex index.
    int begin(SDL_Texture* texture, int vertexCount, int indexCount);
    void vertex(const Affine& m, double lx, double ly, SDL_Color c, float u = 0, float v = 0);
    void index(int i) { indices.push_back(i); }
    // A textured or plain box [x0, x1] x [y0, y1] in the object's space.
    void quad(SDL_Texture* texture, const Affine& m, double x0, double y0, double x1, double y1, SDL_Color c);
    // The finished list into the renderer.
    void submit(SDL_Renderer* renderer) const;
};

SDL_Color toSdl(Color c, double alpha);

} // namespace engine::detail
