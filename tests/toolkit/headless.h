#pragma once
// A headless runtime for the toolkit's tests: simulated time (exactly 1000/60 ms a frame), the generated
// assets, and the platform the test asks for.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "engine/runtime.h"

namespace velmi::test {

inline engine::Options opzioniHeadless(const std::string& piattaforma = "Linux") {
    engine::Options o;
    o.headless = true;
    o.assets = VELMI_TEST_ASSETS_DIR;
    o.platform = piattaforma;
    o.seed = 1;
    return o;
}

class Headless : public ::testing::Test {
  protected:
    explicit Headless(const std::string& piattaforma = "Linux")
        : rt(std::make_unique<engine::Runtime>(opzioniHeadless(piattaforma))) {}

    // Runs frames until the clock reads at least `ms`.
    void finoA(double ms) {
        while (rt->now() < ms)
            rt->frame();
    }
    void frame() { rt->frame(); }
    double now() const { return rt->now(); }

    std::unique_ptr<engine::Runtime> rt;
};

} // namespace velmi::test
