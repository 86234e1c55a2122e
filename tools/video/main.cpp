// velmi-video --assets DIR --out CONTENT_DIR [--work DIR] [--ffmpeg PATH]
// Makes the story video of each world 1..6 at full and small size (H.264 + AAC) from frames drawn here and
// their sound, packs each world's two videos into velmi_brinelle/video<n>.tar under the content folder, and
// writes the page the world map fetches to learn whether it is online.
#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <string>
#include <thread>
#include <vector>

#include "tools/sound/audio_file.h"
#include "tools/video/pack.h"
#include "tools/video/story_card.h"
#include "tools/video/story_sound.h"

extern char** environ;

namespace fs = std::filesystem;
using namespace velmi;

namespace {

constexpr int kWidth = 1280, kHeight = 720;
constexpr int kSmallWidth = 640, kSmallHeight = 360;

struct Settings {
    fs::path assets, out, work;
    std::string ffmpeg = "ffmpeg";
};

// ffmpeg reading raw frames on its standard input and writing both sizes of one world's video.
std::vector<std::string> encoderCommand(const Settings& s, const fs::path& wav, const fs::path& full,
                                        const fs::path& small) {
    std::string size = std::to_string(kWidth) + "x" + std::to_string(kHeight);
    std::string smallScale =
        "scale=" + std::to_string(kSmallWidth) + ":" + std::to_string(kSmallHeight) + ":flags=lanczos";
    // One encoder thread: x264's rate control under -maxrate spread over several threads depends on which
    // thread finishes first, so the same frames gave other bytes on every run. The worlds encode side by side
    // instead, which keeps the cores as busy.
    std::vector<std::string> video = {
        "-c:v",    "libx264",   "-threads",   "1",    "-preset", "fast", "-profile:v", "high", "-pix_fmt",
        "yuv420p", "-movflags", "+faststart", "-c:a", "aac",     "-ac",  "2",          "-ar",  "44100"};
    std::vector<std::string> args = {s.ffmpeg,
                                     "-hide_banner",
                                     "-loglevel",
                                     "error",
                                     "-y",
                                     "-f",
                                     "rawvideo",
                                     "-pix_fmt",
                                     "bgra",
                                     "-s",
                                     size,
                                     "-r",
                                     std::to_string(video::kStoryFps),
                                     "-i",
                                     "-",
                                     "-i",
                                     wav.string(),
                                     "-filter_complex",
                                     "[0:v]format=yuv420p,split=2[full][s];[s]" + smallScale + "[small]"};
    auto output = [&](const std::string& label, const std::string& crf, const std::string& maxrate,
                      const std::string& audioRate, const fs::path& file) {
        args.insert(args.end(), {"-map", label, "-map", "1:a"});
        args.insert(args.end(), video.begin(), video.end());
        args.insert(args.end(), {"-crf", crf, "-maxrate", maxrate, "-bufsize", maxrate, "-b:a", audioRate,
                                 "-shortest", file.string()});
    };
    output("[full]", "24", "600k", "96k", full);
    output("[small]", "25", "280k", "64k", small);
    return args;
}

bool makeWorld(const Settings& s, int world) {
    auto cast = video::loadCast(s.assets, world);
    if (!cast.complete()) {
        std::cerr << "velmi-video: the portraits of world " << world << " are missing under " << s.assets
                  << "\n";
        return false;
    }
    std::string stem = "video" + std::to_string(world);
    fs::path wav = s.work / (stem + ".wav"), full = s.work / (stem + ".mp4"),
             small = s.work / (stem + "_small.mp4");
    if (!sound::writeWav(wav, video::storySound(world, video::kStorySeconds))) return false;

    // Close-on-exec, so an encoder started for another world at the same time does not inherit this pipe's
    // write end and keep this encoder waiting for an end of input that never comes.
    int pipeFds[2];
    if (pipe2(pipeFds, O_CLOEXEC) != 0) return false;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, pipeFds[0], STDIN_FILENO);
    posix_spawn_file_actions_addclose(&actions, pipeFds[1]);
    auto command = encoderCommand(s, wav, full, small);
    std::vector<char*> argv;
    for (auto& a : command)
        argv.push_back(a.data());
    argv.push_back(nullptr);
    pid_t pid = 0;
    int spawned = posix_spawnp(&pid, argv[0], &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    close(pipeFds[0]);
    if (spawned != 0) {
        close(pipeFds[1]);
        std::cerr << "velmi-video: cannot start " << s.ffmpeg << "\n";
        return false;
    }

    cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, kWidth, kHeight);
    cairo_t* cr = cairo_create(surface);
    int stride = cairo_image_surface_get_stride(surface);
    bool written = true;
    int frames = static_cast<int>(video::kStorySeconds * video::kStoryFps);
    for (int f = 0; f < frames && written; ++f) {
        video::drawStoryFrame(cr, kWidth, kHeight, world, static_cast<double>(f) / video::kStoryFps, cast);
        cairo_surface_flush(surface);
        const unsigned char* data = cairo_image_surface_get_data(surface);
        for (int row = 0; row < kHeight && written; ++row) {
            const unsigned char* line = data + static_cast<size_t>(row) * stride;
            size_t left = kWidth * 4;
            while (left > 0) {
                ssize_t n = write(pipeFds[1], line, left);
                if (n <= 0) {
                    written = false;
                    break;
                }
                line += n;
                left -= static_cast<size_t>(n);
            }
        }
    }
    cairo_destroy(cr);
    cairo_surface_destroy(surface);
    close(pipeFds[1]);
    int status = 0;
    while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
    if (!written || !WIFEXITED(status) || WEXITSTATUS(status) != 0) {
        std::cerr << "velmi-video: encoding the video of world " << world << " failed: ";
        if (WIFSIGNALED(status))
            std::cerr << "the encoder was killed by signal " << WTERMSIG(status) << "\n";
        else if (WIFEXITED(status) && WEXITSTATUS(status) != 0)
            std::cerr << "the encoder exited with status " << WEXITSTATUS(status) << "\n";
        else
            std::cerr << "the encoder stopped reading its frames before the last one\n";
        return false;
    }
    fs::remove(wav);
    return video::writePack(s.out / "velmi_brinelle" / (stem + ".tar"), {full, small});
}

