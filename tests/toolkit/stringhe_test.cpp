// The string and geometry helpers of the screens.
#include "toolkit/lumo_util.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/random.h"

namespace velmi {
namespace {

using Pezzi = std::vector<std::string>;

// A text with n separators gives n + 1 pieces, so "a|" ends in an empty piece and an empty text
// gives one empty piece, not an empty list. The literal with \xA7 is written in two parts because
// a hex escape swallows all the hex digits after it: in one part, the 2 would be read as belonging
// to the escape.
TEST(SplitTest, PiecesBetweenSeparatorsEmptyOnesIncluded) {
    const struct {
        std::string testo;
        char separatore;
        Pezzi pezzi;
    } casi[] = {
        {"a||b", '|', {"a", "", "b"}},
        {"a|", '|', {"a", ""}},
        {"", '|', {""}},
        {"|", '|', {"", ""}},
        {"1-2-3", '-', {"1", "2", "3"}},
        {"Anna\xA7"
         "2\xA7",
         '\xA7',
         {"Anna", "2", ""}},
        {"nessun separatore", '@', {"nessun separatore"}},
        {"due  spazi", ' ', {"due", "", "spazi"}},
    };
    for (const auto& c : casi)
        EXPECT_EQ(split(c.testo, c.separatore), c.pezzi) << c.testo;
}

TEST(SplitTest, StopsAtTenThousandAndOnePieces) {
    std::string testo;
    // The loop writes 10005 numbers with a dash after each, which uncapped would come to 10006
    // pieces, the last one empty. The cap drops everything from "10002" on.
    for (int i = 1; i <= 10005; ++i)
        testo += std::to_string(i) + "-";
    const Pezzi pezzi = split(testo, '-');
    ASSERT_EQ(pezzi.size(), 10001u);
    EXPECT_EQ(pezzi.front(), "1");
    EXPECT_EQ(pezzi.back(), "10001"); // only the piece itself, nothing of what follows
}

// The width is a minimum: 12345 at width 4 keeps its five digits and 3 at width 0 stays "3". The
// text form counts characters and accepts letters, so "abcde" comes back unchanged.
TEST(To5NumTest, PadsWithLeadingZerosToTheWidth) {
    EXPECT_EQ(to5Num(7, 4), "0007");
    EXPECT_EQ(to5Num(45, 2), "45");
    EXPECT_EQ(to5Num(5, 2), "05");
    EXPECT_EQ(to5Num(12345, 4), "12345");
    EXPECT_EQ(to5Num(0, 4), "0000");
    EXPECT_EQ(to5Num("7", 4), "0007");
    EXPECT_EQ(to5Num("abcde", 4), "abcde");
    EXPECT_EQ(to5Num(3, 0), "3");
}

// The points 0,0 and 3,4 are exactly 5 apart, so radius 5 fails and 5.0001 passes. Radius 0 holds
// nothing, not even its own centre. The row with radius -5 is there for a comparison of squares:
// the squared distance 2 is below 25, yet the answer must be false.
TEST(HitTestPointTest, TrueOnlyStrictlyInsideTheRadius) {
    const struct {
        double x1, y1, x2, y2, raggio;
        bool dentro;
    } casi[] = {
        {0, 0, 3, 4, 5, false}, // exactly the radius apart
        {0, 0, 3, 4, 5.0001, true}, {10, 10, 10, 10, 1, true}, {10, 10, 10, 10, 0, false},
        {-3, 0, 3, 0, 6, false},    {-3, 0, 2.9, 0, 6, true},  {0, 0, 1, 1, -5, false},
    };
    for (const auto& c : casi)
        EXPECT_EQ(hitTestPoint(c.x1, c.y1, c.x2, c.y2, c.raggio), c.dentro)
            << c.x1 << "," << c.y1 << " - " << c.x2 << "," << c.y2 << " r " << c.raggio;
}

// The codes sit on the edges of the encoded lengths: 127 is the last of one byte, 2047 the last of
// two, 2048 the first of three and 65535 the last of three. 0x20AC splits into the bit groups
// 0010, 000010 and 101100, which give E2 82 AC. Anything past 65535, a surrogate such as 0xD800 or
// a negative code gives an empty string.
TEST(CodeToUTF8Test, EncodesUpToThreeBytes) {
    const struct {
        long long codice;
        std::string utf8;
    } casi[] = {
        {65, "A"},
        {127, "\x7F"},
        {232, "\xC3\xA8"},
        {2047, "\xDF\xBF"},
        {2048, "\xE0\xA0\x80"},
        {0x20AC, "\xE2\x82\xAC"},
        {65535, "\xEF\xBF\xBF"},
        {65536, ""},
        {0xD800, ""},
        {-1, ""},
    };
    for (const auto& c : casi)
        EXPECT_EQ(CodeToUTF8(c.codice), c.utf8) << c.codice;
}

// A lone vowel byte grows to two, as E8 becomes C3 A8, but a byte that belongs to a whole UTF-8
// character stays. The first letter of Ștefan is C8 98, and C8 alone would be a vowel. E8 80 is
// the opposite case: E8 announces three bytes and just two are there, so it counts as a vowel.
TEST(CodificaUTF8Test, Latin1VowelsBecomeUtf8AndUtf8IsLeftAlone) {
    const struct {
        std::string testo, atteso;
    } casi[] = {
        {"\xE8", "\xC3\xA8"},                                 // è
        {"citt\xE0 perch\xE9", "citt\xC3\xA0 perch\xC3\xA9"}, // à é among plain letters
        {"\xC0\xC1\xC8\xC9\xCC\xCD\xD2\xD3\xD9\xDA",
         "\xC3\x80\xC3\x81\xC3\x88\xC3\x89\xC3\x8C\xC3\x8D\xC3\x92\xC3\x93"
         "\xC3\x99\xC3\x9A"},
        {"\xEC\xF2\xF9", "\xC3\xAC\xC3\xB2\xC3\xB9"},
        {"Привет, как дела?", "Привет, как дела?"},
        {"Çiçek, ğüşıöİ", "Çiçek, ğüşıöİ"},
        {"città – già… l’ultima", "città – già… l’ultima"},
        {"Ștefan", "Ștefan"},         // a lead byte of the list, inside a whole character
        {"i\xCC\x87", "i\xCC\x87"},   // a combining dot above
        {"\xE8\x80", "\xC3\xA8\x80"}, // a lone vowel byte before a stray continuation
        {"\xA7 stays", "\xA7 stays"}, // the profile separator is no vowel
    };
    for (const auto& c : casi) {
        EXPECT_EQ(CodificaUTF8(c.testo), c.atteso) << c.testo;
        // Text that has already been converted may pass through again, so a second pass must not
        // encode the result of the first.
        EXPECT_EQ(CodificaUTF8(CodificaUTF8(c.testo)), c.atteso) << "twice: " << c.testo;
    }
}

// The offsets are 3 and -4, hence 5 whichever group comes first; the sign of an offset must not
// matter.
TEST(CalcolaDistanzaTest, EuclideanDistanceBetweenPositions) {
    auto a = std::make_shared<engine::Group>();
    auto b = std::make_shared<engine::Group>();
    a->x = 1;
    a->y = 2;
    b->x = 4;
    b->y = -2;
    EXPECT_DOUBLE_EQ(calcolaDistanza(*a, *b), 5);
    EXPECT_DOUBLE_EQ(calcolaDistanza(*b, *a), 5);
    EXPECT_DOUBLE_EQ(calcolaDistanza(*a, *a), 0);
}

// Random bytes, as a damaged file or a stray paste might hold: the conversion only ever adds bytes, and a
// second pass changes nothing.
TEST(CodificaUTF8Test, RandomBytesConvertOnceAndForAll) {
    engine::Random casuale(20240601);
    // These are 16 bytes, and the index drawn below runs from 0 to 15. A byte added here needs a
    // wider range there, or it will not be drawn.
    const std::string vocali = "\xE0\xE8\xE9\xEC\xF2\xF9\xC0\xC1\xC8\xC9\xCC\xCD\xD2\xD3\xD9\xDA";
    for (int prova = 0; prova < 2000; ++prova) {
        std::string testo;
        const int lunghezza = casuale.integer(0, 24);
        for (int i = 0; i < lunghezza; ++i) {
            // Mostly bytes near the vowels and the continuation range, where the mistakes would be.
            const int scelta = casuale.integer(0, 3);
            // Of the four draws, 0 gives a vowel byte, 1 a continuation byte, and both 2 and 3 any
            // byte at all. Vowels followed by too few or too many continuation bytes therefore
            // turn up often.
            if (scelta == 0)
                testo += vocali[static_cast<std::size_t>(casuale.integer(0, 15))];
            else if (scelta == 1)
                testo += static_cast<char>(casuale.integer(0x80, 0xBF));
            else
                testo += static_cast<char>(casuale.integer(0, 255));
        }
        // One pass must reach a fixed point, whatever the bytes. ASSERT stops at the first string
        // that fails, and PrintToString shows it with its unprintable bytes escaped.
        const std::string una = CodificaUTF8(testo);
        ASSERT_EQ(CodificaUTF8(una), una) << ::testing::PrintToString(testo);
        ASSERT_GE(una.size(), testo.size());
    }
}

} // namespace
} // namespace velmi
