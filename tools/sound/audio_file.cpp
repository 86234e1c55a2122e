/*
 * Writes rendered signals as float WAV files and runs outside programs such as an MP3 encoder.
 * Both writeWav overloads hand their channel planes to writeFrames, which emits the header and
 * then the interleaved samples. runProgram and runPrograms are built on start, which forks a
 * child, and waitFor, which turns its end into a number. Each child that starts must be waited for
 * once, or it stays behind as a zombie.
 */
#include "tools/sound/audio_file.h"

#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <fstream>

namespace velmi::sound {

namespace {

template <typename T> void put(std::ofstream& out, T value) {
    out.write(reinterpret_cast<const char*>(&value), sizeof value); // WAV is little-endian, like the host
}

bool writeFrames(const std::filesystem::path& path, int channels, size_t frames,
                 const std::vector<const Signal*>& planes) {
    std::ofstream out(path, std::ios::binary);
    if (!out) return false;
    auto dataBytes = static_cast<uint32_t>(frames * channels * sizeof(float));
    out.write("RIFF", 4);
    // The RIFF size leaves out its own 8 bytes: 4 for WAVE, 24 for the format chunk and 8 for the
    // data header make the 36.
    put<uint32_t>(out, 36 + dataBytes);
    out.write("WAVEfmt ", 8);
    put<uint32_t>(out, 16);
    put<uint16_t>(out, 3); // IEEE float
    put<uint16_t>(out, static_cast<uint16_t>(channels));
    put<uint32_t>(out, kRate);
    put<uint32_t>(out, kRate * channels * sizeof(float));
    put<uint16_t>(out, static_cast<uint16_t>(channels * sizeof(float)));
    put<uint16_t>(out, 32);
    out.write("data", 4);
    put<uint32_t>(out, dataBytes);
    // Channels alternate within a frame (left 0, right 0, left 1, ...), so `planes` must hold
    // `channels` signals of at least `frames` samples.
    for (size_t i = 0; i < frames; ++i)
        for (const Signal* plane : planes)
            put<float>(out, (*plane)[i]);
    return static_cast<bool>(out);
}

pid_t start(const std::vector<std::string>& argv) {
    std::vector<char*> args;
    for (const auto& a : argv)
        args.push_back(const_cast<char*>(a.c_str()));
    // execvp finds the end of the list by this null; the other pointers borrow from `argv`, which
    // outlives the call.
    args.push_back(nullptr);
    pid_t pid = fork();
    if (pid == 0) {
        execvp(args[0], args.data());
        // Reached only when execvp fails. _exit skips the exit handlers and stream buffers copied
        // from the parent, and 127 then arrives as the child's exit status.
        _exit(127);
    }
    return pid;
}

int waitFor(pid_t pid) {
    int status = 0;
    if (waitpid(pid, &status, 0) != pid) return -1;
    // A child killed by a signal has no exit status and counts as -1.
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

} // namespace

bool writeWav(const std::filesystem::path& path, const Signal& mono) {
    return writeFrames(path, 1, mono.size(), {&mono});
}

bool writeWav(const std::filesystem::path& path, const Stereo& stereo) {
    return writeFrames(path, 2, stereo.frames(), {&stereo.left, &stereo.right});
}

int runProgram(const std::vector<std::string>& argv) {
    pid_t pid = start(argv);
    return pid < 0 ? -1 : waitFor(pid);
}

bool runPrograms(const std::vector<std::vector<std::string>>& commands, unsigned parallel) {
    bool ok = true;
    std::vector<pid_t> running;
    auto reapOne = [&] {
        // Waits for the oldest child, not the first to finish, so a slow one can hold up the next
        // start.
        if (waitFor(running.front()) != 0) ok = false;
        running.erase(running.begin());
    };
    for (const auto& command : commands) {
        // A `parallel` of 0 is taken as 1; otherwise reapOne would read the front of an empty
        // list.
        if (running.size() >= std::max(1u, parallel)) reapOne();
        pid_t pid = start(command);
        if (pid < 0) {
            ok = false;
            continue;
        }
        running.push_back(pid);
    }
    while (!running.empty())
        reapOne();
    return ok;
}

std::vector<std::string> mp3Command(const std::string& ffmpeg, const std::filesystem::path& wav,
                                    const std::filesystem::path& mp3, int kbps) {
    // ffmpeg must run unattended: -nostdin stops it reading the terminal and -y overwrites an
    // existing MP3 without asking.
    return {ffmpeg,
            "-nostdin",
            "-hide_banner",
            "-loglevel",
            "error",
            "-y",
            "-i",
            wav.string(),
            "-map_metadata",
            "-1",
            "-c:a",
            "libmp3lame",
            "-b:a",
            std::to_string(kbps) + "k",
            mp3.string()};
}

} // namespace velmi::sound
