#include "engine/audio.h"

#include <SDL.h>
#include <SDL_mixer.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <strings.h>

#include "engine/detail/asset_arrival.h"
#include "engine/detail/music_stream.h"
#include "engine/detail/threads.h"
#include "engine/events.h"
#include "engine/options.h"

namespace engine {

namespace {

bool openMixer() {
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) return false;
    if (Mix_OpenAudio(44100, MIX_DEFAULT_FORMAT, 2, 1024) != 0) {
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        return false;
    }
    return true;
}

std::string fileOf(const std::string& path) {
    return !path.empty() && path[0] == '/' ? path : assetPath(path);
}

// The mixer's thread, for a channel playing a streamed sound: the carrier's silence gives way to the next
// samples of the stream, before the channel's volume is applied.
void feedStream(int, void* samples, int bytes, void* stream) {
    static_cast<detail::MusicStream*>(stream)->read(static_cast<std::uint8_t*>(samples), bytes);
}

// What a streamed sound's channel loops: only its length matters (the mixer hands the effect a piece of at
// most this much at a time), its samples are never heard.
std::uint8_t carrierSilence[16384];

} // namespace

Audio::Audio() {
    // A window run tries the real sound card first, away from the first frame; headless runs and machines
    // without one mix into SDL's silent device, which keeps every call working.
    if (!options().headless && workerThreadsAvailable()) {
        opening_ = true;
        opener_ = std::thread([this] {
            cardOpened_ = openMixer();
            SDL_TLSCleanup(); // what SDL kept for this thread (the text of its last error)
            openerDone_.store(true, std::memory_order_release);
        });
        return;
    }
    openDevice(options().headless);
}

void Audio::openDevice(bool silent) {
    if (!silent) audible_ = open_ = openMixer();
    if (!open_) {
        SDL_SetHintWithPriority(SDL_HINT_AUDIODRIVER, "dummy", SDL_HINT_OVERRIDE);
        open_ = openMixer();
        SDL_ResetHint(SDL_HINT_AUDIODRIVER);
    }
    if (open_) setUpMixer();
}

void Audio::setUpMixer() {
    Mix_Init(MIX_INIT_MP3);
    Mix_AllocateChannels(channelCount);
    Uint16 format = 0;
    Mix_QuerySpec(&mixRate_, &format, &mixChannels_);
    mixFloat_ = format == AUDIO_F32SYS;
    carrier_ = Mix_QuickLoad_RAW(carrierSilence, sizeof carrierSilence);
    streaming_ = detail::MusicStream::available() && carrier_ && mixRate_ > 0 && mixChannels_ > 0 &&
                 (format == AUDIO_S16SYS || mixFloat_);
}

void Audio::finishOpening() {
    opener_.join();
    opening_ = false;
    if (cardOpened_) {
        audible_ = open_ = true;
        setUpMixer();
    } else {
        openDevice(true); // the silent device opens in a moment: the hint it takes is set on this thread
    }
    // Music loaded meanwhile was taken for streamed; where the device's format does not allow it, it is
    // decoded whole like an effect.
    for (Sound& s : sounds_)
        if (s.streamed && !streaming_) {
            s.streamed = false;
            queueDecoding(s.path);
        }
    {
        std::lock_guard lock(mutex_);
        if (!open_) {
            queue_.clear();
            for (auto& [path, d] : decoded_)
                d.ready = true; // without a mixer every sound is silence
        }
    }
    if (!attached_ || framesSeen_ >= 2) startWorker();
    for (int n = 1; n <= channelCount; ++n)
        applyVolume(n);
    startWaiting();
}

void Audio::awaitDevice() {
    if (opening_) finishOpening();
}

Audio::~Audio() {
    if (opener_.joinable()) {
        opener_.join();
        open_ = cardOpened_; // closed below like any open device
    }
    {
        std::lock_guard lock(mutex_);
        stopping_ = true;
    }
    changed_.notify_all();
    if (worker_.joinable()) worker_.join();
    if (open_) Mix_HaltChannel(-1);
    for (auto& stream : streams_)
        stream.reset();
    if (carrier_) Mix_FreeChunk(carrier_);
    for (auto& [path, d] : decoded_)
        if (d.chunk) Mix_FreeChunk(d.chunk);
    if (open_) {
        Mix_CloseAudio();
        Mix_Quit();
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
    }
}

SoundId Audio::load(const std::string& path, int reportAs) {
    return add(path, reportAs, false);
}

SoundId Audio::loadMusic(const std::string& path, int reportAs) {
    // Streamed as MP3 only; music in another format is decoded whole.
    const bool mp3 = path.size() > 4 && strcasecmp(path.c_str() + path.size() - 4, ".mp3") == 0;
    return add(path, reportAs, (streaming_ || opening_) && mp3);
}

