#pragma once
// A headless runtime at 1190 x 640 (one window pixel per content unit) with its own scratch assets folder,
// for tests of the display tree, input and the loop.
#include <filesystem>
#include <memory>
#include <string>

#include <stdlib.h>

#include <gtest/gtest.h>

#include "engine/display.h"
#include "engine/runtime.h"

namespace velmi::test {

// A plain PNG of one colour, drawn and saved by a short-lived headless runtime (none may be running).
inline void writePng(const std::filesystem::path& file, int w, int h, engine::Color c) {
    std::filesystem::create_directories(file.parent_path());
    engine::Options o;
    o.headless = true;
    o.width = w;
    o.height = h;
    engine::Runtime rt(o);
    engine::newRect(nullptr, 595, 320, 1190, 640)->setFill(c);
    ASSERT_TRUE(rt.screenshot(file.string()));
}

class HeadlessRuntime : public ::testing::Test {
  protected:
    void SetUp() override {
        // A folder of its own, so runs side by side (other build types, parallel ctest) never share one.
        std::string pattern = (std::filesystem::temp_directory_path() / "velmi-engine-XXXXXX").string();
        ASSERT_NE(mkdtemp(pattern.data()), nullptr);
        assets = pattern;
        prepareAssets();
        engine::Options o;
        o.headless = true;
        o.width = 1190;
        o.height = 640;
        o.assets = assets.string();
        rt = std::make_unique<engine::Runtime>(o);
    }
    void TearDown() override {
        rt.reset();
        std::filesystem::remove_all(assets);
    }
    // Files a test needs under the assets folder, written before the runtime starts.
    virtual void prepareAssets() {}

    engine::Color pixel(int x, int y) { return rt->capture().at(x, y); }

    std::filesystem::path assets;
    std::unique_ptr<engine::Runtime> rt;
};

} // namespace velmi::test
