// Start-up to the first frame, headless, with every sound decoded and the title screen built, and the peak
// resident memory of the process afterwards.
#include <benchmark/benchmark.h>

#include <sys/resource.h>

#include <filesystem>
#include <string>

#include "app/game.h"

namespace {

void BM_avvioAlPrimoFrame(benchmark::State& state) {
    std::string modello = (std::filesystem::temp_directory_path() / "velmi-bench-start-XXXXXX").string();
    const std::filesystem::path documenti = mkdtemp(modello.data());
    engine::Options o;
    o.headless = true;
    o.assets = VELMI_BENCH_ASSETS_DIR;
    o.documents = documenti.string();
    o.seed = 1;
    for (auto _ : state) {
        velmi::app::Game gioco(o);
        gioco.runtime().frame();
        state.PauseTiming();
        std::filesystem::remove_all(documenti);
        std::filesystem::create_directories(documenti);
        state.ResumeTiming();
    }
    rusage uso{};
    getrusage(RUSAGE_SELF, &uso);
    state.counters["peak_rss_MB"] = static_cast<double>(uso.ru_maxrss) / 1024.0;
    std::filesystem::remove_all(documenti);
}
BENCHMARK(BM_avvioAlPrimoFrame)->Unit(benchmark::kMillisecond)->Iterations(10);

} // namespace

BENCHMARK_MAIN();
