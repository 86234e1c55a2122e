#pragma once
// Sound effects and music on SDL_mixer. An effect is decoded into memory once: loading hands the file to a
// worker thread and returns at once (where no thread can be started, one sound a frame is decoded instead);
// in a run the worker begins once the first frame is on show, so start-up is not slowed by it. A sound played
// before the worker reached it is decoded there and then (effects take a millisecond or so), so it still
// sounds at once; a looping one holds its channel and starts as soon as it is ready. Music is decoded as it
// plays, each play from its own decoder, so three loops of 100 s cost a few hundred KB instead of some 50 MB
// (the browser, without a stream decoder, decodes it whole like an effect). Every sound plays on one of 32
// numbered channels (1..32), once or looping, and each channel has a volume that can fade to any level over a
// time while its sound goes on playing.
//
// A window run opens the sound card on a thread of its own while the first frames draw (a machine without
// one spends some 100 ms finding out); what is played meanwhile starts once it is open. Headless runs open
// their device at once, so they stay the same run after run.
//
// Headless, or on a machine without a sound card, the same calls run against SDL's silent device, so the game
// behaves the same and what it played is still reported. There a channel is busy for its sound's length on
// the game's clock, not on the device's: a headless run, however fast, finds the same channels free. A sound
// file that is missing or cannot be decoded plays as silence.
#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "engine/runtime.h"

struct Mix_Chunk;

namespace engine {

namespace detail {
class MusicStream;
}

using SoundId = int; // 0 is no sound

class Audio {
  public:
    static constexpr int channelCount = 32;

    Audio();
    ~Audio();
    Audio(const Audio&) = delete;
    Audio& operator=(const Audio&) = delete;

    // True when a real sound card plays what we mix (false on the silent device, and while it opens).
    bool audible() const { return audible_; }
    // Waits until the device a window run opens in the background is open (the video's sound takes its
    // format).
    void awaitDevice();

    // Decodes the file once (a path under the assets folder, or an absolute one). `reportAs` is the effect
    // number `state` reports each time the sound is played; loading the same path with the same number again
    // gives the same sound, with another number a second sound on the same decoded data.
    SoundId load(const std::string& path, int reportAs = 0);
    // The same for a long sound (music): an MP3 is not decoded until it plays, and then only as it plays
    // (other files are decoded whole). A path loaded both ways keeps the way it was first loaded with that
    // number.
    SoundId loadMusic(const std::string& path, int reportAs = 0);
    bool isLoaded(SoundId sound) const; // false for a missing or broken file

    // Plays on the given channel (stopping what played there) or, with channel 0, on the lowest free one;
    // when none is free, on the one whose effect started first (loops are never taken). loops: 0 plays once,
    // n repeats n more times, -1 loops until stopped. Answers the channel, or 0 when every channel loops. A
    // missing sound plays as silence: a looping one holds its channel until stopped.
    int play(SoundId sound, int channel = 0, int loops = 0);
    void stop(int channel);
    void stopAll();
    bool isPlaying(int channel) const;

    // Volume 0..1 of a channel; it stays with the channel from one sound to the next.
    void setVolume(int channel, double volume);
    double volume(int channel) const;
    // Moves the channel's volume from where it is now to `to` over `ms`, one step a frame; a later fade or a
    // set volume replaces it. The sound keeps playing, also at volume 0.
    void fade(int channel, double to, double ms);
    // Moves the fades on to the given clock time; called once a frame.
    void update(double nowMs);

    // Channels playing a sound that loops until stopped (the music), with their volume now.
    std::map<int, double> loopingVolumes() const;

    // Waits until every loaded sound is decoded (tests, tools and benchmarks that measure the whole work).
    void finishLoading();

