// The three music loops sound in the moods they are for: the menu and game tunes in a major key, the boss
// tune in a minor one. The key is found the way a listener's ear finds it: from how much each of the twelve
// pitch classes sounds over the whole loop, matched against the major and minor key profiles.
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <filesystem>
#include <numbers>

#include "tests/tools/sound_decode.h"

namespace {

namespace fs = std::filesystem;

struct Key {
    int tonic; // pitch class, 0 = C
    bool minor;
};

// Energy of each pitch class, summed over notes C2..C7 with a Goertzel filter on every other window.
std::array<double, 12> pitchClassEnergy(const velmi::test::Decoded& d) {
    std::array<double, 12> energy{};
    const size_t window = 8192;
    for (size_t start = 0; start + window <= d.frames(); start += 2 * window) {
        for (int midi = 36; midi <= 96; ++midi) {
            double f = 440.0 * std::pow(2.0, (midi - 69) / 12.0);
            double coeff = 2 * std::cos(2 * std::numbers::pi * f / 44100.0);
            double s1 = 0, s2 = 0;
            for (size_t i = 0; i < window; ++i) {
                double hann = 0.5 - 0.5 * std::cos(2 * std::numbers::pi * i / window);
                double s = d.at(start + i, 0) * hann + coeff * s1 - s2;
                s2 = s1;
                s1 = s;
            }
            energy[midi % 12] += std::sqrt(std::max(0.0, s1 * s1 + s2 * s2 - coeff * s1 * s2));
        }
    }
    return energy;
}

double correlation(const std::array<double, 12>& a, const std::array<double, 12>& b) {
    double ma = 0, mb = 0;
    for (int i = 0; i < 12; ++i)
        ma += a[i] / 12, mb += b[i] / 12;
    double num = 0, da = 0, db = 0;
    for (int i = 0; i < 12; ++i) {
        num += (a[i] - ma) * (b[i] - mb);
        da += (a[i] - ma) * (a[i] - ma);
        db += (b[i] - mb) * (b[i] - mb);
    }
    return num / std::sqrt(da * db);
}

// The Krumhansl-Kessler key profiles.
Key keyOf(const std::array<double, 12>& energy) {
    const std::array<double, 12> major = {6.35, 2.23, 3.48, 2.33, 4.38, 4.09,
                                          2.52, 5.19, 2.39, 3.66, 2.29, 2.88};
    const std::array<double, 12> minor = {6.33, 2.68, 3.52, 5.38, 2.60, 3.53,
                                          2.54, 4.75, 3.98, 2.69, 3.34, 3.17};
    Key best{0, false};
    double bestScore = -2;
    for (int tonic = 0; tonic < 12; ++tonic) {
        for (bool isMinor : {false, true}) {
            std::array<double, 12> profile{};
            for (int i = 0; i < 12; ++i)
                profile[(tonic + i) % 12] = (isMinor ? minor : major)[i];
            double score = correlation(energy, profile);
            if (score > bestScore) bestScore = score, best = {tonic, isMinor};
        }
    }
    return best;
}

TEST(MusicKey, MenuAndGameAreMajorTheBossIsMinor) {
    struct Case {
        const char* file;
        bool minor;
    } cases[] = {{"Menu.mp3", false}, {"Game.mp3", false}, {"Boss.mp3", true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.file);
        auto d = velmi::test::decodeAudio((fs::path(VELMI_TEST_ASSETS_DIR) / "audio" / c.file).string(), 1);
        ASSERT_TRUE(d.ok);
        Key key = keyOf(pitchClassEnergy(d));
        EXPECT_EQ(key.minor, c.minor) << "heard tonic " << key.tonic;
    }
}

} // namespace
