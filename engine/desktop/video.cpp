/*
 * Plays one video at a time over the game. playVideoFile builds a Playback and puts it in
 * `current`; with a window it decodes, and headless it only waits out the video's length on a
 * runtime timer. Each frame, update moves the clock, decodes sound ahead into SoundQueue, which
 * the mixer's thread empties, and uploads the pictures that are due, which an overlay draws. Every
 * ending goes through `current`: stopVideo reports it to the caller's callback, abandon doesn't.
 */
#include "engine/video.h"

#include <SDL.h>
#include <SDL_mixer.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstring>
#include <deque>
#include <memory>
#include <mutex>
#include <optional>
#include <utility>

#include "engine/audio.h"
#include "engine/detail/renderer.h"
#include "engine/detail/video_decoder.h"
#include "engine/detail/video_end.h"
#include "engine/events.h"
#include "engine/runtime.h"

namespace engine {
namespace fs = std::filesystem;

namespace {

using Clock = std::chrono::steady_clock;

double msSince(Clock::time_point t) {
    return std::chrono::duration<double, std::milli>(Clock::now() - t).count();
}

// Sound decoded ahead of the picture, read by the mixer's thread. The mixer's own channels stay as they are:
// the video's sound is added to their mix after they are mixed.
struct SoundQueue {
    // Guards bytes and paused, which both threads use. The format is set before the mixer sees the
    // queue and stays fixed; the two counters are atomic, so playedMs needs no lock.
    std::mutex lock;
    std::deque<std::uint8_t> bytes;
    AudioFormat format;
    bool paused = false;
    std::atomic<std::int64_t> framesPlayed{0};
    std::atomic<int> bufferFrames{0}; // handed to the device in its last buffer, so not heard yet

    void push(const std::vector<std::uint8_t>& more) {
        std::lock_guard<std::mutex> g(lock);
        bytes.insert(bytes.end(), more.begin(), more.end());
    }
    bool empty() {
        std::lock_guard<std::mutex> g(lock);
        return bytes.empty();
    }
    // Sound heard so far, leaving out the buffer just handed over. With 48000 frames played, 4800
    // of them in the last buffer, at a rate of 48000, this gives 900 ms.
    double playedMs() const {
        const double frames = double(framesPlayed.load() - bufferFrames.load());
        return std::max(0.0, frames * 1000.0 / format.rate);
    }

    // Runs on the mixer's thread and adds queued sound to a buffer that already holds the game's
    // mix. A short queue fills only the front of the buffer and leaves the rest of the mix as it
    // was.
    void mixInto(std::uint8_t* stream, int len) {
        const int frameBytes = format.bytesPerFrame();
        std::lock_guard<std::mutex> g(lock);
        if (paused) {
            bufferFrames = 0;
            return;
        }
        // Rounded down to whole frames, so left and right can't change places: with 4 bytes a
        // frame, 4098 queued bytes give 4096.
        const size_t n = std::min(bytes.size(), size_t(len)) / size_t(frameBytes) * size_t(frameBytes);
        if (format.floatSamples) {
            for (size_t i = 0; i + 4 <= n; i += 4) {
                float in, out;
                // A deque isn't one block of memory, so each sample is gathered byte by byte
                // before it is read as a number.
                std::uint8_t b[4] = {bytes[i], bytes[i + 1], bytes[i + 2], bytes[i + 3]};
                std::memcpy(&in, b, 4);
                std::memcpy(&out, stream + i, 4);
                out = std::clamp(out + in, -1.0f, 1.0f);
                std::memcpy(stream + i, &out, 4);
            }
        } else {
            for (size_t i = 0; i + 2 <= n; i += 2) {
                std::int16_t in, out;
                std::uint8_t b[2] = {bytes[i], bytes[i + 1]};
                std::memcpy(&in, b, 2);
                std::memcpy(&out, stream + i, 2);
                // Added as int and then limited: 30000 + 10000 becomes 32767 and doesn't wrap
                // round to a negative sample, which would be heard as a crack.
                const int sum = std::clamp(int(out) + int(in), -32768, 32767);
                out = std::int16_t(sum);
                std::memcpy(stream + i, &out, 2);
            }
        }
        bytes.erase(bytes.begin(), bytes.begin() + std::ptrdiff_t(n));
        bufferFrames = int(n / size_t(frameBytes));
        framesPlayed += std::int64_t(n / size_t(frameBytes));
    }
};

// The mixer's format when it is open and one the decoder can produce.
std::optional<AudioFormat> mixerFormat() {
    int rate = 0, channels = 0;
    Uint16 format = 0;
    // Mix_QuerySpec gives 0 while the mixer is closed. Without a format no SoundQueue is made, and
    // the video plays silent on the wall clock.
    if (Mix_QuerySpec(&rate, &format, &channels) == 0 || rate <= 0 || channels <= 0) return std::nullopt;
    if (format == AUDIO_S16SYS) return AudioFormat{rate, channels, false};
    if (format == AUDIO_F32SYS) return AudioFormat{rate, channels, true};
    return std::nullopt;
}

void mixVideoSound(void* queue, Uint8* stream, int len) {
    static_cast<SoundQueue*>(queue)->mixInto(stream, len);
}

class Playback {
  public:
    Playback(std::string name, std::function<void()> onEnd)
        : name_(std::move(name)), onEnd_(std::move(onEnd)) {}

