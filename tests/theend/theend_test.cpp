// The ending screen: the entrance in its order and at its times, the endless bands and rays, the three
// closing texts at the arrow's touch, the way back to the story hub, and the ending's badge on every visit.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "core/archivio.h"
#include "core/globali.h"
#include "core/schermate.h"
#include "screens/theend.h"
#include "tests/harness/game_harness.h"
#include "toolkit/base/stringhe.h"
#include "toolkit/base/testi.h"

namespace velmi::test {
namespace {

constexpr const char* kFreccia = "image/dialogo/dialogo_continua.png";
constexpr const char* kBox = "image/finale/finale_box.png";
constexpr const char* kGruppo = "image/finale/finale_velmi.png";
constexpr const char* kBianco = "image/finale/finale_velmibianco.png";
constexpr const char* kRaggi = "image/finale/finale_raggi.png";
constexpr double kFrame = 1000.0 / 60;

struct Fine : ::testing::Test {
    GameHarness h;
    double inizio = 0; // the clock when the screen was built

    Fine() {
        registraSchermata("theend", creaTheend);
        h.advance(100);
    }
    ~Fine() override { EXPECT_EQ(h.contractErrors(), 0); }

    void apri() {
        cambioSchermata("theend");
        while (schermataAttuale() != "theend") {
            inizio = h.runtime().now();
            h.advance(kFrame);
        }
        inizio += kFrame;
        h.state();
    }
    // Runs the clock on to `ms` after the screen was built.
    void finoA(double ms) { h.advance(inizio + ms - h.runtime().now()); }
    nlohmann::json oggetto(const char* immagine) { return h.findImages(immagine).at(0); }
    double valore(const char* immagine, const char* campo) { return oggetto(immagine)[campo].get<double>(); }
    // The words on screen, lines joined by spaces, and their alpha.
    std::string testo() {
        std::string s;
        for (const auto& o : h.objects())
            if (o["kind"] == "text" && o["visible"].get<bool>() && !o["text"].get<std::string>().empty())
                s += (s.empty() ? "" : " ") + o["text"].get<std::string>();
        return s;
    }
    double alfaTesto() {
        for (const auto& o : h.objects())
            if (o["kind"] == "text" && !o["text"].get<std::string>().empty()) return o["alpha"];
        return -1;
    }
    std::string finale(int k) { return CodificaUTF8(testi.numerato("testo_finale_", k)); }
    std::vector<int> suoni() { return h.state()["events"]["sounds"].get<std::vector<int>>(); }
    void toccaFreccia() {
        const auto f = oggetto(kFreccia);
        h.tap(f["x"], f["y"]);
    }
    // The seven bands in world order: the screen's rectangles, beside its rays.
    std::vector<nlohmann::json> bande() {
        std::vector<nlohmann::json> v;
        const auto raggi = h.findImages(kRaggi);
        if (raggi.empty()) return v;
        for (const auto& o : h.objects())
            if (o["kind"] == "rect" && o["parent"] == raggi[0]["parent"]) v.push_back(o);
        std::sort(v.begin(), v.end(), [](const auto& a, const auto& b) { return a["id"] < b["id"]; });
        return v;
    }
};

TEST_F(Fine, TheEntranceComesInItsOrderAndTime) {
    apri();
    const std::string titolo = "image/finale/" + G.lingua + "/finale_testi0001.png";
    struct Movimento {
        const char* cosa;
        std::function<double()> leggi;
        double da, a, inizio, durata;
    };
    const Movimento movimenti[] = {
        {"white copy fades", [&] { return valore(kBianco, "alpha"); }, 1, 0, 2300, 600},
        {"portrait grows", [&] { return valore(kGruppo, "width") / 960; }, 0.01, 1, 2300, 600},
        {"box slides up", [&] { return valore(kBox, "y"); }, 1000, 180, 2700, 400},
        {"heading slides down", [&] { return valore(titolo.c_str(), "y"); }, -200, 100, 2900, 300},
        {"box shrinks", [&] { return valore(kBox, "width") / 660; }, 1.2, 1, 3100, 200},
        {"text fades in", [&] { return alfaTesto(); }, 0, 1, 3200, 300},
        {"arrow fades in", [&] { return valore(kFreccia, "alpha"); }, 0, 1, 3200, 300},
    };
    for (double t = 2000; t <= 3700; t += 40) {
        finoA(t);
        const double ora = h.runtime().now() - inizio;
        for (const Movimento& m : movimenti) {
            SCOPED_TRACE(std::string(m.cosa) + " at " + std::to_string(ora) + " ms");
            const double v = m.leggi();
            if (ora < m.inizio - kFrame) {
                EXPECT_NEAR(v, m.da, 1e-3);
            } else if (ora > m.inizio + m.durata + kFrame) {
                EXPECT_NEAR(v, m.a, 1e-3);
            } else if (ora > m.inizio + kFrame && ora < m.inizio + m.durata - kFrame) {
                EXPECT_TRUE(v > std::min(m.da, m.a) && v < std::max(m.da, m.a)) << v;
            }
        }
        // The group portrait grows from its bottom edge, which stays on the screen's.
        const auto gruppo = oggetto(kGruppo);
        EXPECT_NEAR(gruppo["y"].get<double>() + gruppo["height"].get<double>() / 2, 640, 0.01);
    }
    EXPECT_EQ(testo(), finale(1));
}

TEST_F(Fine, ThreeTextsAtTheArrowThenTheStoryHub) {
    apri();
    // Not before it fades in (the tap lifts about 100 ms after it comes down).
    finoA(3050);
    toccaFreccia();
    EXPECT_EQ(testo(), finale(1));
    EXPECT_TRUE(suoni().empty());

    finoA(3600);
    for (int k = 2; k <= 3; ++k) {
        SCOPED_TRACE(k);
        const auto f = oggetto(kFreccia);
        h.touch(engine::TouchEvent::Began, f["x"], f["y"]);
        h.advance(200);
        EXPECT_LT(valore(kFreccia, "xScale"), 0.95); // pressed, silently
        EXPECT_TRUE(suoni().empty());
        h.touch(engine::TouchEvent::Ended, f["x"], f["y"]);
        EXPECT_EQ(testo(), finale(k));
        EXPECT_EQ(alfaTesto(), 1);
        EXPECT_EQ(suoni(), std::vector<int>{4});
        h.advance(300);
    }
    // The third release leaves without the advance sound, once however fast the taps come.
    toccaFreccia();
    toccaFreccia();
    const auto ultimi = suoni();
    EXPECT_EQ(std::count(ultimi.begin(), ultimi.end(), 4), 0);
    EXPECT_EQ(testo(), finale(3));
    h.advance(1400);
    EXPECT_EQ(schermataAttuale(), "myhome");
    EXPECT_TRUE(bande().empty());
    EXPECT_TRUE(h.findImages(kRaggi).empty());
}

TEST_F(Fine, ATextReplacedWhileFadingInShowsTheNextAtOnce) {
    apri();
    finoA(3300); // the first text is a third of the way in
    ASSERT_GT(alfaTesto(), 0);
    ASSERT_LT(alfaTesto(), 1);
    toccaFreccia();
    EXPECT_EQ(testo(), finale(2));
    EXPECT_EQ(alfaTesto(), 1);
    finoA(3600);
    EXPECT_EQ(alfaTesto(), 1);
}

// The arrow presses under a finger that comes down on it and acts for a finger lifted over it, wherever that
// finger came down.
TEST_F(Fine, AFingerLiftedOverTheArrowMovesOnWhereverItCameDown) {
    apri();
    finoA(3600);
    const double x = valore(kFreccia, "x"), y = valore(kFreccia, "y");
    // Put down on the arrow, lifted beside it: pressed, nothing more.
    h.touch(engine::TouchEvent::Began, x, y);
    h.advance(100);
    EXPECT_LT(valore(kFreccia, "xScale"), 1);
    h.touch(engine::TouchEvent::Ended, G.middleX, 400);
    h.advance(300);
    EXPECT_EQ(testo(), finale(1));
    EXPECT_TRUE(suoni().empty());
    // Put down beside it and lifted over it: the next text.
    h.touch(engine::TouchEvent::Began, G.middleX, 400);
    h.touch(engine::TouchEvent::Moved, x, y);
    h.touch(engine::TouchEvent::Ended, x, y);
    EXPECT_EQ(testo(), finale(2));
    EXPECT_EQ(suoni(), std::vector<int>{4});
}

TEST_F(Fine, TheArrowWaitsWhileAPopUpHoldsTheLock) {
    apri();
    finoA(3600);
    bloccaInput();
    toccaFreccia();
    EXPECT_EQ(testo(), finale(1));
    EXPECT_EQ(valore(kFreccia, "xScale"), 1);
    sbloccaInput();
    toccaFreccia();
    EXPECT_EQ(testo(), finale(2));
}

TEST_F(Fine, BandsScrollUpWithoutAGapAndTheRaysTurn) {
    apri();
    const auto prima = bande();
    ASSERT_EQ(prima.size(), 7u);
    // Stacked downward from the top, world 1 first (the frame that built the screen has moved them once).
    const double y0 = prima[0]["y"];
    EXPECT_NEAR(y0, 320, 4);
    for (int i = 0; i < 7; ++i)
        EXPECT_EQ(prima[static_cast<std::size_t>(i)]["y"].get<double>() - y0, i * 640);
    const double raggi = valore(kRaggi, "rotation");
    EXPECT_EQ(valore(kRaggi, "xScale"), 2);
    h.advance(10 * kFrame);
    EXPECT_NEAR(bande()[0]["y"].get<double>(), y0 - 40, 1e-6);
    EXPECT_NEAR(valore(kRaggi, "rotation") - raggi, 2, 1e-6);

    // Over more than a whole turn of the seven bands, the screen is always covered, each band stays right
    // above the next world's, and world 7's above world 1's.
    for (int passo = 0; passo < 130; ++passo) {
        h.advance(10 * kFrame);
        const auto b = bande();
        ASSERT_EQ(b.size(), 7u);
        bool copertoInAlto = false, copertoInBasso = false;
        for (std::size_t i = 0; i < 7; ++i) {
            const double y = b[i]["y"], dopo = b[(i + 1) % 7]["y"];
            EXPECT_GE(y, -1000 - 4);
            EXPECT_NEAR(std::fmod(dopo - y + 4480, 4480), 640, 1e-6);
            copertoInAlto |= y - 320 <= 0 && y + 320 >= 0;
            copertoInBasso |= y - 320 <= 640 && y + 320 >= 640;
        }
        ASSERT_TRUE(copertoInAlto && copertoInBasso) << passo;
    }
}

TEST_F(Fine, EveryVisitCountsTheEndingsBadgeAndSavesIt) {
    const int prima = G.badgeDati[29];
    apri();
    EXPECT_EQ(G.badgeDati[29], prima + 1);
    cambioSchermata("myhome");
    h.advance(1400);
    apri();
    EXPECT_EQ(G.badgeDati[29], prima + 2);
    G.badgeDati[29] = -1;
    leggiDati(G.bloccoAttuale);
    EXPECT_EQ(G.badgeDati[29], prima + 2);
}

// The ending on the road of the story: the results of the won boss of world 7, their second stage, Next, and
// the ending with its three texts, then the story hub.
TEST(FineNellaStoria, TheBossOfTheLastWorldLeadsThroughTheEndingToTheStoryHub) {
    GameHarness h;
    h.advance(100);
    G.partitaVeloce = false;
    G.mondoAttivo = 7;
    G.livelloAttivo = 20;
    G.punteggio = 1500;
    cambioSchermata("finale");
    h.advance(3000);
    ASSERT_EQ(schermataAttuale(), "finale");
    h.tap(G.middleX, 320); // the boss-won results show their buttons at the first touch
    h.advance(500);
    ASSERT_TRUE(h.tapImage("image/finale/finale_tast0003.png"));
    const int prima = G.badgeDati[29];
    h.advance(1400);
    ASSERT_EQ(schermataAttuale(), "theend");
    EXPECT_EQ(G.badgeDati[29], prima + 1);

    const auto parole = [&h] {
        std::string s;
        for (const auto& o : h.objects())
            if (o["kind"] == "text" && o["visible"].get<bool>() && !o["text"].get<std::string>().empty())
                s += (s.empty() ? "" : " ") + o["text"].get<std::string>();
        return s;
    };
    h.advance(3600);
    for (int k = 1; k <= 3; ++k) {
        SCOPED_TRACE(k);
        EXPECT_EQ(parole(), CodificaUTF8(testi.numerato("testo_finale_", k)));
        ASSERT_TRUE(h.tapImage(kFreccia));
        h.advance(400);
    }
    h.advance(1400);
    EXPECT_EQ(schermataAttuale(), "myhome");
    EXPECT_EQ(h.contractErrors(), 0);
}

} // namespace
} // namespace velmi::test
