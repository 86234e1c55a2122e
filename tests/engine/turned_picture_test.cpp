// Turned and mirrored pictures in a headless frame look as the window draws them: filtered between texels,
// not speckled by nearest-texel sampling, and still exact where nothing is turned.
#include <gtest/gtest.h>

#include <cmath>

#include <SDL.h>

#include "tests/engine/headless_runtime.h"

namespace {

using velmi::test::HeadlessRuntime;

class TurnedPicture : public HeadlessRuntime {
  protected:
    // 64 x 64 of black and white squares four texels wide.
    void prepareAssets() override {
        std::filesystem::create_directories(assets / "image");
        SDL_Surface* board = SDL_CreateRGBSurfaceWithFormat(0, 64, 64, 32, SDL_PIXELFORMAT_ARGB8888);
        for (int y = 0; y < 64; ++y)
            for (int x = 0; x < 64; ++x)
                static_cast<Uint32*>(board->pixels)[y * board->pitch / 4 + x] =
                    (x / 4 + y / 4) % 2 ? 0xffffffffu : 0xff000000u;
        SDL_SaveBMP(board, (assets / "image/board.bmp").c_str());
        SDL_FreeSurface(board);
    }

    // The share of pixels neither near black nor near white in the square of side 2 * `half` around (x, y).
    static double greyShare(const engine::Runtime::Picture& p, int x, int y, int half) {
        int grey = 0, all = 0;
        for (int py = y - half; py < y + half; ++py)
            for (int px = x - half; px < x + half; ++px, ++all) {
                const engine::Color c = p.at(px, py);
                grey += c.r > 24 && c.r < 231;
            }
        return double(grey) / all;
    }
};

TEST_F(TurnedPicture, IsFilteredAtAnyAngleAndMirrored) {
    struct Case {
        double rotation, xScale, yScale;
    };
    const Case cases[] = {{30, 3, 3}, {150, 3, 3}, {30, -3, 3}, {0, -3, 3}, {0, 3, -3}};
    auto board = engine::newImage(nullptr, "image/board.bmp");
    board->x = 400, board->y = 300;
    for (const Case& c : cases) {
        board->rotation = c.rotation, board->xScale = c.xScale, board->yScale = c.yScale;
        const auto pic = rt->capture();
        // Inside the picture at any angle: 60 px from its centre stays within its 96 px half side.
        const double share = greyShare(pic, 400, 300, 42);
        EXPECT_GT(share, 0.1) << c.rotation << " " << c.xScale << " " << c.yScale;
        EXPECT_LT(share, 0.9) << "still a board, not a blur";
    }
    EXPECT_EQ(engine::contractErrors(), 0);
}

// Where nothing is turned or stretched the picture is copied texel for texel, as before.
TEST_F(TurnedPicture, UprightAtItsSizeStaysExact) {
    auto board = engine::newImage(nullptr, "image/board.bmp");
    board->x = 400, board->y = 300;
    const auto pic = rt->capture();
    EXPECT_EQ(greyShare(pic, 400, 300, 30), 0);
    EXPECT_EQ(pic.at(400 - 32, 300 - 32).r, 0) << "the top-left square is black";
    EXPECT_EQ(pic.at(400 - 28, 300 - 32).r, 255);
}

// Half-transparent turned pictures blend once: the two triangles of a quad meet without a seam drawn twice.
TEST_F(TurnedPicture, TranslucentQuadsHaveNoSeam) {
    auto rect = engine::newImageRect(nullptr, "image/board.bmp", 8, 8);
    rect->x = 400, rect->y = 300, rect->xScale = rect->yScale = 40, rect->rotation = 10, rect->alpha = 0.5;
    auto under = engine::newRect(nullptr, 400, 300, 1190, 640);
    under->setFill({0, 0, 200});
    under->toBack();
    const auto pic = rt->capture();
    // Along the diagonal where its triangles meet, the colour stays between the board's black and white
    // blended once (blue 100 and 227); blended twice it would leave that range.
    const double turn = 10 * M_PI / 180;
    int seams = 0;
    for (int s = -150; s <= 150; ++s) {
        const engine::Color c = pic.at(int(std::lround(400 + s * (std::cos(turn) - std::sin(turn)))),
                                       int(std::lround(300 + s * (std::sin(turn) + std::cos(turn)))));
        seams += c.b < 95 || c.b > 232;
    }
    EXPECT_EQ(seams, 0);
}

} // namespace
