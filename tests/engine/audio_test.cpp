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

#include "engine/detail/asset_arrival.h"
#include "engine/detail/music_stream.h"
#include "engine/events.h"
#include "engine/options.h"
#include "engine/runtime.h"
#include "tests/tools/sound_decode.h"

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

// An MP3 of a tone made by the ffmpeg command line (LAME, which marks its padding for a gapless decoder),
// `seconds` long at `rate` with `channels` channels. False when it cannot be made.
bool writeMp3(const fs::path& path, double seconds, int rate = 44100, int channels = 2) {
    const std::string command =
        "ffmpeg -nostdin -v error -y -f lavfi -i 'sine=frequency=330:sample_rate=" + std::to_string(rate) +
        ":duration=" + std::to_string(seconds) + "' -ac " + std::to_string(channels) +
        " -c:a libmp3lame -b:a 128k " + velmi::test::shellQuoted(path.string()) + " 2>/dev/null";
    return std::system(command.c_str()) == 0 && fs::exists(path);
}

std::vector<float> readFloats(engine::detail::MusicStream& stream, std::size_t samples) {
    std::vector<float> out(samples);
    // Pieces of odd sizes, one of them smaller than a frame, as the mixer may ask.
    const std::size_t pieces[] = {4000, 2, 6, 16384, 1234};
    auto* bytes = reinterpret_cast<std::uint8_t*>(out.data());
    for (std::size_t at = 0, i = 0; at < samples * 4; ++i) {
        const std::size_t n = std::min(pieces[i % 5], samples * 4 - at);
        stream.read(bytes + at, int(n));
        at += n;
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
    ASSERT_TRUE(writeMp3(dir / "music.mp3", 1));
    engine::Options o;
    o.headless = true;
    engine::Runtime rt(o);
    engine::Audio& audio = engine::audio();
    std::vector<engine::SoundId> ids;
    for (const auto& e : effects)
        ids.push_back(audio.load(e, 30));
    const engine::SoundId music = audio.loadMusic((dir / "music.mp3").string());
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

// A window run opens its device beside the first frames. What is played meanwhile holds its channel and
// plays once the device is open: on the sound card, or on the silent device where no card opens.
TEST_F(AudioTest, InAWindowRunWhatPlaysWhileTheDeviceOpensStartsOnceItIsOpen) {
    // The driver is chosen when the process first opens audio: an earlier test's device would be reused.
    if (SDL_WasInit(SDL_INIT_AUDIO)) GTEST_SKIP() << "audio is already open in this process";
    for (const char* driver : {"dummy", "no-such-driver"}) {
        SCOPED_TRACE(driver);
        ::setenv("SDL_AUDIODRIVER", driver, 1);
        engine::Options o;
        o.headless = false;
        engine::setOptions(o);
        engine::resetEvents();
        {
            engine::Audio audio;
            const engine::SoundId effect = audio.load(tone, 40), loop = audio.load(tone, 41);
            const int channel = audio.play(effect);
            EXPECT_EQ(audio.play(loop, 5, -1), 5);
            audio.setVolume(5, 0.5);
            EXPECT_TRUE(audio.isPlaying(channel));
            EXPECT_TRUE(audio.isPlaying(5));
            // Frames go on while it opens; the one after it opened starts what waited.
            const auto start = std::chrono::steady_clock::now();
            auto now = [&] {
                return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start)
                    .count();
            };
            while (now() < 1000 && !audio.audible()) {
                audio.update(now());
                std::this_thread::sleep_for(std::chrono::milliseconds(5));
            }
            audio.awaitDevice();
            audio.update(now());
            EXPECT_EQ(audio.audible(), std::string(driver) == "dummy");
            EXPECT_TRUE(audio.isPlaying(channel)) << "the 5 s effect plays, late rather than lost";
            EXPECT_TRUE(audio.isLoaded(effect));
            EXPECT_EQ(audio.loopingVolumes(), (std::map<int, double>{{5, 0.5}}));
            EXPECT_EQ(engine::takeEvents().sounds, (std::vector<int>{40, 41}));
            audio.stop(channel);
            EXPECT_FALSE(audio.isPlaying(channel));
        }
        ::unsetenv("SDL_AUDIODRIVER");
    }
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

// Music decoded as it plays: the first pass is the file as a whole decode gives it, with the encoder's
// padding left out at both ends, and every later pass follows it sample for sample, read in pieces of any
// size; a stream played n more times ends in silence after its last pass.
TEST_F(AudioTest, AStreamedLoopComesRoundWithoutAGap) {
    if (!engine::detail::MusicStream::available()) GTEST_SKIP() << "no stream decoder here";
    const fs::path file = dir / "loop.mp3";
    ASSERT_TRUE(writeMp3(file, 0.5));
    const velmi::test::Decoded whole = velmi::test::decodeAudio(file.string(), 2);
    ASSERT_TRUE(whole.ok);
    ASSERT_NEAR(double(whole.frames()), 22050, 2) << "the padding is not left out";
    const std::size_t pass = whole.samples.size();

    struct Case {
        const char* what;
        int repeats;
        std::size_t passesRead; // then one more of what follows them
    };
    for (const Case& c : {Case{"a loop", -1, 3}, Case{"played twice", 1, 2}}) {
        SCOPED_TRACE(c.what);
        auto stream = engine::detail::MusicStream::open(file.string(), {44100, 2, true}, c.repeats);
        ASSERT_NE(stream, nullptr);
        EXPECT_NEAR(stream->lengthMs(), 500, 1);
        const std::vector<float> heard = readFloats(*stream, pass * (c.passesRead + 1));
        for (std::size_t k = 0; k < heard.size(); ++k) {
            const bool over = c.repeats >= 0 && k >= pass * std::size_t(c.repeats + 1);
            // Another decoder than ffmpeg's: the same samples within a hair.
            const float expected = over ? 0.0f : whole.samples[k % pass];
            ASSERT_NEAR(heard[k], expected, over ? 0.0 : 2e-3)
                << "frame " << k / 2 % whole.frames() << " of pass " << k / pass;
            if (k >= pass && !over) {
                ASSERT_EQ(heard[k], heard[k % pass]) << "pass " << k / pass << " differs";
            }
        }
        EXPECT_EQ(stream->finished(), c.repeats >= 0);
    }
}

// A mono file at another rate comes out in the mixer's format at the same level on both sides, and its seam
// shows no dip: every 10 ms across four passes is as loud as the tone.
TEST_F(AudioTest, AResampledMonoStreamKeepsItsLevelAcrossTheSeam) {
    if (!engine::detail::MusicStream::available()) GTEST_SKIP() << "no stream decoder here";
    const fs::path file = dir / "mono.mp3";
    ASSERT_TRUE(writeMp3(file, 0.2, 22050, 1));
    auto stream = engine::detail::MusicStream::open(file.string(), {44100, 2, false}, -1);
    ASSERT_NE(stream, nullptr);
    std::vector<std::int16_t> out(44100 / 5 * 2 * 4); // four passes, stereo
    stream->read(reinterpret_cast<std::uint8_t*>(out.data()), int(out.size() * 2));
    const std::size_t window = 441 * 2;
    for (std::size_t from = window; from + window <= out.size(); from += window) {
        double sum = 0;
        for (std::size_t k = from; k < from + window; k += 2) {
            ASSERT_EQ(out[k], out[k + 1]) << "frame " << k / 2 << ": the sides differ";
            sum += double(out[k]) * out[k];
        }
        // The tone's RMS: a 0.125 full-scale sine (ffmpeg's) is some 2900.
        EXPECT_NEAR(std::sqrt(sum / (window / 2)), 2900, 400) << "10 ms from frame " << from / 2;
    }
}

TEST_F(AudioTest, StreamsOfMissingOrBrokenFilesDoNotOpen) {
    if (!engine::detail::MusicStream::available()) GTEST_SKIP() << "no stream decoder here";
    std::ofstream(dir / "broken.mp3") << "ID3 not really a sound";
    std::ofstream(dir / "empty.mp3");
    for (const char* name : {"missing.mp3", "broken.mp3", "empty.mp3"}) {
        SCOPED_TRACE(name);
        EXPECT_EQ(engine::detail::MusicStream::open((dir / name).string(), {44100, 2, false}, -1), nullptr);
    }
}

// The music as the game plays it: loaded as music, it holds its channel, fades and stops like any loop, and
// on the silent device a music file played twice is busy for twice its length on the game's clock.
TEST_F(AudioTest, MusicPlaysOnItsChannelLikeAnyLoop) {
    engine::Audio audio;
    ASSERT_TRUE(writeMp3(dir / "music.mp3", 1));
    std::ofstream(dir / "broken.mp3") << "ID3 not really a sound";
    const engine::SoundId music = audio.loadMusic((dir / "music.mp3").string());
    const engine::SoundId broken = audio.loadMusic((dir / "broken.mp3").string(), 7);
    EXPECT_EQ(audio.loadMusic((dir / "music.mp3").string()), music);
    EXPECT_TRUE(audio.isLoaded(music));
    EXPECT_FALSE(audio.isLoaded(broken));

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
    audio.update(3100);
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
    const fs::path file = dir / "loop.mp3";
    ASSERT_TRUE(writeMp3(file, 0.05));
    const fs::path output = dir / "output.raw";
    setenv("SDL_AUDIODRIVER", "disk", 1);
    setenv("SDL_DISKAUDIOFILE", output.c_str(), 1);
    engine::Options o;
    o.headless = false;
    engine::setOptions(o);
    {
        engine::Audio audio;
        // A window run opens the device beside its first frames: the driver is read by then.
        audio.awaitDevice();
        unsetenv("SDL_AUDIODRIVER");
        unsetenv("SDL_DISKAUDIOFILE");
        // (In a process whose shared mixer already plays on another device, that one is reused.)
        const char* driver = SDL_GetCurrentAudioDriver();
        if (!audio.audible() || !driver || std::string(driver) != "disk")
            GTEST_SKIP() << "no disk output in this process";
        ASSERT_EQ(audio.play(audio.loadMusic(file.string()), 4, -1), 4);
        std::this_thread::sleep_for(std::chrono::milliseconds(400));
    }
    // What the loop should sound like: the same stream read here, three passes and more.
    auto reference = engine::detail::MusicStream::open(file.string(), {44100, 2, false}, -1);
    ASSERT_NE(reference, nullptr);
    const std::size_t pass = std::size_t(std::lround(reference->lengthMs() * 44.1)) * 2;
    std::vector<std::int16_t> expected(pass * 4);
    reference->read(reinterpret_cast<std::uint8_t*>(expected.data()), int(expected.size() * 2));

    std::ifstream in(output, std::ios::binary);
    std::vector<std::int16_t> heard(fs::file_size(output) / 2);
    in.read(reinterpret_cast<char*>(heard.data()), std::streamsize(heard.size() * 2));
    // The loop begins where its first 2 ms are heard (after at most a piece of silence).
    auto startsHere = [&](std::size_t at) {
        return std::equal(expected.begin() + 8, expected.begin() + 176,
                          heard.begin() + std::ptrdiff_t(at + 8));
    };
    std::size_t start = 0;
    while (start + 176 < heard.size() && !startsHere(start))
        start += 2;
    ASSERT_LT(start, std::size_t(44100 / 10 * 2)) << "the loop did not start within 100 ms";
    ASSERT_GE(heard.size() - start, pass * 3) << "three passes, so two seams, in the output";
    for (std::size_t k = 0; k < pass * 3; ++k)
        ASSERT_EQ(heard[start + k], expected[k]) << "frame " << k / 2 % (pass / 2) << " of pass " << k / pass;
}

} // namespace