SoundId Audio::add(const std::string& path, int reportAs, bool streamed) {
    auto known = ids_.find({path, reportAs});
    if (known != ids_.end()) return known->second;
    if (streamed) {
        sounds_.push_back({path, reportAs, true});
        return ids_[{path, reportAs}] = static_cast<SoundId>(sounds_.size());
    }
    // Two effects may share one file: each gets its own id and number, the file is decoded once.
    queueDecoding(path);
    if (!attached_ || framesSeen_ >= 2) startWorker();
    sounds_.push_back({path, reportAs, false});
    const SoundId id = static_cast<SoundId>(sounds_.size());
    ids_[{path, reportAs}] = id;
    return id;
}

void Audio::queueDecoding(const std::string& path) {
    {
        std::lock_guard lock(mutex_);
        if (decoded_.count(path)) return;
        Decoded& d = decoded_[path];
        d.ready = !open_ && !opening_; // without a mixer every sound is silence at once
        if (d.ready) return;
        d.file = fileOf(path);
        // A file still on its way (the browser's later assets) is decoded once it is here.
        if (detail::assetOnItsWay(d.file))
            detail::whenAssetsArrive([this, path] {
                std::lock_guard arrived(mutex_);
                queue_.push_back(path);
                changed_.notify_all();
            });
        else
            queue_.push_back(path);
    }
    changed_.notify_all();
}

void Audio::startWorker() {
    if (open_ && !worker_.joinable() && workerThreadsAvailable())
        worker_ = std::thread([this] { decodeLoop(); });
}

void Audio::decodeLoop() {
    std::unique_lock lock(mutex_);
    for (;;) {
        changed_.wait(lock, [this] { return stopping_ || !queue_.empty(); });
        if (stopping_) {
            // What SDL keeps for this thread (the text of its last error) goes with it.
            SDL_TLSCleanup();
            return;
        }
        decodeFront(lock);
    }
}

void Audio::decodeFront(std::unique_lock<std::mutex>& lock) {
    decoding_ = queue_.front();
    queue_.pop_front();
    const std::string file = decoded_[decoding_].file;
    lock.unlock();
    Mix_Chunk* c = Mix_LoadWAV(file.c_str()); // decodes WAV, MP3 and the rest whole into memory
    lock.lock();
    decoded_[decoding_] = {file, c, true};
    decoding_.clear();
    changed_.notify_all();
}

void Audio::decodeOnFrame() {
    if (!open_ || worker_.joinable() || (attached_ && framesSeen_ < 2)) return;
    std::unique_lock lock(mutex_);
    if (!queue_.empty()) decodeFront(lock);
}

std::optional<Mix_Chunk*> Audio::chunk(const std::string& path, bool wait) {
    std::unique_lock lock(mutex_);
    Decoded& d = decoded_[path];
    if (d.ready) return d.chunk;
    if (!wait) {
        // Wanted now: to the front of the queue, unless the worker already has it.
        auto queued = std::find(queue_.begin(), queue_.end(), path);
        if (queued != queue_.end() && queued != queue_.begin()) {
            queue_.erase(queued);
            queue_.push_front(path);
        }
        return std::nullopt;
    }
    if (decoding_ == path) {
        changed_.wait(lock, [&d] { return d.ready; });
        return d.chunk;
    }
    // Still on its way: silent this once, not for good.
    if (detail::assetOnItsWay(d.file)) return nullptr;
    // Not reached yet: decoded here rather than behind the rest of the queue.
    std::erase(queue_, path);
    const std::string file = d.file;
    lock.unlock();
    Mix_Chunk* c = Mix_LoadWAV(file.c_str());
    lock.lock();
    d.chunk = c;
    d.ready = true;
    return c;
}

void Audio::finishLoading() {
    awaitDevice();
    std::unique_lock lock(mutex_);
    if (!worker_.joinable())
        while (!queue_.empty())
            decodeFront(lock);
    changed_.wait(lock, [this] { return queue_.empty() && decoding_.empty(); });
}

bool Audio::isLoaded(SoundId sound) const {
    if (sound < 1 || sound > static_cast<int>(sounds_.size())) return false;
    const_cast<Audio*>(this)->awaitDevice();
    const Sound& s = sounds_[sound - 1];
    if (s.streamed) {
        auto known = streamable_.find(s.path);
        if (known == streamable_.end()) {
            const bool decodes =
                detail::MusicStream::open(fileOf(s.path), {mixRate_, mixChannels_, mixFloat_}, 0) != nullptr;
            known = const_cast<Audio*>(this)->streamable_.emplace(s.path, decodes).first;
        }
        return known->second;
    }
    return const_cast<Audio*>(this)->chunk(s.path, true).value_or(nullptr) != nullptr;
}

