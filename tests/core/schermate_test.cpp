// The screen switch, the number builder, the exit pop-up and the application-wide handlers, driven through a
// headless game.
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <tuple>
#include <vector>

#include "core/globali.h"
#include "core/main.h"
#include "core/numeri.h"
#include "core/schermate.h"
#include "core/strati.h"
#include "engine/runtime.h"
#include "tests/harness/game_harness.h"
#include "toolkit/lumo_util.h"

namespace velmi {
namespace {

using test::GameHarness;

// What the test screens did, and when.
struct Diario {
    // Each entry is an event and the game-clock time in milliseconds at which it happened, in
    // order.
    std::vector<std::pair<std::string, double>> voci;
    void scrivi(const std::string& cosa) { voci.emplace_back(cosa, engine::runtime().now()); }
};
// Global because the screens are made by registered factories and have no other way to reach the
// test. It outlives each test, so it must be cleared before use.
Diario diario;

class SchermataDiProva : public Schermata {
  public:
    explicit SchermataDiProva(std::string nome) : nome_(std::move(nome)) {}
    void creaPage() override {
        // The count goes into the diary, so "creaPage uno 2" proves that the second visit used the
        // same object as the first.
        ++visite_;
        diario.scrivi("creaPage " + nome_ + " " + std::to_string(visite_));
    }
    void destroyAll() override { diario.scrivi("destroyAll " + nome_); }

  private:
    std::string nome_;
    int visite_ = 0; // survives between visits: the module is kept for the run
};

// A screen that covers the whole stage and takes every touch, as a real screen's backdrop does.
class SchermataCoperta : public Schermata {
  public:
    void creaPage() override {
        // Centred at half of 1190 by 640, so it reaches every edge of the content area.
        fondo_ = engine::newRect(nullptr, 595, 320, 1190, 640);
        fondo_->setTouchListener([](const engine::TouchEvent&) { return true; });
    }
    void destroyAll() override { fondo_->removeSelf(); }

  private:
    std::shared_ptr<engine::Rect> fondo_;
};

// Two buttons that lead to the screens "uno" and "due".
class SchermataTasti : public Schermata {
  public:
    void creaPage() override {
        gruppo_ = engine::newGroup();
        // The x positions, 100 and 1000, are the ones the test touches to press each button.
        for (const auto& [immagine, x, meta] :
             {std::tuple{"image/navigazione/navigazione_indietro.png", 100.0, "uno"},
              std::tuple{"image/navigazione/navigazione_shop.png", 1000.0, "due"}}) {
            auto tasto = creaImg(immagine, x, 100);
            gruppo_->insert(tasto);
            tastizza(tasto, meta);
        }
    }
    // The buttons belong to the group, so removing it takes both away.
    void destroyAll() override { gruppo_->removeSelf(); }

