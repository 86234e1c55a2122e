// Saving progress: one 1 KB file saved through the engine, once keeping its size (overwritten in place) and
// once changing it (a temporary file renamed over the old one), beside a plain truncating overwrite, with and
// without a flush to disk, which shows where the time goes.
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

void engineWrite(benchmark::State& state, bool sameSize) {
    Folder folder;
    engine::Files files(folder.path);
    const std::string longer = kilobyte + "x";
    bool odd = false;
    for (auto _ : state) {
        odd = !odd;
        benchmark::DoNotOptimize(files.write("datiapp_Marta.txt", sameSize || odd ? kilobyte : longer));
    }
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

BENCHMARK_CAPTURE(engineWrite, sameSize, true)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(engineWrite, sizeChanges, false)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(plainOverwrite, inPlace, false)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(plainOverwrite, inPlaceFlushed, true)->Unit(benchmark::kMicrosecond);

BENCHMARK_MAIN();
