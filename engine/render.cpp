#include <algorithm>
#include <cmath>

#include "engine/detail/draw_list.h"

namespace engine::detail {

SDL_Color toSdl(Color c, double alpha) {
    auto channel = [](double v) { return static_cast<Uint8>(std::lround(std::clamp(v, 0.0, 255.0))); };
    return {channel(c.r), channel(c.g), channel(c.b), channel(alpha * 255)};
}

void DrawList::clear() {
    vertices.clear();
    indices.clear();
    batches.clear();
    fields.clear();
}

int DrawList::begin(SDL_Texture* texture, int vertexCount, int indexCount) {
    if (batches.empty() || batches.back().texture != texture)
        batches.push_back({texture, static_cast<int>(indices.size()), 0});
    vertices.reserve(vertices.size() + vertexCount);
    indices.reserve(indices.size() + indexCount);
    return static_cast<int>(vertices.size());
}

void DrawList::vertex(const Affine& m, double lx, double ly, SDL_Color c, float u, float v) {
    double px, py;
    m.apply(lx, ly, px, py);
    vertices.push_back({{static_cast<float>(px), static_cast<float>(py)}, c, {u, v}});
}

void DrawList::quad(SDL_Texture* texture, const Affine& m, double x0, double y0, double x1, double y1,
                    SDL_Color c) {
    const int base = begin(texture, 4, 6);
    vertex(m, x0, y0, c, 0, 0);
    vertex(m, x1, y0, c, 1, 0);
    vertex(m, x1, y1, c, 1, 1);
    vertex(m, x0, y1, c, 0, 1);
    for (int k : {0, 1, 2, 0, 2, 3})
        indices.push_back(base + k);
}

void DrawList::submit(SDL_Renderer* renderer) const {
    for (std::size_t i = 0; i < batches.size(); ++i) {
        const int first = batches[i].firstIndex;
        const int end = i + 1 < batches.size() ? batches[i + 1].firstIndex : static_cast<int>(indices.size());
        if (end <= first) continue;
        SDL_RenderGeometry(renderer, batches[i].texture, vertices.data(), static_cast<int>(vertices.size()),
                           indices.data() + first, end - first);
    }
}

} // namespace engine::detail
