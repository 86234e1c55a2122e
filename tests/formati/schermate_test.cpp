// Every screen on every shape from a 4:3 tablet to a 21:9 phone, in every language: once its entrance is
// over, each button and each thing a player can touch lies whole on the visible screen and nothing covers it.
// Pictures are written beside the build as screenshots/formati_<screen>_en_<size>.png.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <set>
#include <string>
#include <vector>

#include "core/forma.h"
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

// The clear colour behind the stage, magenta in these tests (no picture of the game holds it): a pixel of it
// is a band the open screen leaves unfilled.
constexpr engine::Color kMagenta{255, 0, 255};

std::size_t pixelDelFondo(engine::Runtime& rt) {
    const auto foto = rt.capture();
    std::size_t n = 0;
    for (const std::uint32_t p : foto.argb)
        n += (p & 0xffffff) == 0xff00ff;
    return n;
}

// The shapes a window takes in turn: a 20:9 phone, a 4:3 tablet, a 16:9 screen, and the view's left edge each
// one's layout has.
struct Forma {
    int w, h;
    double leftX;
};
constexpr Forma kForme[] = {{2400, 1080, -116.1111}, {1024, 768, 168.3333}, {1280, 720, 26.1111}};

std::string nomeForma(const Forma& f) {
    return std::to_string(f.w) + "x" + std::to_string(f.h);
}

// What is drawn now leaves no band and every touchable thing lies whole inside the window.
void riempieLaFinestra(GameHarness& h, const Esclusione& escludi = {}) {
    EXPECT_EQ(pixelDelFondo(h.runtime()), 0u);
    const auto m = h.runtime().metrics();
    EXPECT_LE(m.originX, m.leftX + 1e-6);
    EXPECT_GE(m.originX + m.windowWidth / m.scale, m.rightX - 1e-6);
    EXPECT_LE(m.originY, m.topY + 1e-6);
    EXPECT_GE(m.originY + m.windowHeight / m.scale, m.bottomY - 1e-6);
    for (const std::string& problema : toccabiliFuoriOCoperti(h, escludi))
        ADD_FAILURE() << problema;
}

// A menu fills a window that changes shape at once, with its old layout whole inside and its backdrops grown
// to the edges, and is laid out again for the new shape once the shape holds still.
TEST(Formati, AMenuFillsEveryNewShapeAndIsLaidOutAgainForIt) {
    const auto cartella = std::filesystem::path(VELMI_BINARY_DIR) / "screenshots";
    std::filesystem::create_directories(cartella);
    GameHarness h;
    h.runtime().setBackgroundColor(kMagenta);
    h.advance(100);
    cambioSchermata("impostazioni");
    h.advance(1400 + 2200); // the switch, then the last bubbles
    for (const Forma& f : kForme) {
        SCOPED_TRACE(nomeForma(f));
        const double leftXPrima = G.leftX;
        h.resize(f.w, f.h);
        h.advance(20);
        EXPECT_DOUBLE_EQ(G.leftX, leftXPrima); // not yet: a dragged edge goes on moving
        riempieLaFinestra(h);
        EXPECT_TRUE(h.screenshot(cartella / ("formati_forma_menu_" + nomeForma(f) + "_subito.png")));

        h.advance(kFormaFermaMs + 1000);
        ASSERT_EQ(schermataAttuale(), "impostazioni");
        EXPECT_NEAR(G.leftX, f.leftX, 1e-3);
        const auto indietro = h.findImage("image/navigazione/navigazione_indietro.png");
        ASSERT_TRUE(indietro);
        EXPECT_NEAR(indietro->at("x").get<double>(), G.leftX + 70, 1);
        riempieLaFinestra(h);
        EXPECT_GT(colori(h.runtime()), 20u);
        EXPECT_TRUE(h.screenshot(cartella / ("formati_forma_menu_" + nomeForma(f) + ".png")));
    }
    // The next screen is laid out for the shape the window has.
    cambioSchermata("myhome");
    h.advance(1400 + 2200);
    EXPECT_NEAR(G.leftX, kForme[2].leftX, 1e-3);
    riempieLaFinestra(h);
    EXPECT_EQ(h.contractErrors(), 0);
}

