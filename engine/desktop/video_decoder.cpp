/*
 * Hands video probing and decoding to a module loaded at run time, when probeVideo() or open()
 * first needs it. open() wraps the stream the module gives back in a VideoDecoder, whose methods
 * pass straight through to that stream. Without the module, probeVideo() returns nothing and
 * open() returns null.
 */
#include "engine/detail/video_decoder.h"

#include <cstdio>
#include <mutex>
#include <string>

#include "engine/detail/modules.h"
#include "engine/detail/video_module.h"

namespace engine {
namespace fs = std::filesystem;

namespace {

// Loaded once, on the first video; null (and said once) when it cannot be, and then no video plays.
const detail::VideoModule* videoModule() {
    static const detail::VideoModule* module = nullptr;
    static std::once_flag once;
    // Threads arriving during the first load wait here for its result. A failed load returns
    // normally, so it counts as done and is not tried again in this run.
    std::call_once(once, [] {
        std::string why;
        using Entry = const detail::VideoModule* (*)();
        const detail::ModuleFile file{VELMI_VIDEO_MODULE_NAME, VELMI_VIDEO_MODULE_BUILT,
                                      detail::videoModuleEntry};
        if (auto entry = reinterpret_cast<Entry>(detail::moduleEntry(file, why))) module = entry();
        if (!module) std::fprintf(stderr, "videos cannot play: %s\n", why.c_str());
    });
    return module;
}

} // namespace

struct VideoDecoder::Impl {
    // Set before open() hands out a decoder, so the forwarding methods use it without a null
    // check.
    std::unique_ptr<detail::VideoStream> stream;
};

std::optional<VideoInfo> probeVideo(const fs::path& file) {
    const detail::VideoModule* module = videoModule();
    return module ? module->probe(file) : std::nullopt;
}

VideoDecoder::VideoDecoder(std::unique_ptr<Impl> impl) : impl_(std::move(impl)) {}
// Defaulted here, where Impl is a complete type, because unique_ptr needs that to delete it.
VideoDecoder::~VideoDecoder() = default;

std::unique_ptr<VideoDecoder> VideoDecoder::open(const fs::path& file, std::optional<AudioFormat> audio) {
    const detail::VideoModule* module = videoModule();
    if (!module) return nullptr;
    auto impl = std::make_unique<Impl>();
    impl->stream = module->open(file, audio);
    // A null stream ends here, before any VideoDecoder exists to dereference it.
    if (!impl->stream) return nullptr;
    return std::unique_ptr<VideoDecoder>(new VideoDecoder(std::move(impl)));
}

const VideoInfo& VideoDecoder::info() const {
    return impl_->stream->info();
}
void VideoDecoder::setOutputSize(int width, int height) {
    impl_->stream->setOutputSize(width, height);
}
bool VideoDecoder::nextPicture(VideoPicture& out) {
    return impl_->stream->nextPicture(out);
}
void VideoDecoder::readAudioUntil(double ms) {
    impl_->stream->readAudioUntil(ms);
}
std::vector<std::uint8_t> VideoDecoder::takeAudio() {
    return impl_->stream->takeAudio();
}
double VideoDecoder::audioDecodedMs() const {
    return impl_->stream->audioDecodedMs();
}
bool VideoDecoder::audioEnded() const {
    return impl_->stream->audioEnded();
}

} // namespace engine
