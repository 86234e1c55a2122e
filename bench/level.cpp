// The level screen's frame with a full container: 200 pieces on continuous-collision bodies, 50 position
// iterations, the per-frame handler (links, HUD order, overflow watch), timers and tweens, without drawing.
// And the frame that releases a chain of 20: the points, 20 pieces cleared with their badge saves, their
// explosions and push sensors. Both report the mean, the 99th percentile and the worst frame.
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
#include "screens/gioco/gioco.h"

namespace {

using namespace velmi;
using namespace velmi::gioco;

std::filesystem::path cartella() {
    std::string modello = (std::filesystem::temp_directory_path() / "velmi-bench-level-XXXXXX").string();
    return mkdtemp(modello.data());
}

void apriLivello(app::Game& gioco, int mondo, int livello) {
    gioco.runtime().advance(100);
    G.mondoAttivo = mondo;
    G.livelloAttivo = livello;
    cambioSchermata("gioco");
    gioco.runtime().advance(1400);
}

double ms(std::chrono::steady_clock::duration d) {
    return std::chrono::duration<double, std::milli>(d).count();
}

void riporta(benchmark::State& state, std::vector<double> tempi) {
    if (tempi.empty()) return;
    std::sort(tempi.begin(), tempi.end());
    double somma = 0;
    for (double t : tempi)
        somma += t;
    state.counters["mean_ms"] = somma / static_cast<double>(tempi.size());
    state.counters["p99_ms"] = tempi[std::min(tempi.size() - 1, tempi.size() * 99 / 100)];
    state.counters["max_ms"] = tempi.back();
}

// Drops pieces in bursts of 20 until `quanti` lie in the container, then lets them settle for 3 s. The spawn
// timer stands so the count stays put, and the overflow watch is held off: the container is kept full while
// we measure.
void riempiContenitore(StatoLivello& s, engine::Runtime& rt, std::size_t quanti) {
    rt.pauseTimer(s.timerCaduta);
    auto trattieniFine = [&s] {
        for (const PezzoPtr& p : s.pezzi)
            p->tFine = 0;
    };
    while (s.pezzi.size() < quanti) {
        creaGruppoPalle(s, std::min<int>(20, static_cast<int>(quanti - s.pezzi.size())), kNormale);
        rt.advance(400);
        trattieniFine();
    }
    for (int i = 0; i < 30; ++i) {
        rt.advance(100);
        trattieniFine();
    }
}

// N pieces dropped in bursts and left to settle; the spawn timer stands so the count stays at N. 200 pile up
// to 600 units above the screen; about 100 fill the container to the top of the screen, where the overflow
// watch ends a level.
void BM_fotogrammaContenitorePieno(benchmark::State& state) {
    const auto documenti = cartella();
    std::vector<double> tempi;
    {
        app::Game gioco(opzioniLivelloDiProva(documenti));
        apriLivello(gioco, 7, 3);
        auto& s = livello();
        auto& rt = gioco.runtime();
        riempiContenitore(s, rt, static_cast<std::size_t>(state.range(0)));
        if (s.campoPieno || s.fisica->isPaused()) state.SkipWithError("the level ended while filling up");
        state.counters["pieces"] = static_cast<double>(s.pezzi.size());
        state.counters["bodies"] = static_cast<double>(s.fisica->bodyCount());
        int svegli = 0;
        for (const PezzoPtr& p : s.pezzi)
            svegli += p->corpo->isAwake() ? 1 : 0;
        state.counters["awake"] = svegli;
        double alto = 1e9;
        for (const PezzoPtr& p : s.pezzi)
            alto = std::min(alto, p->y());
        state.counters["top_y"] = alto;
        for (auto _ : state) {
            const auto a = std::chrono::steady_clock::now();
            rt.frame();
            tempi.push_back(ms(std::chrono::steady_clock::now() - a));
            state.PauseTiming();
            for (const PezzoPtr& p : s.pezzi)
                p->tFine = 0;
            state.ResumeTiming();
        }
    }
    std::filesystem::remove_all(documenti);
    riporta(state, std::move(tempi));
}
BENCHMARK(BM_fotogrammaContenitorePieno)->Arg(200)->Arg(100)->Unit(benchmark::kMillisecond)->Iterations(1200);

// The same full container, the physics step alone: what the frame above spends beyond it is the game.
void BM_passoFisicaContenitorePieno(benchmark::State& state) {
    const auto documenti = cartella();
    std::vector<double> tempi;
    {
        app::Game gioco(opzioniLivelloDiProva(documenti));
        apriLivello(gioco, 7, 3);
        auto& s = livello();
        auto& rt = gioco.runtime();
        riempiContenitore(s, rt, 200);
        for (auto _ : state) {
            const auto a = std::chrono::steady_clock::now();
            s.fisica->step();
            tempi.push_back(ms(std::chrono::steady_clock::now() - a));
        }
    }
    std::filesystem::remove_all(documenti);
    riporta(state, std::move(tempi));
}
BENCHMARK(BM_passoFisicaContenitorePieno)->Unit(benchmark::kMillisecond)->Iterations(1200);

// A row of 20 still pieces on an otherwise empty field, linked with the finger; the release frame is timed.
void BM_rilascioCatenaDi20(benchmark::State& state) {
    const auto documenti = cartella();
    std::vector<double> tempi;
    int corte = 0; // rounds whose chain came out shorter than 20 (not timed)
    {
        app::Game gioco(opzioniLivelloDiProva(documenti));
        apriLivello(gioco, 1, 1);
        auto& s = livello();
        auto& rt = gioco.runtime();
        rt.pauseTimer(s.timerCaduta);
        rt.pauseTimer(s.timerRovescia);
        for (auto _ : state) {
            state.PauseTiming();
            std::vector<PezzoPtr> fila;
            const bool lunga = trascinaCatenaDiVenti(rt, s, fila);
            state.counters["chain"] = static_cast<double>(s.catena.size());
            rt.injectTouch(engine::TouchEvent::Ended, fila.back()->x(), fila.back()->y());
            state.ResumeTiming();
            const auto a = std::chrono::steady_clock::now();
            rt.frame();
            const double t = ms(std::chrono::steady_clock::now() - a);
            state.PauseTiming();
            if (lunga)
                tempi.push_back(t);
            else
                ++corte;
            rt.advance(600); // explosions and sensors gone before the next round
            state.ResumeTiming();
        }
    }
    std::filesystem::remove_all(documenti);
    state.counters["short_chains"] = corte;
    riporta(state, std::move(tempi));
}
BENCHMARK(BM_rilascioCatenaDi20)->Unit(benchmark::kMillisecond)->Iterations(60);

// A picture of the full container of 100 pieces, as the picture tests take hundreds, beside a drawn frame
// nobody captures; at the content size and at a large tablet's.
void BM_fotoContenitorePieno(benchmark::State& state) {
    const auto documenti = cartella();
    std::vector<double> foto, disegni;
    {
        app::Game gioco(opzioniLivelloDiProva(documenti));
        apriLivello(gioco, 7, 3);
        auto& s = livello();
        auto& rt = gioco.runtime();
        riempiContenitore(s, rt, 100);
        rt.resizeWindow(static_cast<int>(state.range(0)), static_cast<int>(state.range(1)));
        rt.capture(); // textures made for this size, as on any picture after the first
        for (auto _ : state) {
            auto a = std::chrono::steady_clock::now();
            const auto picture = rt.capture();
            foto.push_back(ms(std::chrono::steady_clock::now() - a));
            benchmark::DoNotOptimize(picture.argb.data());
            a = std::chrono::steady_clock::now();
            rt.draw();
            disegni.push_back(ms(std::chrono::steady_clock::now() - a));
        }
    }
    std::filesystem::remove_all(documenti);
    double somma = 0;
    for (double t : disegni)
        somma += t;
    riporta(state, std::move(foto));
    state.counters["draw_mean_ms"] = disegni.empty() ? 0 : somma / static_cast<double>(disegni.size());
}
BENCHMARK(BM_fotoContenitorePieno)
    ->Args({1190, 640})
    ->Args({2732, 2048})
    ->Unit(benchmark::kMillisecond)
    ->Iterations(60);

} // namespace

BENCHMARK_MAIN();
