#pragma once
// The video decoder lives in a module of its own (libvelmi_video.so, on FFmpeg), loaded when the first video
// is looked at: FFmpeg and the hundred libraries it brings cost every start-up memory and time (the bench's
// start-up and memory rows show how much), for videos that play only between levels.
// engine/detail/video_decoder.h is what the engine calls; this is the module's side of it.
#include <filesystem>
#include <memory>
#include <optional>
#include <vector>

#include "engine/detail/video_decoder.h"

namespace engine::detail {

// One open video, as VideoDecoder describes its calls.
class VideoStream {
  public:
    virtual ~VideoStream() = default;
    virtual const VideoInfo& info() const = 0;
    virtual void setOutputSize(int width, int height) = 0;
    virtual bool nextPicture(VideoPicture& out) = 0;
    virtual void readAudioUntil(double ms) = 0;
    virtual std::vector<std::uint8_t> takeAudio() = 0;
    virtual double audioDecodedMs() const = 0;
    virtual bool audioEnded() const = 0;
};

struct VideoModule {
    std::optional<VideoInfo> (*probe)(const std::filesystem::path& file);
    std::unique_ptr<VideoStream> (*open)(const std::filesystem::path& file, std::optional<AudioFormat> audio);
};

// The one symbol the module exports: `const VideoModule* velmiVideoModule()`.
inline constexpr const char* videoModuleEntry = "velmiVideoModule";

} // namespace engine::detail
