#pragma once
// Reads an MP4 (or anything FFmpeg opens) into pictures and sound for the video player. Engine-internal: the
// game plays videos through engine/video.h.
//
// Pictures come out as YUV 4:2:0 planes, at the video's own size or scaled to the size asked for; sound comes
// out interleaved at the mixer's rate, channel count and sample format, decoded as the file's packets are
// read.
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace engine {

struct VideoInfo {
    double durationMs = 0;
    int width = 0, height = 0;
    double frameRate = 0;
    bool hasAudio = false;
};

// What a file holds, without decoding it: nothing for a missing, empty, damaged or non-video file.
std::optional<VideoInfo> probeVideo(const std::filesystem::path& file);

struct VideoPicture {
    double ptsMs = 0;
    int width = 0, height = 0;
    const std::uint8_t* planes[3] = {}; // Y, U, V; valid until the next picture is asked for
    int pitches[3] = {};
};

struct AudioFormat {
    int rate = 44100;
    int channels = 2;
    bool floatSamples = false; // 32-bit float, else signed 16-bit
    int bytesPerFrame() const { return channels * (floatSamples ? 4 : 2); }
};

class VideoDecoder {
  public:
    // Nothing when the file has no picture stream that can be decoded. `audio` empty: the sound is skipped.
    static std::unique_ptr<VideoDecoder> open(const std::filesystem::path& file,
                                              std::optional<AudioFormat> audio);
    ~VideoDecoder();
    VideoDecoder(const VideoDecoder&) = delete;
    VideoDecoder& operator=(const VideoDecoder&) = delete;

    const VideoInfo& info() const;
    // Pictures come out at this size (0, 0: the video's own size).
    void setOutputSize(int width, int height);

    // The next picture in display order; false once the stream has ended or cannot be read further.
    bool nextPicture(VideoPicture& out);
    // Reads ahead until the sound decoded so far reaches `ms` (or the file ends), keeping the pictures met on
    // the way for nextPicture().
    void readAudioUntil(double ms);
    // The sound decoded since the last call, as interleaved samples in the format given to open().
    std::vector<std::uint8_t> takeAudio();
    double audioDecodedMs() const;
    bool audioEnded() const;

  private:
    struct Impl;
    explicit VideoDecoder(std::unique_ptr<Impl> impl);
    std::unique_ptr<Impl> impl_;
};

} // namespace engine