int Audio::play(SoundId sound, int channel, int loops) {
    if (sound < 1 || sound > static_cast<int>(sounds_.size())) return 0;
    if (channel != 0 && !valid(channel)) return 0;
    const Sound& s = sounds_[sound - 1];
    if (channel == 0) {
        for (int c = 1; c <= channelCount && channel == 0; ++c)
            if (!isPlaying(c)) channel = c;
        // Every channel busy: the effect that started first gives way, so the newest press always sounds.
        // Loops (the music) are never taken.
        if (channel == 0) {
            for (int c = 1; c <= channelCount; ++c)
                if (!channels_[c].looping &&
                    (channel == 0 || channels_[c].started < channels_[channel].started))
                    channel = c;
        }
        if (channel == 0) return 0;
    }
    if (s.reportAs) recordSound(s.reportAs);
    if (open_) Mix_HaltChannel(channel - 1);
    streams_[channel].reset();
    if (opening_) {
        // Starts as soon as the device is open, a frame or a few from now.
        Channel& ch = channels_[channel];
        ch.started = ++plays_;
        ch.looping = loops < 0;
        ch.silent = false;
        ch.waiting = sound;
        ch.waitingLoops = loops;
        ch.endsAt = 0;
        return channel;
    }
    if (s.streamed) {
        playStream(channel, s.path, loops);
        return channel;
    }
    // A loop may start a little after the call (a long track still being decoded); anything else plays now.
    // Headless, a loop waits for its sound too, so it starts at the same game time however fast the
    // decoding worker runs.
    const std::optional<Mix_Chunk*> c = chunk(s.path, loops >= 0 || options().headless);
    Channel& ch = channels_[channel];
    ch.started = ++plays_;
    // Silence holds its channel like a sound, so looping music reads the same with or without its file.
    ch.looping = loops < 0;
    ch.waiting = c ? 0 : sound;
    ch.waitingLoops = loops;
    ch.silent = c && !*c;
    if (open_ && c && *c) {
        applyVolume(channel);
        Mix_PlayChannel(channel - 1, *c, loops < 0 ? -1 : loops);
    }
    ch.endsAt = c && *c ? clockNow() + lengthMs(**c) * (loops + 1) : 0;
    return channel;
}

void Audio::playStream(int channel, const std::string& path, int loops) {
    Channel& ch = channels_[channel];
    ch.started = ++plays_;
    ch.looping = loops < 0;
    ch.waiting = 0;
    ch.endsAt = 0;
    // Opening reads the file's first header and sets up its decoder: well under a millisecond.
    std::unique_ptr<detail::MusicStream> stream =
        detail::MusicStream::open(fileOf(path), {mixRate_, mixChannels_, mixFloat_}, loops < 0 ? -1 : loops);
    applyVolume(channel);
    ch.silent = !stream || Mix_PlayChannel(channel - 1, carrier_, -1) < 0;
    if (ch.silent) return;
    // Registered once the channel plays (playing a channel drops its effects); the mixer meanwhile mixes at
    // most one piece of the carrier's silence.
    Mix_RegisterEffect(channel - 1, &feedStream, nullptr, stream.get());
    if (loops >= 0) ch.endsAt = clockNow() + stream->lengthMs() * (loops + 1);
    streams_[channel] = std::move(stream);
}

void Audio::dropFinishedStreams() {
    for (int n = 1; n <= channelCount; ++n) {
        if (!streams_[n] || !streams_[n]->finished()) continue;
        Mix_HaltChannel(n - 1); // under the mixer's lock: the effect is gone before the stream
        streams_[n].reset();
    }
}

void Audio::stop(int channel) {
    if (!valid(channel)) return;
    channels_[channel].looping = channels_[channel].silent = false;
    channels_[channel].endsAt = 0;
    channels_[channel].waiting = 0;
    if (open_) Mix_HaltChannel(channel - 1);
    streams_[channel].reset();
}

void Audio::stopAll() {
    for (int c = 1; c <= channelCount; ++c)
        stop(c);
}

bool Audio::isPlaying(int channel) const {
    if (!valid(channel)) return false;
    const Channel& c = channels_[channel];
    if (c.waiting) return true;     // it starts once its sound, or the device, is ready
    if (c.silent) return c.looping; // a silent one-shot is over at once
    if (!open_) return false;
    // The silent device mixes as fast as the machine runs, not as the game's clock does.
    if (!audible_) return c.looping || clockNow() < c.endsAt;
    if (streams_[channel]) return !streams_[channel]->finished();
    return Mix_Playing(channel - 1);
}

