// Score arithmetic, the stars of the HUD, the 1000-point moment and the ways a level ends.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <string>

#include "core/globali.h"
#include "engine/audio.h"
#include "engine/files.h"
#include "tests/engine/video_clips.h"
#include "tests/gioco/livello.h"

namespace velmi::test {
namespace {

using namespace gioco;

TEST(Punti, RoundedUpAfterTheMultiplierInDoublePrecision) {
    struct Caso {
        int n;
        double m;
        int atteso;
    };
    const Caso casi[] = {
        {50, 2.2, 111}, // 50 x 2.2 is slightly above 110
        {5, 3, 15},     {5, 2.5, 13},  {5, 2.2, 11}, {5, 2, 10},  {5, 1.5, 8},     {5, 1.2, 6},
        {5, 1, 5},      {300, 3, 900}, {30, 3, 90},  {0, 2.2, 0}, {275, 1.2, 330},
    };
    for (const Caso& c : casi)
        EXPECT_EQ(puntiConMoltiplicatore(c.n, c.m), c.atteso) << c.n << " x " << c.m;
}

TEST(Stelle, StrictComparisonsAndStoredStars) {
    struct Caso {
        int punteggio, salvate, attese;
    };
    const Caso casi[] = {{0, 0, 0},    {1000, 0, 0}, {1001, 0, 1}, {2000, 0, 1}, {2001, 0, 2},
                         {3000, 0, 2}, {3001, 0, 3}, {0, 2, 2},    {2500, 1, 2}, {0, 3, 3}};
    for (const Caso& c : casi)
        EXPECT_EQ(stelleInGioco(c.punteggio, c.salvate), c.attese) << c.punteggio << " with " << c.salvate;
}

TEST(Punteggio, StoredStarsShowFromTheStartAndTheScoreIsDrawn) {
    Livello lv(1, 2);
    G.livelliStelle[1][3] = 2;
    cambioSchermata("gioco");
    G.livelloAttivo = 3;
    lv.h.advance(1400);
    EXPECT_EQ(lv.s().stelleMostrate, 2);
    EXPECT_EQ(lv.h.findImages("image/livelli/livelli_stella0002.png").size(), 2u);
    aggiungiPunti(lv.s(), 41); // 123 in world 1
    EXPECT_EQ(G.punteggio, 123);
    EXPECT_EQ(lv.h.findImages("image/numeri/bianchi_rosa/numero_0001.png").size(), 1u);
    EXPECT_EQ(lv.h.findImages("image/numeri/bianchi_rosa/numero_0002.png").size(), 1u);
    EXPECT_EQ(lv.h.findImages("image/numeri/bianchi_rosa/numero_0003.png").size(), 1u);
}

TEST(Punteggio, ThousandPointsTransformThePortraitOnce) {
    Livello lv(1, 2);
    const int look = G.livelliTipo[1][2];
    char trasformato[64];
    std::snprintf(trasformato, sizeof trasformato, "image/gioco/gioco_bambolina%04d.png", look + 6);
    aggiungiPunti(lv.s(), 333); // 999
    EXPECT_EQ(lv.s().statoVideo, 0);
    EXPECT_FALSE(lv.h.findImage(trasformato));
    aggiungiPunti(lv.s(), 1); // 1002
    EXPECT_EQ(lv.s().statoVideo, 1);
    EXPECT_TRUE(lv.h.findImage(trasformato));
    EXPECT_EQ(lv.s().stelleMostrate, 1);
    // No video pack downloaded: nothing started, the level runs on.
    EXPECT_TRUE(lv.h.state()["events"]["videos"].empty());
    EXPECT_FALSE(lv.s().fisica->isPaused());
    // The score stays above the portrait.
    const auto lista = lv.rt().displayList();
    auto posto = [&lista](const engine::ObjectPtr& o) {
        return std::find(lista.begin(), lista.end(), o) - lista.begin();
    };
    EXPECT_LT(posto(lv.s().bambolina), posto(lv.s().numeroPunti));
}

// The short video of the 1000 points, a real clip of two seconds, downloaded for world `mondo`.
void scaricaVideoPiccolo(const Livello& lv, int mondo, int secondi = 2) {
    const auto clip =
        velmi::test::makeClip("piccolo" + std::to_string(secondi) + ".mp4", "160x120", true, secondi);
    ASSERT_FALSE(clip.empty()) << "ffmpeg made no clip";
    std::filesystem::copy_file(clip, lv.h.documents() / ("video" + std::to_string(mondo) + "_small.mp4"),
                               std::filesystem::copy_options::overwrite_existing);
}

// The video covers the level and takes every touch: on every device the level waits under it, clock and
// spawning too, and goes on where it was when the video ends. An iPhone and an iPad also stop the music
// for it and start it again after.
TEST(Punteggio, TheSmallVideoPausesTheLevelUntilItEnds) {
    for (const char* modello : {"Desktop", "Android", "iPhone", "iPad"}) {
        SCOPED_TRACE(modello);
        HarnessOptions o;
        o.model = modello;
        Livello lv(1, 4, o);
        scaricaVideoPiccolo(lv, 1);
        lv.h.state();
        aggiungiPunti(lv.s(), 334); // 1002 in world 1
        EXPECT_EQ(lv.s().statoVideo, 1);
        EXPECT_EQ(lv.h.state()["events"]["videos"].size(), 1u);
        const int tempo = lv.s().tempoRimasto;
        EXPECT_TRUE(lv.s().fisica->isPaused());
        EXPECT_TRUE(G.inpausa);
        lv.h.advance(1800);
        EXPECT_EQ(lv.s().tempoRimasto, tempo);
        EXPECT_TRUE(lv.s().fisica->isPaused());
        lv.h.advance(400);
        EXPECT_FALSE(lv.s().fisica->isPaused());
        EXPECT_FALSE(G.inpausa);
        EXPECT_TRUE(engine::audio().isPlaying(10)) << "the game track plays on or again";
        lv.h.advance(1000);
        EXPECT_EQ(lv.s().tempoRimasto, tempo - 1);
        EXPECT_EQ(lv.h.contractErrors(), 0);
    }
}

// Object 16 or the drain may end the level while the video plays: the level stays ended, and the music an
// iPhone stopped for the video comes back all the same.
TEST(Punteggio, ALevelThatEndsUnderTheVideoGetsItsMusicBack) {
    HarnessOptions o;
    o.model = "iPhone";
    Livello lv(1, 4, o);
    scaricaVideoPiccolo(lv, 1, 3);
    fineCampoPieno(lv.s()); // the drain ends the level 3000 ms from now
    lv.h.advance(500);
    aggiungiPunti(lv.s(), 334);
    ASSERT_FALSE(engine::audio().isPlaying(9));
    lv.h.advance(2600);
    ASSERT_TRUE(lv.s().finito);
    lv.h.advance(1000); // the video ends under the results' curtain
    EXPECT_TRUE(engine::audio().isPlaying(9));
    EXPECT_TRUE(engine::audio().isPlaying(10));
    EXPECT_EQ(lv.h.contractErrors(), 0);
}

struct Fine {
    int livello, punteggio;
    std::string schermata;
    int consegnato, dialogo;
};

TEST(Fine, TimeUpHandsTheScoreOn) {
    const Fine casi[] = {{5, 999, "finale", 0, 1},
                         {5, 1000, "finale", 1000, 1},
                         {20, 1000, "dialoghi", 1000, 3},
                         {20, 400, "finale", 0, 1}};
    for (const Fine& c : casi) {
        SCOPED_TRACE(testing::Message() << "level " << c.livello << " with " << c.punteggio);
        Livello lv(1, c.livello);
        G.dialogo = 1;
        G.punteggio = c.punteggio;
        lv.s().tempoRimasto = 0;
        tickOrologio(lv.s());
        EXPECT_FALSE(G.inpausa);
        EXPECT_TRUE(lv.s().fisica->isPaused());
        lv.h.advance(1400);
        ASSERT_EQ(lv.arrivi.size(), 1u);
        EXPECT_EQ(lv.arrivi[0].schermata, c.schermata);
        EXPECT_EQ(lv.arrivi[0].punteggio, c.consegnato);
        EXPECT_EQ(lv.arrivi[0].dialogo, c.dialogo);
        // A second end does nothing.
        vaiAlFinale(lv.s(), true);
        lv.h.advance(1400);
        EXPECT_EQ(lv.arrivi.size(), 1u);
    }
}

TEST(Fine, FinalFlashesOnTheLastThreeSeconds) {
    Livello lv(1, 2);
    lv.rt().pauseTimer(lv.s().timerCaduta);
    lv.s().tempoRimasto = 6;
    while (lv.s().tempoRimasto > 4)
        lv.h.advance(1000.0 / 60);
    auto strato = lv.s().biancoFadeFine;
    ASSERT_TRUE(strato);
    EXPECT_DOUBLE_EQ(strato->alpha, 0);
    lv.h.advance(1090);
    EXPECT_GT(strato->alpha, 0.9); // opaque on the tick that shows 3
    lv.h.advance(500);
    EXPECT_LT(strato->alpha, 0.1);
    lv.h.advance(1560); // 3150 ms after the clock showed 4: the last fade is under way
    EXPECT_FALSE(strato->isRemoved());
    lv.h.advance(100);
    EXPECT_TRUE(strato->isRemoved());
}

TEST(Fine, OverflowDrainsTheFieldThenEnds) {
    Livello lv(1, 2);
    auto& s = lv.s();
    lv.rt().pauseTimer(s.timerCaduta);
    G.punteggio = 1500;
    // A piece held still in the top band.
    auto fermo = creaPezzo(s, 0, kFisso);
    fermo->gruppo->x = (s.a + s.b) / 2;
    fermo->gruppo->y = 0;
    fermo->corpo->setPosition(fermo->gruppo->x, 0);
    lv.h.advance(1000.0 / 60 * 120);
    EXPECT_FALSE(s.campoPieno);
    lv.h.advance(1000.0 / 60 * 2);
    ASSERT_TRUE(s.campoPieno);
    EXPECT_EQ(s.ascoltoTocco, 0u);
    EXPECT_EQ(s.ascoltoFrame, 0u);
    EXPECT_DOUBLE_EQ(s.pavimento->position().x, 3000);
    const int tempo = s.tempoRimasto;
    // The drain: pieces fall out of the bottom, the clock stands, touches do nothing.
    lv.h.advance(2900);
    EXPECT_EQ(s.tempoRimasto, tempo);
    EXPECT_TRUE(lv.arrivi.empty());
    for (const PezzoPtr& p : s.pezzi)
        if (p->tipo != kFisso) {
            EXPECT_GT(p->y(), 640);
        }
    lv.h.advance(100 + 1400);
    ASSERT_EQ(lv.arrivi.size(), 1u);
    EXPECT_EQ(lv.arrivi[0].schermata, "finale");
    EXPECT_EQ(lv.arrivi[0].punteggio, 1500);
    EXPECT_EQ(lv.h.contractErrors(), 0);
}

TEST(Fine, EndingDuringTheDrainMakesTheDrainsEndANoOp) {
    Livello lv(1, 2);
    fineCampoPieno(lv.s());
    lv.h.advance(500);
    G.punteggio = 1000;
    vaiAlFinale(lv.s(), true); // as object 16 does
    lv.h.advance(4000);
    ASSERT_EQ(lv.arrivi.size(), 1u);
    EXPECT_EQ(lv.arrivi[0].punteggio, 1000);
}

TEST(Fine, ASuspendDuringTheDrainDoesNotHoldTheEnd) {
    Livello lv(1, 2);
    G.punteggio = 1200;
    fineCampoPieno(lv.s());
    lv.h.advance(500);
    lv.h.system(engine::SystemEvent::Suspend); // the pause pop-up opens over the drain
    lv.h.system(engine::SystemEvent::Resume);
    EXPECT_TRUE(G.inpausa);
    lv.h.advance(2600 + 1400);
    ASSERT_EQ(lv.arrivi.size(), 1u);
    EXPECT_EQ(lv.arrivi[0].punteggio, 1200);
    EXPECT_FALSE(G.inpausa);
    lv.h.advance(2000);
    EXPECT_EQ(lv.arrivi.size(), 1u);
    EXPECT_EQ(lv.h.contractErrors(), 0);
}

TEST(Caduta, EveryTwentiethTickBringsABurst) {
    Livello lv(1, 1);
    lv.campoFermo();
    auto& s = lv.s();
    for (int i = 1; i <= 19; ++i)
        nuovaCaduta(s);
    EXPECT_EQ(s.pezzi.size(), 19u);
    nuovaCaduta(s);
    EXPECT_EQ(s.pezzi.size(), 30u);
    EXPECT_EQ(s.contaCadute, 20);
    s.secondiStopCaduta = 3;
    nuovaCaduta(s);
    EXPECT_EQ(s.contaCadute, 20);
    EXPECT_EQ(s.pezzi.size(), 30u);
    s.secondiStopCaduta = 0;
    s.secondiMulticolore = 2;
    nuovaCaduta(s);
    EXPECT_EQ(s.pezzi.back()->tipo, kMulticolore);
    EXPECT_EQ(s.pezzi.back()->lati, kJolly);
    for (const PezzoPtr& p : s.pezzi) {
        EXPECT_GE(p->x(), s.a + 76);
        EXPECT_LE(p->x(), s.b - 75);
        EXPECT_GE(p->corpo->angularVelocity(), -99 - 1e-9);
        EXPECT_LE(p->corpo->angularVelocity(), 1e-9);
    }
}

TEST(Caduta, TheSpawnTimerRunsAtTheWorldsInterval) {
    Livello lv(3, 2);
    lv.h.advance(1800 * 5 + 10);
    EXPECT_EQ(lv.s().contaCadute, 5);
}

} // namespace
} // namespace velmi::test