// A fingerprint of everything the videos are made from: this program (its frames and sound are code) and the
// portraits it reads. The artwork is redrawn often with the same pictures; an unchanged fingerprint means the
// packs on disk are already these packs.
std::string inputsFingerprint(const Settings& s) {
    uint64_t hash = 1469598103934665603ull;
    auto add = [&](const fs::path& file) {
        std::ifstream in(file, std::ios::binary);
        char buffer[64 * 1024];
        while (in.read(buffer, sizeof buffer) || in.gcount() > 0) {
            for (std::streamsize i = 0; i < in.gcount(); ++i)
                hash = (hash ^ static_cast<unsigned char>(buffer[i])) * 1099511628211ull;
            if (!in) break;
        }
        hash = (hash ^ 0xff) * 1099511628211ull;
    };
    add("/proc/self/exe");
    for (int n = 1; n <= 13; ++n) {
        char name[64];
        std::snprintf(name, sizeof name, "dialogo_personaggi%04d.png", n);
        add(s.assets / "image" / "dialogo" / name);
    }
    return std::to_string(hash);
}

std::vector<fs::path> outputsOf(const Settings& s) {
    std::vector<fs::path> outputs;
    for (int world = 1; world <= 6; ++world)
        outputs.push_back(s.out / "velmi_brinelle" / ("video" + std::to_string(world) + ".tar"));
    outputs.push_back(s.out / "velmi_brinelle" / "online.html");
    return outputs;
}

bool upToDate(const Settings& s, const std::string& fingerprint) {
    std::ifstream in(s.work / "inputs.fingerprint");
    std::string recorded;
    std::getline(in, recorded);
    if (recorded != fingerprint) return false;
    for (const auto& output : outputsOf(s))
        if (!fs::exists(output)) return false;
    return true;
}

bool writeOnlinePage(const fs::path& out) {
    std::ofstream page(out / "velmi_brinelle" / "online.html");
    page << "<!DOCTYPE html>\n<html><head><meta charset=\"utf-8\"><title>Velmi</title></head>"
            "<body><p>The World of Velmi content server is online.</p></body></html>\n";
    return static_cast<bool>(page);
}

} // namespace

int main(int argc, char** argv) {
    Settings s;
    if (argc % 2 == 0) {
        std::cerr << "velmi-video: every option takes a value\n";
        return 2;
    }
    for (int i = 1; i + 1 < argc; i += 2) {
        std::string flag = argv[i];
        if (flag == "--assets")
            s.assets = argv[i + 1];
        else if (flag == "--out")
            s.out = argv[i + 1];
        else if (flag == "--work")
            s.work = argv[i + 1];
        else if (flag == "--ffmpeg")
            s.ffmpeg = argv[i + 1];
        else {
            std::cerr << "velmi-video: unknown option " << flag << "\n";
            return 2;
        }
    }
    if (s.assets.empty() || s.out.empty()) {
        std::cerr << "usage: velmi-video --assets DIR --out CONTENT_DIR [--work DIR] [--ffmpeg PATH]\n";
        return 2;
    }
    if (s.work.empty()) s.work = s.out / ".work";
    fs::create_directories(s.out / "velmi_brinelle");
    fs::create_directories(s.work);
    signal(SIGPIPE, SIG_IGN); // a dead encoder shows as a failed write, not a killed generator

    std::string fingerprint = inputsFingerprint(s);
    if (upToDate(s, fingerprint)) {
        // Newer than the redrawn artwork, so the build sees them as made.
        for (const auto& output : outputsOf(s))
            fs::last_write_time(output, fs::file_time_type::clock::now());
        return 0;
    }
    fs::remove(s.work / "inputs.fingerprint");

    // Each encoder already uses several threads; a few worlds at a time keep every core busy.
    unsigned cores = std::max(1u, std::thread::hardware_concurrency());
    unsigned workers = std::clamp(cores / 2, 1u, 6u);
    std::atomic<int> next = 1;
    std::atomic<bool> ok = true;
    std::vector<std::thread> pool;
    for (unsigned w = 0; w < workers; ++w)
        pool.emplace_back([&] {
            for (int world; (world = next++) <= 6;)
                if (!makeWorld(s, world)) ok = false;
        });
    for (auto& t : pool)
        t.join();
    if (!writeOnlinePage(s.out)) ok = false;
    if (ok) std::ofstream(s.work / "inputs.fingerprint") << fingerprint << "\n";
    return ok ? 0 : 1;
}
