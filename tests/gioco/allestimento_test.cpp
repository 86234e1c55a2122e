// Level set-up: the world table, the container from the frame artwork, the look, the fixed pieces, the first
// pieces and the clock, and the teardown.
#include <gtest/gtest.h>

#include <algorithm>

#include "tests/gioco/livello.h"

namespace velmi::test {
namespace {

using namespace gioco;

TEST(ParametriMondo, TableByWorldAndLevel) {
    struct Caso {
        int mondo, livello, intervallo;
        double moltiplicatore;
        int forme, layout;
    };
    const Caso casi[] = {
        {1, 1, 1600, 3, 2, 0},    {1, 6, 1600, 3, 2, 0},   {1, 8, 2200, 3, 3, 0}, {1, 20, 2200, 3, 3, 0},
        {2, 1, 2000, 2.5, 3, 0},  {3, 5, 1800, 2.2, 4, 0}, {4, 2, 1600, 2, 5, 4}, {5, 9, 1400, 1.5, 5, 8},
        {6, 20, 1200, 1.2, 5, 8}, {7, 3, 1000, 1, 5, 12},
    };
    for (const Caso& c : casi) {
        const ParametriMondo p = parametriMondo(c.mondo, c.livello);
        SCOPED_TRACE(testing::Message() << "world " << c.mondo << " level " << c.livello);
        EXPECT_EQ(p.intervalloCaduta, c.intervallo);
        EXPECT_DOUBLE_EQ(p.moltiplicatore, c.moltiplicatore);
        EXPECT_EQ(p.forme, c.forme);
        EXPECT_EQ(p.layoutFissi, c.layout);
    }
}

TEST(PosizioniFisse, LayoutsAreMeasuredFromTheWalls) {
    const std::size_t quanti[] = {0, 2, 2, 3, 3, 4, 4, 6, 5, 5, 8, 5, 8};
    for (int layout = 1; layout <= 12; ++layout)
        EXPECT_EQ(posizioniFisse(layout, 300, 1100).size(), quanti[layout]) << "layout " << layout;
    EXPECT_TRUE(posizioniFisse(13, 300, 1100).empty());
    const auto sei = posizioniFisse(6, 300, 1100);
    EXPECT_DOUBLE_EQ(sei[0].x, 700); // the middle between the walls
    EXPECT_DOUBLE_EQ(sei[1].x, 950); // 150 in from the right wall
    EXPECT_DOUBLE_EQ(sei[2].x, 450);
    EXPECT_DOUBLE_EQ(sei[3].y, 200);
}

TEST(Allestimento, WorldOneLevelOneStartsAsThePlayerSeesIt) {
    Livello lv(1, 1);
    auto& s = lv.s();
    EXPECT_EQ(lv.h.state()["screen"], "gioco");
    EXPECT_EQ(s.pezzi.size(), 15u);
    EXPECT_EQ(s.tempoRimasto, 120);
    EXPECT_EQ(G.punteggio, 0);
    for (const PezzoPtr& p : s.pezzi) {
        EXPECT_EQ(p->tipo, kNormale);
        EXPECT_TRUE(p->lati == 0 || p->lati == 3);
        EXPECT_TRUE(p->corpo->isBullet());
    }
    // The walls sit 20 units in from the frames' inner edges.
    const double larghezzaSx = s.corniceSx->width(), larghezzaDx = s.corniceDx->width();
    EXPECT_GT(larghezzaSx, 0);
    EXPECT_DOUBLE_EQ(s.a, G.leftX + larghezzaSx - 20);
    EXPECT_DOUBLE_EQ(s.b, G.rightX - (larghezzaDx - 20));
    EXPECT_NEAR(s.corniceSx->contentBounds().x - larghezzaSx / 2, G.leftX, 1e-9);
    // Clock at two minutes, score 0, no star, the look of world 1's first level.
    EXPECT_FALSE(lv.h.findImages("image/numeri/bianchi_verdi/numero_000_.png").empty());
    EXPECT_EQ(lv.h.findImages("image/numeri/bianchi_verdi/numero_0002.png").size(), 1u);
    EXPECT_EQ(lv.h.findImages("image/numeri/bianchi_rosa/numero_0000.png").size(), 1u);
    EXPECT_EQ(lv.h.findImages("image/livelli/livelli_stella0001.png").size(), 3u);
    const int look = G.livelliTipo[1][1];
    EXPECT_TRUE(lv.h.findImage("image/dialogo/dialogo_sfondi000" + std::to_string(look) + ".jpg"));
    EXPECT_TRUE(lv.h.findImage("image/gioco/gioco_bambolina000" + std::to_string(look) + ".png"));
    EXPECT_TRUE(lv.h.findImage("image/gioco/gioco_boxlivello0001.png"));
    EXPECT_EQ(lv.h.contractErrors(), 0);
}

TEST(Allestimento, StackingBackdropPiecesHudVignette) {
    Livello lv(1, 1);
    lv.h.advance(500);
    const auto lista = lv.rt().displayList();
    auto posto = [&lista](const engine::ObjectPtr& o) {
        return std::find(lista.begin(), lista.end(), o) - lista.begin();
    };
    auto& s = lv.s();
    EXPECT_LT(posto(s.sfondo), posto(s.pezzi.back()->gruppo));
    EXPECT_LT(posto(s.pezzi.back()->gruppo), posto(s.hud));
    EXPECT_LT(posto(s.hud), posto(s.vignetta));
    // The vignette is stretched over the visible part of the screen.
    EXPECT_DOUBLE_EQ(s.vignetta->width(), G.displayWidth);
}

TEST(Allestimento, BossLevelLooksAndFixedPiecesByWorld) {
    struct Caso {
        int mondo;
        std::vector<std::size_t> fissiPossibili;
    };
    // World 3 has none; world 4 one of layouts 1-4 (2, 2, 3 or 3 pieces); world 7 any of the twelve.
    const Caso casi[] = {{3, {0}}, {4, {2, 3}}, {7, {2, 3, 4, 5, 6, 8}}};
    for (const Caso& c : casi) {
        Livello lv(c.mondo, 20);
        auto& s = lv.s();
        SCOPED_TRACE(testing::Message() << "world " << c.mondo);
        const auto fissi = std::count_if(s.pezzi.begin(), s.pezzi.end(),
                                         [](const PezzoPtr& p) { return p->tipo == kFisso; });
        EXPECT_NE(
            std::find(c.fissiPossibili.begin(), c.fissiPossibili.end(), static_cast<std::size_t>(fissi)),
            c.fissiPossibili.end())
            << fissi << " fixed pieces";
        for (const PezzoPtr& p : s.pezzi)
            if (p->tipo == kFisso) {
                EXPECT_EQ(p->corpo->type(), engine::BodyType::Static);
                EXPECT_GT(p->y(), 0); // placed on the field, not above it
            }
        EXPECT_TRUE(lv.h.findImage("image/gioco/gioco_bambolina0013.png"));
        EXPECT_TRUE(lv.h.findImage("image/gioco/cornice_dx_0007.png"));
        EXPECT_TRUE(lv.h.findImage("image/gioco/gioco_boxlivello0003.png"));
        EXPECT_EQ(lv.h.contractErrors(), 0);
    }
}

TEST(Allestimento, QuickGameLogsItsEventOnce) {
    HarnessOptions o;
    Livello lv(1, 3, o);
    auto eventi = lv.h.state()["events"]["analytics"];
    EXPECT_EQ(std::count(eventi.begin(), eventi.end(), "BRINELLE/GAME/SINGLEGAME"), 0);

    G.partitaVeloce = true;
    cambioSchermata("gioco");
    lv.h.advance(1400);
    eventi = lv.h.state()["events"]["analytics"];
    EXPECT_EQ(std::count(eventi.begin(), eventi.end(), "BRINELLE/GAME/SINGLEGAME"), 1);
}

TEST(Allestimento, RestartBuildsAFreshLevelAndTeardownLeavesNothing) {
    Livello lv(2, 4);
    lv.h.advance(10000);
    ASSERT_GT(lv.s().pezzi.size(), 15u);
    cambioSchermata("gioco");
    lv.h.advance(1400);
    EXPECT_EQ(lv.s().pezzi.size(), 15u);
    EXPECT_EQ(lv.s().tempoRimasto, 120);
    EXPECT_EQ(lv.s().contaCadute, 0);
    int figure = 0; // one picture per piece on the screen: nothing of the old level is left
    for (const auto& o : lv.h.objects())
        if (o.value("image", "").rfind("image/oggetti/oggetti", 0) == 0) ++figure;
    EXPECT_EQ(figure, 15);

    cambioSchermata("finale");
    lv.h.advance(1400);
    EXPECT_TRUE(lv.s().pezzi.empty());
    EXPECT_FALSE(lv.s().fisica);
    for (const auto& o : lv.h.objects())
        EXPECT_NE(o.value("image", "").rfind("image/oggetti/", 0), 0u) << o.dump();
    lv.h.advance(3000); // no timer of the level fires after its teardown
    EXPECT_EQ(lv.h.contractErrors(), 0);
}

TEST(Allestimento, ClockRunsOutOneSecondAfterItShowsZero) {
    Livello lv(1, 2);
    const double inizio = lv.rt().now();
    G.punteggio = 999;
    lv.rt().pauseTimer(lv.s().timerCaduta); // a field that never fills up
    lv.h.advance(119500);
    EXPECT_EQ(lv.s().tempoRimasto, 1);
    lv.h.advance(1000);
    EXPECT_EQ(lv.s().tempoRimasto, 0);
    EXPECT_TRUE(lv.arrivi.empty());
    lv.h.advance(1000);
    EXPECT_EQ(lv.s().tempoRimasto, -1);
    lv.h.advance(1400);
    ASSERT_EQ(lv.arrivi.size(), 1u);
    EXPECT_EQ(lv.arrivi[0].schermata, "finale");
    EXPECT_EQ(lv.arrivi[0].punteggio, 0); // 999 is a failed level
    // The level was built 100 ms before the test's clock started; it ends 121 s after that, and the
    // results screen follows the switch's 1300 ms.
    EXPECT_NEAR(lv.arrivi[0].ora - inizio, 121000 - 100 + 1300, 40);
}

} // namespace
} // namespace velmi::test
