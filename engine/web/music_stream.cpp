#include "engine/detail/music_stream.h"

namespace engine::detail {

// The browser's build has no FFmpeg: its music is decoded whole by the mixer, one sound a frame.
bool MusicStream::available() {
    return false;
}

std::unique_ptr<MusicStream> MusicStream::open(const std::string&, const MixFormat&, int) {
    return nullptr;
}

} // namespace engine::detail
