#include "engine/audio.h"

#include <SDL.h>
#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "engine/detail/music_stream.h"
#include "engine/events.h"
#include "engine/options.h"
#include "engine/runtime.h"

namespace fs = std::filesystem;

namespace {

// A mono 16-bit PCM WAV file holding a tone of the given length.
void writeTone(const fs::path& path, double seconds) {
    const std::uint32_t rate = 22050;
    const std::uint32_t samples = static_cast<std::uint32_t>(rate * seconds);
    const std::uint32_t dataBytes = samples * 2;
    std::ofstream out(path, std::ios::binary);
    auto u32 = [&](std::uint32_t v) { out.write(reinterpret_cast<const char*>(&v), 4); };
    auto u16 = [&](std::uint16_t v) { out.write(reinterpret_cast<const char*>(&v), 2); };
    out.write("RIFF", 4);
    u32(36 + dataBytes);
    out.write("WAVEfmt ", 8);
    u32(16);
    u16(1); // PCM
    u16(1); // mono
    u32(rate);
    u32(rate * 2);
    u16(2);
    u16(16);
    out.write("data", 4);
    u32(dataBytes);
    for (std::uint32_t i = 0; i < samples; ++i)
        u16(static_cast<std::uint16_t>(
            static_cast<std::int16_t>(8000 * std::sin(i * 440.0 * 6.2832 / rate))));
}

// A 16-bit PCM WAV file of the given frames, interleaved.
void writeWav(const fs::path& path, std::uint32_t rate, std::uint16_t channels,
              const std::vector<std::int16_t>& samples) {
    const auto dataBytes = static_cast<std::uint32_t>(samples.size() * 2);
    std::ofstream out(path, std::ios::binary);
    auto u32 = [&](std::uint32_t v) { out.write(reinterpret_cast<const char*>(&v), 4); };
    auto u16 = [&](std::uint16_t v) { out.write(reinterpret_cast<const char*>(&v), 2); };
    out.write("RIFF", 4);
    u32(36 + dataBytes);
    out.write("WAVEfmt ", 8);
    u32(16);
    u16(1);
    u16(channels);
    u32(rate);
    u32(rate * channels * 2);
    u16(static_cast<std::uint16_t>(channels * 2));
    u16(16);
    out.write("data", 4);
    u32(dataBytes);
    out.write(reinterpret_cast<const char*>(samples.data()), dataBytes);
}

// Stereo frames whose every sample differs from its neighbours, so a frame lost, doubled or put in at a seam
// shows: left counts up, right counts down.
std::vector<std::int16_t> ramp(int frames) {
    std::vector<std::int16_t> out;
    for (int i = 0; i < frames; ++i) {
        out.push_back(static_cast<std::int16_t>(i * 7 + 100));
        out.push_back(static_cast<std::int16_t>(-i * 5 - 100));
    }
    return out;
}

class AudioTest : public ::testing::Test {
  protected:
    void SetUp() override {
        engine::Options o;
        o.headless = true; // the silent device: tests never make a sound
        engine::setOptions(o);
        engine::resetEvents();
        char pattern[] = "/tmp/audio-test-XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        dir = pattern;
        tone = (dir / "tone.wav").string();
        writeTone(tone, 5);
    }
    void TearDown() override {
        std::error_code error;
        fs::remove_all(dir, error);
    }
    fs::path dir;
    std::string tone;
};

TEST_F(AudioTest, SoundsAreDecodedOnceAndPlayOnNumberedChannels) {
    engine::Audio audio;
    engine::SoundId click = audio.load(tone, 3);
    ASSERT_TRUE(audio.isLoaded(click));
    EXPECT_EQ(audio.load(tone, 3), click);
    // Two effects sharing one file keep their own numbers.
    engine::SoundId twin = audio.load(tone, 8);
    EXPECT_NE(twin, click);
    EXPECT_TRUE(audio.isLoaded(twin));
    audio.play(twin, 20);
    audio.play(click, 21);
    EXPECT_EQ(engine::takeEvents().sounds, (std::vector<int>{8, 3}));
    audio.stopAll();

    EXPECT_EQ(audio.play(click, 9, -1), 9);
    EXPECT_TRUE(audio.isPlaying(9));
    // Channel 0 takes the lowest free channel, up to 32 of them.
    for (int expected = 1; expected <= engine::Audio::channelCount; ++expected) {
        if (expected == 9) continue;
        EXPECT_EQ(audio.play(click), expected);
    }
    // All busy: the effect started longest ago gives way (channel 1), the looping one on 9 never does.
    EXPECT_EQ(audio.play(click), 1);
    EXPECT_EQ(audio.play(click), 2);
    EXPECT_TRUE(audio.isPlaying(9));
    EXPECT_EQ(audio.play(click, 33), 0);
    EXPECT_EQ(engine::takeEvents().sounds.size(), 34u);

    audio.stop(9);
    EXPECT_FALSE(audio.isPlaying(9));
    audio.stopAll();
    for (int c = 1; c <= engine::Audio::channelCount; ++c)
        EXPECT_FALSE(audio.isPlaying(c)) << c;
}

// On the silent device a sound holds its channel for its length on the game's clock: a fast headless run
// finds its channels as free as a real one would, and a slow one no freer.
TEST_F(AudioTest, OnTheSilentDeviceChannelsFollowTheGameClock) {
    const std::string corto = (dir / "short.wav").string();
    writeTone(corto, 0.5);
    engine::Audio audio;
    const engine::SoundId suono = audio.load(corto, 4);
    audio.update(1000);
    ASSERT_EQ(audio.play(suono), 1);
    ASSERT_EQ(audio.play(suono, 2, 1), 2);                       // played twice
    std::this_thread::sleep_for(std::chrono::milliseconds(700)); // the clock of the game stands meanwhile
    EXPECT_TRUE(audio.isPlaying(1));
    EXPECT_EQ(audio.play(suono), 3); // the first two are still busy
    audio.update(1490);
    EXPECT_TRUE(audio.isPlaying(1));
    audio.update(1510);
    EXPECT_FALSE(audio.isPlaying(1));
    EXPECT_TRUE(audio.isPlaying(2));
    EXPECT_EQ(audio.play(suono), 1);
    audio.update(2010);
    EXPECT_FALSE(audio.isPlaying(2));
}

// Loading hands the decoding to a worker; whatever is played meanwhile still sounds: an effect at once, a
// loop as soon as its sound is ready, on the channel it was given.
TEST_F(AudioTest, SoundsPlayedWhileTheyAreStillDecodingAreNotLost) {
    std::vector<std::string> tracks;
    for (int i = 0; i < 4; ++i) {
        tracks.push_back((dir / ("track" + std::to_string(i) + ".wav")).string());
        writeTone(tracks.back(), 20);
    }
    engine::Audio audio;
    std::vector<engine::SoundId> ids;
    for (const auto& t : tracks)
        ids.push_back(audio.load(t));
    EXPECT_EQ(audio.play(ids[3], 12, -1), 12);
    EXPECT_TRUE(audio.isPlaying(12));
    const int effect = audio.play(ids[2]);
    EXPECT_EQ(effect, 1);
    EXPECT_TRUE(audio.isPlaying(effect)); // mixing now, not a silent stand-in
    audio.finishLoading();
    audio.update(0);
    EXPECT_TRUE(audio.isPlaying(12));
    for (engine::SoundId id : ids)
        EXPECT_TRUE(audio.isLoaded(id));
    audio.stopAll();
}

// In a run the worker waits for the first frame to be on show; a press before then must not wait for it,
// and music asked for then starts with the run.
TEST_F(AudioTest, InARunTheFirstPressSoundsBeforeTheWorkerBegins) {
    std::vector<std::string> effects;
    for (int i = 0; i < 6; ++i) {
        effects.push_back((dir / ("effect" + std::to_string(i) + ".wav")).string());
        writeTone(effects.back(), 1);
    }
    writeWav(dir / "music.wav", 44100, 2, ramp(44100));
    engine::Options o;
    o.headless = true;
    engine::Runtime rt(o);
    engine::Audio& audio = engine::audio();
    std::vector<engine::SoundId> ids;
    for (const auto& e : effects)
        ids.push_back(audio.load(e, 30));
    const engine::SoundId music = audio.loadMusic((dir / "music.wav").string());
    const engine::SoundId early = audio.load(effects[0], 31); // the same file as a whole-decoded loop
    EXPECT_EQ(audio.play(music, 9, -1), 9);
    EXPECT_EQ(audio.play(early, 10, -1), 10);
    const int channel = audio.play(ids[5]); // the last one queued
    EXPECT_TRUE(audio.isPlaying(channel)) << "decoded and mixing, not a silent stand-in";
    EXPECT_TRUE(audio.isPlaying(9));
    EXPECT_TRUE(audio.isPlaying(10));
    for (int f = 0; f < 3; ++f)
        rt.frame();
    audio.finishLoading();
    rt.frame();
    for (engine::SoundId id : ids)
        EXPECT_TRUE(audio.isLoaded(id));
    EXPECT_EQ(audio.loopingVolumes(), (std::map<int, double>{{9, 1}, {10, 1}}));
    EXPECT_EQ(engine::takeEvents().sounds, (std::vector<int>{31, 30}));
}

TEST_F(AudioTest, FadesReachTheirLevelWhileTheSoundGoesOn) {
    engine::Audio audio;
    engine::SoundId music = audio.load(tone);
    audio.setVolume(10, 0);
    ASSERT_EQ(audio.play(music, 10, -1), 10);

    // Each frame: the clock moves on, then the game may start a fade.
    struct Step {
        double at;       // clock time of the frame
        double expected; // the channel's volume on that frame
        double fadeTo = -1, fadeMs = 0;
    };
    const Step steps[] = {
        {0, 0, 1, 300},       // fade in over 300 ms
        {150, 0.5},           // half way
        {300, 1},             // there
        {400, 1, 0, 1000},    // it stayed; a slow fade out starts...
        {500, 0.9, 0.8, 100}, // ...and is replaced by a short one to 0.8 from where it had reached
        {550, 0.85},
        {600, 0.8, 0, 1}, // to silence in 1 ms
        {617, 0},
    };
    for (const Step& s : steps) {
        audio.update(s.at);
        EXPECT_NEAR(audio.volume(10), s.expected, 1e-9) << "at " << s.at;
        if (s.fadeTo >= 0) audio.fade(10, s.fadeTo, s.fadeMs);
    }
    EXPECT_TRUE(audio.isPlaying(10)); // silent, not stopped
    EXPECT_EQ(audio.loopingVolumes(), (std::map<int, double>{{10, 0}}));
    audio.setVolume(10, 0.25); // a set volume ends a fade
    EXPECT_DOUBLE_EQ(audio.volume(10), 0.25);
}

TEST_F(AudioTest, MissingOrBrokenSoundsPlayAsSilence) {
    std::ofstream(dir / "broken.wav") << "RIFF not really a sound";
    engine::Audio audio;
    for (std::string path :
         {(dir / "missing.mp3").string(), (dir / "broken.wav").string(), std::string("")}) {
        SCOPED_TRACE(path);
        engine::SoundId sound = audio.load(path, 16);
        EXPECT_NE(sound, 0);
        EXPECT_FALSE(audio.isLoaded(sound));
        EXPECT_EQ(audio.play(sound, 5), 5);
        EXPECT_FALSE(audio.isPlaying(5)); // a silent one-shot is over at once
        EXPECT_EQ(audio.play(sound, 11, -1), 11);
        EXPECT_TRUE(audio.isPlaying(11)); // silent music still holds its channel and volume
        audio.fade(11, 0.5, 0);
        EXPECT_EQ(audio.loopingVolumes(), (std::map<int, double>{{11, 0.5}}));
        audio.stop(11);
        EXPECT_TRUE(audio.loopingVolumes().empty());
    }
    EXPECT_EQ(engine::takeEvents().sounds, (std::vector<int>{16, 16, 16, 16, 16, 16}));
    EXPECT_EQ(audio.play(0), 0);
    EXPECT_EQ(audio.play(99), 0);
}

// Music decoded as it plays: each pass of the loop gives the file's samples again, sample for sample, read in
// pieces of any size; a stream played n more times ends in silence after its last pass.
TEST_F(AudioTest, AStreamedLoopComesRoundWithoutAGap) {
    if (!engine::detail::MusicStream::available()) GTEST_SKIP() << "no stream decoder here";
    constexpr int frames = 3000;
    const std::vector<std::int16_t> file = ramp(frames);
    writeWav(dir / "ramp.wav", 44100, 2, file);
    const std::string path = (dir / "ramp.wav").string();

    struct Case {
        const char* what;
        bool floatSamples;
        int repeats;
        int passesRead; // whole passes read, then one more of what follows them
    };
    for (const Case& c : {Case{"a loop, 16-bit", false, -1, 3}, Case{"a loop, float", true, -1, 3},
                          Case{"played twice", false, 1, 2}}) {
        SCOPED_TRACE(c.what);
        const engine::detail::MixFormat format{44100, 2, c.floatSamples};
        auto stream = engine::detail::MusicStream::open(path, format, c.repeats);
        ASSERT_NE(stream, nullptr);
        EXPECT_NEAR(stream->lengthMs(), frames * 1000.0 / 44100, 1);
        const std::size_t samples = std::size_t(frames) * 2 * std::size_t(c.passesRead + 1);
        std::vector<std::uint8_t> bytes(samples * std::size_t(c.floatSamples ? 4 : 2));
        // Pieces of odd sizes, one of them smaller than a frame, as the mixer may ask.
        const int pieces[] = {4000, 2, 6, 16384, 1234};
        for (std::size_t at = 0, i = 0; at < bytes.size(); ++i) {
            const int n = int(std::min<std::size_t>(std::size_t(pieces[i % 5]), bytes.size() - at));
            stream->read(bytes.data() + at, n);
            at += std::size_t(n);
        }
        for (std::size_t k = 0; k < samples; ++k) {
            const bool over = c.repeats >= 0 && k >= std::size_t(frames) * 2 * std::size_t(c.repeats + 1);
            const double expected = over ? 0 : file[k % file.size()];
            double got = 0;
            if (c.floatSamples) {
                float f;
                std::memcpy(&f, bytes.data() + k * 4, 4);
                got = f * 32768.0;
            } else {
                std::int16_t v;
                std::memcpy(&v, bytes.data() + k * 2, 2);
                got = v;
            }
            ASSERT_NEAR(got, expected, 0.5)
                << "sample " << k << " (frame " << k / 2 % frames << " of pass " << k / 2 / frames << ")";
        }
        EXPECT_EQ(stream->finished(), c.repeats >= 0);
    }
}

// A file at another rate and with one channel is resampled into the mixer's format; its seam still shows no
// dip: a steady level stays steady across every pass.
TEST_F(AudioTest, AResampledStreamKeepsItsLevelAcrossTheSeam) {
    if (!engine::detail::MusicStream::available()) GTEST_SKIP() << "no stream decoder here";
    writeWav(dir / "steady.wav", 22050, 1, std::vector<std::int16_t>(2205, 8000)); // 100 ms
    auto stream = engine::detail::MusicStream::open((dir / "steady.wav").string(), {44100, 2, false}, -1);
    ASSERT_NE(stream, nullptr);
    std::vector<std::int16_t> out(44100 / 10 * 2 * 4); // four passes, stereo
    stream->read(reinterpret_cast<std::uint8_t*>(out.data()), int(out.size() * 2));
    for (std::size_t k = 200; k < out.size(); ++k) // past the resampler's first few samples
        ASSERT_NEAR(out[k], 8000, 80) << "frame " << k / 2;
}

TEST_F(AudioTest, StreamsOfMissingOrBrokenFilesDoNotOpen) {
    if (!engine::detail::MusicStream::available()) GTEST_SKIP() << "no stream decoder here";
    std::ofstream(dir / "broken.mp3") << "ID3 not really a sound";
    writeWav(dir / "empty.wav", 44100, 2, {});
    for (const char* name : {"missing.mp3", "broken.mp3", "empty.wav"}) {
        SCOPED_TRACE(name);
        auto stream = engine::detail::MusicStream::open((dir / name).string(), {44100, 2, false}, -1);
        if (!stream) continue;
        // A file that opens but holds no samples gives silence and ends, rather than spinning at its end.
        std::vector<std::uint8_t> bytes(4096, 0xAA);
        stream->read(bytes.data(), int(bytes.size()));
        EXPECT_EQ(bytes, std::vector<std::uint8_t>(4096, 0));
        EXPECT_TRUE(stream->finished());
    }
}

// The music as the game plays it: loaded as music, it holds its channel, fades and stops like any loop, and
// on the silent device a music file played twice is busy for twice its length on the game's clock.
TEST_F(AudioTest, MusicPlaysOnItsChannelLikeAnyLoop) {
    engine::Audio audio;
    writeWav(dir / "music.wav", 44100, 2, ramp(44100)); // one second
    std::ofstream(dir / "broken.mp3") << "ID3 not really a sound";
    const engine::SoundId music = audio.loadMusic((dir / "music.wav").string());
    const engine::SoundId broken = audio.loadMusic((dir / "broken.mp3").string(), 7);
    EXPECT_EQ(audio.loadMusic((dir / "music.wav").string()), music);
    EXPECT_TRUE(audio.isLoaded(music));
    EXPECT_FALSE(audio.isLoaded(broken));
    audio.finishLoading(); // nothing of the music waits for the worker

    audio.update(1000);
    audio.setVolume(9, 0);
    EXPECT_EQ(audio.play(music, 9, -1), 9);
    EXPECT_EQ(audio.play(broken, 10, -1), 10);
    EXPECT_TRUE(audio.isPlaying(9));
    EXPECT_TRUE(audio.isPlaying(10)); // silent, holding its channel
    audio.fade(9, 1, 300);
    audio.update(1150);
    EXPECT_EQ(audio.loopingVolumes(), (std::map<int, double>{{9, 0.5}, {10, 1}}));
    EXPECT_EQ(engine::takeEvents().sounds, (std::vector<int>{7}));

    EXPECT_EQ(audio.play(music, 9, 1), 9); // twice, then over
    audio.update(2900);
    EXPECT_TRUE(audio.isPlaying(9));
    audio.update(3200);
    EXPECT_FALSE(audio.isPlaying(9));
    audio.stop(10);
    EXPECT_TRUE(audio.loopingVolumes().empty());
}

// Through the real mixer and an output device that writes what it plays to a file: the streamed loop's
// samples reach the output whole, pass after pass, with no gap or click at the seam.
TEST_F(AudioTest, AStreamedLoopReachesTheOutputSampleForSample) {
    if (!engine::detail::MusicStream::available()) GTEST_SKIP() << "no stream decoder here";
    constexpr int frames = 2205; // 50 ms
    const std::vector<std::int16_t> file = ramp(frames);
    writeWav(dir / "ramp.wav", 44100, 2, file);
    const fs::path output = dir / "output.raw";
    setenv("SDL_AUDIODRIVER", "disk", 1);
    setenv("SDL_DISKAUDIOFILE", output.c_str(), 1);
    engine::Options o;
    o.headless = false;
    engine::setOptions(o);
    {
        engine::Audio audio;
        unsetenv("SDL_AUDIODRIVER");
        unsetenv("SDL_DISKAUDIOFILE");
        // (In a process whose shared mixer already plays on another device, that one is reused.)
        const char* driver = SDL_GetCurrentAudioDriver();
        if (!audio.audible() || !driver || std::string(driver) != "disk")
            GTEST_SKIP() << "no disk output in this process";
        ASSERT_EQ(audio.play(audio.loadMusic((dir / "ramp.wav").string()), 4, -1), 4);
        std::this_thread::sleep_for(std::chrono::milliseconds(400));
    }
    std::ifstream in(output, std::ios::binary);
    std::vector<std::int16_t> heard(fs::file_size(output) / 2);
    in.read(reinterpret_cast<char*>(heard.data()), std::streamsize(heard.size() * 2));
    // The loop begins where the first frame of the file is heard (after at most a piece of silence).
    std::size_t start = 0;
    while (start + 1 < heard.size() && !(heard[start] == file[0] && heard[start + 1] == file[1]))
        start += 2;
    ASSERT_LT(start, std::size_t(44100 / 10 * 2)) << "the loop did not start within 100 ms";
    const std::size_t passes = (heard.size() - start) / file.size();
    ASSERT_GE(passes, 3u) << "three passes, so two seams, in the output";
    for (std::size_t k = 0; k < passes * file.size(); ++k)
        ASSERT_EQ(heard[start + k], file[k % file.size()])
            << "frame " << k / 2 % frames << " of pass " << k / 2 / frames;
}

} // namespace
