// Pictures drawn by parts in a window: a picture with empty corners as its outline, a big one with empty or
// opaque tiles as runs of them. Both must leave out only what would not change a pixel: the outline holds
// every texel that shows, and on a renderer that fills pixel by pixel (OpenGL, here Mesa's software one) the
// parts give the pixels of the whole quad, but for rounding.
#include <dlfcn.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "engine/detail/draw_list.h"
#include "engine/detail/renderer.h"
#include "engine/detail/textures.h"
#include "headless_runtime.h"

namespace fs = std::filesystem;

namespace {

// A picture of w x h whose alpha is `alpha(x, y)` (0-255) over a colour that changes across it.
template <class Alpha> void writePicture(const fs::path& file, int w, int h, Alpha alpha) {
    fs::create_directories(file.parent_path());
    SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, w, h, 32, SDL_PIXELFORMAT_ARGB8888);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            static_cast<Uint32*>(s->pixels)[y * s->pitch / 4 + x] =
                Uint32(alpha(x, y)) << 24 | Uint32(x * 255 / w) << 16 | Uint32(y * 255 / h) << 8 | 0x80;
    SDL_SaveBMP(s, file.c_str());
    SDL_FreeSurface(s);
}

// A bubble: a soft disc whose corners are empty.
int disc(int x, int y, int size, double radius) {
    const double d = std::hypot(x + 0.5 - size / 2.0, y + 0.5 - size / 2.0);
    return d >= radius ? 0 : static_cast<int>(std::min(255.0, 40 + (radius - d) * 20));
}

// A vignette: empty in an ellipse in the middle (a fifth of the tiles), darker to the edges.
int vignette(int x, int y, int w, int h) {
    const double r = std::hypot((x + 0.5) / (w / 2.0) - 1, (y + 0.5) / (h / 2.0) - 1);
    return r <= 0.55 ? 0 : static_cast<int>(std::min(255.0, (r - 0.55) * 300));
}

void writePictures(const fs::path& assets) {
    writePicture(assets / "image/bubble.bmp", 120, 120, [](int x, int y) { return disc(x, y, 120, 56); });
    // A diamond: half its square is empty.
    writePicture(assets / "image/diamond.bmp", 80, 80,
                 [](int x, int y) { return std::abs(x - 40) + std::abs(y - 40) < 38 ? 200 : 0; });
    writePicture(assets / "image/vignette.bmp", 640, 320,
                 [](int x, int y) { return vignette(x, y, 640, 320); });
    // Visible up to its corners: an outline would spare nothing.
    writePicture(assets / "image/square.bmp", 60, 60, [](int, int) { return 128; });
    // A small blob near one corner of a large empty picture: the outline is a small box around it.
    writePicture(assets / "image/blob.bmp", 100, 100,
                 [](int x, int y) { return x >= 10 && x < 20 && y >= 70 && y < 80 ? 255 : 0; });
    writePicture(assets / "image/empty.bmp", 50, 50, [](int, int) { return 0; });
}

bool insideConvex(const std::vector<SDL_FPoint>& poly, double x, double y) {
    int sign = 0;
    for (std::size_t i = 0; i < poly.size(); ++i) {
        const SDL_FPoint p = poly[i], q = poly[(i + 1) % poly.size()];
        const double cross = (q.x - p.x) * (y - p.y) - (q.y - p.y) * (x - p.x);
        if (std::abs(cross) < 1e-9) continue;
        const int s = cross > 0 ? 1 : -1;
        if (sign && s != sign) return false;
        sign = s;
    }
    return true;
}

double polygonArea(const std::vector<SDL_FPoint>& poly) {
    double a = 0;
    for (std::size_t i = 0; i < poly.size(); ++i) {
        const SDL_FPoint p = poly[i], q = poly[(i + 1) % poly.size()];
        a += double(p.x) * q.y - double(q.x) * p.y;
    }
    return std::abs(a) / 2;
}

class PictureOutline : public velmi::test::HeadlessRuntime {
  protected:
    void prepareAssets() override { writePictures(assets); }
};

