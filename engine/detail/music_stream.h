#pragma once
// A long MP3 (the music) decoded as it plays instead of whole into memory: a loop of 100 s is some 17 MB once
// decoded at 44.1 kHz stereo, against 2 MB of file and a few KB of decoder. The mixer's thread pulls the
// samples in the mixer's format. At the end of the file the stream opens the file again, so every pass gives
// the same samples as the first, and the loop joins without a gap: the decoder leaves out the encoder's
// padding at both ends, as a whole decode does.
#include <cstdint>
#include <memory>
#include <string>

namespace engine::detail {

struct MixFormat {
    int rate = 44100;
    int channels = 2;
    bool floatSamples = false; // 32-bit float samples, else signed 16-bit
    int bytesPerFrame() const { return channels * (floatSamples ? 4 : 2); }
};

class MusicStream {
  public:
    // Whether this platform decodes MP3 as it plays (the browser build has no libmpg123 to stream with: there
    // music is decoded whole like any other sound).
    static bool available();
    // Null when the file cannot be read or holds no sound it can decode. `repeats` -1 loops until the stream
    // is dropped, n plays it n more times after the first.
    static std::unique_ptr<MusicStream> open(const std::string& file, const MixFormat& format, int repeats);

    virtual ~MusicStream() = default;
    // Fills `bytes` bytes with the next samples; once the last pass has ended, with silence.
    virtual void read(std::uint8_t* out, int bytes) = 0;
    // True once the last pass has been read out (never for a loop). Safe from any thread.
    virtual bool finished() const = 0;
    // The length of one pass, 0 when the file does not tell.
    virtual double lengthMs() const = 0;
};

} // namespace engine::detail
