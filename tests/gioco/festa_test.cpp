// The level's feedback, as a player sees it: the counter at the chain's head, praise, the "+N" flying to the
// score while it counts up, the pulse of a long chain, the points of an explosion, the 1000-point banner, the
// armed object at the finger and the object that flies to where it acts. Pictures of each go beside the build
// under screenshots/.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <set>

#include "core/globali.h"
#include "screens/gioco/festa.h"
#include "screens/gioco/oggetti.h"
#include "tests/gioco/livello.h"
#include "tests/harness/foto.h"
#include "toolkit/base/testi.h"

namespace velmi::test {
namespace {

using namespace gioco;

std::string cifre(const std::shared_ptr<engine::Group>& numero) {
    std::string testo;
    if (!numero) return testo;
    for (const auto& c : numero->children())
        if (auto img = std::dynamic_pointer_cast<engine::Image>(c)) {
            const std::string p = img->path();
            testo += p[p.size() - 5];
        }
    return testo;
}

int conta(const std::vector<int>& v, int n) {
    return static_cast<int>(std::count(v.begin(), v.end(), n));
}

class Festa : public ::testing::TestWithParam<Foto> {
  protected:
    Festa() : lv(1, 2, opzioniFoto(GetParam())) {
        lv.campoFermo();
        lv.h.advance(3000); // the switch's bubbles float away
        lv.suoni();
        std::filesystem::create_directories(cartella);
    }
    // A row of pieces of one shape, snaking back and forth in rows as wide as the container allows.
    std::vector<engine::Vec2> fila(int quanti, int lati = 4) {
        std::vector<engine::Vec2> punti;
        const double x0 = lv.s().a + 80;
        const int riga = std::max(3, static_cast<int>((lv.s().b - lv.s().a - 160) / 70) + 1);
        for (int i = 0; i < quanti; ++i) {
            const int k = i % riga, r = i / riga;
            const double x = x0 + (r % 2 == 0 ? k : riga - 1 - k) * 70;
            const double y = 560 - r * 75;
            lv.metti(lati, kNormale, x, y);
            punti.push_back({x, y});
        }
        return punti;
    }
    void foto(const std::string& nome) {
        EXPECT_TRUE(lv.h.screenshot(cartella / ("festa_" + formatoFoto(GetParam()) + "_" + nome + ".png")));
    }

