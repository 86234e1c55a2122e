// The moving backdrop: 24 images in 12 rows of two, moved every frame without tweens.
#include "toolkit/texture.h"

#include <gtest/gtest.h>

#include "core/globali.h"
#include "tests/toolkit/headless.h"

namespace velmi {
namespace {

class TextureTest : public test::Headless {
  protected:
    void SetUp() override { G = Globali{}; }
    void TearDown() override { removeTextureEnter(); }
    // Image i of the group as created: row 12 first, copy 1 before copy 2.
    static const engine::DisplayObject& copia(const engine::Group& g, int riga, int copiaDellaRiga) {
        return *g.child(static_cast<std::size_t>((12 - riga) * 2 + copiaDellaRiga - 1));
    }
};

TEST_F(TextureTest, ObliqueRowsDriftUpAndRightAndWrapToTheBottom) {
    const double a = G.middleX / 2;
    auto g = creaTexture("pallini", "obliquo", 100, 0.5);
    ASSERT_EQ(g->numChildren(), 24u);
    for (int r = 1; r <= 12; ++r) {
        EXPECT_EQ(copia(*g, r, 1).y, (r - 1) * 100.0);
        EXPECT_EQ(copia(*g, r, 1).x, -(r - 1) * 100.0 + a);
        EXPECT_EQ(copia(*g, r, 2).x, -(r - 1) * 100.0 + 1200 + a);
    }
    EXPECT_EQ(std::dynamic_pointer_cast<engine::Image>(g->child(0))->path(),
              "image/texture/texture_pallini.png");

    frame();
    EXPECT_EQ(copia(*g, 3, 2).x, -200.0 + 1200 + a + 0.5);
    EXPECT_EQ(copia(*g, 3, 2).y, 200 - 0.5);

    // Row 1 reaches -100 after 200 frames and goes back to the bottom row's place.
    for (int i = 1; i < 200; ++i)
        frame();
    EXPECT_EQ(copia(*g, 1, 1).y, 1100);
    EXPECT_EQ(copia(*g, 1, 1).x, -1100 + a);
    EXPECT_EQ(copia(*g, 1, 2).x, -1100 + 1200 + a);
    EXPECT_EQ(copia(*g, 2, 1).y, 0);
}

TEST_F(TextureTest, VerticalDriftsStraightUpAndStillStandsStill) {
    auto verticale = creaTexture("lineeazzurre", "verticale", 100, 0.5);
    EXPECT_EQ(copia(*verticale, 5, 1).x, -G.middleX);
    EXPECT_EQ(copia(*verticale, 5, 2).x, G.middleX);
    for (int i = 0; i < 10; ++i)
        frame();
    EXPECT_EQ(copia(*verticale, 5, 1).x, -G.middleX);
    EXPECT_EQ(copia(*verticale, 5, 1).y, 400 - 5);

    auto ferma = creaTexture("badge", "ferma", 300, 0.5); // also stops the one before
    for (int i = 0; i < 10; ++i)
        frame();
    EXPECT_EQ(copia(*verticale, 5, 1).y, 400 - 5);
    EXPECT_EQ(copia(*ferma, 5, 1).y, 1200);
}

TEST_F(TextureTest, RemoveTextureEnterStopsTheBackdrop) {
    auto g = creaTexture("impostazioni", "obliquo", 200, 0.5);
    frame();
    removeTextureEnter();
    const double y = copia(*g, 1, 1).y;
    for (int i = 0; i < 10; ++i)
        frame();
    EXPECT_EQ(copia(*g, 1, 1).y, y);
    removeTextureEnter(); // nothing left to stop
}

} // namespace
} // namespace velmi
