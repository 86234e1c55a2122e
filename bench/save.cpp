// Saving is frequent and unbatched: one salvaDati writes the profile list and the progress file, each through
// a temporary file and a rename (a file that already holds the bytes is left alone, as the list mostly is); a
// released chain saves once per cleared piece. Beside it, the same bytes written by a plain overwrite.
#include <benchmark/benchmark.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <utility>
#include <vector>

#include "core/archivio.h"
#include "core/globali.h"
#include "core/regole.h"
#include "engine/files.h"
#include "engine/options.h"

namespace {

// The documents folder: VELMI_BENCH_DOCUMENTS when set (to measure on a particular disk), else a fresh
// temporary folder, removed with everything in it when the benchmark ends.
struct Cartella {
    Cartella() {
        if (const char* d = std::getenv("VELMI_BENCH_DOCUMENTS")) {
            path = d;
            return;
        }
        std::string modello = (std::filesystem::temp_directory_path() / "velmi-bench-save-XXXXXX").string();
        path = mkdtemp(modello.data());
        temporanea = true;
    }
    ~Cartella() {
        std::error_code errore;
        if (temporanea) std::filesystem::remove_all(path, errore);
    }
    std::filesystem::path path;
    bool temporanea = false;
};

void prepara(const std::filesystem::path& documenti) {
    engine::Options o = engine::options();
    o.documents = documenti.string();
    engine::setOptions(o);
    velmi::G = velmi::Globali{};
    velmi::G.blocco[1] = {"Ada", 3};
    for (int w = 1; w <= 7; ++w) {
        for (int l = 1; l <= 20; ++l) {
            velmi::G.livelliStelle[w][l] = 3;
            velmi::G.livelliPunti[w][l] = 123456;
        }
    }
    for (int i = 1; i <= 46; ++i)
        velmi::G.badgeDati[i] = 98765;
}

void BM_salvaDati(benchmark::State& state) {
    Cartella documenti;
    prepara(documenti.path);
    for (auto _ : state) {
        ++velmi::G.puntiMagia; // a real change each time, as every save in the game carries one
        velmi::salvaDati(1);
    }
    state.counters["bytes"] =
        static_cast<double>(std::filesystem::file_size(documenti.path / "datiapp_1.txt"));
}
BENCHMARK(BM_salvaDati)->Unit(benchmark::kMicrosecond);

// The frame that opens the results screen: the level's result saved to the disk, so it survives a power cut
// (the flush itself runs on the engine's own thread), then the badge counters of the results saved as usual.
// Levels end seconds apart, so each one finds the flush of the one before long done.
void BM_fineLivello(benchmark::State& state) {
    Cartella documenti;
    prepara(documenti.path);
    for (auto _ : state) {
        velmi::salvaDatiFineGioco(1, 1, 1000 + velmi::G.puntiMagia++, 3);
        velmi::aggiornaBadge(2, 1);
        velmi::aggiornaBadge(14, 1);
        state.PauseTiming();
        engine::files().waitForFlushes();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_fineLivello)->Unit(benchmark::kMicrosecond);

// The peer of a save: the same two files with the same bytes, each written by a plain truncating overwrite,
// with no temporary file, no rename and no check of what the file held.
void BM_scritturaSempliceDeiDueFile(benchmark::State& state) {
    Cartella documenti;
    prepara(documenti.path);
    velmi::salvaDati(1);
    std::vector<std::pair<std::filesystem::path, std::string>> file;
    for (const char* nome : {"datiblocchiapp.txt", "datiapp_1.txt"}) {
        std::ifstream in(documenti.path / nome, std::ios::binary);
        file.emplace_back(documenti.path / nome, std::string(std::istreambuf_iterator<char>(in), {}));
    }
    for (auto _ : state) {
        for (const auto& [percorso, byte] : file) {
            std::ofstream out(percorso, std::ios::binary | std::ios::trunc);
            out.write(byte.data(), static_cast<std::streamsize>(byte.size()));
        }
    }
}
BENCHMARK(BM_scritturaSempliceDeiDueFile)->Unit(benchmark::kMicrosecond);

// A chain that clears 20 pieces: counter 12 raised once per piece, each raise saving.
void BM_catenaDiVenti(benchmark::State& state) {
    Cartella documenti;
    prepara(documenti.path);
    for (auto _ : state) {
        for (int pezzo = 0; pezzo < 20; ++pezzo)
            velmi::aggiornaBadge(12, 1);
    }
}
BENCHMARK(BM_catenaDiVenti)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
