// The tween update: 1000 live tweens (and 100, to see what memory adds) moving two properties each, side by
// side with the tweeny library doing the same work (one quadratic in-out step of two values per tween,
// written into the display objects); and every frame of a screen switch's 500 bubbles with their 1000 tweens,
// from the call to the last bubble gone.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdint>
#include <ctime>
#include <memory>
#include <vector>

#include <tweeny/tweeny.h>

#include "engine/random.h"
#include "engine/runtime.h"
#include "toolkit/base/ctrans.h"

namespace {

constexpr int kTweens = 1000;
constexpr double kFrame = 1000.0 / 60.0;
constexpr double kLunghissimo = 1e9; // ms: no tween ends while it is measured

engine::Options opzioni() {
    engine::Options o;
    o.headless = true;
    o.assets = VELMI_BENCH_ASSETS_DIR;
    o.seed = 1;
    return o;
}

std::vector<std::shared_ptr<engine::Rect>> rettangoli(int n) {
    std::vector<std::shared_ptr<engine::Rect>> out;
    for (int i = 0; i < n; ++i)
        out.push_back(engine::newRect(nullptr, i, i, 10, 10));
    return out;
}

void BM_ctransUpdate(benchmark::State& state) {
    engine::Runtime rt(opzioni());
    const auto oggetti = rettangoli(static_cast<int>(state.range(0)));
    for (const auto& o : oggetti)
        velmi::ctrans::to(o, {{"x", 1000}, {"y", 500}}, {.time = kLunghissimo, .transition = "inOutQuad"});
    double t = rt.now();
    velmi::ctrans::onEnterFrame(t += kFrame); // the start values are taken on the first frame
    for (auto _ : state)
        velmi::ctrans::onEnterFrame(t += kFrame);
    benchmark::DoNotOptimize(oggetti.front()->x);
    state.counters["tweens"] = static_cast<double>(velmi::ctrans::transtable().size());
}
BENCHMARK(BM_ctransUpdate)->Arg(kTweens)->Arg(100)->Unit(benchmark::kMicrosecond);

void BM_tweenyUpdate(benchmark::State& state) {
    engine::Runtime rt(opzioni());
    const auto oggetti = rettangoli(static_cast<int>(state.range(0)));
    using Tween = tweeny::tween<double, double>;
    std::vector<Tween> tweens;
    tweens.reserve(oggetti.size());
    for (const auto& o : oggetti)
        tweens.push_back(tweeny::from(o->x, o->y)
                             .to(1000.0, 500.0)
                             .during(static_cast<std::uint32_t>(kLunghissimo))
                             .via(tweeny::easing::quadraticInOut));
    for (auto _ : state) {
        for (std::size_t i = 0; i < tweens.size(); ++i) {
            const auto v = tweens[i].step(static_cast<std::int32_t>(kFrame));
            oggetti[i]->x = v[0];
            oggetti[i]->y = v[1];
        }
    }
    benchmark::DoNotOptimize(oggetti.front()->x);
}
BENCHMARK(BM_tweenyUpdate)->Arg(kTweens)->Arg(100)->Unit(benchmark::kMicrosecond);

// A switch as the game makes one: 500 bubbles grow from scale 0.001 to 0.4..1.0 in 200 ms after a delay of
// 0..1000 ms and shrink back 2000 ms later, then leave. Each iteration is one whole switch; the counters give
// the slowest and the mean update frame of it, and the mean time to start the 1000 tweens (the images are
// made before, untimed).
void BM_switchFrames500Bubbles(benchmark::State& state) {
    engine::Runtime rt(opzioni());
    auto strato = engine::newGroup(nullptr);
    engine::Random casuale(1);
    double peggiore = 0, somma = 0, avvio = 0;
    std::int64_t frames = 0;
    // The thread's own processor time, so that a frame in which the machine ran something else is not counted
    // as slow.
    auto adesso = [] {
        timespec t{};
        clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
        return static_cast<double>(t.tv_sec) * 1e6 + static_cast<double>(t.tv_nsec) / 1e3;
    };
    for (auto _ : state) {
        std::vector<std::shared_ptr<engine::Image>> bolle;
        for (int i = 0; i < 500; ++i) {
            auto bolla = engine::newImage(strato.get(), "image/home/bolla.png");
            bolla->x = casuale.integer(0, 1190);
            bolla->y = casuale.integer(0, 640);
            bolla->xScale = bolla->yScale = 0.001;
            bolle.push_back(std::move(bolla));
        }
        const double inizio = adesso();
        for (const auto& bolla : bolle) {
            const double r = casuale.integer(4, 10) / 10.0, d = casuale.integer(0, 1000);
            velmi::ctrans::to(
                bolla, {{"xScale", r}, {"yScale", r}},
                {.time = 200, .delay = d, .transition = "inOutExpo", .group = "animGroupBolle"});
            velmi::ctrans::to(
                bolla, {{"xScale", 0.001}, {"yScale", 0.001}},
                {.time = 200,
                 .delay = d + 2000,
                 .transition = "inOutExpo",
                 .group = "animGroupBolle",
                 .onComplete = [](const engine::ObjectPtr& o, velmi::ctrans::Record&) { o->removeSelf(); }});
        }
        avvio += adesso() - inizio;
        bolle.clear();
        double t = rt.now();
        while (!velmi::ctrans::transtable().empty()) {
            const double prima = adesso();
            velmi::ctrans::onEnterFrame(t += kFrame);
            const double durata = adesso() - prima;
            peggiore = std::max(peggiore, durata);
            somma += durata;
            ++frames;
        }
    }
    state.counters["worst_frame_us"] = peggiore;
    state.counters["mean_frame_us"] = frames ? somma / static_cast<double>(frames) : 0;
    state.counters["start_1000_tweens_us"] = avvio / static_cast<double>(state.iterations());
}
BENCHMARK(BM_switchFrames500Bubbles)->Unit(benchmark::kMillisecond)->Iterations(10);

} // namespace
BENCHMARK_MAIN();