double Audio::lengthMs(const Mix_Chunk& chunk) const {
    int frequency = 0, channels = 0;
    Uint16 format = 0;
    if (!open_ || !Mix_QuerySpec(&frequency, &format, &channels)) return 0;
    const double bytesPerMs = frequency * channels * (SDL_AUDIO_BITSIZE(format) / 8) / 1000.0;
    return bytesPerMs > 0 ? chunk.alen / bytesPerMs : 0;
}

void Audio::setVolume(int channel, double volume) {
    if (!valid(channel)) return;
    channels_[channel].fading = false;
    channels_[channel].volume = std::clamp(volume, 0.0, 1.0);
    applyVolume(channel);
}

double Audio::volume(int channel) const {
    return valid(channel) ? channels_[channel].volume : 0;
}

void Audio::fade(int channel, double to, double ms) {
    if (!valid(channel)) return;
    if (!(ms > 0)) {
        setVolume(channel, to);
        return;
    }
    Channel& c = channels_[channel];
    c.fading = true;
    c.fadeFrom = c.volume;
    c.fadeTo = std::clamp(to, 0.0, 1.0);
    c.fadeStart = clockNow();
    c.fadeMs = ms;
}

void Audio::startWaiting() {
    for (int n = 1; n <= channelCount; ++n) {
        Channel& c = channels_[n];
        if (!c.waiting) continue;
        const Sound& s = sounds_[c.waiting - 1];
        const int loops = c.waitingLoops;
        if (s.streamed) {
            const std::uint64_t started = c.started; // its turn among the channels is when it was played
            c.waiting = 0;
            playStream(n, s.path, loops);
            c.started = started;
            continue;
        }
        // A loop waits for its sound's worker; anything else was held only by the device and plays now.
        const std::optional<Mix_Chunk*> ready = chunk(s.path, loops >= 0);
        if (!ready) continue;
        c.waiting = 0;
        c.silent = !*ready;
        if (*ready) {
            applyVolume(n);
            Mix_PlayChannel(n - 1, *ready, loops < 0 ? -1 : loops);
            if (loops >= 0) c.endsAt = clockNow() + lengthMs(**ready) * (loops + 1);
        }
    }
}

void Audio::update(double nowMs) {
    lastNow_ = nowMs;
    if (opening_ && openerDone_.load(std::memory_order_acquire)) finishOpening();
    // In a run, decoding waits until the first frame is on show: start-up neither shares its cores with it
    // nor holds its memory by then, and a sound played sooner is decoded when played.
    if (attached_ && framesSeen_ < 2 && ++framesSeen_ == 2) startWorker();
    decodeOnFrame();
    if (!opening_) startWaiting();
    dropFinishedStreams();
    for (int n = 1; n <= channelCount; ++n) {
        Channel& c = channels_[n];
        if (!c.fading) continue;
        const double t = (nowMs - c.fadeStart) / c.fadeMs;
        if (t >= 1) {
            c.volume = c.fadeTo;
            c.fading = false;
        } else {
            c.volume = c.fadeFrom + (c.fadeTo - c.fadeFrom) * std::max(t, 0.0);
        }
        applyVolume(n);
    }
}

std::map<int, double> Audio::loopingVolumes() const {
    std::map<int, double> volumes;
    for (int n = 1; n <= channelCount; ++n)
        if (channels_[n].looping && isPlaying(n)) volumes[n] = channels_[n].volume;
    return volumes;
}

void Audio::applyVolume(int channel) {
    if (open_)
        Mix_Volume(channel - 1, static_cast<int>(std::lround(channels_[channel].volume * MIX_MAX_VOLUME)));
}

double Audio::clockNow() const {
    return attached_ ? attached_->now() : lastNow_;
}

void Audio::reset() {
    stopAll();
    for (int n = 1; n <= channelCount; ++n)
        setVolume(n, 1);
    lastNow_ = 0;
}

void Audio::attachToRuntime() {
    if (!hasRuntime() || attached_ == &runtime()) return;
    attached_ = &runtime();
    lastNow_ = attached_->now();
    attached_->addFrameListener([this](double now) { update(now); });
    attached_->addShutdownHook([this] {
        reset();
        attached_ = nullptr;
    });
    setMusicVolumesProvider([this] { return loopingVolumes(); });
}

Audio& audio() {
    static Audio shared;
    shared.attachToRuntime();
    return shared;
}

} // namespace engine
