/*
 * Checks the random generator through cases that each build their own generators from literal
 * seeds, so no case depends on draws made in another. They cover repeatability and reseeding, one
 * exact recorded sequence, the bounds of integer draws and the range of real draws. A draw moves
 * the generator on, so the order and number of calls within a case decide which values it sees.
 */
#include "engine/random.h"

#include <gtest/gtest.h>

#include <climits>
#include <set>
#include <vector>

namespace {

std::vector<double> draws(std::uint64_t seed) {
    engine::Random r(seed);
    std::vector<double> out;
    for (int i = 0; i < 50; ++i)
        out.push_back(r.integer(-99, 0));
    for (int i = 0; i < 50; ++i)
        out.push_back(r.real());
    return out;
}

TEST(Random, SameSeedGivesSameSequenceAndReseedStartsOver) {
    EXPECT_EQ(draws(42), draws(42));
    EXPECT_NE(draws(42), draws(43));

    engine::Random r(7);
    int first = r.integer(1, 1000000);
    // This second draw moves the generator further from its start, so the reseed has something to
    // undo.
    r.integer(1, 1000000);
    r.reseed(7);
    EXPECT_EQ(r.integer(1, 1000000), first);
}

TEST(Random, SequenceIsFixedForASeed) {
    // Recorded sessions replay only while these numbers stay the same across builds, libraries and machines.
    engine::Random r(2024);
    std::vector<int> got;
    for (int i = 0; i < 6; ++i)
        got.push_back(r.integer(1, 100));
    EXPECT_EQ(got, (std::vector<int>{75, 70, 82, 15, 13, 78}));
    EXPECT_DOUBLE_EQ(r.real(), 0.93645074038532061);
}

TEST(Random, IntegersStayInTheClosedRangeAndReachBothEnds) {
    struct Case {
        int low, high;
    };
    for (Case c : {Case{1, 6}, Case{-99, 0}, Case{6, 1}, Case{5, 5}, Case{INT_MIN, INT_MIN + 2},
                   Case{INT_MAX - 2, INT_MAX}}) {
        engine::Random r(99);
        // Bounds may come in either order: Case{6, 1} must behave as 1..6.
        int low = std::min(c.low, c.high), high = std::max(c.low, c.high);
        std::set<int> seen;
        for (int i = 0; i < 2000; ++i) {
            int v = r.integer(c.low, c.high);
            ASSERT_GE(v, low) << c.low << ".." << c.high;
            ASSERT_LE(v, high) << c.low << ".." << c.high;
            seen.insert(v);
        }
        // One distinct value for each integer in the range, so 100 for -99..0; 2000 draws leave
        // ample room to meet them all.
        EXPECT_EQ(seen.size(), static_cast<size_t>(high - low + 1)) << c.low << ".." << c.high;
    }
    engine::Random wide(3);
    for (int i = 0; i < 1000; ++i)
        (void)wide.integer(INT_MIN, INT_MAX); // the full span must not overflow
}

TEST(Random, RealsAreInTheHalfOpenUnitRangeAndSpreadOverIt) {
    engine::Random r(5);
    int below = 0;
    for (int i = 0; i < 10000; ++i) {
        double v = r.real();
        ASSERT_GE(v, 0.0);
        ASSERT_LT(v, 1.0);
        below += v < 0.5;
    }
    // For 10000 fair halves the standard deviation is 50, so 300 allows six of them.
    EXPECT_NEAR(below, 5000, 300);
    double scaled = r.real(10, 20);
    EXPECT_GE(scaled, 10);
    EXPECT_LT(scaled, 20);
}

} // namespace
