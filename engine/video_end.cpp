// What both video players do the same way: a video named in one of the game's folders, and the end of one
// that could not start. Each player plays a file its own way (engine/video.cpp, engine/web/video.cpp).
#include "engine/detail/video_end.h"

#include <utility>

#include "engine/runtime.h"
#include "engine/video.h"

namespace engine {

void detail::endVideoLater(std::function<void()> onEnd) {
    if (!onEnd) return;
    if (hasRuntime()) {
        runtime().timer(0, std::move(onEnd));
    } else {
        onEnd();
    }
}

bool playVideo(std::string_view name, std::function<void()> onEnd, Folder folder) {
    auto path = files().pathOf(name, folder);
    if (!path) {
        stopVideo();
        detail::endVideoLater(std::move(onEnd));
        return false;
    }
    return playVideoFile(*path, std::move(onEnd));
}

} // namespace engine
