// The villain's attacks on level 20: what each world's attack does to the field on the 30th spawn tick, the
// red flash and the portrait's shake.
#include <cmath>
#include <set>

#include <gtest/gtest.h>

#include "core/globali.h"
#include "screens/gioco/particolari.h"
#include "tests/gioco/livello.h"

namespace velmi::test {
namespace {

using namespace velmi::gioco;

int quanti(const StatoLivello& s, int tipo) {
    return static_cast<int>(
        std::count_if(s.pezzi.begin(), s.pezzi.end(), [tipo](const PezzoPtr& p) { return p->tipo == tipo; }));
}

// Twelve normal circles in a still row, oldest on the left.
std::vector<PezzoPtr> fila(Livello& l, int n = 12) {
    std::vector<PezzoPtr> v;
    for (int i = 0; i < n; ++i)
        v.push_back(l.metti(0, kNormale, 420 + 60 * (i % 10), 560 - 90 * (i / 10)));
    return v;
}

// Runs the 30th spawn tick. Its own piece comes as a wildcard so that it cannot be marked or petrified.
void trentesimaCaduta(Livello& l) {
    l.s().contaCadute = 29;
    l.s().secondiMulticolore = 5;
    nuovaCaduta(l.s());
}

struct CasoAttacco {
    int mondo, livello;
    bool attacco;
    int normali, marcati, rocce, ghiacciati; // on the field after the tick
};

TEST(AttaccoBoss, OnTheThirtiethTickDoesTheWorldsEffect) {
    const std::vector<CasoAttacco> casi = {
        {1, 20, false, 12, 0, 0, 0}, // world 1 has no attacks
        {3, 19, false, 12, 0, 0, 0}, // only on level 20
        {2, 20, true, 22, 0, 0, 0},  // ten normal pieces drop
        {3, 20, true, 2, 10, 0, 0},  // the ten oldest normal pieces are marked
        {4, 20, true, 7, 0, 5, 0},   // the five oldest circles turn to rock
        {5, 20, true, 12, 0, 0, 10}, // ten frozen pieces drop
    };
    for (const CasoAttacco& c : casi) {
        SCOPED_TRACE("world " + std::to_string(c.mondo) + " level " + std::to_string(c.livello));
        Livello l(c.mondo, c.livello);
        l.campoFermo();
        const auto v = fila(l);
        trentesimaCaduta(l);
        auto& s = l.s();
        EXPECT_EQ(quanti(s, kNormale), c.normali);
        EXPECT_EQ(quanti(s, kMarcato), c.marcati);
        EXPECT_EQ(quanti(s, kRoccia), c.rocce);
        EXPECT_EQ(quanti(s, kGhiacciato), c.ghiacciati);
        EXPECT_EQ(s.rossoFadeAttacco != nullptr, c.attacco);
        // Oldest first: the changed pieces are the first of the row, with their pictures.
        for (int i = 0; i < 12; ++i) {
            const Pezzo& p = *v[static_cast<std::size_t>(i)];
            if (c.marcati && i < 10) {
                EXPECT_EQ(p.tipo, kMarcato);
                EXPECT_EQ(p.oggetto->path(), "image/oggetti/oggetti11_0.png");
                EXPECT_EQ(p.lati, 0) << "a marked piece keeps its shape";
            } else if (c.rocce && i < 5) {
                EXPECT_EQ(p.tipo, kRoccia);
                EXPECT_EQ(p.lati, kNonSelezionabile);
                EXPECT_EQ(p.oggetto->path(), "image/oggetti/oggetti9.png");
            } else {
                EXPECT_EQ(p.tipo, kNormale) << "piece " << i;
            }
        }
        l.h.advance(1200);
        EXPECT_EQ(l.h.contractErrors(), 0);
    }
}

TEST(AttaccoBoss, WorldFourPetrifiesEveryEligibleCircleWhenThereAreFewerThanFive) {
    Livello l(4, 20);
    l.campoFermo();
    auto cerchio = l.metti(0, kNormale, 450, 560);
    auto ghiacciato = l.metti(0, kGhiacciato, 530, 560);
    auto marcato = l.metti(0, kMarcato, 610, 560);
    auto bomba = l.metti(0, kBombaColore, 690, 560);
    // Not eligible: other shapes and the circles that are wildcards or rocks already.
    auto quadrato = l.metti(4, kNormale, 770, 560);
    auto multi = l.metti(0, kMulticolore, 850, 560);
    auto palla = l.metti(0, kPallaMagica, 450, 460);
    auto tesoro = l.metti(0, kTesoro, 530, 460);
    trentesimaCaduta(l);
    for (const auto& p : {cerchio, ghiacciato, marcato, bomba}) {
        EXPECT_EQ(p->tipo, kRoccia);
        EXPECT_EQ(p->lati, kNonSelezionabile);
        EXPECT_EQ(p->oggetto->frame(), 10);
    }
    EXPECT_EQ(quadrato->tipo, kNormale);
    EXPECT_EQ(multi->tipo, kMulticolore);
    EXPECT_EQ(palla->tipo, kPallaMagica);
    EXPECT_EQ(tesoro->tipo, kTesoro);
    EXPECT_EQ(quanti(l.s(), kRoccia), 4);
}

TEST(AttaccoBoss, APieceTurnedToRockLeavesTheChainBeingDrawn) {
    Livello l(4, 20);
    l.campoFermo();
    auto& s = l.s();
    // The second piece of the chain is the oldest circle, the first one is too new to turn.
    auto vecchio = l.metti(0, kNormale, 680, 560);
    for (int i = 0; i < 4; ++i)
        l.metti(0, kNormale, 420 + 60 * i, 300);
    auto nuovo = l.metti(0, kNormale, 600, 560);
    l.trascina({{600, 560}, {680, 560}}, false);
    ASSERT_EQ(s.catena.size(), 2u);
    ASSERT_EQ(s.fulmini.size(), 1u);

    trentesimaCaduta(l);
    EXPECT_EQ(vecchio->tipo, kRoccia);
    EXPECT_EQ(nuovo->tipo, kNormale);
    ASSERT_EQ(s.catena.size(), 1u);
    EXPECT_EQ(s.catena.front(), nuovo);
    EXPECT_TRUE(s.fulmini.empty());
    EXPECT_FALSE(vecchio->selezionato);
    EXPECT_FALSE(vecchio->bagliore->isVisible);
    EXPECT_EQ(s.latiCatena, 0);
    l.h.touch(engine::TouchEvent::Ended, 680, 560);
    EXPECT_EQ(s.pezzi.size(), 7u) << "a chain of one clears nothing";
    EXPECT_EQ(l.h.contractErrors(), 0);
}

// The attack glows red at the edges three times, never above half opacity (three full-screen opaque red
// flashes in a second are what photosensitive players must be spared), and shakes the level gently.
TEST(ScossaKorvak, GlowsRedAtTheEdgesThreeTimesAndShakesThePortrait) {
    Livello l(4, 20);
    l.campoFermo();
    auto& s = l.s();
    const double x0 = s.bambolina->x, y0 = s.bambolina->y;
    scossaKorvak(s);
    auto rosso = s.rossoFadeAttacco;
    ASSERT_TRUE(rosso);
    EXPECT_DOUBLE_EQ(rosso->alpha, 0);
    EXPECT_EQ(rosso->path(), "image/gioco/gioco_vignetta_rossa.png");
    EXPECT_NEAR(rosso->width(), G.displayWidth, 1e-6);
    EXPECT_NEAR(rosso->height(), G.displayHeight, 1e-6);

    int lampi = 0;
    bool alto = false;
    double massimo = 0;
    bool scosso = false;
    std::set<std::pair<double, double>> posizioni;
    for (int f = 0; f < 66; ++f) { // 1100 ms
        l.h.advance(1000.0 / 60);
        if (!rosso->isRemoved()) {
            // Above the HUD and the vignette.
            EXPECT_EQ(s.schermo->children().back().get(), rosso.get());
        }
        massimo = std::max(massimo, rosso->alpha);
        if (!alto && rosso->alpha > 0.45) ++lampi;
        alto = rosso->alpha > 0.45 ? true : (rosso->alpha < 0.05 ? false : alto);
        scosso = scosso || s.schermo->x != 0 || s.schermo->y != 0;
        EXPECT_LE(std::abs(s.schermo->x), 5);
        EXPECT_LE(std::abs(s.schermo->y), 5);
        const double dx = s.bambolina->x - x0, dy = s.bambolina->y - y0;
        EXPECT_GE(dx, -9);
        EXPECT_LE(dx, 10);
        EXPECT_GE(dy, -9);
        EXPECT_LE(dy, 10);
        posizioni.insert({s.bambolina->x, s.bambolina->y});
    }
    EXPECT_EQ(lampi, 3);
    EXPECT_LE(massimo, 0.5 + 1e-9);
    EXPECT_TRUE(scosso);
    EXPECT_DOUBLE_EQ(s.schermo->x, 0) << "the level is back in place";
    EXPECT_DOUBLE_EQ(s.schermo->y, 0);
    EXPECT_TRUE(rosso->isRemoved());
    EXPECT_FALSE(s.rossoFadeAttacco);
    // It stays at its last offset, a whole number of units away.
    EXPECT_DOUBLE_EQ(s.bambolina->x - x0, std::round(s.bambolina->x - x0));
    EXPECT_DOUBLE_EQ(s.bambolina->y - y0, std::round(s.bambolina->y - y0));
    EXPECT_GT(posizioni.size(), 5u) << "the portrait moved";
    EXPECT_EQ(l.h.contractErrors(), 0);
}

TEST(AttaccoBoss, WorldSixBringsTenExtraSpawnTicksHalfASecondApart) {
    Livello l(6, 20);
    l.campoFermo();
    auto& s = l.s();
    s.contaCadute = 29;
    nuovaCaduta(s);
    ASSERT_EQ(s.contaCadute, 30);
    const std::size_t dopoAttacco = s.pezzi.size();
    l.h.advance(250);
    EXPECT_EQ(s.contaCadute, 30);
    for (int k = 1; k <= 10; ++k) {
        l.h.advance(500);
        EXPECT_EQ(s.contaCadute, 30 + k) << "after " << 250 + 500 * k << " ms";
    }
    // Full spawn ticks: the 40th brings the burst of ten.
    EXPECT_EQ(s.pezzi.size(), dopoAttacco + 10 + 10);
    l.h.advance(2000);
    EXPECT_EQ(s.contaCadute, 40);
    // The regular spawn timer was left alone.
    EXPECT_TRUE(l.rt().timerActive(s.timerCaduta));
}

TEST(AttaccoBoss, WorldSixExtraTicksComeOnTopOfTheRegularOnes) {
    Livello l(6, 20); // a regular tick every 1200 ms
    l.campoFermo();
    auto& s = l.s();
    s.contaCadute = 29;
    nuovaCaduta(s);
    l.rt().resumeTimer(s.timerCaduta);
    l.h.advance(5300);
    EXPECT_GE(s.contaCadute, 30 + 10 + 4);
    EXPECT_LE(s.contaCadute, 30 + 10 + 5);
}

TEST(AttaccoBoss, WorldSixExtraTicksWaitWhileTheLevelIsPaused) {
    Livello l(6, 20);
    l.campoFermo();
    auto& s = l.s();
    s.contaCadute = 29;
    nuovaCaduta(s);
    l.h.advance(1100);
    EXPECT_EQ(s.contaCadute, 32);
    bloccaInput();
    l.h.advance(3000);
    EXPECT_EQ(s.contaCadute, 32);
    sbloccaInput();
    l.h.advance(10000);
    EXPECT_EQ(s.contaCadute, 40);
}

TEST(AttaccoBoss, WorldSevenChoosesAmongTheFiveEffects) {
    Livello l(7, 20);
    std::set<int> visti;
    for (int volta = 0; volta < 30; ++volta) {
        l.campoFermo();
        auto& s = l.s();
        fila(l);
        trentesimaCaduta(l);
        const int c = s.contaCadute;
        l.h.advance(600);
        int effetto = 0;
        if (quanti(s, kMarcato) == 10)
            effetto = 3;
        else if (quanti(s, kRoccia) == 5)
            effetto = 4;
        else if (quanti(s, kGhiacciato) == 10)
            effetto = 5;
        else if (quanti(s, kNormale) == 22)
            effetto = 2;
        else if (s.contaCadute > c)
            effetto = 6;
        EXPECT_NE(effetto, 0) << "attack " << volta;
        visti.insert(effetto);
        l.h.advance(5000); // world 6's extra ticks run out
    }
    EXPECT_EQ(visti, (std::set<int>{2, 3, 4, 5, 6}));
    EXPECT_EQ(l.h.contractErrors(), 0);
}

} // namespace
} // namespace velmi::test
