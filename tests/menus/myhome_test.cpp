#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <set>

#include "core/globali.h"
#include "core/regole.h"
#include "core/schermate.h"
#include "screens/myhome.h"
#include "tests/menus/menus.h"

namespace velmi::test {
namespace {

// A plain stage stands in for the world map: these tests look at the hub, not at what the map fetches.
class MappaDiProva : public Schermata {
  public:
    void creaPage() override {}
    void destroyAll() override {}
};

// Counts its visits, so a test sees the map built once or twice.
class MappaContata : public Schermata {
  public:
    explicit MappaContata(int* visite) : visite_(visite) {}
    void creaPage() override { ++*visite_; }
    void destroyAll() override {}

  private:
    int* visite_;
};

class Myhome : public ::testing::Test {
  protected:
    void SetUp() override {
        registraSchermata("mondi", [] { return std::make_unique<MappaDiProva>(); });
        creaPrimoProfiloDaHome(g, "Ada");
        vaiA(g, kPlay, "myhome");
    }
    GameHarness g{opzioni()};
};

TEST_F(Myhome, ShowsTheProfileAndMarksAQuickGame) {
    EXPECT_TRUE(g.findText("Ada"));
    const auto G = globali(g);
    EXPECT_TRUE(G["partitaVeloce"].get<bool>());
    // A new profile can only play world 1, level 1.
    EXPECT_EQ(G["mondoAttivo"], 1);
    EXPECT_EQ(G["livelloAttivo"], 1);
    // 500 magic points in three digits, right-aligned: the last digit ends where a longer number would.
    const auto cinque = g.findImages("image/numeri/bianchi_fuxia/numero_0005.png");
    ASSERT_EQ(cinque.size(), 1u);
    EXPECT_EQ(g.findImages("image/numeri/bianchi_fuxia/numero_0000.png").size(),
              3u); // "00" of 500 and the 0 stars
}

// The girl of the furthest world opened so far keeps the player company, bobbing gently.
TEST_F(Myhome, TheGirlOfTheFurthestOpenWorldFloatsBesideThePlate) {
    EXPECT_TRUE(g.findImage("image/myhome/myhome_amica0001.png"));
    G.mondiAttivi[2] = G.mondiAttivi[3] = true;
    cambioSchermata("myhome");
    g.advance(kCambio);
    const auto prima = g.findImage("image/myhome/myhome_amica0003.png");
    ASSERT_TRUE(prima);
    EXPECT_FALSE(g.findImage("image/myhome/myhome_amica0001.png"));
    g.advance(700);
    const auto dopo = g.findImage("image/myhome/myhome_amica0003.png");
    ASSERT_TRUE(dopo);
    EXPECT_NE((*prima)["y"].get<double>(), (*dopo)["y"].get<double>());
    EXPECT_LT(std::abs((*prima)["y"].get<double>() - (*dopo)["y"].get<double>()), 13.0);
}

// On a wide phone the girl stands as tall as the room beside the buttons allows, Granny Marea on the other
// side; at 16:9 and 4:3 the girl floats alone, small above the story button. On every shape they are whole on
// screen, clear of the buttons, and swimming.
TEST(MyhomeAmica, TheCompanionsStandAsTallAsTheRoomBesideTheButtons) {
    struct Caso {
        int larghezza, altezza;
        double altezzaMinima, altezzaMassima; // the girl's height on screen, in content pixels
        bool marea;
    };
    const Caso casi[] = {
        {1024, 768, 150, 200, false}, {1280, 720, 170, 200, false}, {2400, 1080, 380, 450, true}};
    for (const Caso& c : casi) {
        SCOPED_TRACE(std::to_string(c.larghezza) + "x" + std::to_string(c.altezza));
        HarnessOptions o = opzioni();
        o.width = c.larghezza, o.height = c.altezza;
        GameHarness g(o);
        registraSchermata("mondi", [] { return std::make_unique<MappaDiProva>(); });
        creaPrimoProfiloDaHome(g, "Ada");
        vaiA(g, kPlay, "myhome");
        const auto amica = g.findImage("image/myhome/myhome_amica0001.png");
        ASSERT_TRUE(amica);
        EXPECT_GE((*amica)["height"].get<double>(), c.altezzaMinima);
        EXPECT_LE((*amica)["height"].get<double>(), c.altezzaMassima);
        const auto marea = g.findImage("image/myhome/myhome_marea.png");
        ASSERT_EQ(marea.has_value(), c.marea);
        std::vector<nlohmann::json> compagne = {*amica};
        if (marea) compagne.push_back(*marea);
        for (const auto& chi : compagne) {
            const double x = chi["x"], y = chi["y"], w = chi["width"], h = chi["height"];
            EXPECT_GE(x - w / 2, G.leftX) << chi["image"];
            EXPECT_LE(x + w / 2, G.rightX) << chi["image"];
            EXPECT_GE(y - h / 2, G.topY) << chi["image"];
            EXPECT_LE(y + h / 2, G.bottomY + 20) << chi["image"]; // her shoulders meet the foot
            for (const std::string tasto :
                 {"image/navigazione/navigazione_indietro.png", "image/navigazione/en/navigazione_storia.png",
                  "image/navigazione/en/navigazione_giocaveloce.png"}) {
                const auto t = g.findImage(tasto);
                ASSERT_TRUE(t) << tasto;
                const double tx = (*t)["x"], ty = (*t)["y"], tw = (*t)["width"], th = (*t)["height"];
                const bool separati = x + w / 2 <= tx - tw / 2 || tx + tw / 2 <= x - w / 2 ||
                                      y + h / 2 <= ty - th / 2 || ty + th / 2 <= y - h / 2;
                EXPECT_TRUE(separati) << chi["image"] << " covers " << tasto;
            }
        }
        g.advance(1200);
        auto dopo = g.findImage("image/myhome/myhome_amica0001.png");
        if (!dopo) dopo = g.findImage("image/myhome/myhome_amica0001_chiusi.png"); // in a blink
        ASSERT_TRUE(dopo);
        EXPECT_NE((*dopo)["rotation"].get<double>(), 0);
        EXPECT_EQ(g.contractErrors(), 0);
    }
}

// She blinks as a speaking girl does in a dialogue: her eyes shut for 150 ms, 3.55 s apart, without a frame
// where she is missing.
TEST_F(Myhome, TheFloatingGirlBlinksNowAndThen) {
    std::vector<double> chiusi;
    const double inizio = g.runtime().now();
    for (int f = 0; f < 480; ++f) {
        g.advance(1000.0 / 60);
        const bool aperti = g.findImage("image/myhome/myhome_amica0001.png").has_value();
        const bool chiusiOra = g.findImage("image/myhome/myhome_amica0001_chiusi.png").has_value();
        ASSERT_NE(aperti, chiusiOra) << "one face at a time, at " << g.runtime().now() - inizio;
        if (chiusiOra) chiusi.push_back(g.runtime().now() - inizio);
    }
    ASSERT_FALSE(chiusi.empty());
    const double primo = chiusi.front();
    const auto chiuso =
        std::count_if(chiusi.begin(), chiusi.end(), [&](double t) { return t < primo + 1000; });
    EXPECT_NEAR(chiuso * 1000.0 / 60, 150, 20);
    const auto secondo =
        std::find_if(chiusi.begin(), chiusi.end(), [&](double t) { return t > primo + 1000; });
    ASSERT_NE(secondo, chiusi.end());
    EXPECT_NEAR(*secondo - primo, 3550, 20);
    EXPECT_EQ(g.contractErrors(), 0);
}

// However many digits the magic points have, their label stands just before them: never run into by a long
// number, never left far off by a short one.
TEST(MyhomeTotali, ALongNumberPushesItsLabelLeft) {
    for (const char* lingua : {"en", "ru"}) {
        GameHarness g{opzioni(lingua)};
        creaPrimoProfiloDaHome(g, "Ada");
        vaiA(g, kPlay, "myhome");
        const std::string percorso = std::string("image/myhome/") + lingua + "/myhome_puntimagia.png";
        const double xIniziale = g.findImage(percorso).value()["x"];
        for (const int punti : {500, 99999, 1234567}) {
            SCOPED_TRACE(std::string(lingua) + " " + std::to_string(punti));
            G.puntiMagia = punti;
            cambioSchermata("myhome");
            g.advance(kCambio);
            const auto e = g.findImage(percorso).value();
            const double fineEtichetta = e["x"].get<double>() + e["width"].get<double>() / 2;
            // The magic total is the right-hand one of the two: its digits lie right of the screen's middle.
            double primaCifra = 1e9;
            for (const auto& o : g.objects())
                if (o["image"].get<std::string>().starts_with("image/numeri/bianchi_fuxia/") &&
                    o["x"].get<double>() > G.middleX)
                    primaCifra = std::min(primaCifra, o["x"].get<double>() - o["width"].get<double>() / 2);
            EXPECT_LT(fineEtichetta, primaCifra);
            EXPECT_GT(fineEtichetta, primaCifra - 30) << "the label stands beside its number";
            if (punti == 500) {
                EXPECT_EQ(e["x"].get<double>(), xIniziale);
            }
        }
    }
}

TEST_F(Myhome, StoryButtonLogsItsEventAndOpensTheWorldMap) {
    g.state();
    ASSERT_TRUE(g.tapImage("image/navigazione/en/navigazione_storia.png"));
    auto s = g.state();
    EXPECT_TRUE(contiene(s["events"]["analytics"], "BRINELLE/GAME/STORY"));
    g.advance(kCambio);
    EXPECT_EQ(g.state()["screen"], "mondi");
}

// A double tap on Story, or Story then another button, takes one way out: the first.
TEST_F(Myhome, StoryAnswersOnceAndTheFirstWayOutWins) {
    int visite = 0;
    registraSchermata("mondi", [&visite] { return std::make_unique<MappaContata>(&visite); });
    const std::string storia = "image/navigazione/en/navigazione_storia.png";
    for (const std::string& secondo : {storia, std::string("image/navigazione/navigazione_small_shop.png")}) {
        SCOPED_TRACE(secondo);
        cambioSchermata("myhome");
        g.advance(kCambio + 600);
        visite = 0;
        g.state();
        ASSERT_TRUE(g.tapImage(storia));
        g.advance(150);
        ASSERT_TRUE(g.tapImage(secondo));
        g.advance(kCambio + 1400);
        const auto s = g.state();
        EXPECT_EQ(s["screen"], "mondi");
        EXPECT_EQ(visite, 1);
        const auto& eventi = s["events"]["analytics"];
        EXPECT_EQ(std::count(eventi.begin(), eventi.end(), "BRINELLE/GAME/STORY"), 1);
    }
}

TEST_F(Myhome, QuickGameStartsTheLevelWithoutTheStoryEvent) {
    g.state();
    vaiA(g, "image/navigazione/en/navigazione_giocaveloce.png", "gioco");
    const auto s = g.state();
    EXPECT_FALSE(contiene(s["events"]["analytics"], "BRINELLE/GAME/STORY"));
    EXPECT_TRUE(s["globals"]["partitaVeloce"].get<bool>());
}

TEST_F(Myhome, ButtonsLeadWhereTheySay) {
    vaiA(g, "image/navigazione/navigazione_small_impostazioni.png", "impostazioni");
    vaiA(g, "image/navigazione/navigazione_indietro.png", "myhome");
    vaiA(g, "image/myhome/en/myhome_logo.png", "impostazioni");
    vaiA(g, "image/navigazione/navigazione_indietro.png", "myhome");
    vaiA(g, "image/navigazione/navigazione_indietro.png", "home");
}

TEST_F(Myhome, NothingReactsWhileTheExitPopUpIsOpen) {
    g.key(engine::Key::Back);
    ASSERT_TRUE(g.findImage(kPopUpUscita));
    EXPECT_TRUE(globali(g)["inpausa"].get<bool>());
    g.state();
    for (const auto& [x, y] : {std::pair{0.2, 0.2}, {0.5, 0.22}, {0.33, 0.67}, {0.67, 0.67}, {0.5, 0.9}})
        g.tap(g.runtime().metrics().leftX + x * g.runtime().metrics().displayWidth, y * 640);
    g.advance(kCambio);
    const auto s = g.state();
    EXPECT_EQ(s["screen"], "myhome");
    EXPECT_FALSE(contiene(s["events"]["analytics"], "BRINELLE/GAME/STORY"));
}

// The draw lands on an ordinary level of an open world that the level map would let the player open.
TEST_F(Myhome, QuickGameDrawKeepsToPlayableOrdinaryLevels) {
    struct Caso {
        int mondiAperti;
        int stelleFinoA; // levels 1..n of every open world hold a star
        std::set<std::pair<int, int>> possibili;
    };
    std::set<std::pair<int, int>> mondo1Fino7;
    for (int l = 1; l <= 7; ++l)
        if (l != 7) mondo1Fino7.insert({1, l});
    std::set<std::pair<int, int>> tutti;
    for (int w = 1; w <= 7; ++w)
        for (int l = 1; l <= 20; ++l)
            if (G.livelliTipo[w][l] <= 6) tutti.insert({w, l});
    const Caso casi[] = {
        {1, 0, {{1, 1}}},
        {1, 6, mondo1Fino7},
        {7, 20, tutti},
    };
    for (const auto& caso : casi) {
        for (int w = 1; w <= 7; ++w) {
            G.mondiAttivi[w] = w <= caso.mondiAperti;
            for (int l = 1; l <= 20; ++l)
                G.livelliStelle[w][l] = l <= caso.stelleFinoA ? 1 : 0;
        }
        std::set<std::pair<int, int>> visti;
        for (int i = 0; i < 3000; ++i) {
            estraiPartitaVeloce();
            const std::pair<int, int> estratto{G.mondoAttivo, G.livelloAttivo};
            ASSERT_TRUE(caso.possibili.contains(estratto))
                << "world " << estratto.first << " level " << estratto.second;
            visti.insert(estratto);
        }
        // Uniform draws over a few thousand tries reach every allowed level.
        EXPECT_EQ(visti, caso.possibili);
    }
}

} // namespace
} // namespace velmi::test
