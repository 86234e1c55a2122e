// Three paths that once cost the square of their size, at 1k, 10k and 100k: the first frame of a screen of
// that many shapes (the geometry list grows from nothing), cancelling a tween group of that size among as
// many other tweens, and removing every child of one group, from the first, from the last and in a random
// order (as bubbles leave). Each reports its fitted complexity; all three should come out linear (the time
// per item stays flat).
#include <benchmark/benchmark.h>

#include <algorithm>
#include <memory>
#include <random>
#include <vector>

#include "engine/display.h"
#include "engine/runtime.h"
#include "toolkit/base/ctrans.h"

namespace {

engine::Options headless() {
    engine::Options o;
    o.headless = true;
    o.assets = VELMI_BENCH_ASSETS_DIR;
    o.seed = 1;
    return o;
}

// The first frame of a fresh runtime whose stage holds n rectangles.
void BM_primoFrameConForme(benchmark::State& state) {
    const auto n = static_cast<int>(state.range(0));
    for (auto _ : state) {
        state.PauseTiming();
        auto rt = std::make_unique<engine::Runtime>(headless());
        for (int i = 0; i < n; ++i)
            engine::newRect(nullptr, i % 1190, (i / 1190) % 640, 4, 4)->setFill({200, 40, 40});
        state.ResumeTiming();
        rt->prepareFrame();
        state.PauseTiming();
        rt.reset();
        state.ResumeTiming();
    }
    state.SetComplexityN(n);
}
BENCHMARK(BM_primoFrameConForme)
    ->Arg(1000)
    ->Arg(10000)
    ->Arg(100000)
    ->Unit(benchmark::kMillisecond)
    ->Complexity();

// cancelGroup of n tweens interleaved with n tweens of another group, which stay.
void BM_cancelGroup(benchmark::State& state) {
    const auto n = static_cast<int>(state.range(0));
    engine::Runtime rt(headless());
    auto bersaglio = engine::newRect(nullptr, 0, 0, 4, 4);
    for (auto _ : state) {
        state.PauseTiming();
        for (int i = 0; i < n; ++i) {
            velmi::ctrans::to(bersaglio, {{"x", 100}}, {.time = 1e9, .group = "via"});
            velmi::ctrans::to(bersaglio, {{"y", 100}}, {.time = 1e9, .group = "resta"});
        }
        state.ResumeTiming();
        velmi::ctrans::cancelGroup("via");
        state.PauseTiming();
        if (velmi::ctrans::transtable().size() != static_cast<std::size_t>(n))
            state.SkipWithError("cancelGroup left the wrong tweens");
        velmi::ctrans::cancelAll();
        state.ResumeTiming();
    }
    state.SetComplexityN(n);
}
BENCHMARK(BM_cancelGroup)->Arg(1000)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond)->Complexity();

enum class Ordine { dalPrimo, dallUltimo, aCaso };

// Every child of one group of n removed by removeSelf: the first child first, the last first, or shuffled.
void BM_rimuoviOgniFiglio(benchmark::State& state, Ordine ordine) {
    const auto n = static_cast<int>(state.range(0));
    engine::Runtime rt(headless());
    for (auto _ : state) {
        state.PauseTiming();
        auto gruppo = engine::newGroup();
        std::vector<engine::ObjectPtr> figli;
        for (int i = 0; i < n; ++i)
            figli.push_back(engine::newRect(gruppo.get(), i, 0, 2, 2));
        if (ordine == Ordine::dallUltimo) std::reverse(figli.begin(), figli.end());
        if (ordine == Ordine::aCaso) std::shuffle(figli.begin(), figli.end(), std::mt19937(7));
        state.ResumeTiming();
        for (auto& f : figli)
            f->removeSelf();
        state.PauseTiming();
        if (gruppo->numChildren() != 0) state.SkipWithError("children left behind");
        gruppo->removeSelf();
        figli.clear();
        state.ResumeTiming();
    }
    state.SetComplexityN(n);
}
BENCHMARK_CAPTURE(BM_rimuoviOgniFiglio, dalPrimo, Ordine::dalPrimo)
    ->Arg(1000)
    ->Arg(10000)
    ->Arg(100000)
    ->Unit(benchmark::kMillisecond)
    ->Complexity();
BENCHMARK_CAPTURE(BM_rimuoviOgniFiglio, dallUltimo, Ordine::dallUltimo)
    ->Arg(1000)
    ->Arg(10000)
    ->Arg(100000)
    ->Unit(benchmark::kMillisecond)
    ->Complexity();
BENCHMARK_CAPTURE(BM_rimuoviOgniFiglio, aCaso, Ordine::aCaso)
    ->Arg(1000)
    ->Arg(10000)
    ->Arg(100000)
    ->Unit(benchmark::kMillisecond)
    ->Complexity();

} // namespace

BENCHMARK_MAIN();
