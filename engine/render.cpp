#include <algorithm>
#include <cmath>
#include <cstring>
#include <utility>
#include <vector>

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
    coverIndex = 0;
    covered = false;
    coverIsFill = false;
}

int DrawList::begin(SDL_Texture* texture, int vertexCount, int indexCount, SDL_BlendMode blend,
                    SDL_ScaleMode scale) {
    if (batches.empty() || batches.back().texture != texture || batches.back().blend != blend ||
        batches.back().scale != scale)
        batches.push_back({texture, blend, static_cast<int>(indices.size()), 0, scale});
    // Grown geometrically: reserving exactly what each object asks would copy the whole list per object on a
    // frame that outgrows the one before.
    auto grow = [](auto& v, std::size_t extra) {
        if (v.size() + extra > v.capacity()) v.reserve(std::max(v.size() + extra, 2 * v.capacity()));
    };
    grow(vertices, static_cast<std::size_t>(vertexCount));
    grow(indices, static_cast<std::size_t>(indexCount));
    return static_cast<int>(vertices.size());
}

void DrawList::vertex(const Affine& m, double lx, double ly, SDL_Color c, float u, float v) {
    double px, py;
    m.apply(lx, ly, px, py);
    vertices.push_back({{static_cast<float>(px), static_cast<float>(py)}, c, {u, v}});
}

namespace {

// SDL's software renderer maps the texture across a rotated triangle in 32-bit sums that overflow once the
// triangle's area in pixels times the texture's larger side passes about 2^28; it then reads outside the
// texture and can crash. Upright quads take a plain blit and are safe; a mirrored one (a portrait turned to
// face the other way) takes the triangle path like a rotated one. This keeps a good margin.
constexpr double kMaxTriangleLoad = 1 << 26;

// How many rows and columns a quad is cut into so that none of its triangles passes that load.
int cellsFor(SDL_Texture* texture, const Affine& m, double width, double height) {
    if (!texture || (m.b == 0 && m.c == 0 && m.a > 0 && m.d > 0)) return 1;
    const double triangleArea = std::abs(m.a * m.d - m.b * m.c) * std::abs(width * height) / 2;
    int tw = 0, th = 0;
    SDL_QueryTexture(texture, nullptr, nullptr, &tw, &th);
    const double load = triangleArea * std::max(tw, th);
    return load <= kMaxTriangleLoad ? 1 : static_cast<int>(std::ceil(std::sqrt(load / kMaxTriangleLoad)));
}

} // namespace

bool DrawList::offScreen(const Affine& m, double x0, double y0, double x1, double y1) const {
    double minX = 0, minY = 0, maxX = 0, maxY = 0;
    bool first = true;
    for (auto [lx, ly] : {std::pair{x0, y0}, {x1, y0}, {x0, y1}, {x1, y1}}) {
        double px, py;
        m.apply(lx, ly, px, py);
        minX = first ? px : std::min(minX, px), maxX = first ? px : std::max(maxX, px);
        minY = first ? py : std::min(minY, py), maxY = first ? py : std::max(maxY, py);
        first = false;
    }
    return maxX <= 0 || maxY <= 0 || minX >= viewWidth || minY >= viewHeight;
}

bool DrawList::pixelExact(const Texture& t, Affine& m, double x0, double y0, double x1, double y1) const {
    if (!splitPictures || !pixelExactPictures() || m.b != 0 || m.c != 0 || m.a <= 0 || m.d <= 0 || x1 <= x0 ||
        y1 <= y0)
        return false;
    if (std::abs(m.a * (x1 - x0) - t.texelWidth) > 0.5 || std::abs(m.d * (y1 - y0) - t.texelHeight) > 0.5)
        return false;
    const double left = std::round(m.a * x0 + m.tx), top = std::round(m.d * y0 + m.ty);
    m.a = t.texelWidth / (x1 - x0);
    m.d = t.texelHeight / (y1 - y0);
    m.tx = left - m.a * x0;
    m.ty = top - m.d * y0;
    return true;
}