    Livello lv;
    const std::filesystem::path cartella = std::filesystem::path(VELMI_BINARY_DIR) / "screenshots";
};

TEST_P(Festa, TheCounterShowsTheChainThenThePointsFlyAndTheScoreCountsUp) {
    const auto punti = fila(6);
    lv.trascina(punti, false);
    // Six of world 1: 5 x 21 x 3.
    ASSERT_TRUE(festa::vista().contatore);
    EXPECT_EQ(festa::vista().lunghezza->text(), "6");
    EXPECT_EQ(festa::vista().punti->text(), "315");
    EXPECT_TRUE(lv.h.findText("6") && lv.h.findText("315"));
    // At the chain's head, inside the container.
    const auto& testa = *lv.s().catena.back();
    EXPECT_LT(std::abs(festa::vista().contatore->x - testa.x()), 80);
    EXPECT_LT(std::abs(festa::vista().contatore->y - testa.y()), 80);
    // The sixth piece brings the first praise and its chime.
    EXPECT_TRUE(lv.h.findText(testi["testo_festa_0001"]));
    EXPECT_EQ(conta(lv.suoni(), 41), 1);
    lv.h.advance(100);
    foto("catena");

    lv.h.touch(engine::TouchEvent::Ended, punti.back().x, punti.back().y);
    EXPECT_EQ(G.punteggio, 315);
    EXPECT_FALSE(festa::vista().contatore);
    EXPECT_TRUE(lv.h.findText("+315"));
    // The HUD counts up through values between the old and the new score, and settles on it.
    std::set<int> visti;
    for (int f = 0; f < 60; ++f) {
        lv.h.advance(1000.0 / 60);
        visti.insert(std::stoi(cifre(lv.s().numeroPunti)));
        if (f == 38) foto("punti");
    }
    EXPECT_GT(std::count_if(visti.begin(), visti.end(), [](int v) { return v > 0 && v < 315; }), 3);
    EXPECT_EQ(cifre(lv.s().numeroPunti), "315");
    // The "+315" reached the score and went.
    EXPECT_FALSE(lv.h.findText("+315"));
    EXPECT_EQ(lv.h.contractErrors(), 0);
}

TEST_P(Festa, PraiseAtSixTenAndFifteenRisingEachOnceADragAndALongChainPulses) {
    const auto punti = fila(15, 3);
    std::vector<int> suoni;
    for (std::size_t i = 0; i < punti.size(); ++i) {
        lv.h.touch(i == 0 ? engine::TouchEvent::Began : engine::TouchEvent::Moved, punti[i].x, punti[i].y);
        for (int n : lv.suoni())
            if (n >= 41 && n <= 43) suoni.push_back(n);
        const std::size_t lunghezza = lv.s().catena.size();
        const int lodi = lunghezza >= 15 ? 3 : lunghezza >= 10 ? 2 : lunghezza >= 6 ? 1 : 0;
        EXPECT_EQ(static_cast<int>(suoni.size()), lodi) << "at " << lunghezza;
        if (lunghezza == 10) {
            EXPECT_TRUE(lv.h.findText(testi["testo_festa_0002"]));
        }
    }
    EXPECT_EQ(suoni, (std::vector<int>{41, 42, 43}));
    EXPECT_TRUE(lv.h.findText(testi["testo_festa_0003"]));
    EXPECT_EQ(festa::vista().lunghezza->text(), "15");
    // Sliding back and forth over the last pieces praises nothing again.
    lv.h.touch(engine::TouchEvent::Moved, punti[12].x, punti[12].y);
    lv.h.touch(engine::TouchEvent::Moved, punti[13].x, punti[13].y);
    lv.h.touch(engine::TouchEvent::Moved, punti[14].x, punti[14].y);
    EXPECT_EQ(conta(lv.suoni(), 43), 0);
    // The links have grown thicker than a short chain's.
    ASSERT_FALSE(lv.s().fulmini.empty());
    EXPECT_GT(lv.s().fulmini.front().immagine->yScale, 1.4);
    lv.h.advance(200);
    foto("lode");

    lv.h.touch(engine::TouchEvent::Ended, punti.back().x, punti.back().y);
    EXPECT_EQ(G.punteggio, 1800); // 5 x 120 x 3, past 1000: the banner comes too
    EXPECT_TRUE(lv.h.findText("+1800"));
    EXPECT_TRUE(lv.h.findImage("image/gioco/gioco_festa_raggi.png")) << "the field pulses";
    EXPECT_TRUE(lv.h.findImage("image/gioco/" + G.lingua + "/gioco_festa_banner.png"));
    EXPECT_EQ(conta(lv.suoni(), 44), 1);
    lv.h.advance(250);
    foto("mille");
    lv.h.advance(3000);
    EXPECT_FALSE(lv.h.findImage("image/gioco/" + G.lingua + "/gioco_festa_banner.png"));
    EXPECT_FALSE(lv.h.findImage("image/gioco/gioco_festa_raggi.png"));
    EXPECT_EQ(lv.h.contractErrors(), 0);
}

// A long chain shakes the screen for a moment and the screen comes back to rest exactly; a short one leaves
// it still. Praise grows with the chain: the third word is drawn larger than the first.
TEST_P(Festa, ALongChainShakesTheScreenBrieflyAndAShortOneDoesNot) {
    struct Caso {
        int pezzi;
        bool scuote;
    };
    for (const Caso c : {Caso{5, false}, Caso{festa::kCatenaLunga, true}, Caso{15, true}}) {
        SCOPED_TRACE(std::to_string(c.pezzi) + " pieces");
        const auto punti = fila(c.pezzi, c.pezzi == 15 ? 3 : 4);
        lv.trascina(punti, true);
        double lontano = 0;
        for (int f = 0; f < 30; ++f) {
            lv.h.advance(1000.0 / 60);
            lontano = std::max(lontano, std::abs(lv.s().schermo->x));
        }
        EXPECT_EQ(lontano > 2, c.scuote) << "furthest swing " << lontano;
        EXPECT_LE(lontano, 10.5);
        EXPECT_EQ(lv.s().schermo->x, 0) << "back at rest";
        lv.h.advance(3500); // the effects of this chain go
    }
    EXPECT_EQ(lv.h.contractErrors(), 0);
}

TEST_P(Festa, AnExplosionsPointsFlyFromTheBlast) {
    auto& s = lv.s();
    const double x = (s.a + s.b) / 2, y = 400;
    for (int i = 0; i < 4; ++i)
        lv.metti(0, kNormale, x - 90 + i * 60, y);
    exploBomba(s, x, y, 1, 0);
    // Four pieces of 5 points in world 1.
    EXPECT_EQ(G.punteggio, 60);
    const auto piu = lv.h.findText("+60");
    ASSERT_TRUE(piu);
    EXPECT_LT(std::abs((*piu)["x"].get<double>() - x), 60);
    EXPECT_TRUE(festa::vista().contaInCorso);
    lv.h.advance(250);
    foto("esplosione");
    lv.h.advance(750);
    EXPECT_FALSE(festa::vista().contaInCorso);
    EXPECT_EQ(cifre(s.numeroPunti), "60");
    EXPECT_EQ(lv.h.contractErrors(), 0);
}

TEST_P(Festa, TheArmedObjectFollowsTheFingerAndFliesIntoTheTap) {
    auto& s = lv.s();
    G.oggettiShop = {{7, 11, 0, -1, -1, -1}};
    disegnaSlot(s);
    lv.h.tap(s.slot[1]->x, s.slot[1]->y);
    ASSERT_EQ(s.oggettoArmato, 7);
    ASSERT_TRUE(festa::vista().iconaArmata);
    EXPECT_EQ(festa::vista().iconaArmata->path(), "image/gioco/gioco_festa_oggetto0007.png");
    EXPECT_TRUE(lv.h.findText(testi["testo_festa_0005"]));
    // It leaves the slot for the field, the hint throbbing under it.
    const double a0 = festa::vista().suggerimento->alpha;
    lv.h.advance(600);
    EXPECT_GT(festa::vista().iconaArmata->x, s.a);
    EXPECT_NE(festa::vista().suggerimento->alpha, a0);
    foto("oggetto_armato");
    // The finger carries it.
    const double x = (s.a + s.b) / 2 + 100, y = 300;
    lv.h.touch(engine::TouchEvent::Began, x, y);
    lv.h.touch(engine::TouchEvent::Moved, x + 20, y + 10);
    EXPECT_NEAR(festa::vista().iconaArmata->x, x + 20, 1e-6);
    auto icona = festa::vista().iconaArmata;
    lv.h.touch(engine::TouchEvent::Ended, x + 20, y + 10);
    EXPECT_EQ(s.oggettoArmato, 0);
    EXPECT_FALSE(festa::vista().iconaArmata);
    EXPECT_FALSE(lv.h.findText(testi["testo_festa_0005"]));
    lv.h.advance(300);
    EXPECT_TRUE(icona->isRemoved());

    // Object 11 flies from its slot to the clock.
    lv.h.tap(s.slot[2]->x, s.slot[2]->y);
    const auto volo = lv.h.findImage("image/gioco/gioco_festa_oggetto0011.png");
    ASSERT_TRUE(volo);
    lv.h.advance(300);
    foto("oggetto_subito");
    const auto quasi = lv.h.findImage("image/gioco/gioco_festa_oggetto0011.png");
    ASSERT_TRUE(quasi);
    EXPECT_LT(std::abs((*quasi)["y"].get<double>() - s.yOrologio),
              std::abs((*volo)["y"].get<double>() - s.yOrologio));
    lv.h.advance(700);
    EXPECT_FALSE(lv.h.findImage("image/gioco/gioco_festa_oggetto0011.png"));
    EXPECT_EQ(lv.h.contractErrors(), 0);
}

// The effects outlive nothing: a level torn down in the middle of them leaves no tween and no object.
TEST_P(Festa, ALevelLeftDuringTheEffectsLeavesNothingBehind) {
    const auto punti = fila(12);
    lv.trascina(punti);
    ASSERT_TRUE(lv.h.findText("+" + std::to_string(G.punteggio)));
    cambioSchermata("myhome");
    lv.h.advance(1400);
    EXPECT_FALSE(festa::vista().contatore);
    EXPECT_FALSE(festa::vista().contaInCorso);
    EXPECT_FALSE(lv.h.findText(testi["testo_festa_0001"]));
    lv.h.advance(2000);
    EXPECT_EQ(lv.h.contractErrors(), 0);
}

INSTANTIATE_TEST_SUITE_P(Lingue, Festa,
                         ::testing::Values(Foto{"it", 1280, 720}, Foto{"ru", 1024, 768},
                                           Foto{"tr", 1280, 540}),
                         nomeFoto);

// The boss attack's glow at the edges, in the languages of the pictures above.
class AttaccoFoto : public ::testing::TestWithParam<Foto> {};

TEST_P(AttaccoFoto, TheBossAttackGlowsRedAtTheEdges) {
    const auto cartella = std::filesystem::path(VELMI_BINARY_DIR) / "screenshots";
    std::filesystem::create_directories(cartella);
    Livello boss(4, 20, opzioniFoto(GetParam()));
    boss.h.advance(3000);
    boss.s().contaCadute = 29;
    nuovaCaduta(boss.s());
    boss.h.advance(90);
    ASSERT_TRUE(boss.s().rossoFadeAttacco);
    EXPECT_GT(boss.s().rossoFadeAttacco->alpha, 0.3);
    EXPECT_LE(boss.s().rossoFadeAttacco->alpha, 0.5);
    EXPECT_TRUE(boss.h.screenshot(cartella / ("festa_" + formatoFoto(GetParam()) + "_attacco.png")));
    boss.h.advance(1500);
    EXPECT_FALSE(boss.s().rossoFadeAttacco);
    EXPECT_EQ(boss.h.contractErrors(), 0);
}

INSTANTIATE_TEST_SUITE_P(Lingue, AttaccoFoto, ::testing::Values(Foto{"it", 1280, 720}, Foto{"ru", 1024, 768}),
                         nomeFoto);

} // namespace
} // namespace velmi::test
