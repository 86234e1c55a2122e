// The game in a real window, as a player's machine runs it: frames paced at 60 per second, each timed whole
// (events, logic, drawing and the present). Not a Google Benchmark: bench/table runs it under a virtual X
// display, interleaved with the peer engine's scene (bench/peer/), and prints both side by side.
//
//   bench_window startup   the wall-clock time at the first presented frame (the caller knows when it started
//                          the process) and the peak resident memory then
//   bench_window memory    the same first frame, then where the resident memory lies: by mapped file (the
//                          GL driver, the libraries) and anonymous (the heap, the drawing buffers)
//   bench_window frames    the peak resident memory after 3.5 s of the title screen, the idle title screen, a
//                          whole screen switch (500 bubbles, 1000 tweens), the frame that builds the results
//                          screen, and ten seconds of a level; besides the frames' wall times, the CPU time
//                          of all the process's threads a frame (cpu=)
#include <sys/resource.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <map>
#include <string>
#include <thread>
#include <vector>

#include "app/game.h"
#include "core/globali.h"
#include "core/schermate.h"

namespace {

using Clock = std::chrono::steady_clock;

double peakRssMb() {
    rusage use{};
    getrusage(RUSAGE_SELF, &use);
    return static_cast<double>(use.ru_maxrss) / 1024.0;
}

// The process's CPU time, every thread's (the renderer's own threads among them), in ms.
double cpuMs() {
    rusage use{};
    getrusage(RUSAGE_SELF, &use);
    return (use.ru_utime.tv_sec + use.ru_stime.tv_sec) * 1e3 +
           (use.ru_utime.tv_usec + use.ru_stime.tv_usec) / 1e3;
}

struct Figures {
    std::vector<double> ms;
    double cpuPerFrame = 0; // on a shared machine a steadier measure of the work than the frame's wall time
    double mean() const {
        double s = 0;
        for (double v : ms)
            s += v;
        return ms.empty() ? 0 : s / static_cast<double>(ms.size());
    }
    double quantile(double q) const {
        if (ms.empty()) return 0;
        std::vector<double> sorted = ms;
        std::sort(sorted.begin(), sorted.end());
        return sorted[std::min(sorted.size() - 1,
                               static_cast<std::size_t>(q * static_cast<double>(sorted.size())))];
    }
    double worst() const { return ms.empty() ? 0 : *std::max_element(ms.begin(), ms.end()); }
};

// Runs frames for `ms` of wall-clock time, one every 1/60 s, and times each. `built` gets the time of the
// frame on which the screen on show changed (the one that built the new screen).
Figures play(engine::Runtime& rt, double ms, double* built = nullptr) {
    Figures f;
    const auto end = Clock::now() + std::chrono::microseconds(static_cast<long>(ms * 1000));
    auto next = Clock::now();
    const double cpuStart = cpuMs();
    while (Clock::now() < end) {
        const std::string before = velmi::schermataAttuale();
        const auto a = Clock::now();
        rt.frame();
        f.ms.push_back(std::chrono::duration<double, std::milli>(Clock::now() - a).count());
        if (built && velmi::schermataAttuale() != before) *built = f.ms.back();
        next += std::chrono::microseconds(16667);
        if (next > Clock::now())
            std::this_thread::sleep_until(next);
        else
            next = Clock::now();
    }
    if (!f.ms.empty()) f.cpuPerFrame = (cpuMs() - cpuStart) / static_cast<double>(f.ms.size());
    return f;
}

// The resident kilobytes of each mapping in /proc/self/smaps, summed by the file mapped ("[anon]" for none).
void printResidentMemory() {
    std::FILE* smaps = std::fopen("/proc/self/smaps", "r");
    if (!smaps) return;
    std::map<std::string, long> byFile;
    std::string current = "[anon]";
    char line[4096];
    while (std::fgets(line, sizeof line, smaps)) {
        long kb = 0;
        if (std::sscanf(line, "Rss: %ld kB", &kb) == 1) {
            byFile[current] += kb;
            continue;
        }
        // A mapping's first line: "start-end perms offset dev inode [path]"
        char range[128], perms[8], offset[32], dev[16];
        unsigned long inode = 0;
        int used = 0;
        if (std::sscanf(line, "%127s %7s %31s %15s %lu %n", range, perms, offset, dev, &inode, &used) == 5 &&
            std::strchr(range, '-')) {
            std::string path = line + used;
            while (!path.empty() && (path.back() == '\n' || path.back() == ' '))
                path.pop_back();
            current = path.empty() ? "[anon]" : path;
        }
    }
    std::fclose(smaps);
    std::vector<std::pair<long, std::string>> sorted;
    for (const auto& [file, kb] : byFile)
        sorted.emplace_back(kb, file);
    std::sort(sorted.rbegin(), sorted.rend());
    for (const auto& [kb, file] : sorted)
        if (kb >= 1024) std::printf("resident_mb=%.1f %s\n", kb / 1024.0, file.c_str());
}

void print(const char* what, const Figures& f) {
    std::printf("%s mean=%.3f p50=%.3f p99=%.3f worst=%.3f frames=%zu cpu=%.3f\n", what, f.mean(),
                f.quantile(0.5), f.quantile(0.99), f.worst(), f.ms.size(), f.cpuPerFrame);
}

engine::Options windowed(const std::filesystem::path& documents) {
    engine::Options o;
    o.headless = false;
    o.assets = VELMI_BENCH_ASSETS_DIR;
    o.documents = documents.string();
    o.seed = 1;
    o.width = 1280;
    o.height = 720;
    return o;
}

} // namespace

int main(int argc, char** argv) {
    const std::string mode = argc > 1 ? argv[1] : "frames";
    std::string pattern = (std::filesystem::temp_directory_path() / "velmi-bench-window-XXXXXX").string();
    const std::filesystem::path documents = mkdtemp(pattern.data());
    int status = 0;
    try {
        velmi::app::Game game(windowed(documents));
        engine::Runtime& rt = game.runtime();
        if (mode == "startup" || mode == "memory") {
            rt.frame();
            const auto now = std::chrono::system_clock::now().time_since_epoch();
            std::printf(
                "first_frame_unix_ns=%lld peak_rss_mb=%.1f\n",
                static_cast<long long>(std::chrono::duration_cast<std::chrono::nanoseconds>(now).count()),
                peakRssMb());
            if (mode == "memory") printResidentMemory();
        } else {
            play(rt, 1500); // the title screen's opening
            print("idle_title", play(rt, 2000));
            // By now the effects are decoded and the music has played for seconds.
            std::printf("title_memory peak_rss_mb=%.1f\n", peakRssMb());
            velmi::cambioSchermata("home");
            print("switch", play(rt, 3400));
            velmi::G.mondoAttivo = 1;
            velmi::G.livelloAttivo = 2;
            velmi::G.punteggio = 1500;
            velmi::cambioSchermata("finale");
            double built = 0;
            print("switch_to_results", play(rt, 3400, &built));
            std::printf("build_results ms=%.3f\n", built);
            velmi::cambioSchermata("gioco");
            play(rt, 4000); // the switch and the first pieces falling
            print("level", play(rt, 10000));
        }
    } catch (const std::exception& e) {
        std::fprintf(stderr, "bench_window: %s\n", e.what());
        status = 1;
    }
    std::filesystem::remove_all(documents);
    return status;
}
