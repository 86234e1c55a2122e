// The pause pop-up of a level: what it stops and starts again, its confirmations, the two sound switches,
// the help pages, and the app's suspension pausing the level.
#include <gtest/gtest.h>

#include <algorithm>

#include "core/globali.h"
#include "core/strati.h"
#include "engine/files.h"
#include "screens/gioco/pausa.h"
#include "tests/gioco/livello.h"
#include "toolkit/base/ctrans.h"
#include "toolkit/base/testi.h"

namespace velmi::test {
namespace {

using namespace gioco;

constexpr const char* kTastoPausa = "image/gioco/gioco_pausa.png";
constexpr const char* kBoxPausa = "image/gioco/gioco_pausa_box.png";
constexpr const char* kAiuto = "image/gioco/gioco_pausa_tasti0001.png";
constexpr const char* kEsci = "image/gioco/gioco_pausa_tasti0002.png";
constexpr const char* kContinua = "image/gioco/gioco_pausa_tasti0003.png";
constexpr const char* kRicomincia = "image/gioco/gioco_pausa_tasti0004.png";
constexpr const char* kSi = "image/gioco/gioco_pausa_tasti_conf0001.png";
constexpr const char* kNo = "image/gioco/gioco_pausa_tasti_conf0002.png";
constexpr const char* kPuntatore = "image/gioco/gioco_pausa_box_conf_triangolo.png";
constexpr const char* kHelpBox = "image/gioco/gioco_help_box.png";
constexpr const char* kIndietro = "image/gioco/gioco_help_tasti1.png";
constexpr const char* kAvanti = "image/gioco/gioco_help_tasti2.png";

// A level whose story hub is a stand-in noting its arrivals, like the results screen of the fixture.
struct Pausa : ::testing::Test {
    Livello lv{1, 2};
    Pausa() {
        registraSchermata("myhome", [this] {
            struct Hub : Schermata {
                std::vector<Arrivo>* arrivi;
                void creaPage() override { arrivi->push_back({"myhome", G.punteggio, 0, 0}); }
                void destroyAll() override {}
            };
            auto hub = std::make_unique<Hub>();
            hub->arrivi = &lv.arrivi;
            return hub;
        });
    }
    ~Pausa() override { EXPECT_EQ(lv.h.contractErrors(), 0); }

