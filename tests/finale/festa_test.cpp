// The results screen's celebration: stars one after another with rising chimes and sparkles, the score
// counting up, a bonus level's magic points flying into the total, a failed level's distance from 1000 and a
// won boss's line of victory. Pictures go beside the build under screenshots/.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "core/globali.h"
#include "core/metriche.h"
#include "core/schermate.h"
#include "tests/harness/foto.h"
#include "tests/harness/game_harness.h"
#include "toolkit/base/testi.h"

namespace velmi::test {
namespace {

class Vuota : public Schermata {
  public:
    void creaPage() override {}
    void destroyAll() override {}
};

class FestaRisultati : public ::testing::TestWithParam<Foto> {
  protected:
    FestaRisultati() : h(opzioniFoto(GetParam())) {
        for (const char* nome : {"livelli", "gioco", "minigame", "myhome", "theend", "mondi"})
            registraSchermata(nome, [] { return std::make_unique<Vuota>(); });
        h.advance(100);
        std::filesystem::create_directories(cartella);
    }
    ~FestaRisultati() override { EXPECT_EQ(h.contractErrors(), 0); }

    // Opens the results of a level; the screen is built 1300 ms after the call.
    void apri(int mondo, int livello, int punteggio) {
        G.mondoAttivo = mondo;
        G.livelloAttivo = livello;
        G.punteggio = punteggio;
        cambioSchermata("finale");
        h.advance(1310);
        h.state(); // the sounds from here on
    }
    // The number drawn in a digit set, read from its digit images left to right (the largest run when the
    // screen shows two numbers of the set: `minimo` skips the shorter ones).
    std::vector<std::string> numeri(const std::string& set) {
        std::map<double, std::vector<std::pair<double, char>>> righe; // by y, the digits by x
        for (const auto& o : h.objects()) {
            const std::string p = o["image"];
            if (p.rfind("image/numeri/" + set + "/numero_000", 0) != 0 || !o["visible"].get<bool>()) continue;
            righe[std::round(o["y"].get<double>())].push_back({o["x"].get<double>(), p[p.size() - 5]});
        }
        std::vector<std::string> out;
        for (auto& [y, cifre] : righe) {
            std::sort(cifre.begin(), cifre.end());
            std::string n;
            for (const auto& c : cifre)
                n += c.second;
            out.push_back(n);
        }
        return out;
    }
    void foto(const std::string& nome) {
        EXPECT_TRUE(
            h.screenshot(cartella / ("festa_finale_" + formatoFoto(GetParam()) + "_" + nome + ".png")));
    }

