// The level's frames while its feedback runs: a chain of 20 drawn with the finger (counter, praise at 6, 10
// and 15, growing links), released (its "+N" flying, the field's pulse, the banner once it passes 1000) and
// the score counting up over the frames after. Every frame from the release to the end of the count is
// timed, without drawing; the report gives the mean, the 99th percentile and the worst frame.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <string>
#include <vector>

#include "app/game.h"
#include "bench/livello_di_prova.h"
#include "core/globali.h"
#include "core/schermate.h"
#include "screens/gioco/festa.h"
#include "screens/gioco/gioco.h"

namespace {

using namespace velmi;
using namespace velmi::gioco;

double ms(std::chrono::steady_clock::duration d) {
    return std::chrono::duration<double, std::milli>(d).count();
}

void riporta(benchmark::State& state, std::vector<double> tempi) {
    if (tempi.empty()) return;
    std::sort(tempi.begin(), tempi.end());
    double somma = 0;
    for (double t : tempi)
        somma += t;
    state.counters["frames"] = static_cast<double>(tempi.size());
    state.counters["mean_ms"] = somma / static_cast<double>(tempi.size());
    state.counters["p99_ms"] = tempi[std::min(tempi.size() - 1, tempi.size() * 99 / 100)];
    state.counters["max_ms"] = tempi.back();
}

// Each round: a fresh level of world 1 (so the 1000-point banner comes with the first chain), 20 still
// pieces in two rows, the chain drawn over them, then the release frame and every frame until the score has
// counted up timed.
void BM_fotogrammiFestaCatenaDi20(benchmark::State& state) {
    std::string modello = (std::filesystem::temp_directory_path() / "velmi-bench-festa-XXXXXX").string();
    const std::filesystem::path documenti = mkdtemp(modello.data());
    std::vector<double> tempi, rilasci;
    int corte = 0;
    {
        app::Game gioco(opzioniLivelloDiProva(documenti));
        auto& rt = gioco.runtime();
        rt.advance(100);
        for (auto _ : state) {
            state.PauseTiming();
            G.mondoAttivo = 1;
            G.livelloAttivo = 1;
            cambioSchermata("gioco");
            rt.advance(3500); // built, and the switch's bubbles gone
            auto& s = livello();
            rt.pauseTimer(s.timerCaduta);
            rt.pauseTimer(s.timerRovescia);
            std::vector<PezzoPtr> fila;
            const bool lunga = trascinaCatenaDiVenti(rt, s, fila);
            rt.injectTouch(engine::TouchEvent::Ended, fila.back()->x(), fila.back()->y());
            std::vector<double> giro;
            state.ResumeTiming();
            // Until the count-up has settled on the score (about a second), at most two seconds.
            for (int f = 0; f < 120 && (f == 0 || festa::vista().contaInCorso); ++f) {
                const auto a = std::chrono::steady_clock::now();
                rt.frame();
                giro.push_back(ms(std::chrono::steady_clock::now() - a));
            }
            state.PauseTiming();
            if (lunga && !festa::vista().contaInCorso) {
                tempi.insert(tempi.end(), giro.begin(), giro.end());
                rilasci.push_back(giro.front());
            } else
                ++corte;
            state.ResumeTiming();
        }
    }
    std::filesystem::remove_all(documenti);
    state.counters["short_rounds"] = corte;
    if (!rilasci.empty()) {
        std::sort(rilasci.begin(), rilasci.end());
        state.counters["release_median_ms"] = rilasci[rilasci.size() / 2];
        state.counters["release_max_ms"] = rilasci.back();
    }
    riporta(state, std::move(tempi));
}
BENCHMARK(BM_fotogrammiFestaCatenaDi20)->Unit(benchmark::kMillisecond)->Iterations(40);

} // namespace
BENCHMARK_MAIN();
