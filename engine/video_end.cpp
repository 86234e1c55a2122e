// What both video players do the same way: a video named in one of the game's folders, the end of one that
// could not start, and the back key that ends one. Each player plays a file its own way
// (engine/desktop/video.cpp, engine/web/video.cpp).
#include "engine/detail/video_end.h"

#include <utility>

#include "engine/detail/runtime_impl.h"
#include "engine/runtime.h"
#include "engine/video.h"

namespace engine {
namespace {

// The back key goes to the video while it plays and to the game's handler otherwise.
struct BackKeyFilter {
    std::function<bool(Key, KeyPhase)> game;
    bool operator()(Key key, KeyPhase phase) const {
        if (key == Key::Back && videoPlaying()) {
            if (phase == KeyPhase::Down) stopVideo();
            return true;
        }
        return game ? game(key, phase) : false;
    }
};

} // namespace

void detail::endVideoLater(std::function<void()> onEnd) {
    if (!onEnd) return;
    if (hasRuntime()) {
        runtime().timer(0, std::move(onEnd));
    } else {
        onEnd();
    }
}

void detail::takeBackKey() {
    auto& handler = runtimeImpl().keyHandler;
    if (!handler.target<BackKeyFilter>()) handler = BackKeyFilter{handler};
}

void detail::giveBackKey() {
    auto& handler = runtimeImpl().keyHandler;
    if (auto* filter = handler.target<BackKeyFilter>()) handler = std::move(filter->game);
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