void DrawList::quad(SDL_Texture* texture, const Affine& m, double x0, double y0, double x1, double y1,
                    SDL_Color c, bool opaque, SDL_ScaleMode scale) {
    // Nothing to see: fully transparent, or wholly outside the window.
    if (c.a == 0 || offScreen(m, x0, y0, x1, y1)) return;
    const bool solid = opaque && c.a == 255;
    const SDL_BlendMode blend = solid ? SDL_BLENDMODE_NONE : SDL_BLENDMODE_BLEND;
    if (solid && m.b == 0 && m.c == 0) {
        // An upright opaque box over the whole window hides all that was listed before it.
        double ax, ay, bx, by;
        m.apply(x0, y0, ax, ay);
        m.apply(x1, y1, bx, by);
        if (std::min(ax, bx) <= 0 && std::min(ay, by) <= 0 && std::max(ax, bx) >= viewWidth &&
            std::max(ay, by) >= viewHeight) {
            coverIndex = static_cast<int>(indices.size());
            covered = true;
            coverIsFill = !texture;
            coverColor = c;
        }
    }
    const int n = cellsFor(texture, m, x1 - x0, y1 - y0);
    for (int i = 0; i < n; ++i)
        for (int j = 0; j < n; ++j) {
            const double u0 = double(i) / n, u1 = double(i + 1) / n, v0 = double(j) / n,
                         v1 = double(j + 1) / n;
            const double ax = x0 + (x1 - x0) * u0, bx = x0 + (x1 - x0) * u1;
            const double ay = y0 + (y1 - y0) * v0, by = y0 + (y1 - y0) * v1;
            const int base = begin(texture, 4, 6, blend, scale);
            vertex(m, ax, ay, c, float(u0), float(v0));
            vertex(m, bx, ay, c, float(u1), float(v0));
            vertex(m, bx, by, c, float(u1), float(v1));
            vertex(m, ax, by, c, float(u0), float(v1));
            for (int k : {0, 1, 2, 0, 2, 3})
                indices.push_back(base + k);
        }
}

void DrawList::tiles(SDL_Texture* texture, int width, int height, const std::vector<TileRun>& runs,
                     const Affine& m, double x0, double y0, double x1, double y1, SDL_Color c,
                     SDL_ScaleMode scale) {
    if (c.a == 0 || offScreen(m, x0, y0, x1, y1)) return;
    const double sx = (x1 - x0) / width, sy = (y1 - y0) / height;
    // Opaque runs first, together, then the rest: runs of one picture never overlap, so order is free.
    for (bool opaquePass : {true, false}) {
        if (opaquePass && c.a != 255) continue;
        const SDL_BlendMode blend = opaquePass ? SDL_BLENDMODE_NONE : SDL_BLENDMODE_BLEND;
        for (const TileRun& r : runs) {
            if (c.a == 255 && r.opaque != opaquePass) continue;
            const double ax = x0 + r.x0 * sx, bx = x0 + r.x1 * sx, ay = y0 + r.y0 * sy, by = y0 + r.y1 * sy;
            if (offScreen(m, ax, ay, bx, by)) continue;
            const float u0 = float(r.x0) / width, u1 = float(r.x1) / width, v0 = float(r.y0) / height,
                        v1 = float(r.y1) / height;
            const int base = begin(texture, 4, 6, blend, scale);
            vertex(m, ax, ay, c, u0, v0);
            vertex(m, bx, ay, c, u1, v0);
            vertex(m, bx, by, c, u1, v1);
            vertex(m, ax, by, c, u0, v1);
            for (int k : {0, 1, 2, 0, 2, 3})
                indices.push_back(base + k);
        }
    }
}

