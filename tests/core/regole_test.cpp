// Worlds opening by stars, Tidora, level results, magic points and badges.
#include "tests/core/documenti.h"

#include "core/archivio.h"
#include "core/formati.h"
#include "core/regole.h"
#include "engine/runtime.h"

namespace velmi {
namespace {

using Regole = DocumentiFreschi;

// Puts n stars into world w, three per level from level 1 on and the rest into the next level.
void stelleNelMondo(int w, int n) {
    for (int l = 1; l <= kLivelli; ++l)
        G.livelliStelle[w][l] = 0;
    // With n = 20, levels 1 to 6 get three stars and level 7 the remaining two; n then drops to -1
    // and ends the loop. n must not exceed 60, which is what the 20 levels can hold.
    for (int l = 1; n > 0; ++l, n -= 3)
        G.livelliStelle[w][l] = n >= 3 ? 3 : n;
}

TEST_F(Regole, WorldsOpenAtTwentyStarsAWorldBefore) {
    struct Caso {
        int stelle[6];
        int mondo;
        bool aperto;
    };
    // World 2 needs 20 stars and world 6 needs 100, summed over the worlds before: 60 + 39 = 99
    // stays closed, 60 + 40 opens it.
    const Caso casi[] = {
        {{19, 0, 0, 0, 0, 0}, 2, false},
        {{20, 0, 0, 0, 0, 0}, 2, true},
        {{60, 39, 0, 0, 0, 0}, 6, false},
        {{60, 40, 0, 0, 0, 0}, 6, true}, // however the hundred are spread
        {{20, 20, 20, 20, 19, 0}, 6, false},
        {{20, 20, 20, 20, 20, 0}, 6, true},
        {{0, 0, 0, 0, 0, 0}, 1, true},
        // World 7 wants every world 1-6 in its Tidora state, not a total.
        {{60, 60, 0, 0, 0, 0}, 7, false},
        {{60, 20, 20, 20, 19, 20}, 7, false},
        {{20, 20, 20, 20, 20, 20}, 7, true},
    };
    for (const auto& c : casi) {
        for (int w = 1; w <= 6; ++w)
            stelleNelMondo(w, c.stelle[w - 1]);
        EXPECT_EQ(mondoAttivoFC(c.mondo), c.aperto) << "world " << c.mondo << " with " << c.stelle[0];
    }
}

// aggiornaMondi is not idempotent: each call adds one to a counter for every open world from 2 on,
// so the second call doubles 5 and 1 to 10 and 2.
TEST_F(Regole, EveryEvaluationOfAnOpenWorldCountsAndSaves) {
    for (int w = 1; w <= 6; ++w)
        stelleNelMondo(w, 20);
    aggiornaMondi();
    EXPECT_EQ(G.badgeDati[8], 5);  // worlds 2-6
    EXPECT_EQ(G.badgeDati[23], 1); // world 7
    aggiornaMondi();
    EXPECT_EQ(G.badgeDati[8], 10);
    EXPECT_EQ(G.badgeDati[23], 2);
    EXPECT_TRUE(G.badge[23]);
    EXPECT_EQ(G.puntiStella, 120);
    // Twenty stars spread by stelleNelMondo touch seven levels: six with three stars and one with
    // two.
    EXPECT_EQ(G.livelliFiniti[1], 7);
    for (int w = 1; w <= 7; ++w)
        EXPECT_TRUE(G.mondiAttivi[w]) << w;
    for (int w = 1; w <= 6; ++w)
        EXPECT_TRUE(G.tidora[w]) << w;
    const auto salvato = leggiTestoProgresso(leggi(nomeFileDati(1)));
    ASSERT_TRUE(salvato);
    // The parsed list starts at index 0, so entry 7 is counter 8 of G.
    EXPECT_EQ(salvato->badgeDati[7], 10);
}

TEST_F(Regole, CompletionInPercent) {
    // Stars out of 60, rounded to the nearest whole percent: 31 / 60 = 51.67 gives 52, and 1 / 60
    // = 1.67 gives 2.
    const std::pair<int, int> casi[] = {{0, 0}, {31, 52}, {30, 50}, {1, 2}, {60, 100}};
    for (const auto& [stelle, percento] : casi) {
        stelleNelMondo(3, stelle);
        EXPECT_EQ(calcolaPercentule(3), percento) << stelle;
    }
}

TEST_F(Regole, AResultIsKeptOnlyWithMoreStarsAndAHigherScore) {
    struct Caso {
        int punti, stelle;
        int stelleDopo, puntiDopo;
    };
    // Each case starts from a stored 2-star result of 2500.
    const Caso casi[] = {
        {3100, 3, 3, 3100}, {2900, 2, 2, 2500}, // a better score with the same stars
        {2400, 3, 2, 2500},                     // more stars with a lower score
        {2500, 3, 2, 2500},                     // more stars with the same score
        {0, 0, 2, 2500},
    };
    for (const auto& c : casi) {
        G.livelliStelle[1][5] = 2;
        G.livelliPunti[1][5] = 2500;
        salvaDatiFineGioco(1, 5, c.punti, c.stelle);
        EXPECT_EQ(G.livelliStelle[1][5], c.stelleDopo) << c.punti;
        EXPECT_EQ(G.livelliPunti[1][5], c.puntiDopo) << c.punti;
    }
    const auto salvato = leggiTestoProgresso(leggi(nomeFileDati(1)));
    ASSERT_TRUE(salvato);
    EXPECT_EQ(salvato->righeStelle[0][5], 2);

    // A level without stars takes its first at any score: the bonus game's star for 0 points keeps the levels
    // after it open on the level map.
    G.livelliStelle[1][7] = G.livelliPunti[1][7] = 0;
    salvaDatiFineGioco(1, 7, 0, 1);
    EXPECT_EQ(G.livelliStelle[1][7], 1);
    EXPECT_EQ(G.livelliPunti[1][7], 0);
    salvaDatiFineGioco(1, 7, 0, 2); // more stars, but no higher score now that it has stars
    EXPECT_EQ(G.livelliStelle[1][7], 1);
}

TEST_F(Regole, ReachingTidoraCountsOnceForTheWorld) {
    // The 18 stars fill levels 1 to 6 and leave level 10 empty, so its 2 stars bring the world to
    // exactly 20. Level 11 then raises it to 23, and the counters must not move again.
    stelleNelMondo(4, 18);
    aggiornaMondi();
    salvaDatiFineGioco(4, 10, 3000, 2);
    EXPECT_TRUE(G.tidora[4]);
    EXPECT_EQ(G.badgeDati[6], 1);
    EXPECT_EQ(G.badgeDati[20], 1);
    EXPECT_TRUE(G.badge[6]);
    salvaDatiFineGioco(4, 11, 3000, 3);
    EXPECT_EQ(G.badgeDati[6], 1);
    EXPECT_EQ(G.badgeDati[20], 1);
    // The last world has no Tidora state.
    stelleNelMondo(7, 19);
    salvaDatiFineGioco(7, 19, 3000, 3);
    EXPECT_EQ(G.badgeDati[6], 1);
}

TEST_F(Regole, BadgeThresholds) {
    const int soglie[31] = {0, 1, 1, 1, 1, 1, 1, 25000, 1,  50, 1, 6,  500, 100, 1000, 1,
                            5, 1, 1, 1, 1, 1, 1, 1,     50, 2,  1, 25, 1,   1,   1};
    for (int i = 1; i <= kBadge; ++i) {
        EXPECT_EQ(sogliaBadge(i), soglie[i]) << i;
        G = Globali{};
        // A badge with threshold 1 has no positive count below it to try. The others are brought
        // to one short and then completed: badge 12 stands at 499, unearned, and the next 1 makes
        // 500.
        if (soglie[i] > 1) {
            aggiornaBadge(i, soglie[i] - 1);
            EXPECT_FALSE(G.badge[i]) << i;
        }
        aggiornaBadge(i, 1);
        EXPECT_TRUE(G.badge[i]) << i;
        EXPECT_EQ(G.badgeDati[i], soglie[i]) << i;
    }
}

TEST_F(Regole, ZeroOnlyReevaluatesAndEarnedBadgesStay) {
    // Writing the counter directly leaves the badge unset; the call with 0 then compares 900 with
    // the threshold of 500 and grants it. Dropping the counter to 0 afterwards does not take it
    // back.
    G.badgeDati[12] = 900;
    aggiornaBadge(12, 0);
    EXPECT_TRUE(G.badge[12]);
    EXPECT_EQ(G.badgeDati[12], 900);
    G.badgeDati[12] = 0;
    aggiornaBadge(12, 0);
    EXPECT_TRUE(G.badge[12]);
    EXPECT_TRUE(esiste(nomeFileDati(1)));
    EXPECT_TRUE(esiste(kFileBlocchi));
}

TEST_F(Regole, CountersStopAtTheLargestStoredValue) {
    // The sum would be 2147484000, 353 past the largest int, so the counter is clamped. The saved
    // file must still parse, since the reader refuses numbers beyond an int.
    G.badgeDati[7] = 2147483000;
    aggiornaBadge(7, 1000);
    EXPECT_EQ(G.badgeDati[7], 2147483647);
    ASSERT_TRUE(leggiTestoProgresso(leggi(nomeFileDati(1))));
}

TEST_F(Regole, TheSixteenthDifferentObjectCountsForTheCollection) {
    for (int o = 1; o <= 15; ++o)
        controlla16Shop(o);
    // A repeat while 15 different objects are held does not count. Once the sixteenth is in, a
    // further call does, even for object 5 again, while counters 31 to 46 stay at 1.
    controlla16Shop(3);
    EXPECT_EQ(G.badgeDati[13], 0);
    controlla16Shop(16);
    EXPECT_EQ(G.badgeDati[13], 1);
    controlla16Shop(5);
    EXPECT_EQ(G.badgeDati[13], 2);
    for (int i = 31; i <= 46; ++i)
        EXPECT_EQ(G.badgeDati[i], 1) << i;
}

TEST_F(Regole, UnlockFlagsFollowTheirLevels) {
    struct Caso {
        int w, l;
        bool Globali::*flag;
    };
    const Caso casi[] = {{1, 8, &Globali::bomba1},           {2, 1, &Globali::palleRoccia},
                         {2, 16, &Globali::tesoro},          {3, 16, &Globali::bomba2},
                         {4, 8, &Globali::pallaMulticolore}, {4, 16, &Globali::bombaColore},
                         {5, 1, &Globali::palleGhiacciate},  {6, 1, &Globali::bomba3}};
    for (const auto& c : casi) {
        G = Globali{};
        G.livelliStelle[c.w][c.l] = 1;
        controllaAbilitazioni();
        // Comparing addresses singles out the case under test, so its flag must be set and the
        // other seven still clear.
        for (const auto& altro : casi)
            EXPECT_EQ(G.*altro.flag, &altro == &c) << c.w << "-" << c.l;
    }
}

TEST_F(Regole, NumbersOutsideTheTablesAreRefusedAndReported) {
    // The error count is a running total, so only its increase is checked. The absent progress
    // file at the end shows that the refused calls saved nothing.
    const int prima = engine::contractErrors();
    aggiornaBadge(0, 5);
    aggiornaBadge(47, 5);
    controlla16Shop(17);
    salvaDatiFineGioco(8, 1, 3000, 3);
    salvaDatiFineGioco(1, 21, 3000, 3);
    EXPECT_EQ(calcolaStelleMondo(0), 0);
    EXPECT_FALSE(mondoAttivoFC(8));
    EXPECT_GT(engine::contractErrors(), prima);
    const Globali nuovo;
    EXPECT_EQ(G.badgeDati, nuovo.badgeDati);
    EXPECT_EQ(G.livelliStelle, nuovo.livelliStelle);
    EXPECT_FALSE(esiste(nomeFileDati(1)));
}

TEST_F(Regole, MagicPointsAreSaved) {
    aggiornaPuntiMagia(1250);
    // A new Globali starts with 500 magic points, hence 500 + 1250.
    EXPECT_EQ(G.puntiMagia, 1750);
    const auto salvato = leggiTestoProgresso(leggi(nomeFileDati(1)));
    ASSERT_TRUE(salvato);
    EXPECT_EQ(salvato->puntiMagia, 1750);
}

} // namespace
} // namespace velmi