    ~Playback() { release(); }

    // Headless: the video's real duration on the simulated clock.
    void startTimed(double durationMs) {
        Runtime& rt = runtime();
        timer_ = rt.timer(durationMs, [] { stopVideo(); });
        listenForSystem();
        detail::takeBackKey();
        shutdown_ = rt.addShutdownHook([] { abandon(); });
    }

    void startDecoded(std::unique_ptr<VideoDecoder> decoder) {
        decoder_ = std::move(decoder);
        Runtime& rt = runtime();
        durationMs_ = decoder_->info().durationMs;
        // The mixer gets a bare pointer to the queue, so release must take the callback out before
        // it lets the queue go.
        if (sound_ && decoder_->info().hasAudio) Mix_SetPostMix(&mixVideoSound, sound_.get());
        haveNext_ = decoder_->nextPicture(next_);
        lastWall_ = Clock::now();
        frame_ = rt.addFrameListener([this](double) { update(); });
        overlay_ = detail::addOverlay([this](SDL_Renderer* r, const ContentMetrics&) { draw(r); });
        const ContentMetrics m = rt.metrics();
        // An unseen rectangle over the whole display, a little larger than it, that takes the
        // touches so they don't reach the game's objects behind the video.
        blocker_ = newRect(nullptr, m.middleX, m.middleY, m.displayWidth + 2, m.displayHeight + 2);
        blocker_->isVisible = false;
        blocker_->isHitTestable = true;
        blocker_->setTouchListener([](const TouchEvent&) { return true; });
        listenForSystem();
        detail::takeBackKey();
        shutdown_ = rt.addShutdownHook([] { abandon(); });
        upload(); // the first picture shows at once
    }

    // Must come before startDecoded, which decides there whether to hook into the mixer.
    void setSound(std::shared_ptr<SoundQueue> sound) { sound_ = std::move(sound); }

    // Moves the callback out, so it can be run or dropped only once and doesn't go down with the
    // Playback.
    std::function<void()> takeEnd() { return std::exchange(onEnd_, {}); }

    // Lets go of everything held in the runtime and the mixer.
    void release() {
        if (sound_) {
            Mix_SetPostMix(nullptr, nullptr); // waits for the mixer's thread to be out of the callback
            sound_.reset();
        }
        if (texture_) SDL_DestroyTexture(std::exchange(texture_, nullptr));
        if (!hasRuntime()) return;
        Runtime& rt = runtime();
        // Each id is zeroed as it is handed back, so a second call won't cancel it twice.
        if (timer_) rt.cancelTimer(std::exchange(timer_, 0));
        if (frame_) rt.removeFrameListener(std::exchange(frame_, 0));
        if (overlay_) detail::removeOverlay(std::exchange(overlay_, 0));
        if (system_) rt.removeSystemListener(std::exchange(system_, 0));
        if (shutdown_) rt.removeShutdownHook(std::exchange(shutdown_, 0));
        if (blocker_) std::exchange(blocker_, nullptr)->removeSelf();
        detail::giveBackKey();
    }

