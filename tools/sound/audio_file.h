#pragma once

#include <filesystem>
#include <string>
#include <vector>

#include "tools/sound/synth.h"

namespace velmi::sound {

// 32-bit float WAV, so nothing is rounded before the encoder.
bool writeWav(const std::filesystem::path& path, const Signal& mono);
bool writeWav(const std::filesystem::path& path, const Stereo& stereo);

// Runs a program with its arguments (no shell) and returns its exit status, or -1 if it could not start.
int runProgram(const std::vector<std::string>& argv);

// Starts several programs at once and waits for all of them; true when every one exited with 0.
bool runPrograms(const std::vector<std::vector<std::string>>& commands, unsigned parallel);

// The ffmpeg command that turns a WAV into an MP3 (libmp3lame, constant bit rate). The encoder's LAME header
// records its delay and padding, so decoders that honour it give back exactly the rendered samples.
std::vector<std::string> mp3Command(const std::string& ffmpeg, const std::filesystem::path& wav,
                                    const std::filesystem::path& mp3, int kbps);

} // namespace velmi::sound
