#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <optional>
#include <vector>

#include "engine/display.h"
#include "tests/menus/menus.h"

namespace velmi::test {
namespace {

class PrimoProfiloPerLingua : public ::testing::TestWithParam<std::string> {};

// A new player in each language: the opening, play opens the name entry, confirming makes profile 1 active
// and saves it, the title screen stays, and the next tap on play opens the story hub.
TEST_P(PrimoProfiloPerLingua, OpeningNameEntryAndStoryHub) {
    GameHarness g(opzioni(GetParam()));
    const std::string L = GetParam();

    // The logos and the opening text at first, the buttons still below the screen.
    g.advance(500);
    ASSERT_TRUE(g.findImage("image/home/home_logo_studio.png"));
    ASSERT_TRUE(g.findImage("image/home/" + L + "/home_testo.png"));
    EXPECT_GT((*g.findImage(kPlay))["y"].get<double>(), 1000);
    g.state();

    g.advance(kFineApertura - 500);
    auto s = g.state();
    const auto sentiti = suoni(s);
    EXPECT_NE(std::find(sentiti.begin(), sentiti.end(), 20), sentiti.end()) << "the opening sound";
    EXPECT_TRUE(s["globals"]["inizializzato"].get<bool>());
    EXPECT_FALSE(g.findImage("image/home/home_logo_studio.png"));
    EXPECT_NEAR((*g.findImage(kPlay))["y"].get<double>(), 500, 21);

    // The name entry's pictures were decoded ahead while the buttons rose: its frame decodes none of them.
    const std::size_t decodificate = engine::picturesNotForeseen();
    ASSERT_TRUE(g.tapImage(kPlay));
    ASSERT_TRUE(textFieldAperto(g));
    EXPECT_TRUE(g.findImage("image/impostazioni/" + L + "/impostazioni_benvenuta.png"));
    EXPECT_EQ(engine::picturesNotForeseen(), decodificate);
    g.type("Ada");
    EXPECT_EQ(testoCampo(g), "Ada");
    ASSERT_TRUE(g.tapImage(kConferma));

    s = g.state();
    const auto& G = s["globals"];
    EXPECT_FALSE(textFieldAperto(g));
    EXPECT_EQ(G["blocco"][0]["nome"], "Ada");
    EXPECT_EQ(G["blocco"][0]["stato"], 3);
    EXPECT_EQ(G["nome"], "Ada");
    EXPECT_EQ(G["badgeDati"][0], 1);
    EXPECT_EQ(leggiFile(g, "datiblocchiapp.txt"), "Ada|3" + kSep + "|1" + kSep + "|1");
    EXPECT_TRUE(esisteFile(g, "datiapp_1.txt"));
    EXPECT_FALSE(contiene(s["events"]["analytics"], "BRINELLE/APP/SECONDUSER"));
    g.advance(kCambio);
    EXPECT_EQ(g.state()["screen"], "home");

    vaiA(g, kPlay, "myhome");
    EXPECT_TRUE(g.findText("Ada"));
    EXPECT_EQ(g.contractErrors(), 0);
}

INSTANTIATE_TEST_SUITE_P(Lingue, PrimoProfiloPerLingua, ::testing::Values("it", "en", "ru", "tr"));

TEST(Home, ClosingTheNameEntryKeepsEverySlotEmptyAndPlayAsksAgain) {
    GameHarness g(opzioni());
    aspettaHome(g);
    ASSERT_TRUE(g.tapImage(kImpostazioniHome));
    ASSERT_TRUE(textFieldAperto(g));
    g.type("Bo");
    ASSERT_TRUE(g.tapImage(kChiudi));
    EXPECT_FALSE(textFieldAperto(g));
    const auto G = globali(g);
    for (int k = 0; k < 3; ++k)
        EXPECT_EQ(G["blocco"][k]["stato"], 1);
    EXPECT_EQ(G["badgeDati"][0], 0);
    EXPECT_NE(leggiFile(g, "datiblocchiapp.txt").substr(0, 3), "Bo|");

    // Within 100 ms of closing the buttons still rest; afterwards play opens an empty entry again.
    g.advance(150);
    ASSERT_TRUE(g.tapImage(kPlay));
    ASSERT_TRUE(textFieldAperto(g));
    EXPECT_EQ(testoCampo(g), "");
    g.advance(kCambio);
    EXPECT_EQ(g.state()["screen"], "home");
}

// Whatever is typed, the name keeps at most ten bytes of whole characters and never a "|".
TEST(Home, TheNameKeepsTenBytesOfWholeCharacters) {
    struct Caso {
        std::vector<std::string> battute; // typed one after another
        std::string nome;
    };
    const Caso casi[] = {
        {{"abcdefghij", "k"}, "abcdefghij"}, // the eleventh byte goes
        {{"abcdefghijklmno"}, "abcdefghij"}, // a paste is cut as well
        {{"Çiçekçiçek"}, "Çiçekçi"},         // 14 bytes: seven whole letters fit
        {{"abcdefghi", "ç"}, "abcdefghi"},   // a two-byte letter never half fits
        {{"ЧЧЧЧЧ", "Ч"}, "ЧЧЧЧЧ"},           // Cyrillic, two bytes each
        {{"a|b", "|", "c"}, "abc"},          // "|" never enters a name
    };
    for (const auto& caso : casi) {
        GameHarness g(opzioni());
        aspettaHome(g);
        ASSERT_TRUE(g.tapImage(kPlay));
        for (const auto& b : caso.battute)
            g.type(b);
        EXPECT_EQ(testoCampo(g), caso.nome);
        ASSERT_TRUE(g.tapImage(kConferma));
        EXPECT_EQ(globali(g)["nome"], caso.nome);
        EXPECT_EQ(leggiFile(g, "datiblocchiapp.txt"), caso.nome + "|3" + kSep + "|1" + kSep + "|1");
    }
}

// The field is drawn over everything: under the exit question it hides and takes no typing, and after No
// it is back with the keyboard and what was typed before.
TEST(Home, TheNameFieldHidesUnderTheExitQuestion) {
    GameHarness g(opzioni());
    aspettaHome(g);
    ASSERT_TRUE(g.tapImage(kPlay));
    g.type("Ada");
    g.key(engine::Key::Back);
    ASSERT_TRUE(g.findImage(kPopUpUscita));
    bool visibile = true;
    for (const auto& o : g.objects())
        if (o["kind"] == "textfield") visibile = o["visible"];
    EXPECT_FALSE(visibile);
    g.type("XYZ");
    g.submit();
    EXPECT_EQ(globali(g)["blocco"][0]["stato"], 1); // nothing confirmed under the question
    ASSERT_TRUE(g.tapImage("image/uscita/uscita_tasti0002.png"));
    g.advance(150);
    EXPECT_EQ(testoCampo(g), "Ada");
    g.type("m");
    EXPECT_EQ(testoCampo(g), "Adam");
}

TEST(Home, EnterConfirmsTheNameLikeTheButton) {
    GameHarness g(opzioni());
    aspettaHome(g);
    ASSERT_TRUE(g.tapImage(kPlay));
    g.type("Lea");
    g.submit();
    EXPECT_FALSE(textFieldAperto(g));
    EXPECT_EQ(globali(g)["blocco"][0]["nome"], "Lea");
    EXPECT_EQ(globali(g)["blocco"][0]["stato"], 3);
}

// Names whose letters hold the list's separator byte (ç, Ч) come back whole after a restart.
TEST(Home, TurkishAndCyrillicNamesSurviveARestart) {
    for (const std::string nome : {"Çağrı", "Чебур"}) {
        const auto cartella =
            std::filesystem::temp_directory_path() /
            ("velmi-menus-" + std::to_string(::getpid()) + "-" + std::to_string(nome.size()));
        std::filesystem::create_directories(cartella);
        {
            GameHarness g(opzioni("tr", cartella));
            creaPrimoProfiloDaHome(g, nome);
        }
        {
            GameHarness g(opzioni("ru", cartella));
            const auto G = globali(g);
            EXPECT_EQ(G["nome"], nome);
            EXPECT_EQ(G["blocco"][0]["nome"], nome);
            EXPECT_EQ(G["blocco"][0]["stato"], 3);
            aspettaHome(g);
            vaiA(g, kPlay, "myhome");
            EXPECT_TRUE(g.findText(nome)) << nome;
        }
        std::filesystem::remove_all(cartella);
    }
}

// While the credits are open nothing else on the title screen reacts, and the folded panel listens again
// only once its label is back.
TEST(Home, CreditsPanelBlocksTheButtons) {
    GameHarness g(opzioni());
    creaPrimoProfiloDaHome(g, "Ada");
    const auto etichetta = *g.findImage("image/home/en/home_credits.png");
    const double xPannello = etichetta["x"], yPannello = etichetta["y"];
    g.state();
    g.tap(xPannello, yPannello);
    auto s = g.state();
    EXPECT_EQ(suoni(s), std::vector<int>{18});
    g.advance(700);
    ASSERT_TRUE(g.findImage("image/home/en/home_creditstesto.png"));
    ASSERT_TRUE(g.findImage("image/texture/texture_tm.png"));

    // Play, settings and the promotions lie under the opened panel: none of them acts.
    for (const auto& tasto : {kPlay, kImpostazioniHome, std::string("image/home/alsoplay0001.png"),
                              std::string("image/home/alsoplay0002.png")}) {
        const auto o = *g.findImages(tasto).begin();
        g.tap(o["x"], o["y"]);
    }
    g.tap(g.runtime().metrics().middleX, 600); // anywhere but the back button
    g.advance(kCambio);
    s = g.state();
    EXPECT_EQ(s["screen"], "home");
    EXPECT_TRUE(s["events"]["urls"].empty());
    EXPECT_TRUE(suoni(s).empty());
    EXPECT_TRUE(g.findImage("image/home/en/home_creditstesto.png"));

    // Back folds the panel; a tap on it while it folds does nothing.
    ASSERT_TRUE(g.tapImage("image/navigazione/navigazione_indietro.png"));
    EXPECT_FALSE(g.findImage("image/home/en/home_creditstesto.png"));
    g.advance(100);
    g.state();
    g.tap(xPannello, yPannello);
    g.advance(1000);
    EXPECT_FALSE(g.findImage("image/home/en/home_creditstesto.png"));
    EXPECT_TRUE(suoni(g.state()).empty());

    // Folded again, the panel opens, and once closed the buttons work again.
    g.tap(xPannello, yPannello);
    g.advance(700);
    EXPECT_TRUE(g.findImage("image/home/en/home_creditstesto.png"));
    ASSERT_TRUE(g.tapImage("image/navigazione/navigazione_indietro.png"));
    g.advance(600);
    vaiA(g, kPlay, "myhome");
    EXPECT_EQ(g.contractErrors(), 0);
}

TEST(Home, PromotionButtonsOpenTheStoreOfThePlatform) {
    struct Caso {
        std::string piattaforma, indirizzo1, indirizzo2;
    };
    const Caso casi[] = {
        {"Android", "https://play.google.com/store/apps/details?id=it.brinelle.velmi.puzzle",
         "https://play.google.com/store/apps/details?id=it.brinelle.velmi.colors"},
        {"Windows", "https://play.google.com/store/apps/details?id=it.brinelle.velmi.puzzle",
         "https://play.google.com/store/apps/details?id=it.brinelle.velmi.colors"},
        {"Linux", "https://apps.apple.com/app/velmi-puzzle/id1000000001",
         "https://apps.apple.com/app/velmi-colors/id1000000002"},
    };
    for (const auto& caso : casi) {
        auto o = opzioni();
        o.platform = caso.piattaforma;
        GameHarness g(o);
        aspettaHome(g);
        g.state();
        ASSERT_TRUE(g.tapImage("image/home/alsoplay0001.png"));
        ASSERT_TRUE(g.tapImage("image/home/alsoplay0002.png"));
        const auto s = g.state();
        EXPECT_EQ(s["events"]["urls"], nlohmann::json({caso.indirizzo1, caso.indirizzo2}))
            << caso.piattaforma;
        EXPECT_EQ(s["screen"], "home");
    }
}

// Coming back from the story hub: no logos, no opening sound, the buttons rise after 1000 ms.
TEST(Home, LaterVisitsSkipTheOpening) {
    GameHarness g(opzioni());
    creaPrimoProfiloDaHome(g, "Ada");
    vaiA(g, kPlay, "myhome");
    ASSERT_TRUE(g.tapImage("image/navigazione/navigazione_indietro.png"));
    g.advance(kCambio);
    ASSERT_EQ(g.state()["screen"], "home");
    EXPECT_FALSE(g.findImage("image/home/home_logo_studio.png"));
    EXPECT_FALSE(g.findImage("image/home/en/home_testo.png"));
    g.advance(800);
    EXPECT_GT((*g.findImage(kPlay))["y"].get<double>(), 1000);
    g.advance(1500);
    const auto s = g.state();
    const auto sentiti = suoni(s);
    EXPECT_EQ(std::find(sentiti.begin(), sentiti.end(), 20), sentiti.end());
    EXPECT_NEAR((*g.findImage(kPlay))["y"].get<double>(), 500, 21);
}

// The water band slides one content width every 8000 ms and starts again from 0, so its two copies always
// cover the bottom of the screen.
TEST(Home, WaterBandLoopsWithoutASeam) {
    GameHarness g(opzioni());
    aspettaHome(g);
    const auto g0 = g.runtime().metrics();
    for (int passo = 0; passo < 24; ++passo) {
        g.advance(1000);
        double sinistra = 1e9, destra = -1e9;
        for (const auto& o : g.findImages("image/home/aqua_loop.png")) {
            sinistra = std::min(sinistra, o["x"].get<double>() - o["width"].get<double>() / 2);
            destra = std::max(destra, o["x"].get<double>() + o["width"].get<double>() / 2);
        }
        EXPECT_LE(sinistra, g0.leftX + 0.5);
        EXPECT_GE(destra, g0.rightX - 0.5);
    }
}

// Left alone, the title lives: a fish crosses the water now and then, one way and then the other, and the
// logo glints here and there; a minute of it leaves nothing behind (no fish or glint piles up) and breaks no
// rule.
TEST(Home, TheIdleTitleHasAFishSwimmingByAndAGlintingLogo) {
    GameHarness g(opzioni());
    aspettaHome(g);
    const auto logo = g.findImage("image/home/home_logo.png");
    ASSERT_TRUE(logo);
    std::vector<double> versi; // the way each crossing went, from its first move
    std::optional<double> ultimoX;
    int ultimoPesce = 0;
    int luccichiiSulLogo = 0;
    std::size_t oggettiMassimi = 0, oggettiPrima = g.objects().size();
    for (int passo = 0; passo < 60 * 10; ++passo) {
        g.advance(100);
        const auto pesci = g.findImages("image/home/home_pesce.png");
        ASSERT_LE(pesci.size(), 1u);
        if (!pesci.empty()) {
            const double x = pesci[0]["x"];
            const int id = pesci[0]["id"];
            if (id != ultimoPesce) ultimoX.reset(); // the next fish, waiting at its start
            if (ultimoX && x != *ultimoX) {
                const double verso = x < *ultimoX ? -1 : 1;
                if (versi.empty() || versi.back() != verso) versi.push_back(verso);
                // It faces the way it swims.
                EXPECT_EQ(pesci[0]["xScale"].get<double>() < 0, verso < 0);
            }
            ultimoX = x;
            ultimoPesce = id;
        }
        for (const auto& l : g.findImages("image/home/home_scintilla.png")) {
            const double dx = l["x"].get<double>() - (*logo)["x"].get<double>();
            const double dy = l["y"].get<double>() - (*logo)["y"].get<double>();
            EXPECT_LE(std::abs(dx), (*logo)["width"].get<double>() / 2);
            EXPECT_LE(std::abs(dy), (*logo)["height"].get<double>() / 2);
            ++luccichiiSulLogo;
        }
        oggettiMassimi = std::max(oggettiMassimi, g.objects().size());
    }
    EXPECT_GE(versi.size(), 3u) << "a fish swims by a few times a minute, each time the other way";
    EXPECT_GT(luccichiiSulLogo, 0);
    EXPECT_LE(oggettiMassimi, oggettiPrima + 3);
    EXPECT_EQ(g.contractErrors(), 0);
}

// The credits fill every shape edge to edge: the tiles reach both sides (no band of the title's colour on a
// wide phone), the whole cast stands along the foot over the screen's width, facing the middle and swimming,
// and the card of names with its two logos lies whole on screen. Closing them takes the cast away too.
TEST(Home, TheCreditsFillTheScreenWithTheCastAroundTheCard) {
    for (const auto& [larghezza, altezza] : {std::pair{2400, 1080}, std::pair{1024, 768}}) {
        SCOPED_TRACE(std::to_string(larghezza) + "x" + std::to_string(altezza));
        HarnessOptions o = opzioni();
        o.width = larghezza, o.height = altezza;
        GameHarness g(o);
        aspettaHome(g);
        ASSERT_TRUE(g.tapImage("image/home/en/home_credits.png"));
        g.advance(700);
        const auto m = g.runtime().metrics();
        double sinistra = 1e9, destra = -1e9;
        for (const auto& t : g.findImages("image/texture/texture_tm.png")) {
            sinistra = std::min(sinistra, t["x"].get<double>() - t["width"].get<double>() / 2);
            destra = std::max(destra, t["x"].get<double>() + t["width"].get<double>() / 2);
        }
        EXPECT_LE(sinistra, m.leftX);
        EXPECT_GE(destra, m.rightX);
        std::vector<nlohmann::json> cast;
        for (int n = 1; n <= 6; ++n)
            for (const auto& c : g.findImages("image/myhome/myhome_amica000" + std::to_string(n) + ".png"))
                cast.push_back(c);
        for (const auto& c : g.findImages("image/myhome/myhome_marea.png"))
            cast.push_back(c);
        ASSERT_EQ(cast.size(), 7u);
        for (const auto& c : cast) {
            const double x = c["x"], w = c["width"];
            EXPECT_GE(x, m.leftX) << c["image"];
            EXPECT_LE(x, m.rightX) << c["image"];
            EXPECT_LT(c["width"].get<double>(), m.rightX - m.leftX);
            // Facing the middle: drawn facing right, mirrored on the right half.
            EXPECT_EQ(c["xScale"].get<double>() < 0, x > m.middleX + w / 2) << c["image"];
        }
        const auto carta = g.findImage("image/home/en/home_creditstesto.png");
        ASSERT_TRUE(carta);
        EXPECT_GE((*carta)["x"].get<double>() - (*carta)["width"].get<double>() / 2, m.leftX);
        EXPECT_LE((*carta)["x"].get<double>() + (*carta)["width"].get<double>() / 2, m.rightX);

        ASSERT_TRUE(g.tapImage("image/navigazione/navigazione_indietro.png"));
        g.advance(600);
        EXPECT_FALSE(g.findImage("image/myhome/myhome_marea.png"));
        EXPECT_FALSE(g.findImage("image/home/en/home_creditstesto.png"));
        EXPECT_EQ(g.contractErrors(), 0);
    }
}

} // namespace
} // namespace velmi::test
