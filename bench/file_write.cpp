// Saving progress: one 1 KB file replaced atomically (temporary file, flush to disk, rename, flush of the
// folder) beside a plain overwrite in place, and a plain overwrite flushed to disk, which shows where the
// time goes.
#include <benchmark/benchmark.h>

#include <fcntl.h>
#include <filesystem>
#include <stdlib.h>
#include <string>
#include <unistd.h>

#include "engine/files.h"

namespace {

const std::string kilobyte(1024, 'x');

struct Folder {
    Folder() {
        char pattern[] = "/tmp/bench-file-write-XXXXXX";
        path = mkdtemp(pattern);
    }
    ~Folder() {
        std::error_code error;
        std::filesystem::remove_all(path, error);
    }
    std::filesystem::path path;
};

void atomicWrite(benchmark::State& state) {
    Folder folder;
    engine::Files files(folder.path);
    for (auto _ : state)
        benchmark::DoNotOptimize(files.write("datiapp_Marta.txt", kilobyte));
}

void plainOverwrite(benchmark::State& state, bool flush) {
    Folder folder;
    const std::string path = (folder.path / "datiapp_Marta.txt").string();
    for (auto _ : state) {
        int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
        benchmark::DoNotOptimize(write(fd, kilobyte.data(), kilobyte.size()));
        if (flush) fsync(fd);
        close(fd);
    }
}

} // namespace

BENCHMARK(atomicWrite)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(plainOverwrite, inPlace, false)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(plainOverwrite, inPlaceFlushed, true)->Unit(benchmark::kMicrosecond);

BENCHMARK_MAIN();
