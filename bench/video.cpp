// Decoding the story video: a 1280x720 H.264 clip made with the ffmpeg command line, decoded on one core.
// "native" is what the player does (the renderer scales the picture); "scaled_1080p" adds a CPU scale to a
// 1920x1080 window, the worst case when no renderer can scale YUV pictures.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "engine/detail/video_decoder.h"

namespace fs = std::filesystem;

namespace {

const fs::path& clip() {
    static const fs::path path = [] {
        fs::path p = fs::temp_directory_path() / ("velmi-bench-video-" + std::to_string(::getpid()) + ".mp4");
        // Moving shapes and a gradient over 10 s, about as busy as a story card with its animation.
        const std::string cmd = "ffmpeg -v error -y -f lavfi -i testsrc2=size=1280x720:rate=30:duration=10 "
                                "-f lavfi -i sine=frequency=440:duration=10 -c:v libx264 -preset medium "
                                "-pix_fmt yuv420p -c:a aac -shortest '" +
                                p.string() + "'";
        if (std::system(cmd.c_str()) != 0) return fs::path();
        std::atexit([] { fs::remove(clip()); });
        return p;
    }();
    return path;
}

void decodeAll(benchmark::State& state, int width, int height) {
    if (clip().empty()) {
        state.SkipWithError("ffmpeg could not make the clip");
        return;
    }
    std::int64_t pictures = 0;
    const auto start = std::chrono::steady_clock::now();
    for (auto _ : state) {
        auto decoder = engine::VideoDecoder::open(clip(), engine::AudioFormat{44100, 2, false});
        if (!decoder) {
            state.SkipWithError("the clip does not open");
            return;
        }
        decoder->setOutputSize(width, height);
        engine::VideoPicture p;
        while (decoder->nextPicture(p)) {
            decoder->readAudioUntil(p.ptsMs + 500);
            benchmark::DoNotOptimize(decoder->takeAudio());
            benchmark::DoNotOptimize(p.planes[0][0]);
            ++pictures;
        }
    }
    const double ms =
        std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
    state.counters["ms_per_frame"] = pictures ? ms / double(pictures) : 0;
    state.counters["frames"] = double(pictures) / double(state.iterations());
}

void BM_DecodeNative(benchmark::State& state) {
    decodeAll(state, 0, 0);
}
void BM_DecodeScaled1080p(benchmark::State& state) {
    decodeAll(state, 1920, 1080);
}

} // namespace

BENCHMARK(BM_DecodeNative)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);
BENCHMARK(BM_DecodeScaled1080p)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);

BENCHMARK_MAIN();
