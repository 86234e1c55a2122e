#include "tools/art/palette.h"

#include <spawn.h>
#include <sys/wait.h>

#include <cstdio>
#include <vector>

extern char** environ;

namespace art {

namespace {

// pngquant's own answers when it leaves a picture alone.
constexpr int kLargerThanInput = 98;
constexpr int kBelowQualityFloor = 99;

// The program's exit status, or -1 when it could not start or was killed. posix_spawn, not fork: the
// pictures are drawn on several threads.
int run(std::vector<std::string> argv) {
    std::vector<char*> args;
    for (auto& a : argv)
        args.push_back(a.data());
    args.push_back(nullptr);
    pid_t pid = 0;
    if (posix_spawnp(&pid, args[0], nullptr, nullptr, args.data(), environ) != 0) return -1;
    int status = 0;
    if (waitpid(pid, &status, 0) != pid) return -1;
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

} // namespace

Palette reducePalette(const std::string& pngquant, const std::string& file) {
    const std::string reduced = file + ".palette";
    // Quality 90 to 100 of pngquant's scale, dithered: measured on every picture of the game, the worst
    // keeps a PSNR of 43 dB (the dithering's noise of a level or two in the soft gradients), and the
    // screens drawn with them 50 dB. Speed 6 of 1-11 is within 1% of the smallest files in some 40% less
    // time than the default.
    int status = run({pngquant, "--quality=90-100", "--speed", "6", "--strip", "--skip-if-larger", "--force",
                      "--output", reduced, "--", file});
    if (status == kLargerThanInput || status == kBelowQualityFloor) {
        std::remove(reduced.c_str());
        return Palette::KeptAsDrawn;
    }
    if (status != 0 || std::rename(reduced.c_str(), file.c_str()) != 0) {
        std::remove(reduced.c_str());
        return Palette::Failed;
    }
    return Palette::Reduced;
}

} // namespace art
