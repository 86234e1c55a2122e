#include "engine/audio.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "engine/detail/asset_arrival.h"
#include "engine/events.h"
#include "engine/options.h"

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

// The browser's later files: a sound whose file is still on its way is silent until it arrives, not for
// good; a loop started meanwhile starts once it is decoded, an effect plays from then on.
TEST_F(AudioTest, SoundsOnTheirWayPlayOnceTheyArrive) {
    const std::string later = (dir / "later.wav").string();
    const std::string loop = (dir / "loop.wav").string();
    engine::detail::expectAssets({later, loop});
    engine::Audio audio;
    const engine::SoundId effect = audio.load(later, 4);
    const engine::SoundId music = audio.load(loop);
    EXPECT_EQ(audio.play(music, 9, -1), 9);
    audio.play(effect, 5);
    EXPECT_FALSE(audio.isPlaying(5));
    audio.finishLoading();
    EXPECT_FALSE(audio.isLoaded(effect));

    writeTone(later, 1);
    writeTone(loop, 5);
    engine::detail::assetsArrived();
    audio.finishLoading();
    audio.update(0);
    EXPECT_TRUE(audio.isLoaded(effect));
    EXPECT_TRUE(audio.isLoaded(music));
    EXPECT_EQ(audio.play(effect, 5), 5);
    EXPECT_TRUE(audio.isPlaying(5));
    EXPECT_TRUE(audio.isPlaying(9));
    audio.stopAll();
    engine::detail::expectAssets({});
}

} // namespace
