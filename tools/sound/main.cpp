// velmi-sound --out DIR [--ffmpeg PATH] [--wav-dir DIR]
// Renders every sound effect and the three music loops of the game and encodes them to MP3 in DIR.
#include <algorithm>
#include <filesystem>
#include <iostream>
#include <string>
#include <thread>
#include <vector>

#include "tools/sound/audio_file.h"
#include "tools/sound/effects.h"
#include "tools/sound/music.h"

namespace fs = std::filesystem;
using namespace velmi::sound;

namespace {

// `file` is the finished MP3's name inside the output directory, and its stem also names the
// intermediate WAV and `.part.mp3`, so no two jobs may share a stem. `renderTo` reports failure by
// returning false.
struct Job {
    std::string file;
    std::function<bool(const fs::path& wav)> renderTo;
    int kbps;
};

} // namespace

int main(int argc, char** argv) {
    fs::path out, wavDir;
    std::string ffmpeg = "ffmpeg";
    if (argc % 2 == 0) {
        std::cerr << "velmi-sound: every option takes a value\n";
        return 2;
    }
    for (int i = 1; i + 1 < argc; i += 2) {
        std::string flag = argv[i];
        if (flag == "--out")
            out = argv[i + 1];
        else if (flag == "--ffmpeg")
            ffmpeg = argv[i + 1];
        else if (flag == "--wav-dir")
            wavDir = argv[i + 1];
        else {
            std::cerr << "velmi-sound: unknown option " << flag << "\n";
            return 2;
        }
    }
    if (out.empty()) {
        std::cerr << "usage: velmi-sound --out DIR [--ffmpeg PATH] [--wav-dir DIR]\n";
        return 2;
    }
    bool keepWav = !wavDir.empty();
    if (!keepWav) wavDir = out / ".render";
    fs::create_directories(out);
    fs::create_directories(wavDir);

    std::vector<Job> jobs;
    for (const auto& effect : effectRecipes()) {
        jobs.push_back({effect.file,
                        [&effect](const fs::path& wav) {
                            Signal s = effect.render();
                            removeOffset(s);
                            scaleToPeak(s, effect.peakDb);
                            return writeWav(wav, s);
                        },
                        96});
    }
    // 96 kbit/s keeps the loops' stereo and every sample up to 15 kHz (past it the tunes lie 40 dB under
    // their level, and phone speakers give out), at the same 44.1 kHz, so the seam is the same sample as
    // ever: three fifths of the 160 kbit/s they had.
    for (const auto& track : musicRecipes())
        jobs.push_back(
            {track.file, [&track](const fs::path& wav) { return writeWav(wav, track.render()); }, 96});

    // Rendering is independent per sound: spread it over the cores, then encode in parallel too.
    unsigned cores = std::max(1u, std::thread::hardware_concurrency());
    std::vector<char> rendered(jobs.size(), 0);
    std::vector<std::thread> workers;
    std::atomic<size_t> next = 0;
    for (unsigned w = 0; w < std::min<size_t>(cores, jobs.size()); ++w) {
        workers.emplace_back([&] {
            for (size_t i; (i = next++) < jobs.size();)
                rendered[i] = jobs[i].renderTo(wavDir / (fs::path(jobs[i].file).stem().string() + ".wav"));
        });
    }
    for (auto& w : workers)
        w.join();

    std::vector<std::vector<std::string>> encodes;
    for (size_t i = 0; i < jobs.size(); ++i) {
        if (!rendered[i]) {
            std::cerr << "velmi-sound: could not render " << jobs[i].file << "\n";
            return 1;
        }
        fs::path wav = wavDir / (fs::path(jobs[i].file).stem().string() + ".wav");
        fs::path partial = out / (fs::path(jobs[i].file).stem().string() + ".part.mp3");
        encodes.push_back(mp3Command(ffmpeg, wav, partial, jobs[i].kbps));
    }
    if (!runPrograms(encodes, cores)) {
        std::cerr << "velmi-sound: the MP3 encoder failed (is ffmpeg with libmp3lame installed?)\n";
        return 1;
    }
    // Finished files replace the old ones only once all of them are encoded.
    for (const auto& job : jobs)
        fs::rename(out / (fs::path(job.file).stem().string() + ".part.mp3"), out / job.file);
    if (!keepWav) fs::remove_all(wavDir);
    return 0;
}
