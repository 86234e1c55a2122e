// Assets on their way (the browser's second package): a picture or a sound asked for before its file has
// arrived is neither missing nor silent for good, and a screen's pre-decode holds the game until it is here.
#include <gtest/gtest.h>

#include "engine/detail/asset_arrival.h"
#include "engine/options.h"
#include "tests/engine/headless_runtime.h"

namespace velmi::test {
namespace {

class AssetsOnTheirWay : public HeadlessRuntime {
  protected:
    // The pictures are drawn before the runtime starts, aside, and moved into place when they "arrive".
    void prepareAssets() override {
        writePng(assets / "aside/rosso.png", 40, 30, {255, 0, 0});
        writePng(assets / "aside/blu.png", 40, 30, {0, 0, 255});
        writePng(assets / "image/subito/verde.png", 20, 20, {0, 255, 0});
    }
    void arrive(const std::string& name) {
        std::filesystem::create_directories(assets / "image/tarda");
        std::filesystem::rename(assets / "aside" / name, assets / "image/tarda" / name);
    }
    void TearDown() override {
        engine::detail::expectAssets({});
        HeadlessRuntime::TearDown();
    }
    std::string file(const std::string& relative) { return (assets / relative).string(); }
};

TEST_F(AssetsOnTheirWay, APictureAskedForEarlyHoldsTheGameAndShowsOnceItArrives) {
    engine::detail::expectAssets({file("image/tarda/rosso.png"), file("image/tarda/blu.png")});
    EXPECT_TRUE(engine::detail::assetOnItsWay(file("image/tarda")));
    EXPECT_FALSE(engine::detail::assetOnItsWay(file("image/tard")));
    auto rosso = engine::newImage(nullptr, "image/tarda/rosso.png");
    rosso->x = rosso->y = 100;
    EXPECT_EQ(rosso->width(), 0);
    EXPECT_TRUE(engine::detail::holdingForAssets());
    EXPECT_EQ(engine::contractErrors(), 0) << "not missing: on its way";

    arrive("rosso.png");
    arrive("blu.png");
    engine::detail::assetsArrived();
    EXPECT_FALSE(engine::detail::holdingForAssets());
    rt->frame();
    EXPECT_EQ(rosso->width(), 40);
    EXPECT_EQ(pixel(100, 100).r, 255);
    EXPECT_EQ(engine::contractErrors(), 0);
}

TEST_F(AssetsOnTheirWay, AScreensPreDecodeWaitsForItsFolderAndRunsOnArrival) {
    engine::detail::expectAssets({file("image/tarda/blu.png")});
    engine::preloadImages({"image/subito"});
    EXPECT_FALSE(engine::detail::holdingForAssets()) << "a folder that is all here does not hold";
    engine::preloadImages({"image/subito", "image/tarda"});
    EXPECT_TRUE(engine::detail::holdingForAssets());
    arrive("blu.png");
    engine::detail::assetsArrived();
    EXPECT_FALSE(engine::detail::holdingForAssets());
    auto blu = engine::newImage(nullptr, "image/tarda/blu.png");
    EXPECT_EQ(blu->width(), 40);
    EXPECT_EQ(engine::contractErrors(), 0);
}

TEST_F(AssetsOnTheirWay, AFileThatNeverArrivesIsMissingOnceEverythingElseHas) {
    engine::detail::expectAssets({file("image/tarda/blu.png")});
    engine::detail::assetsArrived();
    engine::newImage(nullptr, "image/tarda/blu.png");
    EXPECT_EQ(engine::contractErrors(), 1);
}

} // namespace
} // namespace velmi::test
