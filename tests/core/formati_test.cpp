// The bytes of the profile list and the progress file.
#include <gtest/gtest.h>

#include "core/formati.h"

namespace velmi {
namespace {

Progresso progressoNuovo() {
    const Globali g;
    return {g.livelliStelle, g.livelliPunti, g.oggettiShop, g.badgeDati, g.puntiMagia, g.puntiStella};
}

std::string ripeti(const std::string& v, int n, char sep) {
    std::string out;
    for (int i = 0; i < n; ++i)
        out += (i ? std::string(1, sep) : "") + v;
    return out;
}

TEST(FormatoBlocchi, ThreeEmptySlotsAreEightBytes) {
    EXPECT_EQ(scriviBlocchi(Blocchi{}), std::string("|1\xA7|1\xA7|1"));
}

TEST(FormatoBlocchi, ReadsEveryWellFormedList) {
    struct Caso {
        std::string testo;
        Blocchi atteso;
    };
    const Caso casi[] = {
        {"|1\xA7|1\xA7|1", {}},
        {"Anna|3\xA7Luca|2\xA7|1", {{{{"Anna", 3}, {"Luca", 2}, {"", 1}}}}},
        // UTF-8 letters whose second byte is 167 stay inside the name.
        {"\xC3\x87i\xC3\xA7"
         "ek|3\xA7\xD0\xA7"
         "ayka|2\xA7|1",
         {{{{"\xC3\x87i\xC3\xA7"
             "ek",
             3},
            {"\xD0\xA7"
             "ayka",
             2},
            {"", 1}}}}},
        // A name beside state 1 is kept, as the list wrote it after a deletion.
        {"Anna|1\xA7|1\xA7"
         "Bo|3",
         {{{{"Anna", 1}, {"", 1}, {"Bo", 3}}}}},
        // Records past the third were never read and still are not.
        {"a|1\xA7"
         "b|2\xA7"
         "c|3\xA7"
         "d|2",
         {{{{"a", 1}, {"b", 2}, {"c", 3}}}}},
    };
    for (const auto& c : casi) {
        const auto letto = leggiTestoBlocchi(c.testo);
        ASSERT_TRUE(letto) << c.testo;
        EXPECT_EQ(*letto, c.atteso) << c.testo;
    }
}

TEST(FormatoBlocchi, NamesHoldingByte167SurviveTheRoundTrip) {
    const Blocchi b{{{{"\xC3\x87i\xC3\xA7"
                       "ek",
                       2},
                      {"\xD0\xA7"
                       "\xD0\xB0\xD0\xB9\xD0\xBA\xD0\xB0",
                       3},
                      {"", 1}}}};
    const auto letto = leggiTestoBlocchi(scriviBlocchi(b));
    ASSERT_TRUE(letto);
    EXPECT_EQ(*letto, b);
}

TEST(FormatoBlocchi, DamagedListsReadAsAbsent) {
    const std::string casi[] = {
        "",
        "|1\xA7|1",           // two records
        "|1\xA7|1\xA7",       // third record empty
        "|1\xA7|4\xA7|1",     // state out of range
        "|1\xA7|x\xA7|1",     // state not a number
        "|1\xA7|12\xA7|1",    // more than one digit
        "Anna1\xA7|1\xA7|1",  // no "|"
        "|1\xA7|1\xA7|1junk", // trailing bytes
        std::string("\0\x01\xff\xfe", 4),
        std::string(100 * 1024, '|'),
    };
    for (const auto& c : casi)
        EXPECT_FALSE(leggiTestoBlocchi(c)) << c.substr(0, 40);
}

TEST(FormatoProgresso, DefaultProgressIs673Bytes) {
    const std::string zeri = ripeti("0", 140, '-');
    const std::string atteso = zeri + "@" + zeri + "@0|0|-1|-1|-1|-1@" + ripeti("0", 46, '|') + "@500@0";
    const std::string scritto = scriviProgresso(progressoNuovo());
    EXPECT_EQ(scritto.size(), 673u);
    EXPECT_EQ(scritto, atteso);
}

TEST(FormatoProgresso, RoundTripKeepsEveryValueAndLockedSlots) {
    Progresso p = progressoNuovo();
    p.livelliStelle[1][1] = 3;
    p.livelliStelle[7][20] = 2;
    p.livelliPunti[1][1] = 3100;
    p.livelliPunti[7][20] = 2147483647;
    p.oggettiShop = {{16, 0, 7, -1, 0, -1}};
    p.badgeDati[12] = 4321;
    p.badgeDati[46] = 1;
    p.puntiMagia = 0;
    p.puntiStella = 5;
    const auto letto = leggiTestoProgresso(scriviProgresso(p));
    ASSERT_TRUE(letto);
    Progresso q = progressoNuovo();
    applicaProgresso(*letto, q);
    EXPECT_EQ(q.livelliStelle, p.livelliStelle);
    EXPECT_EQ(q.livelliPunti, p.livelliPunti);
    EXPECT_EQ(q.oggettiShop, p.oggettiShop);
    EXPECT_EQ(q.badgeDati, p.badgeDati);
    EXPECT_EQ(q.puntiMagia, 0);
    EXPECT_EQ(q.puntiStella, 5);
}

TEST(FormatoProgresso, ShortListsChangeOnlyWhatTheyHold) {
    // 25 star values: one complete world, the trailing five dropped; two slots and three counters.
    const std::string testo = ripeti("1", 25, '-') + "@" + ripeti("7", 20, '-') + "@5|-1@1|2|3@42@9";
    const auto letto = leggiTestoProgresso(testo);
    ASSERT_TRUE(letto);
    Progresso p = progressoNuovo();
    p.livelliStelle[2][1] = 2;
    p.badgeDati[4] = 8;
    applicaProgresso(*letto, p);
    EXPECT_EQ(p.livelliStelle[1][20], 1);
    EXPECT_EQ(p.livelliStelle[2][1], 2);
    EXPECT_EQ(p.livelliPunti[1][5], 7);
    EXPECT_EQ(p.oggettiShop[1], 5);
    EXPECT_EQ(p.oggettiShop[2], -1);
    EXPECT_EQ(p.oggettiShop[3], -1); // untouched default
    EXPECT_EQ(p.badgeDati[3], 3);
    EXPECT_EQ(p.badgeDati[4], 8);
    EXPECT_EQ(p.puntiMagia, 42);
    EXPECT_EQ(p.puntiStella, 9);
}

TEST(FormatoProgresso, DamagedFilesReadAsAbsent) {
    const std::string zeri = ripeti("0", 140, '-');
    const std::string buoni = "@0|0|-1|-1|-1|-1@" + ripeti("0", 46, '|') + "@500@0";
    const std::string casi[] = {
        "",
        zeri + "@" + zeri + "@0|0@1@500",                // five fields
        "4-" + zeri.substr(2) + "@" + zeri + buoni,      // a star above 3
        "x-" + zeri.substr(2) + "@" + zeri + buoni,      // not a number
        zeri + "--0@" + zeri + buoni,                    // an empty value
        zeri + "@" + zeri + "@0|0|-2|-1|-1|-1@0@500@0",  // slot below -1
        zeri + "@" + zeri + "@0|17|-1|-1|-1|-1@0@500@0", // slot above 16
        zeri + "@" + zeri + "@0|0@-3@500@0",             // negative counter
        zeri + "@" + zeri + "@0|0@0@99999999999@0",      // magic points past an int
        zeri + "@" + zeri + "@0|0@0@ 500@0",             // a space
        zeri + "@" + zeri + "@0|0@0@500@",               // empty last field
        std::string("\x01\x02@\x00@@@@", 9),
        std::string(10 * 1024 * 1024, '0'),
    };
    for (const auto& c : casi)
        EXPECT_FALSE(leggiTestoProgresso(c)) << c.substr(0, 60);
}

} // namespace
} // namespace velmi
