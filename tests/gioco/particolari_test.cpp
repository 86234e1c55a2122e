// Special pieces: which special a new piece gets, the explosions and what they spare, the thaw, the magic
// ball, on a built level whose field each test lays out by hand.
#include <cmath>
#include <map>
#include <set>

#include <gtest/gtest.h>

#include "core/globali.h"
#include "engine/random.h"
#include "screens/gioco/particolari.h"
#include "tests/gioco/livello.h"
#include "toolkit/base/ctrans.h"

namespace velmi::test {
namespace {

using namespace velmi::gioco;

bool contiene(const std::vector<int>& suoni, int n) {
    return std::find(suoni.begin(), suoni.end(), n) != suoni.end();
}

bool inCampo(const StatoLivello& s, const PezzoPtr& p) {
    return std::find(s.pezzi.begin(), s.pezzi.end(), p) != s.pezzi.end() && !p->rimosso();
}

// The special kinds in the order of their values 2..10: a ladder top of T allows the first T - 1 of them,
// each with probability 1/(5T); the rest of the pieces are normal.
const std::vector<int> kSpecialiInOrdine = {kBomba1,      kPallaMagica, kRoccia,     kTesoro, kBomba2,
                                            kMulticolore, kBombaColore, kGhiacciato, kBomba3};

struct CasoScala {
    int mondo, livello, t;
};

TEST(RegolaSpeciale, FollowsTheLadderByWorldAndLevel) {
    const std::vector<CasoScala> casi = {
        {1, 1, 1},  {1, 6, 1},  {1, 8, 2},  {1, 15, 2},  {1, 16, 3}, {2, 1, 4},  {2, 3, 4},
        {2, 16, 5}, {3, 7, 5},  {3, 16, 6}, {4, 7, 6},   {4, 8, 7},  {4, 16, 8}, {5, 1, 8},
        {5, 8, 9},  {5, 20, 9}, {6, 7, 9},  {6, 10, 10}, {7, 3, 9},  {7, 8, 10}, {7, 20, 10},
    };
    const int n = 60000;
    StatoLivello s;
    for (const CasoScala& c : casi) {
        SCOPED_TRACE("world " + std::to_string(c.mondo) + " level " + std::to_string(c.livello));
        EXPECT_EQ(valoreMassimoSpeciale(c.mondo, c.livello), c.t);
        G.mondoAttivo = c.mondo;
        G.livelloAttivo = c.livello;
        engine::random().reseed(1000 + c.mondo * 20 + c.livello);
        const std::set<int> tipi(kSpecialiInOrdine.begin(), kSpecialiInOrdine.begin() + (c.t - 1));
        std::map<int, int> conta;
        for (int i = 0; i < n; ++i)
            ++conta[regolaSpeciale(s)];
        const double atteso = n / (5.0 * c.t);
        const double margine = 5 * std::sqrt(atteso); // five standard deviations, near enough
        for (const auto& [tipo, quanti] : conta) {
            if (tipo == kNormale) continue;
            EXPECT_TRUE(tipi.count(tipo)) << "kind " << tipo << " is not allowed here";
            EXPECT_NEAR(quanti, atteso, margine) << "kind " << tipo;
        }
        for (int tipo : tipi)
            EXPECT_GT(conta[tipo], 0) << "kind " << tipo << " never came";
        const double normali = c.t <= 1 ? n : n - atteso * static_cast<double>(tipi.size());
        EXPECT_NEAR(conta[kNormale], normali, 5 * std::sqrt(n / 5.0) + 1);
    }
}

// The four hit areas, each tested on pieces laid around the point of the explosion, a unit inside and
// outside their edges (bodies keep their positions in single precision).
struct CasoArea {
    int tipoEsplosione;
    int suono;
    std::vector<engine::Vec2> colpiti, salvi; // offsets from the point
};

TEST(Esplosione, HitsThePiecesInsideItsAreaForFivePointsEach) {
    const std::vector<CasoArea> casi = {
        {1, 6, {{0, 0}, {149, 0}, {-100, 100}, {0, -149}}, {{151, 0}, {0, 151}, {110, 110}}},
        {2, 7, {{299, 0}, {-200, 200}, {0, -299}}, {{301, 0}, {220, 220}, {0, 301}}},
        {3,
         8,
         {{0, 299}, {49, -299}, {299, 0}, {-299, 49}, {-49, -49}},
         {{51, 299}, {0, 301}, {299, 51}, {100, 100}}},
    };
    for (const CasoArea& c : casi) {
        SCOPED_TRACE("explosion kind " + std::to_string(c.tipoEsplosione));
        Livello l(7, 3); // multiplier 1: a piece is worth 5
        l.campoFermo();
        auto& s = l.s();
        const double x = (s.a + s.b) / 2, y = 320;
        std::vector<PezzoPtr> colpiti, salvi;
        for (const auto& d : c.colpiti)
            colpiti.push_back(l.metti(0, kNormale, x + d.x, y + d.y));
        for (const auto& d : c.salvi)
            salvi.push_back(l.metti(0, kNormale, x + d.x, y + d.y));
        l.suoni();
        const int prima = G.punteggio;
        const auto lunghePrima = l.h.findImages("image/oggetti/exploina_0001.png").size();

        exploBomba(s, x, y, c.tipoEsplosione, 0);

        for (const auto& p : colpiti)
            EXPECT_FALSE(inCampo(s, p)) << "at " << p->x() - x << ", " << p->y() - y;
        for (const auto& p : salvi)
            EXPECT_TRUE(inCampo(s, p)) << "at " << p->x() - x << ", " << p->y() - y;
        EXPECT_EQ(s.pezzi.size(), salvi.size());
        EXPECT_EQ(G.punteggio - prima, 5 * static_cast<int>(colpiti.size()));
        EXPECT_EQ(l.h.findImages("image/oggetti/exploina_0001.png").size() - lunghePrima, colpiti.size());
        EXPECT_EQ(l.suoni(), std::vector<int>{c.suono});
        EXPECT_EQ(l.h.contractErrors(), 0);
    }
}

TEST(Esplosione, WithNothingToHitOnlyPlaysItsSound) {
    Livello l(2, 3);
    l.campoFermo();
    l.suoni();
    exploBomba(l.s(), 600, 300, 2, 0);
    EXPECT_EQ(l.suoni(), std::vector<int>{7});
    EXPECT_EQ(G.punteggio, 0);
    EXPECT_TRUE(l.h.findImages("image/oggetti/exploina_0001.png").empty());
}

TEST(Esplosione, LongAnimationPlaysThirtyFramesOnceAndGoes) {
    Livello l(1, 1);
    l.campoFermo();
    esplosione(l.s(), 700, 300);
    const auto primo = l.h.findImage("image/oggetti/exploina_0001.png");
    ASSERT_TRUE(primo.has_value());
    EXPECT_NEAR((*primo)["x"].get<double>(), 700, 1e-6);
    // Each of the fifteen pictures shows for two frames of the animation.
    l.h.advance(500);
    EXPECT_TRUE(l.h.findImage("image/oggetti/exploina_0008.png").has_value() ||
                l.h.findImage("image/oggetti/exploina_0009.png").has_value());
    l.h.advance(600);
    for (int i = 1; i <= 15; ++i) {
        char nome[64];
        std::snprintf(nome, sizeof nome, "image/oggetti/exploina_%04d.png", i);
        EXPECT_TRUE(l.h.findImages(nome).empty()) << nome;
    }
    EXPECT_EQ(l.h.contractErrors(), 0);
}

// A chain with each kind of bomb in the middle sets off that bomb's own explosion: four probes around it,
// each taken by a different set of explosions.
struct CasoBomba {
    int tipo, suono;
    std::vector<bool> sonde; // which probe goes
};

TEST(Bombe, EachBombInAChainSetsOffItsOwnExplosion) {
    const std::vector<CasoBomba> casi = {
        {kBomba1, 6, {false, false, true, false}},
        {kBomba2, 7, {true, true, true, false}},
        {kBomba3, 8, {true, false, false, false}},
        {kBombaColore, 7, {false, false, false, true}},
    };
    for (const CasoBomba& c : casi) {
        SCOPED_TRACE("bomb kind " + std::to_string(c.tipo));
        Livello l(7, 3);
        l.campoFermo();
        auto& s = l.s();
        const double cx = 700, cy = 330;
        l.metti(0, kNormale, cx - 80, cy);
        l.metti(0, c.tipo, cx, cy);
        l.metti(0, kNormale, cx + 80, cy);
        const std::vector<PezzoPtr> sonde = {
            l.metti(3, kNormale, cx, cy + 200),       // in the plus and within 300
            l.metti(3, kNormale, cx + 200, cy + 200), // within 300 only
            l.metti(3, kNormale, cx + 100, cy + 100), // within 150 and 300, outside the plus
            l.metti(0, kNormale, cx - 450, cy - 50),  // the chain's shape, far away
        };
        l.suoni();
        l.trascina({{cx - 80, cy}, {cx, cy}, {cx + 80, cy}});
        for (std::size_t i = 0; i < sonde.size(); ++i)
            EXPECT_EQ(!inCampo(s, sonde[i]), c.sonde[i]) << "probe " << i;
        const auto suoni = l.suoni();
        EXPECT_EQ(std::count(suoni.begin(), suoni.end(), c.suono), 1);
        EXPECT_EQ(l.h.contractErrors(), 0);
    }
}

TEST(BombaColore, ChainClearsItsShapeButSparesWildcardsAndRocks) {
    Livello l(4, 3); // multiplier 2
    l.campoFermo();
    auto& s = l.s();
    // The chain: two normal pieces of shape 4 and the colour bomb, the last one joined.
    auto c1 = l.metti(4, kNormale, 600, 560);
    auto c2 = l.metti(4, kNormale, 680, 560);
    auto bomba = l.metti(4, kBombaColore, 760, 560);
    // Shape 4 elsewhere on the field: all of these go.
    std::vector<PezzoPtr> via = {c1, c2, bomba};
    int x = 480;
    for (int tipo : {kNormale, kFisso, kGhiacciato, kBomba1, kBomba2, kBomba3, kMarcato}) {
        via.push_back(l.metti(4, tipo, x, 150));
        x += 90;
    }
    // These stay: wildcards, a rock and other shapes.
    std::vector<PezzoPtr> restano;
    x = 480;
    for (int tipo : {kMulticolore, kPallaMagica, kTesoro, kRoccia})
        restano.push_back(l.metti(4, tipo, x += 90, 320));
    restano.push_back(l.metti(3, kNormale, 480, 320));
    restano.push_back(l.metti(0, kBomba1, 900, 420));
    const int magiaPrima = G.puntiMagia;
    const auto slotPrima = G.oggettiShop;
    l.suoni();

    l.trascina({{600, 560}, {680, 560}, {760, 560}});

    for (const auto& p : via)
        EXPECT_FALSE(inCampo(s, p)) << "kind " << p->tipo;
    for (const auto& p : restano)
        EXPECT_TRUE(inCampo(s, p)) << "kind " << p->tipo;
    EXPECT_EQ(s.pezzi.size(), restano.size());
    // The chain's 30 and 5 for every piece the bomb took, itself and its chain included, all doubled.
    EXPECT_EQ(G.punteggio, 60 + 10 * static_cast<int>(via.size()));
    EXPECT_EQ(G.puntiMagia, magiaPrima);
    EXPECT_EQ(G.oggettiShop, slotPrima);
    const auto suoni = l.suoni();
    EXPECT_TRUE(contiene(suoni, 30));
    EXPECT_EQ(std::count(suoni.begin(), suoni.end(), 7), 1) << "bombs taken by the explosion never go off";
    EXPECT_FALSE(contiene(suoni, 6));
    EXPECT_EQ(l.h.contractErrors(), 0);
}

TEST(Bomba2, InWorldSevenTakesEverythingWithinThreeHundredWithoutRewards) {
    Livello l(7, 5);
    l.campoFermo();
    auto& s = l.s();
    G.oggettiShop = Uno<int, kSlot>{{0, 0, 0, -1, -1, -1}};
    const double cx = 680, cy = 400;
    auto a = l.metti(0, kNormale, cx - 80, cy);
    auto bomba = l.metti(0, kBomba2, cx, cy);
    auto b = l.metti(0, kNormale, cx + 80, cy);
    std::vector<PezzoPtr> via = {a, bomba, b};
    via.push_back(l.metti(3, kTesoro, cx, cy - 200));
    via.push_back(l.metti(3, kPallaMagica, cx - 150, cy - 150));
    auto bomba1 = l.metti(5, kBomba1, cx + 250, cy - 100);
    via.push_back(bomba1);
    via.push_back(l.metti(3, kRoccia, cx - 290, cy));
    via.push_back(l.metti(3, kGhiacciato, cx, cy + 200));
    // 120 from bomb 1 but beyond 300 from bomb 2: only a second explosion would take it.
    auto vicinoBomba1 = l.metti(4, kNormale, cx + 330, cy - 160);
    auto lontano = l.metti(4, kNormale, cx - 360, cy - 50);
    const int magiaPrima = G.puntiMagia;
    const int tesoriPrima = G.badgeDati[27];
    l.suoni();

    l.trascina({{cx - 80, cy}, {cx, cy}, {cx + 80, cy}});

    for (const auto& p : via)
        EXPECT_FALSE(inCampo(s, p)) << "kind " << p->tipo << " at " << p->x() << ", " << p->y();
    EXPECT_TRUE(inCampo(s, vicinoBomba1));
    EXPECT_TRUE(inCampo(s, lontano));
    // The chain is handled from its last piece: that one is cleared before the bomb goes off, every other
    // piece here falls to the explosion.
    EXPECT_EQ(G.punteggio, 30 + 5 * static_cast<int>(via.size() - 1));
    EXPECT_EQ(G.puntiMagia, magiaPrima);
    EXPECT_EQ(G.badgeDati[27], tesoriPrima);
    EXPECT_EQ(G.oggettiShop, (Uno<int, kSlot>{{0, 0, 0, -1, -1, -1}}));
    const auto suoni = l.suoni();
    EXPECT_TRUE(contiene(suoni, 7));
    EXPECT_FALSE(contiene(suoni, 6));
    EXPECT_EQ(l.h.contractErrors(), 0);
}

TEST(Ghiacciato, ThawsInAChainButBreaksUnderABomb) {
    Livello l(5, 8);
    l.campoFermo();
    auto& s = l.s();
    // A chain of a frozen piece and two normal ones: the frozen piece stays as a normal one.
    auto g = l.metti(3, kGhiacciato, 500, 560);
    l.metti(3, kNormale, 580, 560);
    l.metti(3, kNormale, 660, 560);
    // A chain with bomb 1 next to a frozen piece that is not in it.
    l.metti(5, kNormale, 700, 200);
    l.metti(5, kBomba1, 780, 200);
    l.metti(5, kNormale, 860, 200);
    auto colpito = l.metti(4, kGhiacciato, 780, 300);
    const int disgeliPrima = G.badgeDati[13];

    l.trascina({{500, 560}, {580, 560}, {660, 560}});
    ASSERT_TRUE(inCampo(s, g));
    EXPECT_EQ(g->tipo, kNormale);
    EXPECT_EQ(g->oggetto->frame(), 1);
    EXPECT_EQ(g->oggetto->path(), "image/oggetti/oggetti0_3.png");
    EXPECT_FALSE(g->selezionato);
    EXPECT_FALSE(g->bagliore->isVisible);
    EXPECT_EQ(G.badgeDati[13], disgeliPrima + 1);
    EXPECT_EQ(s.pezzi.size(), 5u);

    l.trascina({{700, 200}, {780, 200}, {860, 200}});
    EXPECT_FALSE(inCampo(s, colpito));
    EXPECT_EQ(colpito->tipo, kGhiacciato) << "destroyed, not thawed";
    EXPECT_EQ(G.badgeDati[13], disgeliPrima + 1);
    EXPECT_EQ(s.pezzi.size(), 1u);
}

TEST(PallaMagica, ChainedGivesFiftyMagicPointsAndABalloon) {
    Livello l(1, 16);
    l.campoFermo();
    l.metti(0, kNormale, 600, 400);
    l.metti(0, kPallaMagica, 680, 400);
    l.metti(0, kNormale, 760, 400);
    const int prima = G.puntiMagia;
    l.trascina({{600, 400}, {680, 400}, {760, 400}});
    EXPECT_EQ(G.puntiMagia, prima + 50);

    const auto ballon = l.h.findImage("image/gioco/gioco_ballon0002.png");
    ASSERT_TRUE(ballon.has_value());
    const double y0 = (*ballon)["y"].get<double>();
    l.h.advance(300);
    // Grown to full size, risen by half its height.
    const auto cresciuto = l.h.findImage("image/gioco/gioco_ballon0002.png");
    ASSERT_TRUE(cresciuto.has_value());
    EXPECT_NEAR((*cresciuto)["height"].get<double>(), 150, 1);
    EXPECT_NEAR((*cresciuto)["y"].get<double>(), y0 - 75, 1);
    l.h.advance(1300);
    EXPECT_TRUE(l.h.findImages("image/gioco/gioco_ballon0002.png").empty());
    EXPECT_EQ(l.h.contractErrors(), 0);
}

// Closing the pause pop-up cancels the tween group the flashes and balloons move in: the red glow cut short
// leaves the screen at once instead of staying over the field, while a balloon stops where it stands (the
// pause test follows one).
TEST(Effetti, CutShortByACancelledTweenGroupTheGlowGoesAtOnce) {
    Livello l(2, 20);
    l.campoFermo();
    auto& s = l.s();
    scossaKorvak(s);
    premioMagia(s, 700, 300);
    l.h.advance(120); // the red glow is at its first peak (half opacity), the balloon half grown
    auto rosso = s.rossoFadeAttacco;
    ASSERT_TRUE(rosso);
    ASSERT_GT(rosso->alpha, 0.3);
    ASSERT_TRUE(l.h.findImage("image/gioco/gioco_ballon0002.png").has_value());

    ctrans::cancelGroup("animGroupMove");
    EXPECT_TRUE(rosso->isRemoved());
    EXPECT_FALSE(s.rossoFadeAttacco);
    EXPECT_TRUE(l.h.findImage("image/gioco/gioco_ballon0002.png").has_value());
    l.h.advance(1500);
    EXPECT_EQ(l.h.contractErrors(), 0);
}

TEST(Effetti, ASecondAttackDuringAFlashReplacesIt) {
    Livello l(2, 20);
    l.campoFermo();
    auto& s = l.s();
    // Full-screen layers: core's curtain is one of them, the attack's red glow another.
    const auto schermiInteri = [&l] {
        int n = 0;
        for (const auto& o : l.h.objects())
            if ((o["kind"] == "rect" || o["image"] == "image/gioco/gioco_vignetta_rossa.png") &&
                o["width"].get<double>() >= G.displayWidth - 1)
                ++n;
        return n;
    };
    const int prima = schermiInteri();
    scossaKorvak(s);
    l.h.advance(450);
    auto primo = s.rossoFadeAttacco;
    scossaKorvak(s);
    EXPECT_TRUE(primo->isRemoved());
    ASSERT_TRUE(s.rossoFadeAttacco);
    EXPECT_NE(s.rossoFadeAttacco, primo);
    EXPECT_EQ(schermiInteri(), prima + 1);
    l.h.advance(1100);
    EXPECT_FALSE(s.rossoFadeAttacco);
    EXPECT_EQ(l.h.contractErrors(), 0);
}

} // namespace
} // namespace velmi::test
