#include "engine/audio.h"

#include <SDL.h>
#include <SDL_mixer.h>

#include <algorithm>
#include <cmath>
#include <cstdio>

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

} // namespace

Audio::Audio() {
    // A window run tries the real sound card first; headless runs and machines without one mix into SDL's
    // silent device, which keeps every call working.
    if (!options().headless) audible_ = open_ = openMixer();
    if (!open_) {
        SDL_SetHintWithPriority(SDL_HINT_AUDIODRIVER, "dummy", SDL_HINT_OVERRIDE);
        open_ = openMixer();
        SDL_ResetHint(SDL_HINT_AUDIODRIVER);
    }
    if (open_) {
        Mix_Init(MIX_INIT_MP3);
        Mix_AllocateChannels(channelCount);
    }
}

Audio::~Audio() {
    if (open_) Mix_HaltChannel(-1);
    for (auto& [path, chunk] : decoded_)
        if (chunk) Mix_FreeChunk(chunk);
    if (open_) {
        Mix_CloseAudio();
        Mix_Quit();
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
    }
}

SoundId Audio::load(const std::string& path, int reportAs) {
    auto known = ids_.find({path, reportAs});
    if (known != ids_.end()) return known->second;
    // Two effects may share one file: each gets its own id and number, the file is decoded once.
    auto decoded = decoded_.find(path);
    if (decoded == decoded_.end()) {
        Mix_Chunk* chunk = nullptr;
        if (open_) {
            const std::string file = !path.empty() && path[0] == '/' ? path : assetPath(path);
            chunk = Mix_LoadWAV(file.c_str()); // decodes WAV, MP3 and the rest whole into memory
        }
        decoded = decoded_.emplace(path, chunk).first;
    }
    sounds_.push_back({decoded->second, reportAs});
    const SoundId id = static_cast<SoundId>(sounds_.size());
    ids_[{path, reportAs}] = id;
    return id;
}

bool Audio::isLoaded(SoundId sound) const {
    return sound >= 1 && sound <= static_cast<int>(sounds_.size()) && sounds_[sound - 1].chunk;
}

int Audio::play(SoundId sound, int channel, int loops) {
    if (sound < 1 || sound > static_cast<int>(sounds_.size())) return 0;
    if (channel != 0 && !valid(channel)) return 0;
    const Sound& s = sounds_[sound - 1];
    if (channel == 0) {
        for (int c = 1; c <= channelCount && channel == 0; ++c)
            if (!isPlaying(c)) channel = c;
        // Every channel busy: the oldest effect gives way, so a new one is never lost to a tail of an old
        // one. Looping sounds (the music) keep theirs.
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
    // Silence holds its channel like a sound, so looping music reads the same with or without its file.
    channels_[channel].looping = loops < 0;
    channels_[channel].silent = !s.chunk;
    channels_[channel].started = ++plays_;
    if (open_ && s.chunk) {
        applyVolume(channel);
        Mix_PlayChannel(channel - 1, s.chunk, loops < 0 ? -1 : loops);
    }
    channels_[channel].endsAt = s.chunk ? clockNow() + lengthMs(*s.chunk) * (loops + 1) : 0;
    return channel;
}

void Audio::stop(int channel) {
    if (!valid(channel)) return;
    channels_[channel].looping = channels_[channel].silent = false;
    channels_[channel].endsAt = 0;
    if (open_) Mix_HaltChannel(channel - 1);
}

void Audio::stopAll() {
    for (int c = 1; c <= channelCount; ++c)
        stop(c);
}

bool Audio::isPlaying(int channel) const {
    if (!valid(channel)) return false;
    const Channel& c = channels_[channel];
    if (c.silent) return c.looping; // a silent one-shot is over at once
    if (!open_) return false;
    // The silent device mixes as fast as the machine runs, not as the game's clock does.
    if (!audible_) return c.looping || clockNow() < c.endsAt;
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

void Audio::update(double nowMs) {
    lastNow_ = nowMs;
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
