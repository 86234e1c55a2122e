// The generated pictures are PNGs in a palette of at most 256 colours, with the palette's own alpha: one
// fully transparent entry among opaque ones (which a PNG reader may hand over as a colour key), translucent
// entries, or none. Each draws exactly as the same picture in true colour does, upright and turned.
#include <gtest/gtest.h>

#include <cmath>

#include <SDL.h>
#include <SDL_image.h>

#include "tests/engine/headless_runtime.h"

namespace {

using velmi::test::HeadlessRuntime;

struct PaletteCase {
    const char* name;
    SDL_Color colours[3];
};

// Stripes of the three colours across a 90 x 60 picture, with a ring of the first around them.
const PaletteCase kCases[] = {
    {"keyed", {{0, 0, 0, 0}, {220, 40, 30, 255}, {30, 160, 60, 255}}},
    {"translucent", {{0, 0, 0, 0}, {220, 40, 30, 128}, {30, 60, 200, 255}}},
    {"opaque", {{250, 250, 0, 255}, {220, 40, 30, 255}, {30, 60, 200, 255}}},
};

class PalettePicture : public HeadlessRuntime {
  protected:
    void prepareAssets() override {
        std::filesystem::create_directories(assets / "image");
        for (const auto& c : kCases) {
            SDL_Surface* indexed = SDL_CreateRGBSurfaceWithFormat(0, 90, 60, 8, SDL_PIXELFORMAT_INDEX8);
            SDL_SetPaletteColors(indexed->format->palette, c.colours, 0, 3);
            for (int y = 0; y < 60; ++y)
                for (int x = 0; x < 90; ++x)
                    static_cast<Uint8*>(indexed->pixels)[y * indexed->pitch + x] =
                        x < 6 || y < 6 || x >= 84 || y >= 54 ? 0 : Uint8(1 + (x / 10) % 2);
            ASSERT_EQ(IMG_SavePNG(indexed, (assets / "image" / (std::string(c.name) + ".png")).c_str()), 0);
            SDL_Surface* rgba = SDL_ConvertSurfaceFormat(indexed, SDL_PIXELFORMAT_ARGB8888, 0);
            SDL_SaveBMP(rgba, (assets / "image" / (std::string(c.name) + ".bmp")).c_str());
            SDL_FreeSurface(rgba);
            SDL_FreeSurface(indexed);
        }
    }

    // The frame's pixels with `file` drawn over a checked ground at 300, 300, turned by `rotation`.
    engine::Runtime::Picture drawn(const std::string& file, double rotation) {
        rt->stage().removeAll();
        for (int i = 0; i < 8; ++i)
            engine::newRect(nullptr, 260 + 10 * i, 300, 10, 120)->setFill({i % 2 ? 255.0 : 90.0, 255, 255});
        auto image = engine::newImage(nullptr, "image/" + file);
        image->x = 300;
        image->y = 300;
        image->rotation = rotation;
        rt->frame();
        return rt->capture();
    }
};

TEST_F(PalettePicture, DrawsAsTheSamePictureInTrueColour) {
    for (const auto& c : kCases)
        for (double rotation : {0.0, 30.0}) {
            SCOPED_TRACE(std::string(c.name) + " turned " + std::to_string(rotation));
            engine::Runtime::Picture palette = drawn(std::string(c.name) + ".png", rotation);
            engine::Runtime::Picture trueColour = drawn(std::string(c.name) + ".bmp", rotation);
            int differing = 0;
            for (int y = 240; y < 360; ++y)
                for (int x = 240; x < 360; ++x) {
                    const engine::Color a = palette.at(x, y), b = trueColour.at(x, y);
                    differing +=
                        std::abs(a.r - b.r) > 1 || std::abs(a.g - b.g) > 1 || std::abs(a.b - b.b) > 1;
                }
            EXPECT_EQ(differing, 0);
        }
    EXPECT_EQ(engine::contractErrors(), 0);
}

} // namespace
