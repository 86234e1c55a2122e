#include "engine/video_decoder.h"

#include <dlfcn.h>
#include <unistd.h>

#include <cstdio>
#include <mutex>
#include <string>

#include "engine/detail/video_module.h"

namespace engine {
namespace fs = std::filesystem;

namespace {

// Where the module is looked for: beside the executable, where an installed game keeps it (relative to its
// bin folder), and where the build made it, for the programs of the build tree only: an installed game never
// loads code from the folder it happened to be built in.
std::vector<fs::path> modulePlaces() {
    std::vector<fs::path> places;
    char self[4096];
    const ssize_t n = ::readlink("/proc/self/exe", self, sizeof self - 1);
    if (n <= 0) return places;
    const fs::path executable(std::string(self, std::size_t(n)));
    const fs::path folder = executable.parent_path();
    places.push_back(folder / VELMI_VIDEO_MODULE_NAME);
    places.push_back(folder / VELMI_VIDEO_MODULE_FROM_BIN / VELMI_VIDEO_MODULE_NAME);
    const fs::path tree = fs::path(VELMI_BUILD_TREE).lexically_normal();
    const fs::path inside = executable.lexically_normal().lexically_relative(tree);
    if (!inside.empty() && *inside.begin() != "..") places.push_back(VELMI_VIDEO_MODULE_BUILT);
    return places;
}

// Loaded once, on the first video; null (and said once) when it cannot be, and then no video plays.
const detail::VideoModule* videoModule() {
    static const detail::VideoModule* module = nullptr;
    static std::once_flag once;
    std::call_once(once, [] {
        std::string why;
        for (const fs::path& place : modulePlaces()) {
            std::error_code error;
            if (!fs::exists(place, error)) continue;
            void* handle = ::dlopen(place.c_str(), RTLD_NOW | RTLD_LOCAL);
            if (!handle) {
                why = ::dlerror();
                continue;
            }
            using Entry = const detail::VideoModule* (*)();
            auto entry = reinterpret_cast<Entry>(::dlsym(handle, detail::videoModuleEntry));
            if (entry && (module = entry())) return; // kept loaded for the rest of the run
            why = place.string() + " has no video decoder in it";
            ::dlclose(handle);
        }
        std::fprintf(stderr, "videos cannot play: %s\n",
                     why.empty() ? "no " VELMI_VIDEO_MODULE_NAME " beside the game" : why.c_str());
    });
    return module;
}

} // namespace

struct VideoDecoder::Impl {
    std::unique_ptr<detail::VideoStream> stream;
};

std::optional<VideoInfo> probeVideo(const fs::path& file) {
    const detail::VideoModule* module = videoModule();
    return module ? module->probe(file) : std::nullopt;
}

VideoDecoder::VideoDecoder(std::unique_ptr<Impl> impl) : impl_(std::move(impl)) {}
// Defined here because destroying `impl_` needs the full Impl, which the header only declares.
VideoDecoder::~VideoDecoder() = default;

std::unique_ptr<VideoDecoder> VideoDecoder::open(const fs::path& file, std::optional<AudioFormat> audio) {
    const detail::VideoModule* module = videoModule();
    if (!module) return nullptr;
    auto impl = std::make_unique<Impl>();
    impl->stream = module->open(file, audio);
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