    static void abandon();

  private:
    void listenForSystem() {
        system_ = runtime().addSystemListener([this](SystemEvent e) {
            // Losing focus alone changes nothing; Suspend pauses, and any other system event
            // resumes.
            if (e != SystemEvent::FocusLost) setPaused(e == SystemEvent::Suspend);
        });
    }

    void setPaused(bool paused) {
        if (paused == paused_) return;
        paused_ = paused;
        if (timer_) paused ? runtime().pauseTimer(timer_) : runtime().resumeTimer(timer_);
        if (sound_) {
            std::lock_guard<std::mutex> g(sound_->lock);
            sound_->paused = paused;
        }
        // Restarts the wall clock's measure, so time spent suspended isn't added to the video's
        // position.
        lastWall_ = Clock::now();
    }

    // The clock the pictures follow: the sound actually heard while it moves, else the wall clock (no sound,
    // sound over before the pictures, or the mixer stopped by someone else).
    double clockMs() {
        // Measured on each call, even while the sound leads, so a change to the wall clock adds
        // only the time since the last call.
        const double wall = msSince(lastWall_);
        lastWall_ = Clock::now();
        if (paused_) return clock_;
        if (sound_ && decoder_->info().hasAudio) {
            const double heard = sound_->playedMs();
            if (heard > lastHeard_) {
                lastHeard_ = heard;
                lastHeardAt_ = Clock::now();
                // The clock never runs backwards: if wall time has carried it to 1200 ms and the
                // sound then reports 1100, it stays at 1200 until the sound has passed that.
                clock_ = std::max(clock_, heard);
                return clock_;
            }
            // Sound is counted a buffer at a time, so the clock stands still between buffers.
            // After 300 ms without progress the wall clock takes over, or the pictures would hang.
            if (msSince(lastHeardAt_) < 300) return clock_;
        }
        clock_ += wall;
        return clock_;
    }

    void update() {
        if (blocker_) blocker_->toFront();
        const double now = clockMs();
        if (paused_) return;
        // Half a second of sound is kept decoded ahead, so a slow frame of the game doesn't leave
        // the mixer without any.
        decoder_->readAudioUntil(now + 500);
        if (sound_) sound_->push(decoder_->takeAudio());
        // Catches up by at most 8 pictures a frame, so a long stall can't lead to one endless
        // frame. A picture is uploaded before the next is decoded, because decoding may reuse its
        // memory.
        for (int i = 0; i < 8 && haveNext_ && next_.ptsMs <= now; ++i) {
            upload();
            haveNext_ = decoder_->nextPicture(next_);
        }
        const bool soundLeft =
            sound_ && decoder_->info().hasAudio && !sound_->empty() && now < durationMs_ + 500;
        // The last picture stays for its own duration; a file whose clock runs far past its length ends
        // anyway.
        if ((!haveNext_ && !soundLeft && now >= lastPts_ + frameMs()) || now > durationMs_ + 3000)
            stopVideo();
    }

    double frameMs() const {
        const double rate = decoder_->info().frameRate;
        // An unknown rate counts as 25 pictures a second.
        return rate > 0 ? 1000.0 / rate : 40.0;
    }

    // Copies the waiting picture into the texture, which is made anew only when the picture's size
    // changes. With no renderer nothing happens, and lastPts_ stays as it was.
    void upload() {
        if (!haveNext_) return;
        SDL_Renderer* r = detail::sdlRenderer();
        if (!r) return;
        if (!texture_ || textureW_ != next_.width || textureH_ != next_.height) {
            if (texture_) SDL_DestroyTexture(texture_);
            texture_ = SDL_CreateTexture(r, SDL_PIXELFORMAT_IYUV, SDL_TEXTUREACCESS_STREAMING, next_.width,
                                         next_.height);
            textureW_ = next_.width;
            textureH_ = next_.height;
        }
        if (texture_) {
            SDL_UpdateYUVTexture(texture_, nullptr, next_.planes[0], next_.pitches[0], next_.planes[1],
                                 next_.pitches[1], next_.planes[2], next_.pitches[2]);
        }
        lastPts_ = next_.ptsMs;
    }