  private:
    std::shared_ptr<engine::Group> gruppo_;
};

// Must run once the game has booted: registering under a name the game already uses, such as
// "gioco" or "shop", replaces its screen, and in the other order the game's own would win.
void registraProve() {
    registraSchermata("coperta", [] { return std::make_unique<SchermataCoperta>(); });
    registraSchermata("tasti", [] { return std::make_unique<SchermataTasti>(); });
    for (const char* nome : {"uno", "due", "gioco", "minigame", "shop"})
        registraSchermata(nome, [n = std::string(nome)] { return std::make_unique<SchermataDiProva>(n); });
}

class Cambio : public ::testing::Test {
  protected:
    // The game registers its own screens as it boots; the test screens replace them for this run.
    void SetUp() override {
        // Entries from an earlier test would upset the checks on the diary's size and order.
        diario = {};
        registraProve();
    }
    // As a member it is built before SetUp runs, which gives the order that registraProve needs.
    GameHarness gioco;
};

// The curtain is recognised by its size, 3570 by 1920, since the object list is searched here
// without a name for it. Empty if no such rectangle is on the stage.
std::optional<nlohmann::json> velo(GameHarness& g) {
    for (const auto& o : g.objects()) {
        // Three times the content area each way, so it covers a window of any shape.
        if (o["kind"] == "rect" && o["width"] == 3 * 1190 && o["height"] == 3 * 640) return o;
    }
    return std::nullopt;
}

// A second button pressed just before the first one's switch lands: the first way out is the one taken, the
// second button neither presses nor leaves, and nothing of it outlives the screen.
TEST_F(Cambio, ASecondButtonPressedDuringTheSwitchTakesNoSecondWayOut) {
    cambioSchermata("tasti");
    // Long enough for the switch to land at 1300 ms and the curtain to lift, so the buttons are
    // free to be pressed.
    gioco.advance(1400 + 2000);
    ASSERT_EQ(schermataAttuale(), "tasti");
    gioco.tap(100, 100);
    // Stops short of the 1300 ms at which the first button's switch builds its screen, so the old
    // screen and its second button are still there.
    gioco.advance(1200);
    // Reading the state hands over the sounds played so far, the first click among them, so the
    // check below hears only the second button.
    gioco.state();
    gioco.touch(engine::TouchEvent::Began, 1000, 100);
    gioco.touch(engine::TouchEvent::Ended, 1000, 100);
    EXPECT_TRUE(gioco.state()["events"]["sounds"].empty()); // no click, no second switch
    gioco.advance(200);
    EXPECT_EQ(schermataAttuale(), "uno");
    // Time enough for a second switch to land, had the second button started one.
    gioco.advance(1400);
    EXPECT_EQ(schermataAttuale(), "uno");
    EXPECT_EQ(gioco.contractErrors(), 0);
}

// The app goes away half way through a switch and comes back later. The screen is built under the full
// curtain, which then lifts once and never darkens the new screen again.
TEST_F(Cambio, ASwitchSuspendedHalfWayNeverDarkensTheNewScreen) {
    // All three moments fall before the 1300 ms at which the screen is built, so each suspension
    // catches the switch with its work still to do.
    for (const double prima : {500.0, 1100.0, 1250.0}) {
        SCOPED_TRACE(prima);
        // Cleared on every pass, because the first entry is what marks the moment of building.
        diario = {};
        cambioSchermata(prima == 500 ? "uno" : "due");
        // Minus one stands for "not built yet"; alpha itself runs from 0, clear, to 1, full.
        double alfaCostruzione = -1, precedente = 1;
        bool risale = false;
        for (int frame = 0; frame < 400; ++frame) {
            if (frame == static_cast<int>(prima / engine::Runtime::frameMs))
                gioco.system(engine::SystemEvent::Suspend);
            if (frame == 250) gioco.system(engine::SystemEvent::Resume);
            gioco.advance(engine::Runtime::frameMs);
            const double alfa = sipario().alpha;
            // The frame in which the diary gets its first entry is the one that built the screen,
            // and its alpha is kept for the check below.
            if (alfaCostruzione < 0 && !diario.voci.empty()) {
                alfaCostruzione = alfa;
            } else if (alfaCostruzione >= 0) {
                // From then on the alpha may stay or fall from one frame to the next; a single
                // rise is remembered to the end of the run.
                risale = risale || alfa > precedente;
            }
            precedente = alfa;
        }
        EXPECT_EQ(alfaCostruzione, 1);
        EXPECT_FALSE(risale) << "the curtain darkened the new screen";
        // Also proves that the lift was finished after the resume and not left half way.
        EXPECT_EQ(sipario().alpha, 0);
    }
}

TEST_F(Cambio, TheNewScreenIsBuilt1300MsAfterTheCallUnderAFullCurtain) {
    const double chiamata = gioco.runtime().now();
    cambioSchermata("uno");
    EXPECT_EQ(gioco.state()["screen"], "home"); // the old screen stays live meanwhile
    // Just short of 1300 ms: the diary must still be empty.
    gioco.advance(1280);
    EXPECT_TRUE(diario.voci.empty());
    // Goes on one frame at a time, so the loop ends on the very frame that built the screen and
    // the curtain can be read there.
    for (int frame = 0; frame < 3 && diario.voci.empty(); ++frame)
        gioco.advance(engine::Runtime::frameMs);
    ASSERT_EQ(diario.voci.size(), 1u);
    EXPECT_EQ(diario.voci[0].first, "creaPage uno 1");
    EXPECT_GE(diario.voci[0].second, chiamata + 1300);
    // The build belongs to the first frame at or after 1300 ms, so it may be late by less than one
    // frame.
    EXPECT_LT(diario.voci[0].second, chiamata + 1300 + engine::Runtime::frameMs);
    const auto curtain = velo(gioco);
    ASSERT_TRUE(curtain);
    EXPECT_EQ((*curtain)["alpha"], 1);
    EXPECT_EQ(gioco.state()["screen"], "uno");

    gioco.advance(400);
    EXPECT_EQ((*velo(gioco))["alpha"], 0);

    cambioSchermata("due");
    // The 20 ms over 1300 leave room for the frame on which the switch lands.
    gioco.advance(1320);
    ASSERT_EQ(diario.voci.size(), 3u);
    EXPECT_EQ(diario.voci[1].first, "destroyAll uno");
    EXPECT_EQ(diario.voci[2].first, "creaPage due 1");
    // The old screen is torn down and the new one built at the same game time, so no frame is
    // drawn between the two.
    EXPECT_EQ(diario.voci[1].second, diario.voci[2].second);

    cambioSchermata("uno");
    gioco.advance(1320);
    // Coming back does not make a new object: the counter goes on from the first visit.
    EXPECT_EQ(diario.voci.back().first, "creaPage uno 2");
    EXPECT_EQ(gioco.contractErrors(), 0);
}

TEST_F(Cambio, TwoQuickCallsBuildTheLaterScreenTwice) {
    cambioSchermata("uno");
    gioco.advance(200);
    cambioSchermata("due");
    // By now 1900 ms have passed since the first call: its switch landed at about 1300 ms and the
    // second one at about 1500.
    gioco.advance(1700);
    std::vector<std::string> fatti;
    for (const auto& [cosa, quando] : diario.voci)
        fatti.push_back(cosa);
    // The destination is the one in force when a switch lands, not when it was called: the first
    // already builds "due", and the second tears that down and builds it again.
    EXPECT_EQ(fatti, (std::vector<std::string>{"creaPage due 1", "destroyAll due", "creaPage due 2"}));
    EXPECT_EQ(gioco.contractErrors(), 0);
}

TEST_F(Cambio, FiveHundredBubblesComeAndGoWithTheirSound) {
    gioco.state(); // what the title screen played on its own
    cambioSchermata("uno");
    gioco.advance(20);
    const auto bolle = gioco.findImages("image/home/bolla.png");
    EXPECT_EQ(bolle.size(), 501u); // and the one parked off screen since start-up
    for (const auto& b : bolle) {
        // The parked bubble lies outside the content area on purpose, so the range check leaves it
        // out.
        if (b["x"] == -1000) continue;
        EXPECT_GE(b["x"].get<double>(), 0);
        EXPECT_LE(b["x"].get<double>(), 1190);
        EXPECT_GE(b["y"].get<double>(), 0);
        EXPECT_LE(b["y"].get<double>(), 640);
    }
    const auto s = gioco.state();
    // One sound for the whole burst, not one for each bubble.
    EXPECT_EQ(s["events"]["sounds"], nlohmann::json::array({17}));
    gioco.advance(3300);
    // Only the parked bubble is left, so the burst does not pile up objects from one switch to the
    // next.
    EXPECT_EQ(gioco.findImages("image/home/bolla.png").size(), 1u);
    EXPECT_EQ(gioco.contractErrors(), 0);
}

TEST_F(Cambio, TheMusicFollowsTheScreen) {
    struct Caso {
        const char* schermata;
        int livello;
        int traccia;
    };
    // For "gioco" the level decides, 20 giving track 3 and 5 giving track 2. "minigame" keeps
    // track 2 even at level 20, and the other screens here get track 1.
    const Caso casi[] = {
        {"gioco", 20, 3}, {"gioco", 5, 2}, {"minigame", 20, 2}, {"shop", 20, 1}, {"uno", 1, 1}};
    for (const auto& c : casi) {
        // Set before the call, since the choice of track depends on it.
        G.livelloAttivo = c.livello;
        cambioSchermata(c.schermata);
        gioco.advance(1700);
        const auto s = gioco.state();
        EXPECT_EQ(s["globals"]["doveMusica"], c.traccia) << c.schermata;
        EXPECT_EQ(s["screen"], c.schermata);
        const auto& musica = s["events"]["music"];
        for (int t = 1; t <= 3; ++t) {
            // Tracks 1 to 3 play on channels 9 to 11; the current one is at full volume and the
            // other two are silent.
            const std::string canale = std::to_string(8 + t);
            EXPECT_DOUBLE_EQ(musica[canale].get<double>(), t == c.traccia ? 1.0 : 0.0)
                << c.schermata << " channel " << canale;
        }
    }
}

TEST_F(Cambio, WithMusicOffTheTrackChangesSilently) {
    G.audioMusica = false;
    cambioSchermata("gioco");
    gioco.advance(400);
    const auto s = gioco.state();
    // The track is still recorded with the music off, while every channel stays at zero.
    EXPECT_EQ(s["globals"]["doveMusica"], 2);
    for (const auto& [canale, volume] : s["events"]["music"].items())
        EXPECT_EQ(volume, 0) << canale;
}

TEST(CreaNumero, PlacesItsDigitsByAlignment) {
    GameHarness gioco;
    struct Caso {
        const char* testo;
        const char* set;
        int allineamento;
        double spaziatura;
        std::vector<double> xs;
    };
    // Alignment 0 centres the row: five characters 35 apart start at -(4 * 35) / 2 = -70, and "_"
    // takes a full step like a digit. With -1 the row ends at the origin, the last centre half a
    // step before it: three digits 10 apart give -25, -15, -5. With 1 the first centre is on the
    // origin itself and the rest follow: 0, 30.
    const Caso casi[] = {
        {"07_45", "bianchi_verdi", 0, 35, {-70, -35, 0, 35, 70}},
        {"5", "bianchi", -1, 27, {-13.5}},
        {"120", "bianchi", -1, 10, {-25, -15, -5}},
        {"42", "blu_micro", 1, 30, {0, 30}},
    };
    for (const auto& c : casi) {
        const auto numero = creaNumero(c.testo, c.set, c.allineamento, c.spaziatura);
        // Fatal, because the loop below indexes the children by the expected positions.
        ASSERT_EQ(numero->numChildren(), c.xs.size()) << c.testo;
        for (std::size_t i = 0; i < c.xs.size(); ++i) {
            EXPECT_DOUBLE_EQ(numero->child(i)->x, c.xs[i]) << c.testo << " " << i;
            EXPECT_EQ(numero->child(i)->y, 0);
        }
        // Only the first character's image is looked up, enough to show that the set's folder and
        // the digit's file name are put together correctly.
        const std::string atteso = std::string("image/numeri/") + c.set + "/numero_000" + c.testo[0] + ".png";
        EXPECT_FALSE(gioco.findImages(atteso).empty()) << atteso;
        // Removed so that a later case cannot find this one's images on the stage.
        numero->removeSelf();
    }
}

const char* kSi = "image/uscita/uscita_tasti0001.png";
const char* kNo = "image/uscita/uscita_tasti0002.png";

TEST(PopUpChiusura, BackOpensOneNoClosesAndInputReturns100MsLater) {
    GameHarness gioco;
    gioco.key(engine::Key::Back);
    gioco.key(engine::Key::Back);
    // The second press finds the question already open and adds nothing.
    EXPECT_EQ(gioco.findImages(kNo).size(), 1u);
    EXPECT_EQ(gioco.state()["globals"]["inpausa"], true);

    ASSERT_TRUE(gioco.tapImage(kNo));
    EXPECT_TRUE(gioco.findImages(kNo).empty());
    // The question is gone at once but the lock is not: for 100 ms input stays blocked, so the tap
    // that answered cannot act on the screen beneath.
    EXPECT_EQ(gioco.state()["globals"]["inpausa"], true);
    gioco.advance(110);
    EXPECT_EQ(gioco.state()["globals"]["inpausa"], false);
    EXPECT_FALSE(gioco.state()["events"]["quit"]);

    // Closing must also leave the pop-up ready to open again.
    gioco.key(engine::Key::Back);
    EXPECT_EQ(gioco.findImages(kNo).size(), 1u);
    EXPECT_EQ(gioco.contractErrors(), 0);
}

TEST(PopUpChiusura, APopUpOpenedDuringASwitchStaysAboveTheNewScreen) {
    GameHarness gioco;
    registraProve();
    cambioSchermata("coperta");
    // The question opens at 500 ms, before the new screen exists; by 1500 ms that screen has been
    // built under it.
    gioco.advance(500);
    gioco.key(engine::Key::Back);
    gioco.advance(1000);
    ASSERT_EQ(gioco.state()["screen"], "coperta");
    // The new screen's backdrop takes every touch, so the answer can be tapped only if the
    // question lies above it.
    ASSERT_TRUE(gioco.tapImage(kNo));
    gioco.advance(110);
    EXPECT_TRUE(gioco.findImages(kNo).empty());
    EXPECT_EQ(gioco.state()["globals"]["inpausa"], false);
}

TEST(PopUpChiusura, BackDoesNothingWhileAnotherPopUpHoldsTheLock) {
    GameHarness gioco;
    // Takes the lock as another pop-up would, without opening one.
    bloccaInput();
    gioco.key(engine::Key::Back);
    EXPECT_TRUE(gioco.findImages(kSi).empty());
    EXPECT_EQ(gioco.state()["globals"]["inpausa"], true);
}

// A level that ends under the question clears the lock and switches screens: the question stays until
// answered, and back does not stack a second one on it.
TEST(PopUpChiusura, AQuestionLeftOpenWithoutTheLockIsNeverStacked) {
    GameHarness gioco;
    gioco.key(engine::Key::Back);
    // With the lock cleared and the question still showing, the lock alone cannot tell back that a
    // question is open.
    sbloccaInput();
    gioco.key(engine::Key::Back);
    EXPECT_EQ(gioco.findImages(kNo).size(), 1u);
    ASSERT_TRUE(gioco.tapImage(kNo));
    gioco.advance(110);
    gioco.key(engine::Key::Back);
    // One again, and a new one: answering the old question made room for it.
    EXPECT_EQ(gioco.findImages(kNo).size(), 1u);
}

TEST(PopUpChiusura, YesQuits) {
    GameHarness gioco;
    gioco.key(engine::Key::Back);
    ASSERT_TRUE(gioco.tapImage(kSi));
    EXPECT_TRUE(gioco.findImages(kSi).empty());
    // Yes only raises the request to quit; the runtime is still there to be asked about it.
    EXPECT_TRUE(gioco.runtime().quitRequested());
}

TEST(Gestori, SuspendingOpensThePauseOnlyDuringALevel) {
    GameHarness gioco;
    registraProve(); // after the game's own screens, which it replaces for this run
    int pause = 0;
    // The callback holds a reference to a local counter, so it must be taken away before the test
    // returns.
    impostaSospensioneGioco([&] { ++pause; });
    gioco.system(engine::SystemEvent::Suspend);
    // On the title screen the suspension must not reach the callback.
    EXPECT_EQ(pause, 0);
    cambioSchermata("gioco");
    gioco.advance(1400);
    gioco.system(engine::SystemEvent::Suspend);
    gioco.system(engine::SystemEvent::Resume);
    // One suspension, one call: the resume adds none.
    EXPECT_EQ(pause, 1);
    // An empty function clears the callback, which would otherwise refer to a counter that no
    // longer exists.
    impostaSospensioneGioco({});
}

TEST(Gestori, OrientationGivesTiltItsSign) {
    GameHarness gioco;
    // The sign is 1 from the start, before any orientation event; only landscape left turns it to
    // -1, and landscape right brings it back.
    EXPECT_EQ(gioco.state()["globals"]["orientation"], 1);
    gioco.orientation(engine::Orientation::LandscapeLeft);
    EXPECT_EQ(gioco.state()["globals"]["orientation"], -1);
    gioco.orientation(engine::Orientation::LandscapeRight);
    EXPECT_EQ(gioco.state()["globals"]["orientation"], 1);
}

} // namespace
} // namespace velmi