void DrawList::outline(SDL_Texture* texture, int width, int height, const std::vector<SDL_FPoint>& points,
                       const Affine& m, double x0, double y0, double x1, double y1, SDL_Color c,
                       SDL_ScaleMode scale) {
    if (c.a == 0 || points.size() < 3 || offScreen(m, x0, y0, x1, y1)) return;
    const double sx = (x1 - x0) / width, sy = (y1 - y0) / height;
    const int n = static_cast<int>(points.size());
    // Every pixel outside the polygon would have taken only transparent texels, and so changed nothing.
    const int base = begin(texture, n, 3 * (n - 2), SDL_BLENDMODE_BLEND, scale);
    for (const SDL_FPoint& p : points)
        vertex(m, x0 + p.x * sx, y0 + p.y * sy, c, p.x / float(width), p.y / float(height));
    for (int k = 1; k + 1 < n; ++k)
        for (int i : {0, k, k + 1})
            indices.push_back(base + i);
}

void DrawList::useScaleModes(SDL_Renderer* renderer) const {
    // A texture drawn both ways in one frame is filtered throughout: at texel centres the filter reads the
    // same pixels as nearest sampling, so only the cost differs.
    std::vector<std::pair<SDL_Texture*, SDL_ScaleMode>> wanted;
    for (const Batch& b : batches) {
        if (!b.texture) continue;
        auto known =
            std::find_if(wanted.begin(), wanted.end(), [&b](const auto& w) { return w.first == b.texture; });
        if (known == wanted.end())
            wanted.emplace_back(b.texture, b.scale);
        else if (known->second != b.scale)
            known->second = SDL_ScaleModeLinear;
    }
    bool changed = false;
    for (const auto& [texture, scale] : wanted) {
        SDL_ScaleMode now = SDL_ScaleModeLinear;
        if (SDL_GetTextureScaleMode(texture, &now) != 0 || now == scale) continue;
        // The renderer sets a texture's filter at once, not in the order of its queued drawing: what was
        // queued goes first.
        if (!changed) SDL_RenderFlush(renderer);
        changed = true;
        SDL_SetTextureScaleMode(texture, scale);
    }
    // Setting the filter binds the texture behind the renderer's back; a plain point outside the window
    // makes it bind its textures afresh.
    if (changed) SDL_RenderDrawPointF(renderer, -8, -8);
}

void DrawList::submit(SDL_Renderer* renderer) const {
    useScaleModes(renderer);
    int start = coverIndex;
    if (splitPictures && coverIsFill) {
        // The cover's two triangles (a fill is never cut into cells) become the clear.
        SDL_SetRenderDrawColor(renderer, coverColor.r, coverColor.g, coverColor.b, 255);
        SDL_RenderClear(renderer);
        start += 6;
    }
    for (std::size_t i = 0; i < batches.size(); ++i) {
        const int first = std::max(batches[i].firstIndex, start);
        const int end = i + 1 < batches.size() ? batches[i + 1].firstIndex : static_cast<int>(indices.size());
        if (end <= first) continue;
        // The renderer takes the blending of the texture, or of plain drawing, as it stands at the call.
        if (batches[i].texture)
            SDL_SetTextureBlendMode(batches[i].texture, batches[i].blend);
        else
            SDL_SetRenderDrawBlendMode(renderer, batches[i].blend);
        SDL_RenderGeometry(renderer, batches[i].texture, vertices.data(), static_cast<int>(vertices.size()),
                           indices.data() + first, end - first);
    }
    SDL_SetRenderDrawBlendMode(renderer, SDL_BLENDMODE_BLEND);
}

bool DrawList::sameAs(const DrawList& o) const {
    auto bytesEqual = [](const auto& a, const auto& b) {
        return a.size() == b.size() &&
               (a.empty() || std::memcmp(a.data(), b.data(), a.size() * sizeof(a[0])) == 0);
    };
    return coverIndex == o.coverIndex && covered == o.covered && batches == o.batches &&
           bytesEqual(indices, o.indices) && bytesEqual(vertices, o.vertices);
}

} // namespace engine::detail