    void draw(SDL_Renderer* r) {
        int w = 0, h = 0;
        SDL_GetRendererOutputSize(r, &w, &h);
        SDL_SetRenderDrawColor(r, 0, 0, 0, 255);
        SDL_RenderFillRect(r, nullptr);
        if (!texture_ || w <= 0 || h <= 0) return;
        // The smaller ratio fits the whole picture in, with black at the sides or above and below.
        // A 1280x960 picture on 1920x1080 is scaled by 1.125 to 1440x1080, with 240 pixels free on
        // either side.
        const double scale = std::min(double(w) / textureW_, double(h) / textureH_);
        SDL_Rect dst;
        dst.w = int(textureW_ * scale + 0.5);
        dst.h = int(textureH_ * scale + 0.5);
        dst.x = (w - dst.w) / 2;
        dst.y = (h - dst.h) / 2;
        SDL_RenderCopy(r, texture_, nullptr, &dst);
    }

    std::string name_;
    std::function<void()> onEnd_;
    std::unique_ptr<VideoDecoder> decoder_;
    std::shared_ptr<SoundQueue> sound_;
    VideoPicture next_;
    bool haveNext_ = false;
    double durationMs_ = 0, lastPts_ = 0;
    double clock_ = 0, lastHeard_ = 0;
    Clock::time_point lastWall_ = Clock::now(), lastHeardAt_ = Clock::now();
    bool paused_ = false;

    TimerId timer_ = 0;
    ListenerId frame_ = 0, overlay_ = 0, system_ = 0, shutdown_ = 0;
    std::shared_ptr<Rect> blocker_;
    SDL_Texture* texture_ = nullptr;
    int textureW_ = 0, textureH_ = 0;
};

std::unique_ptr<Playback> current;

// The runtime is going away: nobody is left to tell.
void Playback::abandon() {
    if (current) current->takeEnd();
    current.reset();
}

} // namespace

// A video already playing is ended first, and its callback runs before this one starts. When false
// is returned the callback isn't lost: it has been given to endVideoLater.
bool playVideoFile(const fs::path& file, std::function<void()> onEnd) {
    stopVideo();
    if (!hasRuntime()) {
        detail::endVideoLater(std::move(onEnd));
        return false;
    }
    const std::string name = file.filename().string();
    auto playback = std::make_unique<Playback>(name, std::move(onEnd));
    if (runtime().headless()) {
        auto info = probeVideo(file);
        if (!info) {
            detail::endVideoLater(playback->takeEnd());
            return false;
        }
        current = std::move(playback);
        current->startTimed(info->durationMs);
    } else {
        audio().awaitDevice(); // the mixer the sound goes through, opened if nothing has played yet
        std::optional<AudioFormat> format = mixerFormat();
        auto decoder = VideoDecoder::open(file, format);
        if (!decoder) {
            detail::endVideoLater(playback->takeEnd());
            return false;
        }
        if (format) {
            auto sound = std::make_shared<SoundQueue>();
            sound->format = *format;
            playback->setSound(std::move(sound));
        }
        current = std::move(playback);
        current->startDecoded(std::move(decoder));
    }
    recordVideo(name);
    return true;
}

void stopVideo() {
    if (!current) return;
    // `current` is emptied and the Playback fully released before the callback runs, so the
    // callback sees no video playing and may start the next one itself.
    std::unique_ptr<Playback> ending = std::move(current);
    auto onEnd = ending->takeEnd();
    ending.reset();
    if (onEnd) onEnd();
}

bool videoPlaying() {
    return current != nullptr;
}

} // namespace engine
