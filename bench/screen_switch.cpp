// A screen switch releases 500 bubbles with two tweens each. Measured: the call itself (500 images and 1002
// tweens made), one tween update while nearly all 1000 bubble tweens are live, and every frame of a switch.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <string>

#include "app/game.h"
#include "core/schermate.h"
#include "toolkit/base/ctrans.h"

namespace {

engine::Options opzioni(const std::filesystem::path& documenti) {
    engine::Options o;
    o.headless = true;
    o.assets = VELMI_BENCH_ASSETS_DIR;
    o.documents = documenti.string();
    o.seed = 1;
    return o;
}

std::filesystem::path cartella() {
    std::string modello = (std::filesystem::temp_directory_path() / "velmi-bench-switch-XXXXXX").string();
    return mkdtemp(modello.data());
}

void BM_chiamataCambioSchermata(benchmark::State& state) {
    const auto documenti = cartella();
    {
        velmi::app::Game gioco(opzioni(documenti));
        for (auto _ : state) {
            velmi::cambioSchermata("home");
            state.PauseTiming();
            gioco.runtime().advance(3400); // every bubble gone before the next switch
            state.ResumeTiming();
        }
    }
    std::filesystem::remove_all(documenti);
}
BENCHMARK(BM_chiamataCambioSchermata)->Unit(benchmark::kMicrosecond)->Iterations(20);

void BM_aggiornamentoConBolle(benchmark::State& state) {
    const auto documenti = cartella();
    {
        velmi::app::Game gioco(opzioni(documenti));
        velmi::cambioSchermata("home");
        // 300 ms in: nearly all 1000 bubble tweens are still in the list, a fifth of the bubbles growing.
        gioco.runtime().advance(300);
        const double t = gioco.runtime().now();
        state.counters["tweens"] = static_cast<double>(velmi::ctrans::transtable().size());
        for (auto _ : state)
            velmi::ctrans::onEnterFrame(t);
    }
    std::filesystem::remove_all(documenti);
}
BENCHMARK(BM_aggiornamentoConBolle)->Unit(benchmark::kMicrosecond);

// Every frame of a whole switch, 3.4 s of them, as the tween update sees them: bubbles growing, waiting,
// shrinking and being removed. Reports the mean and the worst frame.
void BM_fotogrammiDelCambio(benchmark::State& state) {
    const auto documenti = cartella();
    double peggiore = 0, totale = 0;
    int fotogrammi = 0;
    {
        velmi::app::Game gioco(opzioni(documenti));
        for (auto _ : state) {
            velmi::cambioSchermata("home");
            const double inizio = gioco.runtime().now();
            for (int f = 1; f * engine::Runtime::frameMs <= 3400; ++f) {
                const auto a = std::chrono::steady_clock::now();
                velmi::ctrans::onEnterFrame(inizio + f * engine::Runtime::frameMs);
                const double us =
                    std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - a).count();
                peggiore = std::max(peggiore, us);
                totale += us;
                ++fotogrammi;
            }
            state.PauseTiming();
            gioco.runtime().advance(3400); // the load step and the curtain's own frames
            state.ResumeTiming();
        }
    }
    state.counters["frame_mean_us"] = totale / fotogrammi;
    state.counters["frame_worst_us"] = peggiore;
    std::filesystem::remove_all(documenti);
}
BENCHMARK(BM_fotogrammiDelCambio)->Unit(benchmark::kMillisecond)->Iterations(10);

} // namespace

BENCHMARK_MAIN();