    GameHarness h;
    const std::filesystem::path cartella = std::filesystem::path(VELMI_BINARY_DIR) / "screenshots";
};

TEST_P(FestaRisultati, StarsPopInOneByOneWithRisingChimesAndTheScoreCountsUp) {
    apri(1, 2, 3500);
    std::vector<double> pieneA; // when each of the three earned stars reached its full size
    std::vector<int> suoni;
    std::vector<std::string> punteggi;
    const double inizio = h.runtime().now();
    // A screen narrower than 16:9 draws the whole scene smaller.
    const double piena = 70 * scalaSotto169();
    for (int f = 0; f < 240; ++f) {
        h.advance(1000.0 / 60);
        for (int n : h.state()["events"]["sounds"].get<std::vector<int>>())
            if (n >= 45 && n <= 47) suoni.push_back(n);
        int piene = 0;
        for (const auto& o : h.findImages("image/finale/finale_stella0002.png"))
            piene += o["width"].get<double>() >= piena;
        if (piene > static_cast<int>(pieneA.size())) pieneA.push_back(h.runtime().now() - inizio);
        const auto n = numeri("bianchi_fuxia");
        if (!n.empty()) punteggi.push_back(n.front());
        if (f == 115) foto("stelle");
    }
    ASSERT_EQ(pieneA.size(), 3u);
    EXPECT_GT(pieneA[0], 1200) << "the first star waits for the switch's bubbles to go";
    EXPECT_GT(pieneA[1] - pieneA[0], 300);
    EXPECT_GT(pieneA[2] - pieneA[1], 300);
    EXPECT_EQ(suoni, (std::vector<int>{45, 46, 47}));
    // From 0 up through values in between, settling on the score.
    ASSERT_FALSE(punteggi.empty());
    EXPECT_EQ(punteggi.front(), "0");
    EXPECT_EQ(punteggi.back(), "3500");
    EXPECT_GT(std::count_if(punteggi.begin(), punteggi.end(),
                            [](const std::string& p) { return std::stoi(p) > 0 && std::stoi(p) < 3500; }),
              5);
    // The sparkles of the stars have gone.
    EXPECT_TRUE(h.findImages("image/finale/finale_scintilla.png").empty());
    foto("punteggio");
}

TEST_P(FestaRisultati, AFailedLevelSaysHowFarItWasFrom1000OnlyOnce) {
    G.punteggioRaggiunto = 640; // what the level reached before it handed 0 on
    apri(1, 3, 0);
    auto sostituito = [](std::string t, const std::string& segno, int n) {
        return t.replace(t.find(segno), segno.size(), std::to_string(n));
    };
    EXPECT_TRUE(h.findText(sostituito(testi["testo_festa_0006"], "{punti}", 640)));
    EXPECT_TRUE(h.findText(sostituito(testi["testo_festa_0007"], "{mancano}", 360)));
    h.advance(2500);
    foto("fallito");
    // Both lines inside the visible screen.
    for (const auto& o : h.objects())
        if (o.contains("text") && o["text"].get<std::string>().find("360") != std::string::npos) {
            EXPECT_GE(o["x"].get<double>() - o["width"].get<double>() / 2, G.leftX);
            EXPECT_LE(o["x"].get<double>() + o["width"].get<double>() / 2, G.rightX);
        }
    // Opened again without a level in between, it has no score of its own to tell: the whole 1000 is still
    // to go, and the line says so without naming 1000 twice.
    apri(1, 3, 0);
    EXPECT_TRUE(h.findText(sostituito(testi["testo_festa_0006"], "{punti}", 0)));
    const std::string zero = sostituito(testi["testo_festa_0007"], "{mancano}", 1000);
    EXPECT_TRUE(h.findText(zero));
    EXPECT_EQ(zero.find("1000"), zero.rfind("1000")) << zero;
}

TEST_P(FestaRisultati, AWonBossHearsALineOfVictory) {
    apri(5, 20, 3200);
    h.advance(300);
    h.tap(G.middleX, G.middleY);
    const std::string vittoria = testi["testo_festa_0008"], incoraggiamento = testi["testo0044"];
    bool trovata = false, vecchia = false;
    for (const auto& o : h.objects())
        if (o.contains("text") && o["visible"].get<bool>() && !o["text"].get<std::string>().empty()) {
            const std::string t = o["text"];
            trovata = trovata || vittoria.rfind(t, 0) == 0;
            vecchia = vecchia || incoraggiamento.rfind(t, 0) == 0;
        }
    EXPECT_TRUE(trovata);
    EXPECT_FALSE(vecchia);
    h.advance(1500);
    foto("boss_vinto");
}

TEST_P(FestaRisultati, ABonusLevelsMagicPointsFlyIntoTheTotal) {
    G.puntiMagia = 300;
    apri(2, 7, 1200);
    ASSERT_EQ(G.puntiMagia, 1500);
    // The total starts from what the player had and reaches the new sum once the points have flown in.
    auto totale = [this] {
        for (const auto& n : numeri("bianchi_fuxia"))
            if (n != "1200" && n != "0" && std::stoi(n) >= 300) return std::stoi(n);
        return -1;
    };
    EXPECT_EQ(totale(), 300);
    h.advance(3300);
    EXPECT_FALSE(h.findImages("image/finale/finale_scintilla.png").empty()) << "the points on their way";
    foto("magia");
    h.advance(1500);
    EXPECT_EQ(totale(), 1500);
}

INSTANTIATE_TEST_SUITE_P(Lingue, FestaRisultati,
                         ::testing::Values(Foto{"en", 1280, 720}, Foto{"ru", 1024, 768}), nomeFoto);

} // namespace
} // namespace velmi::test