TEST_F(PictureOutline, HoldsEveryTexelThatShowsAndOnlySparesWhatIsWorthIt) {
    struct Case {
        const char* path;
        bool outlined;
        double maxShare; // of the picture's area, when outlined
    };
    const Case cases[] = {
        {"image/diamond.bmp", true, 0.6}, // half its square, plus the margin
        {"image/bubble.bmp", false, 0},   // a disc spares too little of its square to pay
        {"image/blob.bmp", true, 0.03},   // 10 x 10 texels and their margin, nothing of the empty rest
        {"image/square.bmp", false, 0},   {"image/empty.bmp", false, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        const engine::detail::Texture* t = engine::detail::imageTexture(c.path);
        ASSERT_NE(t, nullptr);
        EXPECT_EQ(t->outline != nullptr, c.outlined);
        if (!t->outline) continue;
        const auto& poly = *t->outline;
        EXPECT_LE(poly.size(), 8u);
        EXPECT_LE(polygonArea(poly), c.maxShare * t->width * t->height);
        // Filtering spreads a texel half a texel around it: all of that must lie inside.
        SDL_Surface* s = SDL_LoadBMP((assets / c.path).c_str());
        ASSERT_NE(s, nullptr);
        for (int y = 0; y < s->h; ++y)
            for (int x = 0; x < s->w; ++x) {
                if ((static_cast<const Uint32*>(s->pixels)[y * s->pitch / 4 + x] >> 24) == 0) continue;
                for (double cx : {x - 0.5, x + 1.5})
                    for (double cy : {y - 0.5, y + 1.5})
                        ASSERT_TRUE(insideConvex(poly, std::clamp(cx, 0.0, double(s->w)),
                                                 std::clamp(cy, 0.0, double(s->h))))
                            << "texel " << x << ", " << y;
            }
        SDL_FreeSurface(s);
    }
    // The vignette goes by tiles instead: its empty middle is not a corner.
    const engine::detail::Texture* v = engine::detail::imageTexture("image/vignette.bmp");
    ASSERT_NE(v, nullptr);
    EXPECT_NE(v->runs, nullptr);
    EXPECT_EQ(v->outline, nullptr);
    EXPECT_EQ(engine::contractErrors(), 0);
}

// Mesa keeps caches for the process that it never frees. Unloaded when the window closes, they would read as
// leaked at exit (in modules no longer there); kept loaded, they stay reachable through the driver.
void keepGlDriversLoaded() {
    for (const char* library : {"libEGL.so.1", "libEGL_mesa.so.0", "libGLX.so.0", "libGLX_mesa.so.0",
                                "libGL.so.1", "libGLdispatch.so.0"})
        ::dlopen(library, RTLD_NOW | RTLD_NODELETE);
    std::error_code error;
    for (const fs::path lib :
         {"/usr/lib/x86_64-linux-gnu/dri", "/usr/lib/aarch64-linux-gnu/dri", "/usr/lib/dri"})
        for (const char* driver : {"swrast_dri.so", "kms_swrast_dri.so"})
            if (fs::exists(lib / driver, error)) ::dlopen((lib / driver).c_str(), RTLD_NOW | RTLD_NODELETE);
}

// A real 640 x 360 window on SDL's offscreen video driver over a folder of the pictures above, skipped where
// no window opens or only SDL's software renderer does (it blits whole quads, so there is nothing to
// compare).
class PictureParts : public ::testing::Test {
  protected:
    void SetUp() override {
        std::string pattern = (fs::temp_directory_path() / "velmi-window-pictures-XXXXXX").string();
        ASSERT_NE(mkdtemp(pattern.data()), nullptr);
        assets = pattern;
        writePictures(assets);
        ::setenv("SDL_VIDEODRIVER", "offscreen", 1);
        ::setenv("SDL_AUDIODRIVER", "dummy", 1);
        keepGlDriversLoaded();
        o.headless = false;
        o.width = 640;
        o.height = 360;
        o.assets = assets.string();
        try {
            rt = std::make_unique<engine::Runtime>(o);
        } catch (const std::exception& e) {
            GTEST_SKIP() << "no window here: " << e.what();
        }
        renderer = engine::detail::sdlRenderer();
        SDL_RendererInfo info{};
        SDL_GetRendererInfo(renderer, &info);
        if (info.flags & SDL_RENDERER_SOFTWARE)
            GTEST_SKIP() << "the window has only SDL's software renderer, which blits whole quads";
    }
    void TearDown() override {
        rt.reset();
        if (!assets.empty()) fs::remove_all(assets);
    }

    fs::path assets;
    engine::Options o;
    std::unique_ptr<engine::Runtime> rt;
    SDL_Renderer* renderer = nullptr;
};

// The window's renderer draws the parts and the whole quads of the same pictures, turned, scaled, mirrored,
// faded and tinted over a patterned ground (once filled, once cleared to its colour), and the two pictures
// must match.
TEST_F(PictureParts, DrawTheSamePixelsAsTheWholePictureInAWindow) {
    const engine::detail::Texture* diamond = engine::detail::imageTexture("image/diamond.bmp");
    const engine::detail::Texture* vig = engine::detail::imageTexture("image/vignette.bmp");
    ASSERT_TRUE(diamond && diamond->outline && vig && vig->runs);

    struct Placed {
        const engine::detail::Texture* t;
        engine::Affine m;
        SDL_Color c;
    };
    auto turned = [](double x, double y, double degrees, double sx, double sy) {
        const double r = degrees * 3.14159265358979323846 / 180;
        return engine::Affine{std::cos(r) * sx, std::sin(r) * sx, -std::sin(r) * sy, std::cos(r) * sy, x, y};
    };
    const std::vector<Placed> placed = {
        {vig, turned(0, 0, 0, 1, 1.125), {255, 255, 255, 255}},
        {diamond, turned(60, 50, 0, 1, 1), {255, 255, 255, 255}},
        {diamond, turned(200, 80, 33, 0.73, 0.73), {255, 255, 255, 200}},
        {diamond, turned(380, 120, 0, -1.3, 1.3), {180, 220, 255, 255}}, // mirrored and tinted
        {diamond, turned(500, 250, 71, 0.41, 0.9), {255, 255, 255, 255}},
        {diamond, turned(610, 330, 0, 1, 1), {255, 255, 255, 128}}, // partly off the window
        {diamond, turned(300, 260, 12, 0.004, 0.004), {255, 255, 255, 255}},
    };
    auto drawn = [&](bool parts) {
        engine::detail::DrawList list;
        list.viewWidth = o.width, list.viewHeight = o.height;
        list.splitPictures = parts;
        // A box the ground hides, the ground over the whole window (with parts, it becomes the clear),
        // and stripes of colour over half of it, so that blending shows.
        list.quad(nullptr, engine::Affine{}, 100, 100, 200, 200, {255, 0, 0, 255}, true);
        list.quad(nullptr, engine::Affine{}, -5, -5, 645, 365, {30, 90, 160, 255}, true);
        EXPECT_TRUE(list.covered && list.coverIsFill);
        for (int i = 0; i < 8; ++i)
            list.quad(nullptr, engine::Affine{}, i * 40, 0, i * 40 + 40, 360,
                      {Uint8(i * 16), Uint8(255 - i * 16), Uint8(i % 2 ? 200 : 40), 255}, true);
        for (const Placed& p : placed) {
            const double x1 = p.t->width, y1 = p.t->height;
            if (parts && p.t->outline)
                list.outline(p.t->texture, p.t->width, p.t->height, *p.t->outline, p.m, 0, 0, x1, y1, p.c);
            else if (parts && p.t->runs)
                list.tiles(p.t->texture, p.t->width, p.t->height, *p.t->runs, p.m, 0, 0, x1, y1, p.c);
            else
                list.quad(p.t->texture, p.m, 0, 0, x1, y1, p.c);
        }
        SDL_SetRenderDrawColor(renderer, 0, 0, 0, 255);
        SDL_RenderClear(renderer);
        list.submit(renderer);
        std::vector<Uint32> pixels(std::size_t(o.width) * o.height);
        EXPECT_EQ(
            SDL_RenderReadPixels(renderer, nullptr, SDL_PIXELFORMAT_ARGB8888, pixels.data(), o.width * 4), 0);
        return pixels;
    };
    const std::vector<Uint32> whole = drawn(false), parts = drawn(true);
    int differing = 0, worst = 0;
    for (std::size_t i = 0; i < whole.size(); ++i)
        if (whole[i] != parts[i]) {
            ++differing;
            for (int shift : {0, 8, 16})
                worst = std::max(worst,
                                 std::abs(int((whole[i] >> shift) & 0xff) - int((parts[i] >> shift) & 0xff)));
        }
    // Texture coordinates are interpolated over other triangles, so a rare pixel may round the other way.
    EXPECT_LE(worst, 1);
    EXPECT_LT(differing, int(whole.size() / 1000)) << "largest difference in a channel: " << worst;
    EXPECT_EQ(engine::contractErrors(), 0);
}

} // namespace

