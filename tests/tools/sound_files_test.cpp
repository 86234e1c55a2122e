// Every sound the game plays is generated, decodes, lasts a sensible time and never clips; the music loops
// join without a click, last long enough not to tire the ear, and sit under the effects in the mix.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>

#include "engine/audio.h"
#include "engine/detail/music_stream.h"
#include "engine/options.h"
#include "tests/tools/sound_decode.h"

namespace {

namespace fs = std::filesystem;
using velmi::test::decodeAudio;
using velmi::test::Decoded;

const fs::path kAudio = fs::path(VELMI_TEST_ASSETS_DIR) / "audio";

// The effects by the file names the game asks for, with what each must last.
struct EffectCase {
    const char* file;
    double minSeconds, maxSeconds;
};
const EffectCase kEffects[] = {
    {"Buy.mp3", 0.3, 2.0},
    {"click.mp3", 0.02, 0.3},
    {"DialogAvanti.mp3", 0.1, 1.0},
    {"exploNEW.mp3", 0.4, 2.5},
    {"exploNEW2.mp3", 0.6, 3.0},
    {"Game_Explo2.mp3", 0.3, 2.5},
    {"Game_Explo3.mp3", 0.3, 2.5},
    {"Game_PassaLivello.mp3", 1.0, 4.0},
    {"Game_sciolta1.mp3", 0.2, 2.0},
    {"Game_sciolta2.mp3", 0.2, 2.0},
    {"Game_sciolta3.mp3", 0.2, 2.0},
    {"Game_Select.mp3", 0.03, 0.5},
    {"Home_Bolle.mp3", 0.5, 2.5},
    {"Home_Credits.mp3", 0.8, 4.0},
    {"Home_UscitaWater.mp3", 0.5, 3.0},
    {"PLAYMenu.mp3", 0.2, 1.5},
    {"Sell.mp3", 0.3, 2.0},
    {"Shop_ApparizOggetti.mp3", 0.4, 2.5},
    {"defaultPLINshort.mp3", 0.2, 1.5},
    {"defaultPLINmedium.mp3", 0.3, 2.0},
    {"defaultPLINlong.mp3", 0.5, 3.0},
};
const char* const kMusic[] = {"Menu.mp3", "Game.mp3", "Boss.mp3"};

constexpr float kFullScale = 0.995f; // a decoded peak at or above this has clipped

TEST(SoundFiles, EveryEffectDecodesStartsAtOnceAndStaysBelowFullScale) {
    for (const auto& effect : kEffects) {
        SCOPED_TRACE(effect.file);
        fs::path path = kAudio / effect.file;
        ASSERT_TRUE(fs::exists(path));
        Decoded d = decodeAudio(path.string(), 1);
        ASSERT_TRUE(d.ok);
        double seconds = d.frames() / 44100.0;
        EXPECT_GE(seconds, effect.minSeconds);
        EXPECT_LE(seconds, effect.maxSeconds);
        float peak = velmi::test::peakOf(d);
        EXPECT_LT(peak, kFullScale);
        EXPECT_GT(peak, 0.25f) << "too quiet to hear over the music";
        // A sound marks a touch or a hit: it must be audible within its first 15 ms, not after a gap.
        EXPECT_GT(velmi::test::peakOf(d, 0, 661), 0.02f);
    }
}

TEST(SoundFiles, ChainChimesGrowWithTheChain) {
    double shortS = decodeAudio((kAudio / "defaultPLINshort.mp3").string(), 1).frames() / 44100.0;
    double mediumS = decodeAudio((kAudio / "defaultPLINmedium.mp3").string(), 1).frames() / 44100.0;
    double longS = decodeAudio((kAudio / "defaultPLINlong.mp3").string(), 1).frames() / 44100.0;
    EXPECT_LT(shortS, mediumS);
    EXPECT_LT(mediumS, longS);
}

TEST(SoundFiles, MusicLoopsAreLoudNeverClipAndHaveNoGapAtTheSeam) {
    for (const char* file : kMusic) {
        SCOPED_TRACE(file);
        Decoded d = decodeAudio((kAudio / file).string(), 2);
        ASSERT_TRUE(d.ok);
        double seconds = d.frames() / 44100.0;
        // A loop heard for a whole level (two minutes) should not come round more than about once.
        EXPECT_GE(seconds, 90.0);
        EXPECT_LE(seconds, 150.0);
        EXPECT_LT(velmi::test::peakOf(d), kFullScale);
        double overall = velmi::test::rmsDb(d);
        EXPECT_GT(overall, -30.0) << "music too quiet to carry a screen";
        // Encoder padding would show as a silent stretch at either end of the loop.
        const size_t edge = 882; // 20 ms
        EXPECT_GT(velmi::test::rmsDb(d, 0, edge), overall - 24);
        EXPECT_GT(velmi::test::rmsDb(d, d.frames() - edge, d.frames()), overall - 24);
    }
}

// Loudness as the ear takes it in over a short window: the RMS of each window, in dBFS.
std::vector<double> windowLoudness(const Decoded& d, size_t window) {
    std::vector<double> out;
    for (size_t from = 0; from + window <= d.frames(); from += window / 2)
        out.push_back(velmi::test::rmsDb(d, from, from + window));
    if (out.empty()) out.push_back(velmi::test::rmsDb(d));
    return out;
}

double median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

TEST(SoundFiles, EffectsStandAboutSixDecibelsOverTheMusic) {
    // An effect is heard at its loudest moment (50 ms); music by its typical level (400 ms windows).
    std::vector<double> effects;
    for (const auto& effect : kEffects) {
        auto loudness = windowLoudness(decodeAudio((kAudio / effect.file).string(), 1), 2205);
        effects.push_back(*std::max_element(loudness.begin(), loudness.end()));
    }
    double effect = median(effects);
    for (const char* file : kMusic) {
        SCOPED_TRACE(file);
        // Both speakers as they are: a mono effect plays at its full level on each of them.
        double music = median(windowLoudness(decodeAudio((kAudio / file).string(), 2), 17640));
        EXPECT_GE(effect - music, 4.0) << "effects " << effect << " dB, music " << music << " dB";
        EXPECT_LE(effect - music, 9.0) << "effects " << effect << " dB, music " << music << " dB";
    }
}

TEST(SoundFiles, MusicLoopsHaveSectionsOfContrastingWeight) {
    // A tune that is one phrase over and over keeps one weight; a theme with a lighter middle does not.
    for (const char* file : kMusic) {
        SCOPED_TRACE(file);
        auto loudness = windowLoudness(decodeAudio((kAudio / file).string(), 1), 441000); // 10 s
        auto [quietest, loudest] = std::minmax_element(loudness.begin(), loudness.end());
        EXPECT_GE(*loudest - *quietest, 2.0);
    }
}

TEST(SoundFiles, NoSoundSitsOffTheCentreLine) {
    std::vector<std::string> files(std::begin(kMusic), std::end(kMusic));
    for (const auto& effect : kEffects)
        files.push_back(effect.file);
    for (const auto& file : files) {
        SCOPED_TRACE(file);
        Decoded d = decodeAudio((kAudio / file).string(), 2);
        ASSERT_TRUE(d.ok);
        for (int c = 0; c < 2; ++c) {
            double sum = 0;
            for (size_t f = 0; f < d.frames(); ++f)
                sum += d.at(f, c);
            EXPECT_LT(std::fabs(sum / double(d.frames())), 0.002) << "channel " << c;
        }
    }
}

TEST(SoundFiles, MusicSeamStepIsLikeTheStepsAroundIt) {
    for (const char* file : kMusic) {
        SCOPED_TRACE(file);
        Decoded d = decodeAudio((kAudio / file).string(), 2);
        ASSERT_TRUE(d.ok);
        const size_t n = d.frames();
        const size_t window = 441; // 10 ms on each side of the seam
        ASSERT_GT(n, 2 * window);
        for (int c = 0; c < 2; ++c) {
            float largest = 0;
            for (size_t f = n - window; f + 1 < n; ++f)
                largest = std::max(largest, std::fabs(d.at(f + 1, c) - d.at(f, c)));
            for (size_t f = 0; f < window; ++f)
                largest = std::max(largest, std::fabs(d.at(f + 1, c) - d.at(f, c)));
            float seam = std::fabs(d.at(0, c) - d.at(n - 1, c));
            EXPECT_LE(seam, largest * 1.5f + 1e-3f) << "channel " << c;
        }
    }
}

TEST(SoundFiles, EverySoundLoadsThroughTheGamesMixer) {
    engine::Options options;
    options.headless = true; // the silent device
    engine::setOptions(options);
    engine::Audio audio;
    std::vector<std::string> files(std::begin(kMusic), std::end(kMusic));
    for (const auto& effect : kEffects)
        files.push_back(effect.file);
    for (const auto& file : files) {
        SCOPED_TRACE(file);
        engine::SoundId id = audio.load((kAudio / file).string());
        EXPECT_TRUE(audio.isLoaded(id));
    }
    // A music track plays on, looping, on its channel; so does one decoded as it plays.
    int channel = audio.play(audio.load((kAudio / "Menu.mp3").string()), 9, -1);
    EXPECT_EQ(channel, 9);
    EXPECT_TRUE(audio.isPlaying(9));
    for (const char* file : kMusic) {
        SCOPED_TRACE(file);
        engine::SoundId music = audio.loadMusic((kAudio / file).string());
        EXPECT_TRUE(audio.isLoaded(music));
        EXPECT_EQ(audio.play(music, 10, -1), 10);
        EXPECT_TRUE(audio.isPlaying(10));
    }
    audio.stopAll();
}

// The music as the game streams it: the first pass is the whole file as a whole decode gives it (no padding
// left at either end), and the second pass follows the first's last sample with the file's first.
TEST(SoundFiles, StreamedMusicIsTheWholeDecodeComingRound) {
    if (!engine::detail::MusicStream::available()) GTEST_SKIP() << "no stream decoder here";
    for (const char* file : kMusic) {
        SCOPED_TRACE(file);
        const std::string path = (kAudio / file).string();
        Decoded whole = decodeAudio(path, 2);
        ASSERT_TRUE(whole.ok);
        auto stream = engine::detail::MusicStream::open(path, {44100, 2, true}, -1);
        ASSERT_NE(stream, nullptr);
        EXPECT_NEAR(stream->lengthMs(), whole.frames() / 44.1, 50);
        const size_t after = 44100; // a second into the second pass
        std::vector<float> heard((whole.frames() + after) * 2);
        stream->read(reinterpret_cast<std::uint8_t*>(heard.data()), int(heard.size() * sizeof(float)));
        for (size_t k = 0; k < heard.size(); ++k)
            ASSERT_NEAR(heard[k], whole.samples[k % whole.samples.size()], 1e-4)
                << "frame " << k / 2 % whole.frames() << " of pass " << k / 2 / whole.frames();
    }
}

} // namespace
