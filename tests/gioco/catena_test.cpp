// Drawing and releasing chains with the finger on a still field laid out by hand.
#include <gtest/gtest.h>

#include <algorithm>

#include "core/globali.h"
#include "tests/gioco/livello.h"

namespace velmi::test {
namespace {

using namespace gioco;

// Checks how a chain is drawn, shortened, refused and released, and what each release leaves in
// the score, the sounds, the badges and the physics. The fixture builds a fresh world 1 level for
// each test, and the tests lay a row of pieces, turn it into a finger path and drag along it. They
// then read the level's state and the global G. Some drags keep the finger down, so that the chain
// can be inspected before the release settles it. A last group covers the push that cleared pieces
// give their neighbours.
class Catena : public ::testing::Test {
  protected:
    Catena() : lv(1, 1) {
        lv.campoFermo();
        // Reading the sounds also empties the list, so this throws away what the level's start
        // played and leaves each test only its own.
        lv.suoni();
        x0 = (lv.s().a + lv.s().b) / 2 - 200;
    }
    // Pieces of one shape in a row, `passo` apart.
    std::vector<PezzoPtr> fila(int quanti, int lati, double passo = 80, double y = 400) {
        // Pieces come back left to right, so the same order serves as the finger's path. The
        // caller's pointers also keep a piece usable after the level has dropped it.
        std::vector<PezzoPtr> out;
        for (int i = 0; i < quanti; ++i)
            out.push_back(lv.metti(lati, kNormale, x0 + i * passo, y));
        return out;
    }
    // Takes the positions once, as copies: the path stays where the pieces stood even if they move
    // or go later.
    static std::vector<engine::Vec2> centri(const std::vector<PezzoPtr>& pezzi) {
        std::vector<engine::Vec2> out;
        for (const auto& p : pezzi)
            out.push_back({p->x(), p->y()});
        return out;
    }
    Livello lv;
    double x0 = 0;
};

TEST_F(Catena, ThreeInWorldOneScoreNinetyWithThreePushSensors) {
    auto pezzi = fila(3, 3);
    // Badge counters live in G, outside the level, so the tests compare with the value before the
    // drag and not with zero.
    const int contatore12 = G.badgeDati[12];
    lv.trascina(centri(pezzi));
    auto& s = lv.s();
    EXPECT_EQ(G.punteggio, 90); // 30 before world 1's multiplier of 3
    EXPECT_EQ(s.forzaSpinta, 2);
    EXPECT_TRUE(s.pezzi.empty());
    EXPECT_TRUE(s.catena.empty());
    EXPECT_TRUE(s.fulmini.empty());
    EXPECT_EQ(lv.sensori(), 3);
    EXPECT_EQ(G.badgeDati[12], contatore12 + 3);
    const auto suoni = lv.suoni();
    EXPECT_NE(std::find(suoni.begin(), suoni.end(), 30), suoni.end());
    EXPECT_EQ(s.stelleMostrate, 0);
    // The sensors go 100 ms later; the explosions end on their own.
    lv.s().fisica->resume();
    // Long enough for both the sensors' 100 ms and the whole explosion animation.
    lv.h.advance(600);
    EXPECT_EQ(lv.sensori(), 0);
    EXPECT_TRUE(lv.h.findImages("image/oggetti/explo_0005.png").empty());
    EXPECT_EQ(lv.h.contractErrors(), 0);
}

TEST_F(Catena, ReleaseSoundsPointsAndBadgeByLength) {
    struct Caso {
        // For n = 6: 5 x 6 x 7 / 2 = 105, times 3 is 315. The release sound depends on length too:
        // 30 for four and five pieces, 31 for six, 32 for eleven.
        int n, punti, suono;
        bool badge28;
    };
    // 5n(n+1)/2 times 3.
    const Caso casi[] = {{4, 150, 30, false}, {5, 225, 30, true}, {6, 315, 31, true}, {11, 990, 32, true}};
    for (const Caso& c : casi) {
        SCOPED_TRACE(c.n);
        // Back to zero so that each case can compare the whole score. The row needs no such care,
        // since the release clears it and frees the place for the next.
        G.punteggio = 0;
        const int b28 = G.badgeDati[28];
        auto pezzi = fila(c.n, 4, 70);
        lv.trascina(centri(pezzi));
        EXPECT_EQ(G.punteggio, c.punti);
        const auto suoni = lv.suoni();
        EXPECT_NE(std::find(suoni.begin(), suoni.end(), c.suono), suoni.end());
        // Grows by one per release of five or more, however long, unlike badge 12, which grew by
        // three for three pieces.
        EXPECT_EQ(G.badgeDati[28], b28 + (c.badge28 ? 1 : 0));
        EXPECT_EQ(lv.s().forzaSpinta, std::min(c.n - 1, 10));
    }
}

TEST_F(Catena, TwoPiecesClearNothingButSetThePush) {
    auto pezzi = fila(2, 0);
    lv.trascina(centri(pezzi));
    EXPECT_EQ(G.punteggio, 0);
    EXPECT_EQ(lv.s().pezzi.size(), 2u);
    // The push is the length less one, and it is set even when the chain is too short to score.
    EXPECT_EQ(lv.s().forzaSpinta, 1);
    EXPECT_FALSE(pezzi[0]->selezionato || pezzi[0]->bagliore->isVisible);
    EXPECT_EQ(lv.sensori(), 0);
    const auto suoni = lv.suoni();
    EXPECT_EQ(std::count_if(suoni.begin(), suoni.end(), [](int n) { return n >= 30 && n <= 32; }), 0);
}

TEST_F(Catena, SlidingBackShortensToThePieceUnderTheFinger) {
    auto pezzi = fila(5, 5);
    auto punti = centri(pezzi);
    // With false the finger stays down, so the chain is still open for the moves that follow.
    lv.trascina(punti, false);
    ASSERT_EQ(lv.s().catena.size(), 5u);
    EXPECT_EQ(lv.s().fulmini.size(), 4u);
    // Moving onto a piece already in the chain cuts everything after it and keeps the piece
    // itself: five pieces and four links become two and one.
    lv.h.touch(engine::TouchEvent::Moved, punti[1].x, punti[1].y);
    EXPECT_EQ(lv.s().catena.size(), 2u);
    EXPECT_EQ(lv.s().fulmini.size(), 1u);
    EXPECT_FALSE(pezzi[4]->selezionato);
    EXPECT_FALSE(pezzi[2]->bagliore->isVisible);
    lv.h.touch(engine::TouchEvent::Moved, punti[0].x, punti[0].y);
    EXPECT_EQ(lv.s().catena.size(), 1u);
    EXPECT_TRUE(lv.s().fulmini.empty());
    // Forward again: the chain grows back.
    lv.h.touch(engine::TouchEvent::Moved, punti[1].x, punti[1].y);
    lv.h.touch(engine::TouchEvent::Moved, punti[2].x, punti[2].y);
    EXPECT_EQ(lv.s().catena.size(), 3u);
    lv.h.touch(engine::TouchEvent::Ended, punti[2].x, punti[2].y);
    EXPECT_EQ(G.punteggio, 90);
    EXPECT_EQ(lv.s().pezzi.size(), 2u);
}

TEST_F(Catena, LinksReachBelowOneHundredTwentyTimesTheZoom) {
    for (double passo : {119.0, 120.0}) {
        SCOPED_TRACE(passo);
        const double z = G.zoomOggetti;
        // The gap is scaled by the zoom, as the reach is, so 119 joins and 120 does not whatever
        // the zoom.
        auto pezzi = fila(2, 3, passo * z, 300);
        lv.trascina(centri(pezzi), false);
        EXPECT_EQ(lv.s().catena.size(), passo < 120 ? 2u : 1u);
        lv.h.touch(engine::TouchEvent::Ended, pezzi[1]->x(), pezzi[1]->y());
        // One or two pieces are never cleared by the release, so they are removed by hand or the
        // next pass would lay its row on top of them.
        for (auto& p : pezzi)
            togliPezzo(lv.s(), *p);
    }
}

TEST_F(Catena, WildcardStartTakesTheFirstRealShape) {
    // The kind overrides the shape passed in: the piece is given 0 but its sides become kJolly.
    auto jolly = lv.metti(0, kMulticolore, x0, 400);
    auto tre = lv.metti(3, kNormale, x0 + 80, 400);
    auto cerchio = lv.metti(0, kNormale, x0 + 160, 400);
    // Placed 80 from the other three-sided piece, which is still the chain's end after the circle
    // is refused.
    auto altroTre = lv.metti(3, kNormale, x0 + 80, 480);
    EXPECT_EQ(jolly->lati, kJolly);
    lv.trascina({{jolly->x(), jolly->y()}}, false);
    EXPECT_EQ(lv.s().latiCatena, kJolly);
    lv.h.touch(engine::TouchEvent::Moved, tre->x(), tre->y());
    EXPECT_EQ(lv.s().latiCatena, 3);
    lv.h.touch(engine::TouchEvent::Moved, cerchio->x(), cerchio->y()); // another shape: refused
    EXPECT_EQ(lv.s().catena.size(), 2u);
    lv.h.touch(engine::TouchEvent::Moved, altroTre->x(), altroTre->y());
    EXPECT_EQ(lv.s().catena.size(), 3u);
    lv.h.touch(engine::TouchEvent::Ended, altroTre->x(), altroTre->y());
    EXPECT_EQ(G.punteggio, 90);
    EXPECT_EQ(lv.s().pezzi.size(), 1u);
    EXPECT_EQ(lv.s().pezzi[0], cerchio);
}

TEST_F(Catena, RocksFixedPiecesAndTouchesThatStartNothing) {
    auto roccia = lv.metti(0, kRoccia, x0, 400);
    // As with the wildcard, the kind decides the sides here, and this value keeps a rock from
    // starting a chain.
    EXPECT_EQ(roccia->lati, kNonSelezionabile);
    lv.trascina({{roccia->x(), roccia->y()}}, false);
    EXPECT_TRUE(lv.s().catena.empty());
    lv.h.touch(engine::TouchEvent::Ended, roccia->x(), roccia->y());

    // Fixed pieces chain and clear like any other.
    std::vector<PezzoPtr> fissi;
    for (int i = 0; i < 3; ++i)
        fissi.push_back(lv.metti(4, kFisso, x0 + 100 + 80 * i, 200));
    lv.trascina(centri(fissi));
    EXPECT_EQ(G.punteggio, 90);

    // Outside the container, on the HUD, and on empty field: nothing starts, moving does nothing.
    auto pezzi = fila(3, 5, 80, 550);
    for (engine::Vec2 dove :
         {engine::Vec2{G.leftX + 60, 300}, engine::Vec2{x0, 100}, engine::Vec2{-50, 700}}) {
        lv.trascina({dove,
                     {pezzi[0]->x(), pezzi[0]->y()},
                     {pezzi[1]->x(), pezzi[1]->y()},
                     {pezzi[2]->x(), pezzi[2]->y()}});
        // The rock and the three new pieces; the fixed ones have already been cleared. The path
        // crosses a row that would score had the drag begun on it.
        EXPECT_EQ(lv.s().pezzi.size(), 4u);
    }
    EXPECT_EQ(G.punteggio, 90);
    EXPECT_EQ(lv.h.contractErrors(), 0);
}

TEST_F(Catena, TouchesWhilePausedSelectNothing) {
    auto pezzi = fila(3, 3);
    bloccaInput();
    lv.trascina(centri(pezzi));
    EXPECT_EQ(lv.s().pezzi.size(), 3u);
    EXPECT_EQ(G.punteggio, 0);
    // A chain drawn before the lock is kept until the finger comes back after it.
    sbloccaInput();
    lv.trascina(centri(pezzi), false);
    bloccaInput();
    // A release during the lock is ignored, not queued: the chain stays open, and only the second
    // release below scores it.
    lv.h.touch(engine::TouchEvent::Ended, pezzi[2]->x(), pezzi[2]->y());
    EXPECT_EQ(lv.s().pezzi.size(), 3u);
    sbloccaInput();
    lv.h.touch(engine::TouchEvent::Ended, pezzi[2]->x(), pezzi[2]->y());
    EXPECT_EQ(G.punteggio, 90);
}

// The finger that drew the chain left the screen with the app: the chain goes at the suspension, and the
// release that comes after Continue scores nothing.
TEST_F(Catena, AChainDrawnWhenTheAppIsSuspendedIsDropped) {
    auto pezzi = fila(3, 3);
    lv.trascina(centri(pezzi), false);
    ASSERT_EQ(lv.s().catena.size(), 3u);
    lv.h.system(engine::SystemEvent::Suspend);
    lv.h.system(engine::SystemEvent::Resume);
    EXPECT_TRUE(lv.s().catena.empty());
    EXPECT_TRUE(lv.s().fulmini.empty());
    // The pause has to be closed first, so that the release reaches a running level and scores
    // nothing because the chain is empty.
    ASSERT_TRUE(lv.h.tapImage("image/gioco/gioco_pausa_tasti0003.png")); // Continue
    lv.h.touch(engine::TouchEvent::Ended, pezzi[2]->x(), pezzi[2]->y());
    EXPECT_EQ(lv.s().pezzi.size(), 3u);
    EXPECT_EQ(G.punteggio, 0);
    EXPECT_EQ(lv.h.contractErrors(), 0);
}

TEST_F(Catena, FastDragSkipsWhatLiesBetween) {
    // One move from the first to the fourth piece: the fourth is too far from the chain's end to join.
    auto pezzi = fila(4, 6, 70);
    // The two are 210 apart. The refused move does not end the drag: the chain keeps its first
    // piece and grows once the finger passes over the next ones.
    lv.trascina({{pezzi[0]->x(), pezzi[0]->y()}, {pezzi[3]->x(), pezzi[3]->y()}}, false);
    EXPECT_EQ(lv.s().catena.size(), 1u);
    lv.h.touch(engine::TouchEvent::Moved, pezzi[1]->x(), pezzi[1]->y());
    lv.h.touch(engine::TouchEvent::Moved, pezzi[2]->x(), pezzi[2]->y());
    lv.h.touch(engine::TouchEvent::Moved, pezzi[3]->x(), pezzi[3]->y());
    EXPECT_EQ(lv.s().catena.size(), 4u);
    // A second began without an end starts over.
    lv.h.touch(engine::TouchEvent::Began, pezzi[3]->x(), pezzi[3]->y());
    EXPECT_EQ(lv.s().catena.size(), 1u);
    EXPECT_TRUE(lv.s().fulmini.empty());
    // Starting over also deselects the pieces of the abandoned chain; only the one under the
    // finger is left in the new one.
    EXPECT_FALSE(pezzi[0]->selezionato);
}

TEST_F(Catena, APieceRemovedWhileInTheChainIsDroppedFromIt) {
    auto pezzi = fila(4, 3);
    lv.trascina(centri(pezzi), false);
    ASSERT_EQ(lv.s().catena.size(), 4u);
    togliPezzo(lv.s(), *pezzi[1]); // as an explosion does
    lv.h.touch(engine::TouchEvent::Moved, pezzi[3]->x(), pezzi[3]->y());
    // The chain closes over the gap instead of breaking there, though pieces 0 and 2 are 160
    // apart: three pieces need two links, and the release pays 90 for three, not 150 for four.
    EXPECT_EQ(lv.s().catena.size(), 3u);
    EXPECT_EQ(lv.s().fulmini.size(), 2u);
    lv.h.touch(engine::TouchEvent::Ended, pezzi[3]->x(), pezzi[3]->y());
    EXPECT_EQ(G.punteggio, 90);
    EXPECT_TRUE(lv.s().pezzi.empty());
    EXPECT_EQ(lv.h.contractErrors(), 0);
}

TEST_F(Catena, LinksFollowTheirPieces) {
    auto pezzi = fila(2, 3, 100);
    lv.trascina(centri(pezzi), false);
    ASSERT_EQ(lv.s().fulmini.size(), 1u);
    auto link = lv.s().fulmini[0].immagine;
    // Box2D keeps positions in single precision.
    EXPECT_NEAR(link->x, x0 + 50, 1e-3);
    // The scale is the distance over 150, here 100 / 150, and the link sits midway between its
    // pieces.
    EXPECT_NEAR(link->xScale, 100.0 / 150, 1e-5);
    // The absolute value accepts both 180 and -180, which are the same direction.
    EXPECT_NEAR(std::abs(link->rotation), 180, 1e-3); // from the later piece back to the earlier one
    // The later piece drops from 400 to 500, so the midpoint is 450, the length about 141.4, and
    // the way back to the earlier piece, (-100, -100), points at -135 degrees.
    pezzi[1]->gruppo->y += 100;
    lv.h.advance(20);
    EXPECT_NEAR(link->y, 450, 1e-3);
    EXPECT_NEAR(link->xScale, std::hypot(100, 100) / 150, 1e-5);
    EXPECT_NEAR(link->rotation, -135, 1e-3);
    EXPECT_TRUE(link->isPlaying());
    EXPECT_EQ(link->path(), "image/fulmine/fulmine0001.png");
}

TEST(ForzaSensore, PushesAwayLessTheFurtherItIs) {
    struct Caso {
        double dx, dy, fx, fy;
    };
    // Sideways the push is 92 less the distance, with the sign of dx: 50 gives 42, and -92 gives
    // 0. A dx of 0 counts as positive and gets the full 92. The vertical part is dy unchanged.
    const Caso casi[] = {{-10, 0, -82, 0}, {10, 0, 82, 0}, {0, 0, 92, 0}, {-92, 5, 0, 5}, {50, -30, 42, -30}};
    for (const Caso& c : casi) {
        const engine::Vec2 f = forzaSensore(100, 200, 100 + c.dx, 200 + c.dy);
        EXPECT_DOUBLE_EQ(f.x, c.fx) << c.dx;
        EXPECT_DOUBLE_EQ(f.y, c.fy) << c.dy;
    }
}

TEST_F(Catena, ClearedPiecesPushTheirNeighboursApart) {
    // Without gravity, sideways speed can come only from the push.
    lv.s().fisica->setGravity(0, 0);
    auto pezzi = fila(3, 3, 80, 300);
    // Both neighbours are another shape, so the chain leaves them out, and each stands 80 beyond
    // an end of the row.
    auto sinistra = lv.metti(0, kNormale, x0 - 80, 300);
    auto destra = lv.metti(0, kNormale, x0 + 240, 300);
    lv.trascina(centri(pezzi));
    lv.s().fisica->resume();
    // Half of the sensors' 100 ms, so the push is still acting when the speeds are read.
    lv.h.advance(50);
    EXPECT_LT(sinistra->corpo->linearVelocity().x, 0);
    EXPECT_GT(destra->corpo->linearVelocity().x, 0);
}

} // namespace
} // namespace velmi::test
