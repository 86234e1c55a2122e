// The minigame as a player meets it: the screen it opens on, the basket following the tilt, emptying the
// basket and what it scores, dirt blowing up the field, and the clock handing the score to the results.
#include <algorithm>

#include "core/regole.h"
#include "tests/minigame/fixture.h"

namespace velmi::test {
namespace {

using namespace minigame;

TEST_F(Minigioco, OpensWithTheClockAtTwoMinutesAndNoScore) {
    EXPECT_EQ(schermataAttuale(), "minigame");
    EXPECT_FALSE(G.inpausa);
    EXPECT_EQ(cifre(s().orologio), "02_00");
    EXPECT_EQ(cifre(s().numeroPunti), "0");
    for (const char* img :
         {"image/minigame/minigame_sfondo.jpg", "image/minigame/minigame_conchiglia.png",
          "image/minigame/boxminigame1.png", "image/minigame/boxminigame2.png",
          "image/minigame/minigame_oropunti0001.png", "image/minigame/minigame_oropunti0002.png",
          "image/minigame/minigame_barraico0013.png", "image/minigame/minigame_barraico0002.png"})
        EXPECT_TRUE(h.findImage(img)) << img;
    EXPECT_FALSE(helpAperto());
    // The basket starts at the centre; bubbles and dirt start falling, drawn between its back and front.
    EXPECT_NEAR(s().cestoRetro->x, G.middleX, 0.01);
    h.advance(2000);
    ASSERT_EQ(s().oggetti.size(), 2u);
    auto indice = [&](const engine::ObjectPtr& o) {
        const auto& figli = s().campo->children();
        return std::find(figli.begin(), figli.end(), o) - figli.begin();
    };
    EXPECT_LT(indice(s().cestoRetro), indice(s().oggetti[0]->immagine));
    EXPECT_LT(indice(s().oggetti[0]->immagine), indice(s().oggetti[1]->immagine));
    EXPECT_LT(indice(s().oggetti[1]->immagine), indice(s().cestoFronte));
    for (const auto& o : s().oggetti) {
        EXPECT_GE(o->x(), G.leftX + 76);
        EXPECT_LE(o->x(), G.rightX - 75);
        EXPECT_GT(o->y(), -100); // falling
    }
}

TEST_F(Minigioco, SpawnsAboutOneDirtInFourAndTakesOffWhatFallsBelowTheScreen) {
    // Kept off the basket, everything falls through the screen.
    s().cestoRetro->x = G.leftX;
    s().cesto->setSensor(true);
    int sporco = 0, totale = 0;
    for (int i = 0; i < 200; ++i) {
        const auto o = nuovaCaduta(s());
        ++totale;
        if (o->tipo == kSporco) ++sporco;
        EXPECT_FALSE(o->usato);
        EXPECT_FALSE(o->xPunti);
        EXPECT_EQ(o->cHit, 0);
    }
    EXPECT_NEAR(sporco / static_cast<double>(totale), 0.25, 0.08);
    rt().pauseTimer(s().timerCaduta);
    h.advance(4000);
    EXPECT_TRUE(s().oggetti.empty());
}

// World icons: the world's own, its Tidora form once earned, and the first one in world 7. Only the first
// bonus level opens with help.
TEST_F(Minigioco, WorldIconAndTheFirstBonusLevelsHelp) {
    struct Caso {
        int mondo, livello;
        bool tidora;
        const char* icona;
        bool help;
    };
    for (const Caso c : {Caso{1, 7, false, "image/minigame/minigame_barraico0001.png", true},
                         Caso{2, 7, false, "image/minigame/minigame_barraico0002.png", false},
                         Caso{1, 14, false, "image/minigame/minigame_barraico0001.png", false},
                         Caso{3, 14, true, "image/minigame/minigame_barraico0009.png", false},
                         Caso{7, 10, false, "image/minigame/minigame_barraico0001.png", false}}) {
        SCOPED_TRACE(c.mondo * 100 + c.livello);
        if (c.mondo <= 6) G.tidora[static_cast<std::size_t>(c.mondo)] = c.tidora;
        apri(c.mondo, c.livello);
        EXPECT_EQ(s().iconaMondo->path(), c.icona);
        EXPECT_EQ(helpAperto(), c.help);
        EXPECT_EQ(G.inpausa, c.help);
        if (c.help) {
            // Help holds the game until it is closed: no clock, nothing falls.
            EXPECT_EQ(s().paginaHelp, 1);
            h.advance(3000);
            EXPECT_EQ(s().secondi, 120);
            EXPECT_TRUE(s().oggetti.empty());
            ASSERT_TRUE(h.tapImage("image/gioco/gioco_pausa_tasti_conf0002.png"));
            EXPECT_FALSE(G.inpausa);
            h.advance(1000);
            EXPECT_EQ(s().secondi, 119);
        }
    }
}

TEST_F(Minigioco, TheTiltMovesTheBasketAndTheScreenEdgesStopIt) {
    niente();
    auto& cesto = *s().cestoRetro;
    const double meta = cesto.width() / 2;
    // Without a reading the basket stays.
    h.advance(500);
    EXPECT_NEAR(cesto.x, G.middleX, 0.01);

    // A quarter of g (the arrow keys' reading) moves it 1000 units a second, to the right for a positive one.
    h.tilt(0.25);
    frames(2); // the reading reaches the game, then the basket moves with it
    const double x0 = cesto.x;
    frames(6);
    EXPECT_NEAR(cesto.x - x0, 100, 1);
    EXPECT_NEAR(s().cestoFronte->x, cesto.x, 0.01);

    // Tilted hard either way, it reaches the edge and stays whole on screen, on every frame.
    for (const double tilt : {0.25, 3.0, -3.0, -0.25}) {
        SCOPED_TRACE(tilt);
        h.tilt(tilt);
        for (int i = 0; i < 90; ++i) {
            rt().frame();
            ASSERT_GE(cesto.x, G.leftX + meta - 0.01);
            ASSERT_LE(cesto.x, G.rightX - meta + 0.01);
            ASSERT_NEAR(cesto.y, kYCesto, 0.01);
            ASSERT_NEAR(cesto.rotation, 0, 0.01);
            ASSERT_NEAR(s().cestoFronte->x, cesto.x, 0.01);
        }
        EXPECT_NEAR(cesto.x, tilt > 0 ? G.rightX - meta : G.leftX + meta, 0.01);
    }

    // Held the other way round, the reading is still the screen's own (the engine turns the device's axes
    // with the screen): the basket goes with the pull, to the right for a positive one.
    h.orientation(engine::Orientation::LandscapeLeft);
    h.tilt(0.25);
    frames(2);
    const double x1 = cesto.x;
    frames(6);
    EXPECT_NEAR(cesto.x - x1, 100, 1);
}

struct Minigioco43 : Minigioco {
    static HarnessOptions quattroTerzi() {
        HarnessOptions o;
        o.width = 1024;
        o.height = 768;
        return o;
    }
    Minigioco43() : Minigioco(2, 7, quattroTerzi()) {}
};

TEST_F(Minigioco43, OnANarrowScreenTheBasketAndThePauseCornerFollowTheVisibleEdges) {
    ASSERT_GT(G.leftX, 150); // the whole corner x <= 150 of the content area is cropped away
    niente();
    h.tilt(-3);
    frames(30);
    EXPECT_NEAR(s().cestoRetro->x, G.leftX + s().cestoRetro->width() / 2, 0.01);
    for (int i = 0; i < 50; ++i)
        EXPECT_GE(nuovaCaduta(s())->x(), G.leftX + 76);
    niente();
    // Touching the pause button pauses without emptying the basket.
    auto b = nelCesto(kBolla, 0);
    h.tilt(0);
    frames(30);
    suoni();
    ASSERT_TRUE(h.tapImage("image/minigame/minigame_barraico0013.png"));
    EXPECT_TRUE(popUpPausaAperto());
    EXPECT_EQ(suoni(), std::vector<int>{});
    EXPECT_FALSE(b->usato);
    EXPECT_FALSE(s().cesto->isSensor());
}

TEST_F(Minigioco, EmptyingTheBasketScoresItsBubblesAndLetsEverythingFall) {
    niente();
    for (const double dx : {-60.0, 0.0, 60.0})
        nelCesto(kBolla, dx);
    nelCesto(kSporco, 100);
    h.advance(500);
    ASSERT_EQ(s().oggetti.size(), 4u);
    for (const auto& o : s().oggetti)
        ASSERT_TRUE(nellaZona(s(), o->x(), o->y()));
    suoni();

    svuota();
    EXPECT_EQ(s().punti, 60);
    EXPECT_EQ(cifre(s().numeroPunti), "60");
    EXPECT_EQ(suoni(), std::vector<int>{16});
    EXPECT_TRUE(s().cesto->isSensor());
    // The points rise from the shell in pink digits and are gone after two seconds.
    ASSERT_TRUE(h.findImage("image/numeri/bianchi_fuxia/numero_0006.png"));
    const double yPunti = (*h.findImage("image/numeri/bianchi_fuxia/numero_0006.png"))["y"];
    EXPECT_NEAR(yPunti, 450, 1);

    // A second release half a second later finds the same bubbles and scores nothing for them.
    h.advance(500);
    svuota();
    EXPECT_EQ(s().punti, 60);
    EXPECT_LT((*h.findImage("image/numeri/bianchi_fuxia/numero_0006.png"))["y"].get<double>(), yPunti - 20);

    // The basket holds again two seconds after the first release, although the second one let go only
    // 1.5 s before; all four have fallen out and below the screen by then. The shell does its wobble for
    // the second release to the end.
    h.advance(1400);
    EXPECT_TRUE(s().cesto->isSensor());
    h.advance(200);
    EXPECT_FALSE(s().cesto->isSensor());
    h.advance(400);
    EXPECT_FALSE(s().cesto->isSensor());
    EXPECT_TRUE(s().oggetti.empty());
    EXPECT_FALSE(h.findImage("image/numeri/bianchi_fuxia/numero_0006.png"));
    EXPECT_EQ(s().conchiglia->xScale, 1);
    EXPECT_EQ(s().conchiglia->yScale, 1);
}

TEST_F(Minigioco, EveryReleaseScoresTheNewBubblesByHowManyAtOnce) {
    niente();
    struct Caso {
        int bolle, punti;
    };
    int totale = 0;
    for (const Caso c : {Caso{1, 10}, Caso{0, 0}, Caso{2, 30}, Caso{5, 150}}) {
        SCOPED_TRACE(c.bolle);
        for (int i = 0; i < c.bolle; ++i)
            nelCesto(kBolla, -120 + 60 * i);
        h.advance(300);
        svuota();
        totale += c.punti;
        EXPECT_EQ(s().punti, totale);
        EXPECT_EQ(cifre(s().numeroPunti), std::to_string(totale));
        // No floating number for nothing; the basket lets go all the same.
        EXPECT_EQ(h.findImages("image/numeri/bianchi_fuxia/numero_0000.png").empty(), c.punti == 0);
        EXPECT_TRUE(s().cesto->isSensor());
        h.advance(2100);
        EXPECT_FALSE(s().cesto->isSensor());
    }
}

// The corner is measured on the content area, wherever the screen's visible edge lies.
TEST_F(Minigioco, TouchesInThePauseCornerAndLaterPhasesNeverEmpty) {
    ASSERT_GT(G.leftX, 0);
    niente();
    auto b = nelCesto(kBolla, 0);
    h.advance(300);
    h.touch(engine::TouchEvent::Began, 150, 400);
    h.touch(engine::TouchEvent::Ended, 150, 400);
    h.touch(engine::TouchEvent::Moved, G.middleX, 400);
    h.touch(engine::TouchEvent::Ended, G.middleX, 400);
    EXPECT_FALSE(b->usato);
    EXPECT_FALSE(s().cesto->isSensor());
    h.touch(engine::TouchEvent::Began, 151, 400);
    EXPECT_TRUE(b->usato);
    EXPECT_EQ(s().punti, 10);
}

TEST_F(Minigioco, DirtKeptTooLongBlowsUpTheWholeField) {
    niente();
    auto sporco = nelCesto(kSporco, 0);
    nelCesto(kBolla, -80);
    nelCesto(kBolla, 80);
    s().punti = 30;
    frames(2);
    ASSERT_GT(sporco->cHit, 0);
    suoni();

    // Out of the zone for one frame, its count starts again.
    frames(100);
    const double x = sporco->x();
    sporco->immagine->x = s().cestoRetro->x + 200;
    frames(1);
    EXPECT_EQ(sporco->cHit, 0);
    sporco->immagine->x = x;
    frames(kLimiteSporco - 1);
    EXPECT_EQ(sporco->cHit, kLimiteSporco - 1);
    EXPECT_EQ(suoni(), std::vector<int>{});
    // The blast takes everything on the field, also what is still falling far from the basket.
    minigame::creaOggetto(s(), kBolla, G.leftX + 100, 100);
    EXPECT_EQ(s().oggetti.size(), 4u);

    frames(1);
    EXPECT_TRUE(s().oggetti.empty());
    EXPECT_EQ(suoni(), std::vector<int>{10});
    EXPECT_EQ(h.findImages("image/oggetti/explo_0001.png").size(), 4u);
    EXPECT_EQ(s().punti, 30);
    EXPECT_EQ(s().fisica->bodyCount(), 3u); // the basket and the two walls
    // The explosions play once and go.
    h.advance(400);
    EXPECT_TRUE(h.findImages("image/oggetti/explo_0005.png").empty());
    EXPECT_EQ(s().campo->numChildren(), 2u);
}

TEST_F(Minigioco, TheClockRunsTwoMinutesAndHandsTheScoreToTheResults) {
    h.advance(1000);
    EXPECT_EQ(cifre(s().orologio), "01_59");
    s().punti = 1234;
    h.advance(119 * 1000 - 20);
    EXPECT_EQ(s().secondi, 0);
    EXPECT_EQ(cifre(s().orologio), "00_00");
    h.advance(900);
    EXPECT_EQ(s().secondi, 0);
    EXPECT_FALSE(s().finito);
    const double fine = rt().now();
    h.advance(40);
    EXPECT_TRUE(s().finito);
    EXPECT_EQ(G.punteggio, 1234);
    EXPECT_FALSE(G.inpausa);
    // From that moment the game stands: no release, no pause, nothing falls or moves.
    const std::size_t quanti = s().oggetti.size();
    ASSERT_GT(quanti, 0u);
    const double y = s().oggetti.back()->y();
    svuota();
    EXPECT_EQ(s().punti, 1234);
    EXPECT_TRUE(s().tastoPausa && !s().tastoPausa->hasTouchListener());
    h.system(engine::SystemEvent::Suspend);
    EXPECT_FALSE(popUpPausaAperto());
    h.advance(1000);
    EXPECT_EQ(s().oggetti.size(), quanti);
    EXPECT_EQ(s().oggetti.back()->y(), y);
    EXPECT_TRUE(arrivi.empty());
    h.advance(400);
    ASSERT_EQ(arrivi.size(), 1u);
    EXPECT_EQ(arrivi[0].schermata, "finale");
    EXPECT_EQ(arrivi[0].punteggio, 1234);
    EXPECT_NEAR(arrivi[0].ora - fine, 1300, 40);
}

struct MinigiocoConRisultati : Minigioco {
    MinigiocoConRisultati() : Minigioco(2, 7, {}, true) {}
};

// The results screen turns the score into stars (two from 1000, three from 2000) and magic points.
TEST_F(MinigiocoConRisultati, TheScoreBecomesStarsAndMagicPoints) {
    for (const std::string nome : {"livelli", "gioco", "mondi", "theend", "dialoghi"})
        registraSchermata(nome, [] {
            struct Vuota : Schermata {
                void creaPage() override {}
                void destroyAll() override {}
            };
            return std::make_unique<Vuota>();
        });
    struct Caso {
        int livello, punti, stelle;
    };
    for (const Caso c : {Caso{7, 999, 1}, Caso{14, 1000, 2}, Caso{7, 1999, 2}, Caso{14, 2000, 3}}) {
        SCOPED_TRACE(c.punti);
        G.livelliStelle[2][7] = G.livelliStelle[2][14] = 0;
        apri(2, c.livello);
        const int magia = G.puntiMagia;
        s().punti = c.punti;
        h.advance(121 * 1000 + 1400);
        EXPECT_EQ(schermataAttuale(), "finale");
        EXPECT_EQ(G.livelliStelle[2][static_cast<std::size_t>(c.livello)], c.stelle);
        EXPECT_EQ(G.puntiMagia, magia + c.punti);
    }
}

} // namespace
} // namespace velmi::test
