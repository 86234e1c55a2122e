// Start-up as a player's device sees it: the files a first run leaves, the events it sends, the language and
// size factor it picks, and what damaged or foreign files do to it.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "core/archivio.h"
#include "core/formati.h"
#include "core/globali.h"
#include "core/metriche.h"
#include "core/profili.h"
#include "tests/harness/game_harness.h"

namespace velmi {
namespace {

namespace fs = std::filesystem;
using test::GameHarness;
using test::HarnessOptions;

// Gives an empty string when the file cannot be opened, the same as for an empty file, so a check
// for absence has to use fs::exists.
std::string leggi(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

// Replaces what the file held. The stream is a temporary that closes at the end of the statement,
// so the content is in place before a harness starts. It does not create missing folders.
void scrivi(const fs::path& file, const std::string& contenuto) {
    std::ofstream(file, std::ios::binary) << contenuto;
}

// A documents folder that outlives one run, so a second start-up finds what the first left.
class CartellaCondivisa : public ::testing::Test {
  protected:
    void SetUp() override {
        std::string modello = (fs::temp_directory_path() / "velmi-avvio-XXXXXX").string();
        // mkdtemp writes the chosen name over the X's, so it needs the string's own buffer, and
        // cartella_ can be set only afterwards.
        ASSERT_NE(mkdtemp(modello.data()), nullptr);
        cartella_ = modello;
    }
    void TearDown() override {
        // With an error code, a folder that cannot be removed does not throw out of the teardown.
        std::error_code e;
        fs::remove_all(cartella_, e);
    }
    HarnessOptions opzioni() const {
        HarnessOptions o;
        o.documents = cartella_;
        return o;
    }
    fs::path cartella_;
};

// Reading the state also empties its event lists, so a first call on a new harness gives the
// start-up's events and a second would miss them.
std::vector<std::string> eventiAnalytics(GameHarness& gioco) {
    return gioco.state()["events"]["analytics"].get<std::vector<std::string>>();
}

TEST_F(CartellaCondivisa, AFreshInstallWritesThreeEmptySlotsAndTheDefaultProgress) {
    GameHarness gioco(opzioni());
    EXPECT_EQ(leggi(cartella_ / "open.txt"), "true");
    EXPECT_EQ(leggi(cartella_ / "datiblocchiapp.txt"), std::string("|1\xA7|1\xA7|1"));
    std::string zeri = "0";
    for (int i = 1; i < 140; ++i)
        zeri += "-0";
    std::string contatori = "0";
    for (int i = 1; i < 46; ++i)
        contatori += "|0";
    const std::string progresso = leggi(cartella_ / "datiapp_1.txt");
    // 140 values and 139 dashes make 279 characters, twice over for stars and points (7 worlds of
    // 20 levels). The shop takes 15, the 46 counters with their bars 91, the last two fields 4 and
    // the five @ signs 5: 558 + 15 + 91 + 4 + 5 = 673.
    EXPECT_EQ(progresso.size(), 673u);
    EXPECT_EQ(progresso, zeri + "@" + zeri + "@0|0|-1|-1|-1|-1@" + contatori + "@500@0");
    EXPECT_FALSE(fs::exists(cartella_ / "datiAudioM.txt"));
    EXPECT_EQ(gioco.contractErrors(), 0);
}

TEST_F(CartellaCondivisa, OnlyTheFirstRunSendsTheFirstOpenAndDeviceEvents) {
    {
        // The inner block ends the first run before the next begins. Its open.txt stays in the
        // shared folder and turns the later starts into reopens.
        HarnessOptions o = opzioni();
        o.model = "Pixel 7";
        GameHarness gioco(o);
        EXPECT_EQ(eventiAnalytics(gioco),
                  (std::vector<std::string>{"BRINELLE/APP/FIRSTOPEN", "BRINELLE/DEVICE/Pixel 7"}));
    }
    for (int volta = 0; volta < 2; ++volta) {
        GameHarness gioco(opzioni());
        EXPECT_EQ(eventiAnalytics(gioco), (std::vector<std::string>{"BRINELLE/APP/REOPEN"}));
    }
}

TEST_F(CartellaCondivisa, AnEmptyMarkerCountsAsAFirstRun) {
    scrivi(cartella_ / "open.txt", "");
    GameHarness gioco(opzioni());
    EXPECT_EQ(eventiAnalytics(gioco).front(), "BRINELLE/APP/FIRSTOPEN");
    EXPECT_EQ(leggi(cartella_ / "open.txt"), "true");
}

TEST(Avvio, TheDeviceLanguageIsReadAsOneOfFour) {
    // The match is on the whole string: the full Italian name and the bare codes count, while
    // it-IT and Italiano fall back to English like an unknown language.
    const std::pair<const char*, const char*> casi[] = {
        {"Italiano (Italia)", "it"},
        {"it", "it"},
        {"ru", "ru"},
        {"tr", "tr"},
        {"en", "en"},
        {"de", "en"},
        {"it-IT", "en"},
        {"Italiano", "en"},
    };
    for (const auto& [dispositivo, lingua] : casi) {
        HarnessOptions o;
        o.lang = dispositivo;
        GameHarness gioco(o);
        EXPECT_EQ(gioco.state()["globals"]["lingua"], lingua) << dispositivo;
    }
}

TEST(Avvio, PiecesAreLargerOnWidePhones) {
    struct Caso {
        const char* model;
        double larghezza, altezza;
        double zoom;
    };
    // The factor is 1.3 when height / width is at most 0.65 and the model is not an iPad. 640 /
    // 1190 = 0.54 passes and 640 / 853 = 0.75 does not; 774 / 1190 = 0.6504 is just past the
    // limit.
    const Caso casi[] = {
        {"iPhone", 1190, 640, 1.3},  {"iPad", 1190, 640, 1},    {"Pixel 7", 1137, 640, 1.3},
        {"iPhone", 853, 640, 1},     {"Pixel 7", 1190, 774, 1}, {"iPad", 853, 640, 1},
        {"Desktop", 1000, 650, 1.3}, // 0.65 exactly is still wide
    };
    for (const auto& c : casi)
        EXPECT_EQ(calcolaZoomOggetti(c.model, c.larghezza, c.altezza), c.zoom) << c.model << " " << c.altezza;

    struct Finestra {
        const char* model;
        int w, h;
        double zoom;
    };
    const Finestra finestre[] = {
        {"iPhone", 1280, 720, 1.3}, {"iPhone", 1024, 768, 1}, {"iPad", 1280, 720, 1}};
    for (const auto& f : finestre) {
        HarnessOptions o;
        o.model = f.model;
        o.width = f.w;
        o.height = f.h;
        GameHarness gioco(o);
        const auto g = gioco.state()["globals"];
        EXPECT_EQ(g["zoomOggetti"], f.zoom) << f.model << " " << f.w << "x" << f.h;
        // The visible width is centred on content 1190 wide, so the middle stays at 595 on both
        // shapes. At 1280x720 the left edge is (1190 - 1137.78) / 2 = 26.11.
        EXPECT_DOUBLE_EQ(g["leftX"].get<double>(), (1190 - g["displayWidth"].get<double>()) / 2);
        EXPECT_EQ(g["middleX"], 595);
    }
}

// The whole height on every shape; 16:9 and narrower crop the sides as before, wider shows past them; past
// 4:3 and 12:5 the nearest of the two.
TEST(Avvio, DisplayMetricsKeepTheWholeHeightOnEveryShape) {
    struct Caso {
        int w, h;
        double leftX, displayWidth;
    };
    // The width is 640 * w / h, held between 853.33 (4:3) and 1536 (12:5), and leftX is (1190 -
    // width) / 2. So 2400x1080 gives 1422.22 and -116.11, while 3000x1000 would give 1920 and is
    // held at 1536, with leftX -173. A negative leftX means the view reaches past the content's
    // sides.
    const Caso casi[] = {
        {1280, 720, 26.1111, 1137.7778},    // 16:9, as it always was
        {1190, 640, 0, 1190},               // the content's own shape
        {1024, 768, 168.3333, 853.3333},    // 4:3
        {2732, 2048, 168.1250, 853.7500},   // a 4:3 tablet
        {2400, 1080, -116.1111, 1422.2222}, // 20:9
        {2560, 1080, -163.5185, 1517.0370}, // 21:9
        {3000, 1000, -173, 1536},           // wider than 12:5
        {800, 1000, 168.3333, 853.3333},    // a tall window
        {0, 0, 168.3333, 853.3333},         // nothing to measure: taken as square, so 4:3
    };
    for (const auto& c : casi) {
        const auto v = calcolaVista(c.w, c.h);
        EXPECT_NEAR(v.width, c.displayWidth, 1e-3) << c.w << "x" << c.h;
        EXPECT_NEAR(v.leftX, c.leftX, 1e-3) << c.w << "x" << c.h;
        EXPECT_EQ(v.topY, 0);
        EXPECT_EQ(v.height, 640);
    }
    // The game takes them at start-up, and 16:9 draws exactly as the plain fill would.
    for (const auto& [w, h] : {std::pair{1280, 720}, std::pair{2400, 1080}, std::pair{2048, 1536}}) {
        HarnessOptions o;
        o.width = w;
        o.height = h;
        GameHarness gioco(o);
        const auto g = gioco.state()["globals"];
        const auto v = calcolaVista(w, h);
        EXPECT_NEAR(g["leftX"].get<double>(), v.leftX, 1e-3);
        EXPECT_NEAR(g["rightX"].get<double>(), v.leftX + v.width, 1e-3);
        EXPECT_EQ(g["topY"], 0);
        EXPECT_EQ(g["bottomY"], 640);
        const auto m = gioco.runtime().metrics();
        // These three shapes lie within the 4:3 and 12:5 limits, so the 640 units fill the
        // window's height: 720 / 640 = 1.125 pixels to a unit.
        EXPECT_NEAR(m.scale, h / 640.0, 1e-9);
        EXPECT_NEAR(m.originX, v.leftX, 1e-6);
        if (w == 1280) {
            EXPECT_NEAR(m.originX, engine::metricsForWindow(w, h).leftX, 1e-9);
        }
    }
}

TEST_F(CartellaCondivisa, OnlyAnExactFalseTurnsASwitchOff) {
    const std::pair<const char*, bool> casi[] = {
        {"false", false}, {"False", true}, {"0", true}, {"", true}, {"true", true}};
    for (const auto& [contenuto, acceso] : casi) {
        scrivi(cartella_ / "datiAudioM.txt", contenuto);
        scrivi(cartella_ / "datiAudioFX.txt", contenuto);
        // The switches are read at start-up, so both files must be written before the harness is
        // made.
        GameHarness gioco(opzioni());
        const auto g = gioco.state()["globals"];
        EXPECT_EQ(g["audioMusica"], acceso) << contenuto;
        EXPECT_EQ(g["audioEffetti"], acceso) << contenuto;
    }
}

TEST_F(CartellaCondivisa, NamesHoldingByte167SurviveARestart) {
    // 167 is 0xA7, the byte that parts the slots in the list, and it is also the second byte of
    // the UTF-8 pairs C3 A7 and D0 A7 here. Splitting at each 0xA7 would cut both names in two.
    // The first literal is broken before "ek" because the e would be read as a hex digit.
    const std::string nomi[] = {"\xC3\x87i\xC3\xA7"
                                "ek",
                                "\xD0\xA7\xD0\xB0\xD0\xB9\xD0\xBA\xD0\xB0"};
    {
        GameHarness gioco(opzioni());
        creaPrimoProfilo(nomi[0]);
        creaProfilo(2, nomi[1]);
        // Bo's place is taken by the second name: slot 2 is active after creaProfilo, so these
        // points are the ones a restart loads.
        G.puntiMagia = 1234;
        salvaDati(2);
    }
    GameHarness gioco(opzioni());
    const auto g = gioco.state()["globals"];
    EXPECT_EQ(g["blocco"][0]["nome"], nomi[0]);
    EXPECT_EQ(g["blocco"][0]["stato"], 2);
    EXPECT_EQ(g["blocco"][1]["nome"], nomi[1]);
    EXPECT_EQ(g["nome"], nomi[1]);
    EXPECT_EQ(g["bloccoAttuale"], 2);
    EXPECT_EQ(g["puntiMagia"], 1234);
}

TEST_F(CartellaCondivisa, DamagedSaveFilesStartWithDefaultsAndAreKeptAside) {
    struct Caso {
        const char* nome;
        std::string lista, progresso;
    };
    // The binary list begins with a NUL, so without its length of 5 it would be an empty string,
    // and an empty file reads as absent instead of damaged. The truncated list has two slots where
    // three are needed.
    const Caso casi[] = {
        {"truncated", "Ada|3\xA7|1", "0-0-0@0"},
        {"binary", std::string("\0\xA7\xA7|\x03", 5), std::string("\x89PNG\r\n\x1a\n\0\0", 10)},
        {"oversized", std::string(10 * 1024 * 1024, 'A'), std::string(10 * 1024 * 1024, '@')},
    };
    for (const auto& c : casi) {
        // Each case starts from an empty folder, so the .damaged copy and the healthy files
        // checked below come from its own run.
        fs::remove_all(cartella_);
        fs::create_directories(cartella_);
        scrivi(cartella_ / "datiblocchiapp.txt", c.lista);
        scrivi(cartella_ / "datiapp_1.txt", c.progresso);
        GameHarness gioco(opzioni());
        const auto g = gioco.state()["globals"];
        EXPECT_EQ(g["puntiMagia"], 500) << c.nome;
        EXPECT_EQ(g["nome"], "") << c.nome;
        EXPECT_EQ(leggi(cartella_ / "datiblocchiapp.txt.damaged"), c.lista) << c.nome;
        // Start-up writes healthy files over the damaged ones.
        EXPECT_EQ(leggi(cartella_ / "datiblocchiapp.txt"), std::string("|1\xA7|1\xA7|1")) << c.nome;
        EXPECT_EQ(leggi(cartella_ / "datiapp_1.txt").size(), 673u) << c.nome;
        EXPECT_EQ(gioco.contractErrors(), 0) << c.nome;
    }
}

TEST_F(CartellaCondivisa, ADamagedProgressFileOfTheActiveProfileIsKeptAside) {
    // Here the list is whole and slot 1 is active, so start-up goes on to the progress file, which
    // has three sections where a whole one has six. The name still comes from the list.
    scrivi(cartella_ / "datiblocchiapp.txt", "Ada|3\xA7|1\xA7|1");
    scrivi(cartella_ / "datiapp_1.txt", "1-2-3@4@5");
    GameHarness gioco(opzioni());
    const auto g = gioco.state()["globals"];
    EXPECT_EQ(g["nome"], "Ada");
    EXPECT_EQ(g["puntiMagia"], 500);
    EXPECT_EQ(leggi(cartella_ / "datiapp_1.txt.damaged"), "1-2-3@4@5");
}

TEST_F(CartellaCondivisa, StoredProgressComesBackWithItsBadgesAndWorlds) {
    {
        GameHarness gioco(opzioni());
        creaPrimoProfilo("Ada");
        // Seven levels at 3 stars give the 21 that open world 2 but not world 3.
        for (int l = 1; l <= 7; ++l)
            G.livelliStelle[1][l] = 3;
        G.badgeDati[12] = 600; // pieces cleared: past the 500 of its badge
        salvaDati(1);
    }
    GameHarness gioco(opzioni());
    // The arrays in the state count from 0 where G counts from 1: mondiAttivi[1] is world 2,
    // badge[11] is badge 12, earned by the 600 pieces, and badgeDati[7] is counter 8.
    const auto g = gioco.state()["globals"];
    EXPECT_EQ(g["puntiStella"], 21);
    EXPECT_EQ(g["mondiAttivi"][1], true);
    EXPECT_EQ(g["mondiAttivi"][2], false);
    EXPECT_EQ(g["livelliFiniti"][0], 7);
    EXPECT_EQ(g["badge"][11], true);
    EXPECT_EQ(g["badge"][12], false);
    // World 2 open counts at both recomputations of start-up (after the list and after the badges).
    EXPECT_EQ(g["badgeDati"][7], 2);
}

TEST(Avvio, TheStateNamesEverySharedMember) {
    GameHarness gioco;
    const auto g = gioco.state()["globals"];
    const char* nomi[] = {
        "livelliStelle",     "livelliPunti",  "oggettiShop",   "badgeDati",     "badge",
        "mondiAttivi",       "tidora",        "livelliFiniti", "livelliTipo",   "puntiMagia",
        "puntiStella",       "blocco",        "bloccoAttuale", "nome",          "inpausa",
        "mondoAttivo",       "livelloAttivo", "dialogo",       "punteggio",     "partitaVeloce",
        "inizializzato",     "online",        "lingua",        "model",         "font",
        "zoomOggetti",       "orientation",   "displayWidth",  "displayHeight", "middleX",
        "middleY",           "leftX",         "rightX",        "coloreTesto",   "coloreSfondo",
        "coloreSfondoVelmi", "audioEffetti",  "audioMusica",   "doveMusica",    "prezziSlot",
        "prezziOggetti"};
    for (const char* nome : nomi)
        EXPECT_TRUE(g.contains(nome)) << nome;
    // 7 worlds by 20 levels and 46 counters are also the sizes the progress file is written with,
    // so a change here changes the saved format.
    EXPECT_EQ(g["livelliStelle"].size(), 7u);
    EXPECT_EQ(g["livelliStelle"][6].size(), 20u);
    EXPECT_EQ(g["badgeDati"].size(), 46u);
    EXPECT_EQ(g["tidora"].size(), 6u);
    EXPECT_EQ(g["oggettiShop"], nlohmann::json::array({0, 0, -1, -1, -1, -1}));
    EXPECT_EQ(g["coloreSfondoVelmi"][0], nlohmann::json::array({170, 208, 236}));
}

TEST(Avvio, AFolderThatCannotBeWrittenStillPlays) {
    HarnessOptions o;
    // Nothing can be created under /proc, even by root, so the writes fail whatever rights the
    // tests run with. Start-up must still reach the home screen with the default 500 points.
    o.documents = "/proc/velmi-no-such-folder";
    GameHarness gioco(o);
    const auto s = gioco.state();
    EXPECT_EQ(s["screen"], "home");
    EXPECT_EQ(s["globals"]["puntiMagia"], 500);
}

} // namespace
} // namespace velmi