// A menu with a pop-up open keeps it, and its layout, while the window changes shape; it is laid out again
// once the pop-up has closed.
TEST(Formati, AnOpenPopUpIsKeptThroughAChangeOfShape) {
    GameHarness h;
    h.runtime().setBackgroundColor(kMagenta);
    h.advance(100);
    cambioSchermata("impostazioni");
    h.advance(1400 + 2200);
    // The first empty slot's "new profile" opens the name entry.
    ASSERT_TRUE(h.tapImage("image/impostazioni/impostazioni_add.png"));
    h.advance(1000);
    ASSERT_TRUE(h.findImage("image/impostazioni/impostazioni_nick_conferma.png"));
    h.type("Ada");
    const double leftXPrima = G.leftX;
    h.resize(2400, 1080);
    h.advance(kFormaFermaMs + 1000);
    EXPECT_DOUBLE_EQ(G.leftX, leftXPrima);
    ASSERT_TRUE(h.findImage("image/impostazioni/impostazioni_nick_conferma.png"));
    EXPECT_EQ(pixelDelFondo(h.runtime()), 0u);
    bool nome = false;
    for (const auto& o : h.objects())
        nome |= o["kind"] == "textfield" && o["text"] == "Ada";
    EXPECT_TRUE(nome);
    EXPECT_EQ(h.contractErrors(), 0);
}

// A level under way is never built again: it keeps its pieces, its clock and its layout, fitted whole into
// each new shape with its backdrop grown to the edges; its buttons still answer.
TEST(Formati, ALevelKeepsItsStateAndFillsEveryShape) {
    const auto cartella = std::filesystem::path(VELMI_BINARY_DIR) / "screenshots";
    std::filesystem::create_directories(cartella);
    GameHarness h;
    h.runtime().setBackgroundColor(kMagenta);
    h.advance(100);
    G.mondoAttivo = 1, G.livelloAttivo = 5;
    cambioSchermata("gioco");
    h.advance(1400 + 3000);
    ASSERT_EQ(schermataAttuale(), "gioco");
    const auto pezzi = [&h] {
        std::set<int> ids;
        for (const auto& o : h.objects())
            if (o["image"].get<std::string>().starts_with("image/oggetti/")) ids.insert(o["id"].get<int>());
        return ids;
    };
    const double leftX = G.leftX;
    for (const Forma& f : kForme) {
        SCOPED_TRACE(nomeForma(f));
        const std::set<int> prima = pezzi();
        ASSERT_FALSE(prima.empty());
        h.resize(f.w, f.h);
        h.advance(20);
        // The very pieces that fell before, each still there.
        const std::set<int> dopo = pezzi();
        EXPECT_TRUE(std::includes(dopo.begin(), dopo.end(), prima.begin(), prima.end()));
        riempieLaFinestra(h);
        h.advance(kFormaFermaMs + 500);
        ASSERT_EQ(schermataAttuale(), "gioco");
        EXPECT_DOUBLE_EQ(G.leftX, leftX);
        EXPECT_GE(pezzi().size(), prima.size());
        riempieLaFinestra(h);
        EXPECT_TRUE(h.screenshot(cartella / ("formati_forma_gioco_" + nomeForma(f) + ".png")));
    }
    // Its pause button still opens the pause pop-up, whose veil reaches the edges too.
    ASSERT_TRUE(h.tapImage("image/gioco/gioco_pausa.png"));
    h.advance(1000);
    EXPECT_TRUE(G.inpausa);
    EXPECT_EQ(pixelDelFondo(h.runtime()), 0u);
    EXPECT_EQ(h.contractErrors(), 0);
}

// A phone's notch: the insets the browser reports keep every button of every screen clear of them, and the
// backdrops reach under them to the window's edges.
TEST(Formati, ANotchsInsetsKeepEveryButtonClearOfThem) {
    const auto cartella = std::filesystem::path(VELMI_BINARY_DIR) / "screenshots";
    std::filesystem::create_directories(cartella);
    HarnessOptions o;
    o.width = 2400, o.height = 1080;
    GameHarness h(o);
    h.runtime().setBackgroundColor(kMagenta);
    constexpr double kInset = 132; // 44 CSS pixels at three device pixels each
    h.runtime().setSafeInsets({kInset, 0, kInset, 0});
    h.advance(kFormaFermaMs + 500); // the title screen is laid out again clear of them
    for (const Visita& v : visite()) {
        SCOPED_TRACE(v.nome);
        v.prepara();
        cambioSchermata(v.schermata);
        h.advance(1400 + v.entrataMs);
        ASSERT_EQ(schermataAttuale(), v.schermata);
        if (v.poi) v.poi(h);
        const auto m = h.runtime().metrics();
        EXPECT_NEAR((m.leftX - m.originX) * m.scale, kInset, 1);
        EXPECT_NEAR((m.originX + m.windowWidth / m.scale - m.rightX) * m.scale, kInset, 1);
        riempieLaFinestra(h, v.escludi);
        EXPECT_TRUE(h.screenshot(cartella / ("formati_tacca_" + v.nome + ".png")));
    }
    EXPECT_EQ(h.contractErrors(), 0);
}

} // namespace
} // namespace velmi::test
