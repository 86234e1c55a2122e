// The level map: which levels are open and how each icon looks for a given progress, where a tap leads, how
// the strip follows a drag and glides after it, and what the pause flag and the buttons do.
#include <functional>

#include "tests/livelli/mappa.h"

namespace velmi::test {
namespace {

const std::string kL = "image/livelli/";
constexpr double kTolleranza = 0.01; // the display list gives positions to a thousandth

TEST_F(Mappa, IconsShowLocksNumbersAndStarsFromTheProgress) {
    struct Atteso {
        int livello;
        std::string immagine;
        int stelle; // stars shown, -1 for none
        int accese;
    };
    struct Caso {
        const char* nome;
        int mondo;
        std::function<void()> semina;
        std::vector<Atteso> attesi;
        int giocabili;
    };
    const Caso casi[] = {
        {"a new profile",
         1,
         [] {},
         {{1, "livelli_attivo_0001.png", 3, 0},
          {2, "livelli_bloccato0001.png", -1, 0},
          {7, "livelli_bloccato0003.png", -1, 0},
          {20, "livelli_finale_bloccato.png", -1, 0}},
         1},
        // Twenty levels with a star each: every level open, the world Tidora.
        {"every level holds a star",
         1,
         [] { semina(1, 20, 1); },
         {{1, "livelli_attivo_tidora_0001.png", 3, 1},
          {7, "livelli_attivo_bonus.png", 3, 1},
          {14, "livelli_attivo_bonus.png", 3, 1},
          {19, "livelli_attivo_tidora_0001.png", 3, 1},
          {20, "livelli_finale_attivo.png", 3, 1}},
         20},
        // 20 stars in levels 1..7 of world 2: level 8 opens, the ordinary locks turn Tidora, bonus and boss
        // locks keep their own pictures.
        {"a Tidora world with locks",
         2,
         [] {
             semina(2, 7, 3);
             G.livelliStelle[2][7] = 2;
         },
         {{3, "livelli_attivo_tidora_0002.png", 3, 3},
          {7, "livelli_attivo_bonus.png", 3, 2},
          {8, "livelli_attivo_0002.png", 3, 0},
          {9, "livelli_bloccato0002.png", -1, 0},
          {14, "livelli_bloccato0003.png", -1, 0},
          {20, "livelli_finale_bloccato.png", -1, 0}},
         8},
        // World 7 mixes the looks, has its bonus at 10 and never turns Tidora, however many stars it holds.
        {"world 7",
         7,
         [] { semina(7, 9, 3); },
         {{3, "livelli_attivo_tidora_0003.png", 3, 3},
          {6, "livelli_attivo_tidora_0006.png", 3, 3},
          {7, "livelli_attivo_tidora_0001.png", 3, 3},
          {10, "livelli_attivo_bonus.png", 3, 0},
          {11, "livelli_bloccato0001.png", -1, 0},
          {14, "livelli_bloccato0001.png", -1, 0}},
         10},
    };
    for (const auto& caso : casi) {
        SCOPED_TRACE(caso.nome);
        for (int w = 1; w <= kMondi; ++w)
            semina(w, 0);
        caso.semina();
        apri(caso.mondo);
        const auto tutte = icone();
        ASSERT_EQ(tutte.size(), 20u);
        int giocabili = 0;
        for (int i = 1; i <= 20; ++i) {
            const auto& ic = tutte[static_cast<std::size_t>(i - 1)];
            // The zigzag of two rows, 100 apart along the strip.
            EXPECT_NEAR(ic.x, leftX() + 150 + (i - 1) * 100, kTolleranza) << i;
            EXPECT_NEAR(ic.y, i % 2 ? 270 : 470, kTolleranza) << i;
            giocabili += ic.ascolta;
            // Only the playable levels listen, and they are the first ones.
            EXPECT_EQ(ic.ascolta, i <= caso.giocabili) << i;
            // Every level carries its number, the boss's too; a lock's is dimmed.
            EXPECT_EQ(ic.numero, std::to_string(i));
            if (i <= caso.giocabili)
                EXPECT_EQ(ic.alfaNumero, 1) << i;
            else
                EXPECT_LT(ic.alfaNumero, 0.7) << i;
        }
        EXPECT_EQ(giocabili, caso.giocabili);
        for (const auto& a : caso.attesi) {
            SCOPED_TRACE("level " + std::to_string(a.livello));
            const auto& ic = tutte[static_cast<std::size_t>(a.livello - 1)];
            EXPECT_EQ(ic.immagine, kL + a.immagine);
            EXPECT_EQ(ic.stelle, a.stelle);
            EXPECT_EQ(ic.accese, a.accese);
        }
        EXPECT_TRUE(h.findImage(kL + "en/livelli_titolo_testo000" + std::to_string(caso.mondo) + ".png"));
    }
}

// The map invites to the first playable level without a star: it alone swells and shrinks, on and on, on the
// world's road; a fully starred world invites to none. The invited level still starts with a tap.
TEST_F(Mappa, TheNextLevelToPlayPulsesOnTheWorldsRoad) {
    struct Caso {
        int mondo, stellati, prossimo; // prossimo 0: none
    };
    for (const Caso c : {Caso{1, 0, 1}, Caso{4, 7, 8}, Caso{7, 19, 20}, Caso{2, 20, 0}}) {
        SCOPED_TRACE("world " + std::to_string(c.mondo) + ", " + std::to_string(c.stellati) + " starred");
        semina(c.mondo, c.stellati, 2);
        apri(c.mondo);
        EXPECT_TRUE(h.findImage(kL + "livelli_sentiero000" + std::to_string(c.mondo) + ".png"));
        EXPECT_EQ(h.findImage(kL + "livelli_prossimo.png").has_value(), c.prossimo != 0);
        // The scale of each level's picture, a quarter of a pulse apart, over two pulses.
        auto scale = [&] {
            std::vector<double> out(21, 0);
            const auto oggetti = h.objects();
            const auto ic = icone();
            for (int i = 1; i <= 20; ++i)
                for (const auto& o : oggetti)
                    if (o["image"] == ic[static_cast<std::size_t>(i - 1)].immagine &&
                        std::abs(o["x"].get<double>() - ic[static_cast<std::size_t>(i - 1)].x) < 1)
                        for (const auto& p : oggetti)
                            if (p["id"] == o["parent"]) out[static_cast<std::size_t>(i)] = p["xScale"];
            return out;
        };
        std::vector<double> piccolo(21, 10), grande(21, 0);
        for (int k = 0; k < 8; ++k) {
            h.advance(250);
            const auto s = scale();
            for (std::size_t i = 1; i <= 20; ++i) {
                piccolo[i] = std::min(piccolo[i], s[i]);
                grande[i] = std::max(grande[i], s[i]);
            }
        }
        for (int i = 1; i <= 20; ++i) {
            const auto k = static_cast<std::size_t>(i);
            if (i == c.prossimo) {
                EXPECT_LT(piccolo[k], 1.03) << i;
                EXPECT_GT(grande[k], 1.07) << i;
            } else {
                EXPECT_EQ(piccolo[k], 1) << i;
                EXPECT_EQ(grande[k], 1) << i;
            }
        }
        if (c.prossimo) {
            portaInVista(c.prossimo);
            arrivi.clear();
            const auto ic = icona(c.prossimo);
            h.tap(ic.x, ic.y);
            h.advance(1400);
            ASSERT_EQ(arrivi.size(), 1u);
            EXPECT_EQ(arrivi[0].livello, c.prossimo);
        }
        EXPECT_EQ(h.contractErrors(), 0);
    }
}

// Levels 1 and 20 go through their dialogue every time, bonus levels to the minigame, the rest to play.
TEST_F(Mappa, ATapStartsEachKindOfLevelWhereItBelongs) {
    struct Caso {
        int mondo, livello;
        std::string schermata;
        int dialogo;
    };
    const Caso casi[] = {
        {1, 1, "dialoghi", 1}, {1, 20, "dialoghi", 2}, {1, 7, "minigame", 0}, {1, 14, "minigame", 0},
        {1, 2, "gioco", 0},    {7, 10, "minigame", 0}, {7, 7, "gioco", 0},    {3, 20, "dialoghi", 2},
    };
    for (const auto& c : casi) {
        SCOPED_TRACE(std::to_string(c.mondo) + "-" + std::to_string(c.livello));
        semina(c.mondo, 20, 3);
        G.dialogo = 0;
        apri(c.mondo);
        portaInVista(c.livello);
        const auto ic = icona(c.livello);
        arrivi.clear();
        h.tap(ic.x, ic.y);
        EXPECT_EQ(G.livelloAttivo, c.livello);
        const auto s = h.state();
        // The switch's bubbles sound, never the click.
        const auto suoni = s["events"]["sounds"].get<std::vector<int>>();
        EXPECT_EQ(std::count(suoni.begin(), suoni.end(), 3), 0);
        h.advance(1400);
        ASSERT_EQ(arrivi.size(), 1u);
        EXPECT_EQ(arrivi[0].schermata, c.schermata);
        EXPECT_EQ(arrivi[0].mondo, c.mondo);
        EXPECT_EQ(arrivi[0].livello, c.livello);
        if (c.dialogo) {
            EXPECT_EQ(arrivi[0].dialogo, c.dialogo);
        }
    }
}

TEST_F(Mappa, OnlyATouchWithoutAFastStepStartsALevel) {
    struct Caso {
        const char* nome;
        std::function<void(Mappa&, const Icona&)> tocco;
        bool parte;
    };
    const Caso casi[] = {
        {"a tap", [](Mappa& m, const Icona& i) { m.h.tap(i.x, i.y); }, true},
        // The strip moves with the finger, so a slow drag keeps the finger over the icon it began on.
        {"a slow drag in 5-unit steps", [](Mappa& m, const Icona& i) { m.trascina(i.x, i.y, -5, 12); }, true},
        {"one step of 6", [](Mappa& m, const Icona& i) { m.trascina(i.x, i.y, -6, 1); }, false},
        {"a flick that comes back",
         [](Mappa& m, const Icona& i) {
             m.h.touch(Fase::Began, i.x, i.y);
             m.h.touch(Fase::Moved, i.x - 20, i.y);
             m.h.touch(Fase::Moved, i.x, i.y);
             m.h.touch(Fase::Ended, i.x, i.y);
         },
         false},
        // Begun on the bare background between the rows, ended on the icon: a tap all the same.
        {"begun beside the icon",
         [](Mappa& m, const Icona& i) {
             m.h.touch(Fase::Began, i.x, kTraIFilari);
             m.h.touch(Fase::Moved, i.x, (kTraIFilari + i.y) / 2);
             m.h.touch(Fase::Ended, i.x, i.y);
         },
         true},
    };
    for (const auto& c : casi) {
        SCOPED_TRACE(c.nome);
        semina(1, 5);
        apri(1);
        arrivi.clear();
        c.tocco(*this, icona(3));
        h.advance(1400);
        EXPECT_EQ(arrivi.size(), c.parte ? 1u : 0u);
        if (c.parte && !arrivi.empty()) {
            EXPECT_EQ(arrivi[0].livello, 3);
        }
    }
}

TEST_F(Mappa, ALockedLevelIgnoresATapAndTwoTapsStartOneLevel) {
    apri(1);
    const auto bloccato = icona(2);
    h.tap(bloccato.x, bloccato.y);
    auto s = h.state();
    EXPECT_TRUE(s["events"]["sounds"].empty());
    h.advance(1400);
    EXPECT_TRUE(arrivi.empty());

    const auto primo = icona(1);
    h.tap(primo.x, primo.y);
    h.tap(primo.x, primo.y);
    h.advance(3000);
    ASSERT_EQ(arrivi.size(), 1u);
    EXPECT_EQ(arrivi[0].schermata, "dialoghi");
}

TEST_F(Mappa, TheStripFollowsTheFingerAndGlidesOnByTheLastStep) {
    apri(1);
    const double limite = -1900 + larghezza() - 300;
    // Right of level 1 there is nothing: the strip stays.
    trascina(leftX() + 300, kTraIFilari, 5, 10);
    h.advance(200);
    EXPECT_NEAR(offset(), 0, kTolleranza);

    // A last step of 20 glides on 20 + 19 + ... + 1 = 210 after the release (its first step in the release
    // frame) and then rests.
    trascina(leftX() + 700, kTraIFilari, -20, 10);
    EXPECT_NEAR(offset(), -200 - 20, kTolleranza);
    h.advance(20 * 1000.0 / 60);
    EXPECT_NEAR(offset(), -200 - 210, kTolleranza);
    EXPECT_TRUE(aRiposo());
    h.advance(500);
    EXPECT_NEAR(offset(), -410, kTolleranza);

    // A fling faster than 60 a frame glides at 60 at most, stops within 60 frames and never passes the
    // bound: level 20 rests 150 from the right edge.
    trascina(leftX() + 700, kTraIFilari, -100, 3);
    EXPECT_NEAR(offset(), -410 - 300 - 60, kTolleranza);
    double prima = offset();
    for (int f = 0; f < 60; ++f) {
        h.advance(1000.0 / 60);
        const double ora = offset();
        EXPECT_GE(ora, limite - kTolleranza);
        EXPECT_GE(prima - ora, -kTolleranza); // it only moves on, never back
        EXPECT_LE(prima - ora, 60 + kTolleranza);
        prima = ora;
    }
    EXPECT_TRUE(aRiposo());
    EXPECT_NEAR(offset(), limite, kTolleranza);
    EXPECT_NEAR(icona(20).x, rightX() - 150, kTolleranza);

    // And back: a fling to the right ends with level 1 150 from the left edge.
    trascina(leftX() + 300, kTraIFilari, 60, 5);
    h.advance(1500);
    EXPECT_NEAR(offset(), 0, kTolleranza);
}

TEST_F(Mappa, AGlideStopsAtTheNextTouchAndTheStripHoldsTheNewOffset) {
    apri(1);
    trascina(leftX() + 700, kTraIFilari, -30, 5); // -150, then a glide of 30 + 29 + ... + 1 = 465
    h.advance(5 * 1000.0 / 60);
    const double fermata = offset();
    ASSERT_LT(fermata, -150);
    ASSERT_GT(fermata, -150 - 465);
    h.touch(Fase::Began, leftX() + 500, kTraIFilari);
    EXPECT_TRUE(aRiposo());
    h.advance(300);
    EXPECT_NEAR(offset(), fermata, kTolleranza);
    h.touch(Fase::Moved, leftX() + 540, kTraIFilari);
    EXPECT_NEAR(offset(), fermata + 40, kTolleranza);
    h.touch(Fase::Ended, leftX() + 540, kTraIFilari);
}

TEST_F(Mappa, WhileThePauseFlagIsSetNothingMoves) {
    semina(1, 5);
    apri(1);
    bloccaInput();
    trascina(leftX() + 700, kTraIFilari, -30, 5);
    h.advance(500);
    EXPECT_NEAR(offset(), 0, kTolleranza);
    const auto terzo = icona(3);
    h.tap(terzo.x, terzo.y);
    ASSERT_TRUE(h.tapImage(kIndietro));
    ASSERT_TRUE(h.tapImage(kShop));
    h.advance(1400);
    EXPECT_TRUE(arrivi.empty());
    EXPECT_EQ(schermataAttuale(), "livelli");

    // A touch that began during the pause is not followed once the pause is over: the strip never jumps
    // back to where an older touch left it.
    h.touch(Fase::Began, leftX() + 700, kTraIFilari);
    sbloccaInput();
    h.touch(Fase::Moved, leftX() + 600, kTraIFilari);
    h.touch(Fase::Ended, leftX() + 600, kTraIFilari);
    h.advance(500);
    EXPECT_NEAR(offset(), 0, kTolleranza);

    // The exit pop-up of the back key holds the flag the same way.
    h.key(engine::Key::Back);
    ASSERT_TRUE(G.inpausa);
    h.tap(terzo.x, terzo.y);
    h.advance(1400);
    EXPECT_TRUE(arrivi.empty());
}

TEST_F(Mappa, ButtonsLeadBackAndToTheShopAndEachVisitStartsAfresh) {
    semina(1, 5);
    apri(1);
    ASSERT_TRUE(h.tapImage(kShop));
    h.advance(1400);
    ASSERT_EQ(arrivi.size(), 1u);
    EXPECT_EQ(arrivi[0].schermata, "shop");

    apri(1);
    // Leaving in the middle of a glide ends it with the screen.
    trascina(leftX() + 700, kTraIFilari, -60, 3);
    ASSERT_TRUE(h.tapImage(kIndietro));
    h.advance(1400);
    ASSERT_EQ(arrivi.size(), 2u);
    EXPECT_EQ(arrivi[1].schermata, "mondi");

    // Back again with a star more: the strip at level 1, the new star lit, level 7 open.
    G.livelliStelle[1][6] = 1;
    apri(1);
    EXPECT_NEAR(offset(), 0, kTolleranza);
    h.advance(500);
    EXPECT_NEAR(offset(), 0, kTolleranza);
    EXPECT_EQ(icona(6).accese, 1);
    EXPECT_TRUE(icona(7).ascolta);
}

// The strip's bounds follow the shape of the screen: level 20 can always come to rest 150 from its right.
class MappaSchermo : public Mappa, public ::testing::WithParamInterface<std::pair<int, int>> {
  protected:
    MappaSchermo() : Mappa(schermo()) {}
    static HarnessOptions schermo() {
        auto o = inglese();
        o.width = GetParam().first;
        o.height = GetParam().second;
        return o;
    }
};

TEST_P(MappaSchermo, BothEndsOfTheStripReachTheirEdges) {
    apri(1);
    EXPECT_NEAR(icona(1).x, leftX() + 150, kTolleranza);
    portaInVista(20);
    EXPECT_NEAR(icona(20).x, rightX() - 150, kTolleranza);
}

INSTANTIATE_TEST_SUITE_P(Schermi, MappaSchermo,
                         ::testing::Values(std::pair{1280, 720}, std::pair{1024, 768},
                                           std::pair{2400, 1080}));

} // namespace
} // namespace velmi::test
