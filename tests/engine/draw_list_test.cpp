// What a frame hands to the renderer: nothing that cannot be seen, opaque pictures and fills without
// blending, nothing under a full-window opaque cover, and the same list for the same picture (so a still
// screen is not drawn again).
#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "engine/detail/draw_list.h"
#include "engine/detail/runtime_impl.h"
#include "engine/detail/textures.h"
#include "headless_runtime.h"

namespace {

using velmi::test::HeadlessRuntime;

class DrawList : public HeadlessRuntime {
  protected:
    void prepareAssets() override {
        velmi::test::writePng(assets / "image/solid.png", 40, 40, {10, 200, 30});
        // 512 x 256: the left half wholly transparent, the right half opaque.
        SDL_Surface* half = SDL_CreateRGBSurfaceWithFormat(0, 512, 256, 32, SDL_PIXELFORMAT_ARGB8888);
        for (int y = 0; y < 256; ++y)
            for (int x = 0; x < 512; ++x)
                static_cast<Uint32*>(half->pixels)[y * half->pitch / 4 + x] =
                    x < 256 ? 0x00ffffffu : 0xff2040c0u;
        SDL_SaveBMP(half, (assets / "image/half.bmp").c_str());
        SDL_FreeSurface(half);
    }
    const engine::detail::DrawList& prepared() {
        rt->prepareFrame();
        return engine::runtimeImpl().drawList;
    }
};

TEST_F(DrawList, NothingUnseenIsListed) {
    auto group = engine::newGroup();
    engine::newRect(group.get(), -200, 320, 100, 100);           // left of the window
    engine::newRect(group.get(), 595, 900, 100, 100);            // below it
    engine::newCircle(group.get(), 1500, 320, 50);               // right of it
    engine::newRect(group.get(), 595, 320, 100, 100)->alpha = 0; // transparent
    auto faded = engine::newRect(group.get(), 595, 320, 100, 100);
    faded->setFill({255, 0, 0});
    EXPECT_EQ(prepared().vertices.size(), 4u); // the one that shows
    faded->removeSelf();
    EXPECT_TRUE(prepared().vertices.empty());
    // Half inside is inside.
    engine::newRect(group.get(), 0, 0, 100, 100);
    EXPECT_EQ(prepared().vertices.size(), 4u);
}

TEST_F(DrawList, OpaquePicturesAndFillsAreDrawnWithoutBlending) {
    struct Case {
        const char* what;
        bool picture;
        double alpha;
        SDL_BlendMode expected;
    };
    const Case cases[] = {
        {"an opaque picture", true, 1, SDL_BLENDMODE_NONE},
        {"an opaque picture fading", true, 0.5, SDL_BLENDMODE_BLEND},
        {"a fill", false, 1, SDL_BLENDMODE_NONE},
        {"a fill fading", false, 0.5, SDL_BLENDMODE_BLEND},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        engine::ObjectPtr o = c.picture ? engine::ObjectPtr(engine::newImage(nullptr, "image/solid.png"))
                                        : engine::ObjectPtr(engine::newRect(nullptr, 0, 0, 40, 40));
        o->x = 300, o->y = 300, o->alpha = c.alpha;
        const auto& list = prepared();
        ASSERT_EQ(list.batches.size(), 1u);
        EXPECT_EQ(list.batches[0].blend, c.expected);
        o->removeSelf();
    }
    // A circle's rim fades into what lies below, so it always blends.
    engine::newCircle(nullptr, 300, 300, 40);
    EXPECT_EQ(prepared().batches.at(0).blend, SDL_BLENDMODE_BLEND);
    EXPECT_EQ(engine::contractErrors(), 0);
}

TEST_F(DrawList, AnOpaqueCoverHidesWhatLiesBelowIt) {
    engine::newRect(nullptr, 300, 300, 100, 100)->setFill({255, 0, 0});
    auto cover = engine::newRect(nullptr, 595, 320, 1190, 640);
    cover->setFill({1, 1, 1});
    engine::newRect(nullptr, 600, 320, 50, 50)->setFill({0, 0, 255});
    const auto& list = prepared();
    EXPECT_TRUE(list.covered);
    EXPECT_EQ(list.coverIndex, 6); // the red box's two triangles are skipped
    rt->draw();
    EXPECT_EQ(pixel(300, 300).r, 1);
    EXPECT_EQ(pixel(600, 320).b, 255);
    // Fading, or turned, it hides nothing.
    cover->alpha = 0.99;
    EXPECT_FALSE(prepared().covered);
    cover->alpha = 1;
    cover->rotation = 10;
    EXPECT_FALSE(prepared().covered);
}

// A big picture with empty and opaque parts is drawn as runs of tiles, where the renderer fills pixel by
// pixel: nothing of the empty half, the opaque half unblended; fading, all of it blended.
TEST_F(DrawList, EmptyPartsOfABigPictureAreLeftOutAndOpaqueOnesUnblended) {
    const engine::detail::Texture* t = engine::detail::imageTexture("image/half.bmp");
    ASSERT_NE(t, nullptr);
    ASSERT_NE(t->runs, nullptr);
    struct Case {
        Uint8 alpha;
        std::vector<SDL_BlendMode> blends;
    };
    for (const Case& c :
         {Case{255, {SDL_BLENDMODE_NONE, SDL_BLENDMODE_BLEND}}, Case{128, {SDL_BLENDMODE_BLEND}}}) {
        SCOPED_TRACE(int(c.alpha));
        engine::detail::DrawList list;
        list.viewWidth = 1190, list.viewHeight = 640;
        list.tiles(t->texture, t->width, t->height, *t->runs, engine::Affine{}, 0, 0, 512, 256,
                   {255, 255, 255, c.alpha});
        std::vector<SDL_BlendMode> blends;
        for (const auto& b : list.batches)
            blends.push_back(b.blend);
        EXPECT_EQ(blends, c.blends);
        double area = 0, left = 512;
        for (std::size_t i = 0; i + 3 < list.vertices.size(); i += 4) {
            const auto& p0 = list.vertices[i].position;
            const auto& p2 = list.vertices[i + 2].position;
            area += (p2.x - p0.x) * (p2.y - p0.y);
            left = std::min<double>(left, p0.x);
        }
        EXPECT_DOUBLE_EQ(area, 256.0 * 256 + 32 * 256); // the right half and the one column it bleeds into
        EXPECT_EQ(left, 224);
    }
    EXPECT_EQ(engine::contractErrors(), 0);
}

TEST_F(DrawList, TheSamePictureGivesTheSameList) {
    auto box = engine::newRect(nullptr, 300, 300, 100, 100);
    engine::newText(nullptr, "Punti", 600, 300, 30);
    engine::detail::DrawList before = prepared();
    EXPECT_TRUE(prepared().sameAs(before));
    box->x += 1;
    EXPECT_FALSE(prepared().sameAs(before));
    box->x -= 1;
    box->setFill({0, 0, 0});
    EXPECT_FALSE(prepared().sameAs(before));
}

} // namespace
