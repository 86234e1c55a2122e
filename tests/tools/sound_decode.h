#pragma once

// Decoding generated media for the tests with the ffmpeg command line, the same decoder family the
// engine's mixer relies on for MP3 and AAC.

#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

namespace velmi::test {

struct Decoded {
    int channels = 0;
    std::vector<float> samples; // interleaved, 44.1 kHz
    bool ok = false;
    size_t frames() const { return channels ? samples.size() / channels : 0; }
    float at(size_t frame, int channel) const { return samples[frame * channels + channel]; }
};

inline std::string shellQuoted(const std::string& text) {
    std::string out = "'";
    for (char c : text)
        out += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return out + "'";
}

// The audio of a file as float samples, or ok = false when ffmpeg cannot read it.
inline Decoded decodeAudio(const std::string& path, int channels) {
    Decoded d;
    d.channels = channels;
    std::string command = "ffmpeg -nostdin -v error -i " + shellQuoted(path) + " -vn -f f32le -ac " +
                          std::to_string(channels) + " -ar 44100 - 2>/dev/null";
    FILE* pipe = popen(command.c_str(), "r");
    if (!pipe) return d;
    float buffer[4096];
    for (size_t n; (n = fread(buffer, sizeof(float), 4096, pipe)) > 0;)
        d.samples.insert(d.samples.end(), buffer, buffer + n);
    d.ok = pclose(pipe) == 0 && !d.samples.empty();
    return d;
}

inline float peakOf(const Decoded& d, size_t from = 0, size_t to = SIZE_MAX) {
    float peak = 0;
    to = std::min(to, d.frames());
    for (size_t f = from; f < to; ++f)
        for (int c = 0; c < d.channels; ++c)
            peak = std::max(peak, std::fabs(d.at(f, c)));
    return peak;
}

inline double rmsDb(const Decoded& d, size_t from = 0, size_t to = SIZE_MAX) {
    to = std::min(to, d.frames());
    double sum = 0;
    size_t n = 0;
    for (size_t f = from; f < to; ++f)
        for (int c = 0; c < d.channels; ++c, ++n)
            sum += double(d.at(f, c)) * d.at(f, c);
    return n ? 10 * std::log10(sum / n + 1e-20) : -200;
}

} // namespace velmi::test
