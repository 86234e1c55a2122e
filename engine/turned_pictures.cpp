#include <algorithm>
#include <cmath>
#include <cstdint>

#include "engine/detail/textures.h"
#include "engine/detail/turned_pictures.h"

namespace engine::detail {

const TexelCache::Texels* TexelCache::of(SDL_Renderer* renderer, SDL_Texture* texture) {
    // A new generation may have freed textures whose addresses new ones now reuse.
    if (generation_ != textureGeneration()) texels_.clear(), generation_ = textureGeneration();
    if (auto it = texels_.find(texture); it != texels_.end())
        return it->second.argb.empty() ? nullptr : &it->second;
    Texels& t = texels_[texture];
    int w = 0, h = 0;
    if (SDL_QueryTexture(texture, nullptr, nullptr, &w, &h) != 0 || w <= 0 || h <= 0) return nullptr;
    // A static texture cannot be locked: it is copied as it is into a target of its size and read from there.
    SDL_Texture* copy = SDL_CreateTexture(renderer, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_TARGET, w, h);
    if (!copy) return nullptr;
    SDL_BlendMode blend = SDL_BLENDMODE_BLEND;
    Uint8 r = 255, g = 255, b = 255, a = 255;
    SDL_GetTextureBlendMode(texture, &blend);
    SDL_GetTextureColorMod(texture, &r, &g, &b);
    SDL_GetTextureAlphaMod(texture, &a);
    SDL_SetTextureBlendMode(texture, SDL_BLENDMODE_NONE);
    SDL_SetTextureColorMod(texture, 255, 255, 255);
    SDL_SetTextureAlphaMod(texture, 255);
    SDL_Texture* before = SDL_GetRenderTarget(renderer);
    std::vector<std::uint32_t> argb(static_cast<std::size_t>(w) * h);
    const bool read =
        SDL_SetRenderTarget(renderer, copy) == 0 &&
        SDL_RenderCopy(renderer, texture, nullptr, nullptr) == 0 &&
        SDL_RenderReadPixels(renderer, nullptr, SDL_PIXELFORMAT_ARGB8888, argb.data(), w * 4) == 0;
    SDL_SetRenderTarget(renderer, before);
    SDL_DestroyTexture(copy);
    SDL_SetTextureBlendMode(texture, blend);
    SDL_SetTextureColorMod(texture, r, g, b);
    SDL_SetTextureAlphaMod(texture, a);
    if (!read) return nullptr;
    t = {w, h, std::move(argb)};
    return &t;
}

namespace {

// A textured triangle the software renderer would sample nearest: its texture is turned, mirrored or
// sheared on screen. Upright ones keep the renderer's own filtered blit.
bool isTurned(const SDL_Vertex& a, const SDL_Vertex& b, const SDL_Vertex& c) {
    const double du1 = b.tex_coord.x - a.tex_coord.x, dv1 = b.tex_coord.y - a.tex_coord.y;
    const double du2 = c.tex_coord.x - a.tex_coord.x, dv2 = c.tex_coord.y - a.tex_coord.y;
    const double dx1 = b.position.x - a.position.x, dy1 = b.position.y - a.position.y;
    const double dx2 = c.position.x - a.position.x, dy2 = c.position.y - a.position.y;
    const double det = du1 * dv2 - du2 * dv1;
    if (det == 0) return false;
    // How screen x and y change along the texture's u and v.
    const double xu = (dx1 * dv2 - dx2 * dv1) / det, xv = (dx2 * du1 - dx1 * du2) / det;
    const double yu = (dy1 * dv2 - dy2 * dv1) / det, yv = (dy2 * du1 - dy1 * du2) / det;
    const double tolerance = 1e-4 * (std::abs(xu) + std::abs(yv));
    return std::abs(xv) > tolerance || std::abs(yu) > tolerance || xu < 0 || yv < 0;
}

// Positions far beyond any window would overflow the fixed-point edges; those stay with the renderer.
bool withinReach(const SDL_Vertex& v) {
    constexpr float reach = 1 << 20;
    return std::abs(v.position.x) < reach && std::abs(v.position.y) < reach;
}

std::uint32_t channel(std::uint32_t p, int shift) {
    return (p >> shift) & 0xFF;
}

// Two 8-bit channels held in the low bytes of two 16-bit lanes (red and blue, or alpha and green), so that
// one multiply blends both.
constexpr std::uint32_t kLanes = 0x00ff00ff;

std::uint32_t lerpLanes(std::uint32_t a, std::uint32_t b, std::uint32_t w) { // w in 0..256
    return ((a * (256 - w) + b * w) >> 8) & kLanes;
}

// Both lanes divided by 255, rounded, for sums up to 255 * 255.
std::uint32_t div255Lanes(std::uint32_t x) {
    x += 0x00800080;
    return ((x + ((x >> 8) & kLanes)) >> 8) & kLanes;
}

// The texel colour at (x, y) in texels, 16 bits of fraction, measured from the first texel's centre: the mix
// of the four nearest texels, the edge texels repeated outward, as a GPU filters.
std::uint32_t sample(const TexelCache::Texels& t, std::int64_t x, std::int64_t y) {
    const std::int64_t x0 = x >> 16, y0 = y >> 16;
    const std::uint32_t wx = static_cast<std::uint32_t>((x >> 8) & 0xFF),
                        wy = static_cast<std::uint32_t>((y >> 8) & 0xFF);
    std::uint32_t p00, p10, p01, p11;
    if (x0 >= 0 && y0 >= 0 && x0 + 1 < t.width && y0 + 1 < t.height) {
        const std::uint32_t* a = t.argb.data() + static_cast<std::size_t>(y0) * t.width + x0;
        p00 = a[0], p10 = a[1], p01 = a[t.width], p11 = a[t.width + 1];
    } else {
        const int xa = static_cast<int>(std::clamp<std::int64_t>(x0, 0, t.width - 1));
        const int xb = static_cast<int>(std::clamp<std::int64_t>(x0 + 1, 0, t.width - 1));
        const int ya = static_cast<int>(std::clamp<std::int64_t>(y0, 0, t.height - 1));
        const int yb = static_cast<int>(std::clamp<std::int64_t>(y0 + 1, 0, t.height - 1));
        const std::uint32_t* rowA = t.argb.data() + static_cast<std::size_t>(ya) * t.width;
        const std::uint32_t* rowB = t.argb.data() + static_cast<std::size_t>(yb) * t.width;
        p00 = rowA[xa], p10 = rowA[xb], p01 = rowB[xa], p11 = rowB[xb];
    }
    const std::uint32_t rb =
        lerpLanes(lerpLanes(p00 & kLanes, p10 & kLanes, wx), lerpLanes(p01 & kLanes, p11 & kLanes, wx), wy);
    const std::uint32_t ag = lerpLanes(lerpLanes((p00 >> 8) & kLanes, (p10 >> 8) & kLanes, wx),
                                       lerpLanes((p01 >> 8) & kLanes, (p11 >> 8) & kLanes, wx), wy);
    return rb | ag << 8;
}

std::int64_t floorDiv(std::int64_t a, std::int64_t b) { // b > 0
    return a >= 0 ? a / b : -((-a + b - 1) / b);
}

struct Target {
    std::uint32_t* pixels;
    int pitch; // in pixels
    int width, height;
};

// Fills the pixels whose centres lie inside the triangle. Edges are exact in 1/256 pixel, and a pixel on an
// edge belongs to one side only, so the two triangles of a quad meet without a gap or a seam blended twice.
// The colour is the first vertex's: the pictures list one colour for the whole quad.
void fillTriangle(const Target& dst, const TexelCache::Texels& tex, const SDL_Vertex* v[3], bool blend) {
    struct P {
        std::int64_t x, y;
    };
    P p[3];
    for (int i = 0; i < 3; ++i)
        p[i] = {std::llround(v[i]->position.x * 256.0), std::llround(v[i]->position.y * 256.0)};
    auto edge = [](P a, P b, std::int64_t x, std::int64_t y) {
        return (b.x - a.x) * (y - a.y) - (b.y - a.y) * (x - a.x);
    };
    std::int64_t area = edge(p[0], p[1], p[2].x, p[2].y);
    if (area == 0) return;
    if (area < 0) std::swap(p[1], p[2]), std::swap(v[1], v[2]), area = -area;

    const int minX = std::max<int>(0, static_cast<int>(std::min({p[0].x, p[1].x, p[2].x}) >> 8));
    const int maxX = std::min<int>(dst.width - 1, static_cast<int>(std::max({p[0].x, p[1].x, p[2].x}) >> 8));
    const int minY = std::max<int>(0, static_cast<int>(std::min({p[0].y, p[1].y, p[2].y}) >> 8));
    const int maxY = std::min<int>(dst.height - 1, static_cast<int>(std::max({p[0].y, p[1].y, p[2].y}) >> 8));
    if (minX > maxX || minY > maxY) return;

    // Edge i faces vertex i; inside, every edge is >= 0 after its bias. A pixel exactly on an edge is inside
    // for one of the edge's two directions only.
    const P from[3] = {p[1], p[2], p[0]}, to[3] = {p[2], p[0], p[1]};
    std::int64_t row[3], stepX[3], stepY[3], bias[3];
    const std::int64_t cx = std::int64_t(minX) * 256 + 128, cy = std::int64_t(minY) * 256 + 128;
    for (int i = 0; i < 3; ++i) {
        const std::int64_t dx = to[i].x - from[i].x, dy = to[i].y - from[i].y;
        row[i] = edge(from[i], to[i], cx, cy);
        stepX[i] = -dy * 256;
        stepY[i] = dx * 256;
        bias[i] = (dy < 0 || (dy == 0 && dx > 0)) ? 0 : -1;
    }

    // Texel coordinates as planes over the pixel grid, from the edges' weights.
    struct Plane {
        double at, dx, dy;
    };
    auto plane = [&](double a0, double a1, double a2) {
        const double inv = 1.0 / double(area);
        return Plane{(row[0] * a0 + row[1] * a1 + row[2] * a2) * inv,
                     (stepX[0] * a0 + stepX[1] * a1 + stepX[2] * a2) * inv,
                     (stepY[0] * a0 + stepY[1] * a1 + stepY[2] * a2) * inv};
    };
    auto texel = [](double t, int size) { return t * size - 0.5; };
    Plane pu = plane(texel(v[0]->tex_coord.x, tex.width), texel(v[1]->tex_coord.x, tex.width),
                     texel(v[2]->tex_coord.x, tex.width));
    Plane pv = plane(texel(v[0]->tex_coord.y, tex.height), texel(v[1]->tex_coord.y, tex.height),
                     texel(v[2]->tex_coord.y, tex.height));
    constexpr double fixed = 65536;
    const std::int64_t du = std::llround(pu.dx * fixed), dv = std::llround(pv.dx * fixed);

    const SDL_Color c = v[0]->color;
    const bool plain = c.r == 255 && c.g == 255 && c.b == 255 && c.a == 255;
    auto tint = [&](std::uint32_t s) {
        if (plain) return s;
        auto mod = [](std::uint32_t x, std::uint32_t m) { return (x * m + 127) / 255; };
        return mod(channel(s, 24), c.a) << 24 | mod(channel(s, 16), c.r) << 16 |
               mod(channel(s, 8), c.g) << 8 | mod(channel(s, 0), c.b);
    };

    for (int y = minY; y <= maxY; ++y) {
        // The span of this row inside all three edges.
        std::int64_t lo = minX, hi = maxX;
        for (int i = 0; i < 3 && lo <= hi; ++i) {
            const std::int64_t w = row[i] + bias[i];
            if (stepX[i] > 0)
                lo = std::max(lo, minX + floorDiv(-w + stepX[i] - 1, stepX[i]));
            else if (stepX[i] < 0)
                hi = std::min(hi, minX + floorDiv(w, -stepX[i]));
            else if (w < 0)
                hi = lo - 1;
        }
        if (lo <= hi) {
            const double skip = double(lo - minX);
            std::int64_t u = std::llround((pu.at + skip * pu.dx) * fixed),
                         t = std::llround((pv.at + skip * pv.dx) * fixed);
            std::uint32_t* out = dst.pixels + static_cast<std::size_t>(y) * dst.pitch;
            for (std::int64_t x = lo; x <= hi; ++x, u += du, t += dv) {
                const std::uint32_t s = tint(sample(tex, u, t)), a = s >> 24;
                if (!blend || a == 255) {
                    out[x] = s;
                } else if (a > 0) {
                    const std::uint32_t d = out[x], keep = 255 - a;
                    const std::uint32_t rb = div255Lanes((s & kLanes) * a + (d & kLanes) * keep);
                    const std::uint32_t g = div255Lanes(((s >> 8) & 0xFF) * a + ((d >> 8) & 0xFF) * keep);
                    const std::uint32_t da = a + (channel(d, 24) * keep + 127) / 255;
                    out[x] = da << 24 | g << 8 | rb;
                }
            }
        }
        for (int i = 0; i < 3; ++i)
            row[i] += stepY[i];
        pu.at += pu.dy;
        pv.at += pv.dy;
    }
}

} // namespace

void submitFiltered(const DrawList& list, SDL_Renderer* renderer, SDL_Surface* target, TexelCache& cache) {
    const Target dst{static_cast<std::uint32_t*>(target->pixels), target->pitch / 4, target->w, target->h};
    const SDL_Vertex* vs = list.vertices.data();
    const int* ix = list.indices.data();
    const int vertexCount = static_cast<int>(list.vertices.size());
    for (std::size_t i = 0; i < list.batches.size(); ++i) {
        const DrawList::Batch& batch = list.batches[i];
        const int first = std::max(batch.firstIndex, list.coverIndex);
        const int end = i + 1 < list.batches.size() ? list.batches[i + 1].firstIndex
                                                    : static_cast<int>(list.indices.size());
        if (end <= first) continue;
        if (batch.texture)
            SDL_SetTextureBlendMode(batch.texture, batch.blend);
        else
            SDL_SetRenderDrawBlendMode(renderer, batch.blend);
        const TexelCache::Texels* texels = nullptr;
        auto mine = [&](int t) {
            const SDL_Vertex &a = vs[ix[t]], &b = vs[ix[t + 1]], &c = vs[ix[t + 2]];
            return batch.texture && withinReach(a) && withinReach(b) && withinReach(c) && isTurned(a, b, c);
        };
        // Runs of triangles alike go together: the renderer's share in one call, as DrawList::submit does.
        for (int t = first; t < end;) {
            const bool turned = mine(t);
            int stop = t + 3;
            while (stop < end && mine(stop) == turned)
                stop += 3;
            if (turned && !texels) texels = cache.of(renderer, batch.texture);
            if (turned && texels) {
                // What the renderer has queued lands in the surface first.
                SDL_RenderFlush(renderer);
                for (int k = t; k < stop; k += 3) {
                    const SDL_Vertex* tri[3] = {&vs[ix[k]], &vs[ix[k + 1]], &vs[ix[k + 2]]};
                    fillTriangle(dst, *texels, tri, batch.blend != SDL_BLENDMODE_NONE);
                }
            } else {
                SDL_RenderGeometry(renderer, batch.texture, vs, vertexCount, ix + t, stop - t);
            }
            t = stop;
        }
    }
    SDL_SetRenderDrawBlendMode(renderer, SDL_BLENDMODE_BLEND);
}

} // namespace engine::detail