    StatoLivello& s() { return lv.s(); }
    void apri() { ASSERT_TRUE(lv.h.tapImage(kTastoPausa)); }
    bool visibile(const char* immagine) { return lv.h.findImage(immagine).has_value(); }
    // The level runs when its clock counts down and its pieces fall.
    bool inCorsa() {
        const int tempo = s().tempoRimasto, cadute = s().contaCadute;
        const double y = s().pezzi.empty() ? 0 : s().pezzi.back()->y();
        lv.h.advance(2100);
        const double y2 = s().pezzi.empty() ? 0 : s().pezzi.back()->y();
        return s().tempoRimasto < tempo && s().contaCadute > cadute && y2 != y;
    }
};

TEST_F(Pausa, ThePopUpStopsTheLevelAndContinueStartsItAgain) {
    const int badge26 = G.badgeDati[26];
    apri();
    EXPECT_TRUE(G.inpausa);
    EXPECT_TRUE(popUpPausaAperto(s()));
    for (const char* img :
         {kBoxPausa, "image/gioco/gioco_pausa_testo.png", kAiuto, kEsci, kContinua, kRicomincia})
        EXPECT_TRUE(visibile(img)) << img;
    EXPECT_TRUE(lv.h.findText(testi["testo0003"]));
    EXPECT_TRUE(lv.h.findText(testi["testo0004"]));
    EXPECT_EQ(G.badgeDati[26], badge26 + 1);
    EXPECT_TRUE(s().fisica->isPaused());
    EXPECT_EQ(s().ascoltoFrame, 0u);
    EXPECT_FALSE(inCorsa());
    // The four buttons stand in one row, 120 apart, in the order help, leave, restart, continue.
    const double x0 = (*lv.h.findImage(kAiuto))["x"];
    const double y0 = (*lv.h.findImage(kAiuto))["y"];
    const char* fila[] = {kAiuto, kEsci, kRicomincia, kContinua};
    for (int i = 0; i < 4; ++i) {
        EXPECT_NEAR((*lv.h.findImage(fila[i]))["x"].get<double>(), x0 + 120 * i, 0.01) << fila[i];
        EXPECT_NEAR((*lv.h.findImage(fila[i]))["y"].get<double>(), y0, 0.01) << fila[i];
    }
    // The pause button under the pop-up does not open a second one.
    const auto tasto = s().tastoPausa;
    lv.h.tap(tasto->x, tasto->y);
    EXPECT_EQ(G.badgeDati[26], badge26 + 1);
    // Nor does a drag on the field make a chain.
    lv.trascina({{600, 500}, {640, 520}, {680, 540}});
    EXPECT_TRUE(s().catena.empty());

    ASSERT_TRUE(lv.h.tapImage(kContinua));
    EXPECT_FALSE(G.inpausa);
    EXPECT_FALSE(popUpPausaAperto(s()));
    EXPECT_FALSE(visibile(kBoxPausa));
    EXPECT_FALSE(s().fisica->isPaused());
    EXPECT_TRUE(inCorsa());

    // Every opening counts, and the pause button works again after a resume.
    apri();
    EXPECT_EQ(G.badgeDati[26], badge26 + 2);
    EXPECT_TRUE(G.inpausa);
}

TEST_F(Pausa, TheConfirmationsAskBeforeLeavingOrRestarting) {
    apri();
    ASSERT_TRUE(lv.h.tapImage(kEsci));
    EXPECT_EQ(confermaAperta(s()), 1);
    EXPECT_TRUE(lv.h.findText(testi["testo0036"]));
    // The pointer stands under the button that asked.
    EXPECT_NEAR((*lv.h.findImage(kPuntatore))["x"].get<double>(), (*lv.h.findImage(kEsci))["x"].get<double>(),
                0.01);

    // Restart while the leave question is up: the restart question replaces it.
    ASSERT_TRUE(lv.h.tapImage(kRicomincia));
    EXPECT_EQ(confermaAperta(s()), 2);
    EXPECT_FALSE(lv.h.findText(testi["testo0036"]));
    EXPECT_TRUE(lv.h.findText(testi["testo0037"]));
    EXPECT_EQ(lv.h.findImages(kSi).size(), 1u);
    EXPECT_NEAR((*lv.h.findImage(kPuntatore))["x"].get<double>(),
                (*lv.h.findImage(kRicomincia))["x"].get<double>(), 0.01);

    // No: the question goes, the pop-up stays, and the level is still paused; continue picks it up.
    ASSERT_TRUE(lv.h.tapImage(kNo));
    EXPECT_EQ(confermaAperta(s()), 0);
    EXPECT_FALSE(visibile(kSi));
    EXPECT_TRUE(popUpPausaAperto(s()));
    EXPECT_TRUE(G.inpausa);
    EXPECT_FALSE(inCorsa());
    ASSERT_TRUE(lv.h.tapImage(kContinua));
    EXPECT_TRUE(inCorsa());
}

TEST_F(Pausa, YesLeavesForTheStoryHubOrStartsTheLevelAfresh) {
    struct Caso {
        const char* tasto;
        const char* arrivo;
    };
    for (const Caso c : {Caso{kEsci, "myhome"}, Caso{kRicomincia, "gioco"}}) {
        SCOPED_TRACE(c.tasto);
        if (schermataAttuale() != "gioco") {
            cambioSchermata("gioco");
            lv.h.advance(1400);
        }
        lv.arrivi.clear();
        aggiungiPunti(s(), 100);
        const PezzoPtr vecchio = s().pezzi.front();
        apri();
        ASSERT_TRUE(lv.h.tapImage(c.tasto));
        ASSERT_TRUE(lv.h.tapImage(kSi));
        EXPECT_FALSE(G.inpausa);
        // A second tap on yes while the switch runs starts nothing more.
        lv.h.tap(G.middleX - 110, G.middleY + 300);
        // Until the switch the level stays stopped under its pop-up: a chain drawn there clears nothing, and
        // a suspension builds no second pop-up.
        const int punti = G.punteggio;
        const double x0 = (s().a + s().b) / 2 - 80;
        const auto tre = {lv.metti(3, kNormale, x0, 500), lv.metti(3, kNormale, x0 + 80, 500),
                          lv.metti(3, kNormale, x0 + 160, 500)};
        lv.trascina({{x0, 500}, {x0 + 80, 500}, {x0 + 160, 500}});
        EXPECT_EQ(G.punteggio, punti);
        for (const auto& p : tre)
            EXPECT_NE(std::find(s().pezzi.begin(), s().pezzi.end(), p), s().pezzi.end());
        lv.h.system(engine::SystemEvent::Suspend);
        EXPECT_FALSE(G.inpausa);
        lv.h.advance(1400);
        EXPECT_EQ(schermataAttuale(), c.arrivo);
        if (std::string(c.arrivo) == "myhome") {
            ASSERT_EQ(lv.arrivi.size(), 1u);
        } else {
            EXPECT_EQ(G.punteggio, 0);
            EXPECT_EQ(std::find(s().pezzi.begin(), s().pezzi.end(), vecchio), s().pezzi.end());
            EXPECT_EQ(s().pezzi.size(), 15u);
            EXPECT_FALSE(popUpPausaAperto(s()));
            EXPECT_TRUE(inCorsa());
        }
    }
}

// In every language the two labels stand clear of the box's edge and of the music switch.
TEST(PausaLingue, TheSwitchLabelsFitTheirRoom) {
    for (const char* lingua : {"it", "en", "ru", "tr"}) {
        SCOPED_TRACE(lingua);
        HarnessOptions o;
        o.lang = lingua;
        Livello lv(1, 2, o);
        ASSERT_TRUE(lv.h.tapImage(kTastoPausa));
        const auto sinistra = [](const nlohmann::json& x) {
            return x["x"].get<double>() - x["width"].get<double>() / 2; // sizes come scaled
        };
        const auto box = lv.h.findImage(kBoxPausa).value();
        const auto musica = lv.h.findText(testi["testo0003"]).value();
        const auto effetti = lv.h.findText(testi["testo0004"]).value();
        const auto interruttore = lv.h.findImages("image/gioco/gioco_pausa_tasti_piccoli0001.png").at(0);
        EXPECT_GT(sinistra(musica), sinistra(box) + 30); // the box's scalloped rim is some 10 units wide
        EXPECT_GT(sinistra(effetti),
                  interruttore["x"].get<double>() + interruttore["width"].get<double>() / 2);
    }
}

TEST_F(Pausa, TheSwitchesShowAndStoreTheSoundSettings) {
    G.audioEffetti = false;
    apri();
    const auto interruttori = lv.h.findImages("image/gioco/gioco_pausa_tasti_piccoli0001.png");
    const auto spenti = lv.h.findImages("image/gioco/gioco_pausa_tasti_piccoli0002.png");
    ASSERT_EQ(interruttori.size(), 1u); // music on
    ASSERT_EQ(spenti.size(), 1u);       // effects off
    const double xMusica = interruttori[0]["x"], yMusica = interruttori[0]["y"];
    const double xEffetti = spenti[0]["x"], yEffetti = spenti[0]["y"];

    lv.h.tap(xMusica, yMusica);
    EXPECT_FALSE(G.audioMusica);
    EXPECT_EQ(engine::files().read("datiAudioM.txt"), "false");
    EXPECT_EQ(lv.h.findImages("image/gioco/gioco_pausa_tasti_piccoli0002.png").size(), 2u);
    lv.h.advance(500);
    const std::string canale = "10"; // the game track
    EXPECT_EQ(lv.h.state()["events"]["music"][canale], 0);

    lv.h.tap(xMusica, yMusica);
    lv.h.tap(xEffetti, yEffetti);
    EXPECT_TRUE(G.audioMusica);
    EXPECT_TRUE(G.audioEffetti);
    EXPECT_EQ(engine::files().read("datiAudioM.txt"), "true");
    EXPECT_EQ(engine::files().read("datiAudioFX.txt"), "true");
    EXPECT_EQ(lv.h.findImages("image/gioco/gioco_pausa_tasti_piccoli0001.png").size(), 2u);
    lv.h.advance(100);
    EXPECT_GT(lv.h.state()["events"]["music"][canale].get<double>(), 0.9);
    // The switches do not close the pop-up.
    EXPECT_TRUE(G.inpausa);
}

TEST_F(Pausa, HelpPagesTurnRoundAndClosingGoesBackToTheLevel) {
    apri();
    ASSERT_TRUE(lv.h.tapImage(kAiuto));
    EXPECT_FALSE(popUpPausaAperto(s()));
    EXPECT_TRUE(helpAperto(s()));
    EXPECT_TRUE(visibile(kHelpBox));
    EXPECT_FALSE(visibile(kBoxPausa));
    EXPECT_TRUE(G.inpausa);
    EXPECT_FALSE(inCorsa());
    EXPECT_EQ(s().paginaHelp, 1);

    auto pagina = [&](int n) {
        SCOPED_TRACE(n);
        EXPECT_EQ(s().paginaHelp, n);
        const std::string titolo = testi.numerato("testo_help_", n);
        ASSERT_FALSE(titolo.empty());
        // The title may wrap; its first word starts the first line.
        bool trovato = false;
        for (const auto& o : lv.h.objects())
            if (o.contains("text") && titolo.rfind(o["text"].get<std::string>(), 0) == 0 &&
                !o["text"].get<std::string>().empty())
                trovato = true;
        EXPECT_TRUE(trovato);
        for (int k = 1; k <= kPagineHelp; ++k) {
            const std::string f = immagineHelp(k);
            if (!f.empty()) {
                EXPECT_EQ(visibile(f.c_str()), k == n) << f;
            }
        }
        // The page number in the first digit set, the count of 13 in the second.
        const std::string cifra = "image/numeri/help1/numero_000" + std::to_string(n % 10) + ".png";
        EXPECT_TRUE(visibile(cifra.c_str()));
        EXPECT_TRUE(visibile("image/numeri/help2/numero_0001.png"));
        EXPECT_TRUE(visibile("image/numeri/help2/numero_0003.png"));
    };
    pagina(1);
    const auto suoni = lv.suoni();
    ASSERT_TRUE(lv.h.tapImage(kIndietro));
    pagina(13);
    EXPECT_EQ(lv.suoni(), std::vector<int>{3});
    ASSERT_TRUE(lv.h.tapImage(kAvanti));
    pagina(1);
    ASSERT_TRUE(lv.h.tapImage(kAvanti));
    ASSERT_TRUE(lv.h.tapImage(kAvanti));
    pagina(3);
    EXPECT_EQ(immagineHelp(3), std::string("image/oggetti/oggetti3_0.png"));
    EXPECT_EQ(immagineHelp(13), std::string(""));

    // A suspension while help is open changes nothing.
    const int badge26 = G.badgeDati[26];
    lv.h.system(engine::SystemEvent::Suspend);
    lv.h.system(engine::SystemEvent::Resume);
    EXPECT_EQ(G.badgeDati[26], badge26);
    EXPECT_FALSE(popUpPausaAperto(s()));
    EXPECT_TRUE(helpAperto(s()));

    // An arrow pressed just before closing leaves no animation behind on a removed arrow.
    lv.h.touch(engine::TouchEvent::Began, (*lv.h.findImage(kAvanti))["x"], (*lv.h.findImage(kAvanti))["y"]);
    ASSERT_TRUE(lv.h.tapImage(kNo));
    EXPECT_FALSE(helpAperto(s()));
    EXPECT_FALSE(visibile(kHelpBox));
    EXPECT_FALSE(popUpPausaAperto(s()));
    EXPECT_FALSE(G.inpausa);
    EXPECT_TRUE(inCorsa());
}

TEST_F(Pausa, SuspendingTheAppPausesTheLevel) {
    const int badge26 = G.badgeDati[26];
    lv.h.system(engine::SystemEvent::Suspend);
    lv.h.advance(500);
    lv.h.system(engine::SystemEvent::Resume);
    EXPECT_TRUE(popUpPausaAperto(s()));
    EXPECT_TRUE(G.inpausa);
    EXPECT_EQ(G.badgeDati[26], badge26 + 1);
    EXPECT_FALSE(inCorsa());
    // A second suspension with the pop-up up opens nothing more.
    lv.h.system(engine::SystemEvent::Suspend);
    lv.h.system(engine::SystemEvent::Resume);
    EXPECT_EQ(G.badgeDati[26], badge26 + 1);
}

TEST_F(Pausa, BackKeyAsksToQuitOnlyWhileTheLevelRuns) {
    apri();
    lv.h.key();
    EXPECT_EQ(stratoPopUp().numChildren(), 0u);
    ASSERT_TRUE(lv.h.tapImage(kContinua));
    lv.h.key();
    EXPECT_GT(stratoPopUp().numChildren(), 0u);
    EXPECT_TRUE(G.inpausa);
    // The exit question holds the input, but the level goes on underneath; the pause button is deaf.
    EXPECT_TRUE(inCorsa());
    const int badge26 = G.badgeDati[26];
    lv.h.tap(s().tastoPausa->x, s().tastoPausa->y);
    EXPECT_EQ(G.badgeDati[26], badge26);
}

// A magic ball's balloon rising when the pop-up closes: closing cancels the moving tweens, and the balloon
// stops where it stands, half way up and half faded, until the level goes.
TEST_F(Pausa, ClosingThePopUpStopsARisingBalloonWhereItIs) {
    const char* kBallon = "image/gioco/gioco_ballon0002.png";
    premioMagia(s(), G.middleX, 400);
    lv.h.advance(900);
    ASSERT_TRUE(lv.h.findImage(kBallon));
    apri();
    ASSERT_TRUE(lv.h.findImage(kBallon)); // the pop-up itself stops nothing
    lv.h.advance(150);                    // on its way up as it fades
    ASSERT_TRUE(lv.h.tapImage(kContinua));
    const auto fermo = lv.h.findImage(kBallon);
    ASSERT_TRUE(fermo) << "the balloon stays";
    const double y = (*fermo)["y"], alfa = (*fermo)["alpha"];
    EXPECT_TRUE(y < 400 - 75 && y > 400 - 100) << "half way up: " << y;
    EXPECT_TRUE(alfa > 0 && alfa < 1) << "half faded: " << alfa;
    lv.h.advance(2000);
    const auto dopo = lv.h.findImage(kBallon);
    ASSERT_TRUE(dopo);
    for (const char* campo : {"x", "y", "width", "height", "alpha"})
        EXPECT_DOUBLE_EQ((*dopo)[campo].get<double>(), (*fermo)[campo].get<double>()) << campo;
    EXPECT_EQ(lv.h.contractErrors(), 0);
}

// The pop-up's close cancels the flashes' tween group: a white flash cut in the last seconds goes with it
// instead of washing the field out for the rest of the level.
TEST(PausaLampi, APauseDuringTheFinalFlashesTakesTheWhiteOff) {
    const char* vie[] = {kContinua, kAiuto};
    for (const char* via : vie) {
        SCOPED_TRACE(via);
        Livello lv(1, 2);
        auto& s = lv.s();
        lv.rt().pauseTimer(s.timerCaduta);
        s.tempoRimasto = 5;
        while (s.tempoRimasto > 4)
            lv.h.advance(1000.0 / 60);
        const auto bianco = s.biancoFadeFine;
        ASSERT_TRUE(bianco);
        lv.h.advance(1050); // half way up the first flash
        ASSERT_GT(bianco->alpha, 0);
        ASSERT_TRUE(lv.h.tapImage(kTastoPausa));
        ASSERT_TRUE(lv.h.tapImage(via));
        if (via == kAiuto) {
            ASSERT_TRUE(lv.h.tapImage(kNo)); // the help's close button
        }
        EXPECT_TRUE(bianco->isRemoved());
        EXPECT_EQ(lv.h.contractErrors(), 0);
    }
}

// After a yes the pop-up waits for the switch: a second control tapped meanwhile (help, continue, the other
// question, a switch) does nothing, so the screen that follows is not left locked by a pop-up it never saw.
TEST_F(Pausa, AfterYesThePopUpWaitsForTheSwitch) {
    const char* altri[] = {kAiuto, kContinua, kRicomincia, "image/gioco/gioco_pausa_tasti_piccoli0001.png"};
    for (const char* altro : altri) {
        SCOPED_TRACE(altro);
        cambioSchermata("gioco");
        lv.h.advance(1400);
        lv.arrivi.clear();
        apri();
        ASSERT_TRUE(lv.h.tapImage(kEsci));
        ASSERT_TRUE(lv.h.tapImage(kSi));
        const bool musica = G.audioMusica;
        ASSERT_TRUE(lv.h.tapImage(altro));
        lv.h.advance(1400);
        ASSERT_EQ(lv.arrivi.size(), 1u);
        EXPECT_EQ(lv.arrivi[0].schermata, "myhome");
        EXPECT_FALSE(G.inpausa) << "the story hub would not answer";
        EXPECT_EQ(G.audioMusica, musica);
    }
}

// Continue cancels the moving tweens, the pause button's own press among them: tapped at once, it leaves the
// button at its full size all the same.
TEST_F(Pausa, AQuickContinueLeavesThePauseButtonAtFullSize) {
    apri();
    ASSERT_TRUE(lv.h.tapImage(kContinua));
    lv.h.advance(500);
    EXPECT_DOUBLE_EQ(s().tastoPausa->xScale, 1);
    EXPECT_DOUBLE_EQ(s().tastoPausa->yScale, 1);
}

TEST_F(Pausa, ASuspensionDuringTheDrainStillEndsTheLevel) {
    fineCampoPieno(s());
    lv.h.system(engine::SystemEvent::Suspend);
    lv.h.system(engine::SystemEvent::Resume);
    EXPECT_TRUE(popUpPausaAperto(s()));
    // The drain's timer goes on under the pop-up and ends the level; the results open as usual.
    lv.h.advance(3000 + 1400);
    EXPECT_FALSE(G.inpausa);
    ASSERT_EQ(lv.arrivi.size(), 1u);
    EXPECT_EQ(lv.arrivi[0].schermata, "finale");
}

} // namespace
} // namespace velmi::test