  private:
    struct Sound {
        std::string path;
        int reportAs = 0;
        bool streamed = false; // music decoded as it plays (while the device opens: an MP3 that may be)
    };
    struct Decoded {
        std::string file;           // where it is read from
        Mix_Chunk* chunk = nullptr; // null: silence
        bool ready = false;
    };
    struct Channel {
        double volume = 1;
        bool looping = false;
        bool silent = false; // holding a sound whose file was missing
        bool fading = false;
        double fadeFrom = 0, fadeTo = 0, fadeStart = 0, fadeMs = 0;
        SoundId waiting = 0; // a loop whose sound is still being decoded, or anything played while the
                             // device opens; it starts when ready
        int waitingLoops = 0;
        std::uint64_t started = 0; // when its sound began, counted in plays
        double endsAt = 0;         // on the silent device: the clock time its sound ends
    };
    static bool valid(int channel) { return channel >= 1 && channel <= channelCount; }
    void applyVolume(int channel);
    double clockNow() const;
    double lengthMs(const Mix_Chunk& chunk) const;
    SoundId add(const std::string& path, int reportAs, bool streamed);
    // Hands a path to the decoding worker, once; `mutex_` is taken here.
    void queueDecoding(const std::string& path);
    // Starts a streamed sound on a channel the caller has just halted.
    void playStream(int channel, const std::string& path, int loops);
    // Frees the decoders of streamed sounds that played to their end.
    void dropFinishedStreams();
    void attachToRuntime();
    void reset();
    // The decoded sound of a path. With `wait` it is decoded now if the worker has not reached it; without,
    // nothing until it is ready.
    std::optional<Mix_Chunk*> chunk(const std::string& path, bool wait);
    void startWorker();
    void decodeLoop();
    // Decodes the sound at the front of the queue; `lock` holds `mutex_` and is let go while it decodes.
    void decodeFront(std::unique_lock<std::mutex>& lock);
    // Without a worker thread (the browser), one queued sound is decoded a frame, so the music still starts
    // a frame or so after it was asked for and no frame decodes them all.
    void decodeOnFrame();
    void startWaiting();
    // Opens the mixer and sets it up; the sound card first unless `silent`.
    void openDevice(bool silent);
    // On the frame after the background opening ended: the silent device if the card did not open, then
    // what waited for it.
    void finishOpening();
    void setUpMixer();

    bool open_ = false, audible_ = false;
    bool opening_ = false; // the sound card is being opened on `opener_`
    std::thread opener_;
    std::atomic<bool> openerDone_{false};
    bool cardOpened_ = false; // the opener's answer, read once it is done
    bool streaming_ = false;  // music is decoded as it plays
    int mixRate_ = 0, mixChannels_ = 0;
    bool mixFloat_ = false;
    Mix_Chunk* carrier_ = nullptr; // the silence a streamed sound's channel loops; its samples replace it
    std::unique_ptr<detail::MusicStream> streams_[channelCount + 1];
    std::map<std::string, bool> streamable_; // by path: whether a streamed file decodes (isLoaded)
    std::vector<Sound> sounds_;              // SoundId n is sounds_[n - 1]
    // By path. The worker fills them in; `mutex_` guards them, the queue and the path being decoded.
    std::map<std::string, Decoded> decoded_;
    std::deque<std::string> queue_;
    std::string decoding_;
    std::mutex mutex_;
    std::condition_variable changed_;
    bool stopping_ = false;
    std::thread worker_;
    std::map<std::pair<std::string, int>, SoundId> ids_; // by path and reported number
    Channel channels_[channelCount + 1];
    std::uint64_t plays_ = 0;
    double lastNow_ = 0;
    Runtime* attached_ = nullptr;
    int framesSeen_ = 0; // frames of the runtime attached, counted up to the one that starts the worker

    friend Audio& audio();
};

// The game's one audio service, opened on first use. While a runtime runs it moves the fades each frame; when
// that runtime ends every channel stops and its volume returns to 1, and the decoded sounds stay for the
// next.
Audio& audio();

} // namespace engine
