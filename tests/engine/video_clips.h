#pragma once
// Small MP4 clips made with the ffmpeg command line for the video tests (H.264 + AAC, as the story videos).
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

namespace velmi::test {

inline std::filesystem::path clipDir() {
    return std::filesystem::temp_directory_path() / ("velmi-video-" + std::to_string(::getpid()));
}

// A clip of `seconds` at 25 frames a second, with a 440 Hz tone unless silent. Empty path when ffmpeg failed.
inline std::filesystem::path makeClip(const std::string& name, const std::string& size, bool sound,
                                      int seconds = 2) {
    namespace fs = std::filesystem;
    fs::path out = clipDir() / name;
    if (fs::exists(out)) return out;
    fs::create_directories(clipDir());
    const std::string d = std::to_string(seconds);
    std::string cmd = "ffmpeg -v error -y -f lavfi -i testsrc=size=" + size + ":rate=25:duration=" + d + " ";
    if (sound)
        cmd += "-f lavfi -i sine=frequency=440:sample_rate=48000:duration=" + d + " -c:a aac -b:a 96k ";
    cmd += "-c:v libx264 -preset ultrafast -pix_fmt yuv420p -movflags +faststart -shortest '" + out.string() +
           "'";
    if (std::system(cmd.c_str()) != 0) {
        fs::remove(out);
        return {};
    }
    return out;
}

inline void writeBytes(const std::filesystem::path& p, const std::string& bytes) {
    std::ofstream(p, std::ios::binary) << bytes;
}

} // namespace velmi::test
