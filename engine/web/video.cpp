// The browser's video player: the page's own video element over the whole game, letterboxed on black, so the
// phone's hardware decoder plays the clip with its sound and the download carries no decoder of ours. The
// game loop runs on under it; the back key ends it early, a suspend pauses it and a resume continues it.
#include "engine/video.h"

#include <emscripten.h>

#include <memory>
#include <system_error>
#include <utility>

#include "engine/detail/video_end.h"
#include "engine/events.h"
#include "engine/runtime.h"

namespace engine {
namespace fs = std::filesystem;

namespace {

struct Playback {
    int token = 0; // tells this video's end from an earlier one's
    std::function<void()> onEnd;
    ListenerId system = 0, shutdown = 0;
};

std::unique_ptr<Playback> current;
int nextToken = 1;

// Takes the element away and lets go of the runtime's listeners; the end callback is the caller's.
std::function<void()> release(std::unique_ptr<Playback> p) {
    EM_ASM({ Module.velmiVideo.stop($0); }, p->token);
    if (hasRuntime()) {
        runtime().removeSystemListener(p->system);
        runtime().removeShutdownHook(p->shutdown);
        detail::giveBackKey();
    }
    return std::move(p->onEnd);
}

} // namespace

bool playVideoFile(const fs::path& file, std::function<void()> onEnd) {
    stopVideo();
    std::error_code error;
    if (!hasRuntime() || !fs::is_regular_file(file, error) || fs::file_size(file, error) == 0 || error) {
        detail::endVideoLater(std::move(onEnd));
        return false;
    }
    auto p = std::make_unique<Playback>();
    p->token = nextToken++;
    p->onEnd = std::move(onEnd);
    Runtime& rt = runtime();
    p->system = rt.addSystemListener([token = p->token](SystemEvent e) {
        if (e == SystemEvent::FocusLost) return;
        EM_ASM({ Module.velmiVideo.pause($0, $1); }, token, e == SystemEvent::Suspend ? 1 : 0);
    });
    p->shutdown = rt.addShutdownHook([] {
        if (current) release(std::move(current));
    });
    detail::takeBackKey();
    const std::string name = file.filename().string();
    EM_ASM({ Module.velmiVideo.play($0, UTF8ToString($1)); }, p->token, file.c_str());
    current = std::move(p);
    recordVideo(name);
    return true;
}

void stopVideo() {
    if (!current) return;
    auto onEnd = release(std::move(current));
    if (onEnd) onEnd();
}

bool videoPlaying() {
    return current != nullptr;
}

} // namespace engine

// The page's element reached the end of the clip, or could not play it. Ended in a frame, like any other end.
extern "C" EMSCRIPTEN_KEEPALIVE void velmi_web_video_ended(int token) {
    using namespace engine;
    if (!current || current->token != token || !hasRuntime()) return;
    runtime().timer(0, [token] {
        if (current && current->token == token) stopVideo();
    });
}
