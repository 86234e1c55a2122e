// Routing a touch through a 2000-object tree. In the first case a third of the objects listen, so every
// event walks the whole tree and calls every listener under the finger.
#include <memory>
#include <vector>

#include <benchmark/benchmark.h>

#include "engine/display.h"
#include "engine/runtime.h"

namespace {

void BM_TouchRoutedThrough2000Objects(benchmark::State& state) {
    engine::Options o;
    o.headless = true;
    engine::Runtime rt(o);
    // Forty groups of fifty, some turned and scaled, a third of them listening.
    int calls = 0;
    for (int g = 0; g < 40; ++g) {
        auto group = engine::newGroup();
        group->x = (g % 8) * 150.0;
        group->y = (g / 8) * 130.0;
        group->rotation = g % 3 == 0 ? 10 : 0;
        for (int i = 0; i < 49; ++i) {
            engine::ObjectPtr obj;
            if (i % 2)
                obj = engine::newRect(group.get(), (i % 7) * 20.0, (i / 7) * 18.0, 40, 30);
            else
                obj = engine::newCircle(group.get(), (i % 7) * 20.0, (i / 7) * 18.0, 15);
            obj->xScale = 1 + (i % 4) * 0.1;
            if (i % 3 == 0)
                obj->setTouchListener([&calls](const engine::TouchEvent&) {
                    ++calls;
                    return false;
                });
        }
    }
    rt.advance(100);
    int n = 0;
    for (auto _ : state) {
        // Hit-testing alone: the routing the platform events do for one touch.
        rt.injectTouch(engine::TouchEvent::Moved, 100 + (n % 900), 50 + (n % 500));
        rt.frame();
        ++n;
    }
    state.counters["listeners called per event"] = static_cast<double>(calls) / n;
}
BENCHMARK(BM_TouchRoutedThrough2000Objects)->Unit(benchmark::kMicrosecond);

// A screen as the game builds them: 2000 objects of scenery in groups, forty buttons that listen. Subtrees
// where nothing listens are passed over.
void BM_TouchOnAScreenWithFortyButtons(benchmark::State& state) {
    engine::Options o;
    o.headless = true;
    engine::Runtime rt(o);
    int calls = 0;
    for (int g = 0; g < 40; ++g) {
        auto group = engine::newGroup();
        group->x = (g % 8) * 150.0;
        group->y = (g / 8) * 130.0;
        for (int i = 0; i < 49; ++i)
            engine::newRect(group.get(), (i % 7) * 20.0, (i / 7) * 18.0, 40, 30);
    }
    auto buttons = engine::newGroup();
    for (int b = 0; b < 40; ++b) {
        auto button = engine::newCircle(buttons.get(), 60 + (b % 10) * 110.0, 80 + (b / 10) * 150.0, 40);
        button->setTouchListener([&calls](const engine::TouchEvent&) {
            ++calls;
            return true;
        });
    }
    rt.advance(100);
    int n = 0;
    for (auto _ : state) {
        rt.injectTouch(engine::TouchEvent::Moved, 100 + (n % 900), 50 + (n % 500));
        rt.frame();
        ++n;
    }
    state.counters["listeners called per event"] = static_cast<double>(calls) / n;
}
BENCHMARK(BM_TouchOnAScreenWithFortyButtons)->Unit(benchmark::kMicrosecond);

// The same frame without a touch, to tell the routing from the rest of the frame.
void BM_EmptyHeadlessFrame(benchmark::State& state) {
    engine::Options o;
    o.headless = true;
    engine::Runtime rt(o);
    for (int i = 0; i < 2000; ++i)
        engine::newRect(nullptr, i % 1190, i % 640, 20, 20);
    for (auto _ : state)
        rt.frame();
}
BENCHMARK(BM_EmptyHeadlessFrame)->Unit(benchmark::kMicrosecond);

} // namespace

BENCHMARK_MAIN();