namespace {

// The window's pixels after the list is drawn over black.
std::vector<Uint32> drawnPixels(SDL_Renderer* renderer, const engine::detail::DrawList& list, int w, int h) {
    SDL_SetRenderDrawColor(renderer, 0, 0, 0, 255);
    SDL_RenderClear(renderer);
    list.submit(renderer);
    std::vector<Uint32> pixels(std::size_t(w) * h);
    EXPECT_EQ(SDL_RenderReadPixels(renderer, nullptr, SDL_PIXELFORMAT_ARGB8888, pixels.data(), w * 4), 0);
    return pixels;
}

int largestDifference(const std::vector<Uint32>& a, const std::vector<Uint32>& b) {
    int worst = 0;
    for (std::size_t i = 0; i < a.size(); ++i)
        for (int shift : {0, 8, 16})
            worst = std::max(worst, std::abs(int((a[i] >> shift) & 0xff) - int((b[i] >> shift) & 0xff)));
    return worst;
}

} // namespace

// A big picture drawn stretched is remade at its drawn size after it stayed there a while, and is then drawn
// texel for pixel with nearest sampling: the same pixels as filtering at texel centres, however the
// textures' filters change from one frame to the next and within one.
TEST_F(PictureParts, PicturesDrawnTexelForPixelMatchTheFilteredOnesInAWindow) {
    // The vignette stretched to 600 x 330 on every draw is remade at that size, a few frames after.
    const engine::detail::Texture* vig = engine::detail::imageTexture("image/vignette.bmp");
    ASSERT_TRUE(vig && vig->runs);
    for (int frame = 1; frame <= 400 && vig->texelWidth != 600; ++frame) {
        engine::detail::wantDrawnSize("image/vignette.bmp", 600, 330);
        engine::detail::textureFrameDone(std::uint64_t(frame));
        SDL_Delay(2);
        vig = engine::detail::imageTexture("image/vignette.bmp");
    }
    ASSERT_EQ(vig->texelWidth, 600);
    EXPECT_EQ(vig->texelHeight, 330);
    EXPECT_EQ(vig->width, 640) << "runs and outlines still count the picture's own texels";
    const engine::detail::Texture* diamond = engine::detail::imageTexture("image/diamond.bmp");
    const engine::detail::Texture* square = engine::detail::imageTexture("image/square.bmp");
    ASSERT_TRUE(diamond && diamond->outline && square);

    struct Placed {
        const engine::detail::Texture* t;
        engine::Affine m;
        bool exact;
    };
    const std::vector<Placed> placed = {
        {vig, {600.0 / 640, 0, 0, 330.0 / 320, 20.3, 10.6}, true},
        {diamond, {1, 0, 0, 1, 100.5, 40.25}, true},
        {diamond, {1.4, 0, 0, 1.4, 300, 60}, false}, // the same texture filtered in the same frame
        {square, {1, 0, 0, 1, 450.7, 200.2}, true},
        {square, {1.0004, 0, 0, 0.9996, 520, 250}, true}, // within half a pixel of its size
    };
    // Drawn with each placement as pixelExact moves it, with nearest sampling where it may, or with
    // filtering throughout.
    auto listed = [&](bool nearest) {
        engine::detail::DrawList list;
        list.viewWidth = o.width, list.viewHeight = o.height;
        list.splitPictures = true;
        for (const Placed& p : placed) {
            engine::Affine m = p.m;
            EXPECT_EQ(list.pixelExact(*p.t, m, 0, 0, p.t->width, p.t->height), p.exact);
            const SDL_ScaleMode scale = nearest && p.exact ? SDL_ScaleModeNearest : SDL_ScaleModeLinear;
            const SDL_Color c{255, 255, 255, 255};
            if (p.t->outline)
                list.outline(p.t->texture, p.t->width, p.t->height, *p.t->outline, m, 0, 0, p.t->width,
                             p.t->height, c, scale);
            else if (p.t->runs)
                list.tiles(p.t->texture, p.t->width, p.t->height, *p.t->runs, m, 0, 0, p.t->width,
                           p.t->height, c, scale);
            else
                list.quad(p.t->texture, m, 0, 0, p.t->width, p.t->height, c, false, scale);
        }
        return list;
    };
    const engine::detail::DrawList nearest = listed(true), filtered = listed(false);
    const std::vector<Uint32> first = drawnPixels(renderer, nearest, o.width, o.height);
    const std::vector<Uint32> plain = drawnPixels(renderer, filtered, o.width, o.height);
    const std::vector<Uint32> again = drawnPixels(renderer, nearest, o.width, o.height);
    EXPECT_LE(largestDifference(first, plain), 1);
    EXPECT_LE(largestDifference(again, plain), 1);
    int lit = 0;
    for (Uint32 p : first)
        lit += (p & 0xffffff) != 0;
    EXPECT_GT(lit, 20000) << "the pictures were drawn";
    EXPECT_EQ(engine::contractErrors(), 0);
}
