// Every screen on every shape from a 4:3 tablet to a 21:9 phone, in every language: once its entrance is
// over, each button and each thing a player can touch lies whole on the visible screen and nothing covers it.
// Pictures are written beside the build as screenshots/formati_<screen>_en_<size>.png.
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "core/globali.h"
#include "core/schermate.h"
#include "tests/harness/foto.h"
#include "tests/harness/game_harness.h"
#include "tests/harness/toccabili.h"

namespace velmi::test {
namespace {

struct Visita {
    std::string nome, schermata;
    std::function<void()> prepara;
    Esclusione escludi = {};
    double entrataMs = 3600;
    // What the player does once the entrance is over, before the check (opening a pop-up).
    std::function<void(GameHarness&)> poi = {};
};

// The level's pause pop-up: its dim veil reaches both edges of the screen.
void apriPausa(GameHarness& h) {
    ASSERT_TRUE(h.tapImage("image/gioco/gioco_pausa.png"));
    h.advance(1000);
    const auto velo = h.findImage("image/impostazioni/impostazioni_sfondopopup.png");
    ASSERT_TRUE(velo);
    EXPECT_LE(velo->at("x").get<double>() - velo->at("width").get<double>() / 2, G.leftX + 0.5);
    EXPECT_GE(velo->at("x").get<double>() + velo->at("width").get<double>() / 2, G.rightX - 0.5);
}

// The icons of a strip that scrolls run past the edges by design; so does the credits tab, a cap of a circle
// that stands mostly above the title screen's top edge.
bool inStriscia(const nlohmann::json& o) {
    return o["kind"] == "group";
}
bool iconaBadge(const nlohmann::json& o) {
    return o["image"].get<std::string>().starts_with("image/badge/badge_ico");
}
// The laboratory's second page waits beyond the right edge until it slides in.
bool secondaPagina(const nlohmann::json& o) {
    return o["x"].get<double>() > G.rightX;
}
bool linguettaCredits(const nlohmann::json& o) {
    return o["kind"] == "circle";
}

const std::vector<Visita>& visite() {
    static const std::vector<Visita> v = {
        {"home", "home", [] {}, linguettaCredits},
        {"myhome", "myhome", [] {}},
        {"impostazioni", "impostazioni", [] {}},
        {"mondi", "mondi", [] {}, inStriscia},
        {"livelli", "livelli", [] { G.mondoAttivo = 1; }, inStriscia},
        {"badge", "badge", [] {}, iconaBadge},
        {"shop", "shop", [] {}, secondaPagina},
        {"gioco", "gioco", [] { G.mondoAttivo = 1, G.livelloAttivo = 5; }},
        {"gioco_pausa", "gioco", [] { G.mondoAttivo = 1, G.livelloAttivo = 5; }, {}, 3600, apriPausa},
        {"gioco_boss", "gioco", [] { G.mondoAttivo = 2, G.livelloAttivo = 20; }},
        {"minigame", "minigame", [] { G.mondoAttivo = 1, G.livelloAttivo = 7; }},
        {"finale", "finale", [] { G.mondoAttivo = 1, G.livelloAttivo = 5, G.punteggio = 2400; }},
        {"finale_boss", "finale", [] { G.mondoAttivo = 1, G.livelloAttivo = 20, G.punteggio = 2400; }},
        {"finale_boss_perso", "finale", [] { G.mondoAttivo = 1, G.livelloAttivo = 20, G.punteggio = 0; }},
        {"finale_fallito", "finale",
         [] { G.mondoAttivo = 1, G.livelloAttivo = 5, G.punteggio = 0, G.punteggioRaggiunto = 640; }},
        {"finale_bonus", "finale", [] { G.mondoAttivo = 1, G.livelloAttivo = 7, G.punteggio = 1200; }},
        {"dialoghi", "dialoghi", [] { G.mondoAttivo = 1, G.dialogo = 1; }},
        {"theend", "theend", [] {}},
    };
    return v;
}

class OgniSchermata : public ::testing::TestWithParam<Foto> {};

TEST_P(OgniSchermata, KeepsWhatAPlayerTouchesWholeAndUncovered) {
    const Foto& f = GetParam();
    const auto cartella = std::filesystem::path(VELMI_BINARY_DIR) / "screenshots";
    std::filesystem::create_directories(cartella);
    GameHarness h(opzioniFoto(f));
    h.advance(100);
    for (const Visita& v : visite()) {
        const std::string nome = "formati_" + v.nome + "_" + formatoFoto(f);
        SCOPED_TRACE(nome);
        v.prepara();
        cambioSchermata(v.schermata);
        h.advance(1400 + v.entrataMs);
        ASSERT_EQ(schermataAttuale(), v.schermata);
        if (v.poi) v.poi(h);
        for (const std::string& p : toccabiliFuoriOCoperti(h, v.escludi))
            ADD_FAILURE() << p;
        // Pictures in one language: the screens' own picture tests show the others.
        if (f.lingua == "en") {
            EXPECT_TRUE(h.screenshot(cartella / (nome + ".png")));
        }
    }
    EXPECT_EQ(h.contractErrors(), 0);
}

INSTANTIATE_TEST_SUITE_P(Formati, OgniSchermata, ::testing::ValuesIn(tutteLeFoto()), nomeFoto);

// Dragging the window's edge or going full screen keeps the open screen's layout whole in the new window,
// with room beside or above it; the next screen is laid out for the new shape.
TEST(Formati, AWindowThatChangesShapeShowsTheOpenScreenWholeAndTheNextOneInItsShape) {
    const auto cartella = std::filesystem::path(VELMI_BINARY_DIR) / "screenshots";
    std::filesystem::create_directories(cartella);
    GameHarness h;
    h.advance(100);
    cambioSchermata("myhome");
    h.advance(1400 + 2200); // the switch, then the last bubbles
    struct Passo {
        int w, h;
        double leftX;
    };
    const Passo passi[] = {{2400, 1080, -116.1111}, {1024, 768, 168.3333}, {1280, 720, 26.1111}};
    double leftX = G.leftX;
    for (const auto& p : passi) {
        SCOPED_TRACE(std::to_string(p.w) + "x" + std::to_string(p.h));
        h.resize(p.w, p.h);
        h.advance(100);
        // The open screen stays as it was laid out, and all of it is inside the window.
        EXPECT_DOUBLE_EQ(G.leftX, leftX);
        const auto m = h.runtime().metrics();
        EXPECT_EQ(m.windowWidth, p.w);
        EXPECT_LE(m.originX, G.leftX + 1e-6);
        EXPECT_GE(m.originX + p.w / m.scale, G.rightX - 1e-6);
        EXPECT_LE(m.originY, 1e-6);
        EXPECT_GE(m.originY + p.h / m.scale, 640 - 1e-6);
        for (const std::string& problema : toccabiliFuoriOCoperti(h))
            ADD_FAILURE() << problema;
        EXPECT_TRUE(h.screenshot(cartella / ("formati_finestra_" + std::to_string(p.w) + "_prima.png")));
        EXPECT_GT(colori(h.runtime()), 20u);

        // The next screen takes the new shape.
        cambioSchermata(schermataAttuale() == "myhome" ? "impostazioni" : "myhome");
        h.advance(1400 + 2200); // the switch, then the last bubbles
        EXPECT_NEAR(G.leftX, p.leftX, 1e-3);
        EXPECT_NEAR(h.runtime().metrics().originX, p.leftX, 1e-3);
        leftX = G.leftX;
        for (const std::string& problema : toccabiliFuoriOCoperti(h))
            ADD_FAILURE() << problema;
        const auto indietro = h.findImage("image/navigazione/navigazione_indietro.png");
        ASSERT_TRUE(indietro);
        EXPECT_NEAR(indietro->at("x").get<double>(), G.leftX + 70, 1);
        EXPECT_TRUE(h.screenshot(cartella / ("formati_finestra_" + std::to_string(p.w) + "_dopo.png")));
    }
    EXPECT_EQ(h.contractErrors(), 0);
}

} // namespace
} // namespace velmi::test
