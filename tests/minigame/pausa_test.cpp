// The minigame's pause: what the pop-up stops and starts again, its questions, the three help pages, the
// app's suspension and the back key.
#include "core/strati.h"
#include "engine/device.h"
#include "tests/minigame/fixture.h"
#include "toolkit/base/testi.h"

namespace velmi::test {
namespace {

using namespace minigame;

constexpr const char* kTastoPausa = "image/minigame/minigame_barraico0013.png";
constexpr const char* kBoxPausa = "image/gioco/gioco_pausa_box.png";
constexpr const char* kAiuto = "image/gioco/gioco_pausa_tasti0001.png";
constexpr const char* kEsci = "image/gioco/gioco_pausa_tasti0002.png";
constexpr const char* kContinua = "image/gioco/gioco_pausa_tasti0003.png";
constexpr const char* kRicomincia = "image/gioco/gioco_pausa_tasti0004.png";
constexpr const char* kSi = "image/gioco/gioco_pausa_tasti_conf0001.png";
constexpr const char* kNo = "image/gioco/gioco_pausa_tasti_conf0002.png";
constexpr const char* kIndietro = "image/gioco/gioco_help_tasti1.png";
constexpr const char* kAvanti = "image/gioco/gioco_help_tasti2.png";

struct Pausa : Minigioco {
    void apriPausa() { ASSERT_TRUE(h.tapImage(kTastoPausa)); }
    // The game runs when its clock counts down, things fall and dirt in the basket counts.
    bool inCorsa(const OggettoPtr& sporco) {
        const int secondi = s().secondi, cHit = sporco->cHit;
        const std::size_t quanti = s().oggetti.size();
        const double y = s().oggetti.back()->y();
        h.advance(1100);
        return s().secondi < secondi && sporco->cHit > cHit && s().oggetti.size() > quanti &&
               s().oggetti.back()->y() != y;
    }
    OggettoPtr sporcoNelCesto() {
        auto o = nelCesto(kSporco, 0);
        h.advance(200);
        return o;
    }
    // Whether the one text on show that reads `testo` is black.
    bool nero(const std::string& testo) {
        for (const auto& o : rt().displayList())
            if (auto t = std::dynamic_pointer_cast<engine::Text>(o); t && t->text() == testo) {
                const engine::Color c = t->fill();
                return c.r == 0 && c.g == 0 && c.b == 0;
            }
        ADD_FAILURE() << "no text " << testo;
        return false;
    }
};

TEST_F(Pausa, ThePopUpStopsTheGameAndContinueStartsItAgain) {
    const auto sporco = sporcoNelCesto();
    const int badge26 = G.badgeDati[26];
    suoni();
    EXPECT_TRUE(engine::screenKeptAwake()) << "the player only tilts: the running game keeps the screen on";
    apriPausa();
    EXPECT_FALSE(engine::screenKeptAwake());
    EXPECT_EQ(suoni(), std::vector<int>{}); // the pause button plays no sound
    EXPECT_TRUE(G.inpausa);
    EXPECT_TRUE(popUpPausaAperto());
    for (const char* img : {kBoxPausa, kAiuto, kEsci, kContinua, kRicomincia})
        EXPECT_TRUE(h.findImage(img)) << img;
    EXPECT_TRUE(h.findText(testi["testo0003"]));
    EXPECT_EQ(G.badgeDati[26], badge26);
    EXPECT_TRUE(s().fisica->isPaused());
    EXPECT_FALSE(inCorsa(sporco));

    // Touches under the pop-up neither empty the basket nor open a second pop-up.
    svuota();
    EXPECT_FALSE(s().cesto->isSensor());
    h.tap(s().tastoPausa->x, s().tastoPausa->y);
    EXPECT_TRUE(popUpPausaAperto());

    ASSERT_TRUE(h.tapImage(kContinua));
    EXPECT_FALSE(G.inpausa);
    EXPECT_FALSE(popUpPausaAperto());
    EXPECT_FALSE(h.findImage(kBoxPausa));
    EXPECT_TRUE(inCorsa(sporco));
    EXPECT_TRUE(engine::screenKeptAwake());
    // The pause button works again after a resume.
    apriPausa();
    EXPECT_TRUE(popUpPausaAperto());
}

// A quick Continue also cuts the pause button's own press short: both go back to their size.
TEST_F(Pausa, ClosingThePopUpMidWobbleLeavesTheShellAtItsSize) {
    svuota();
    h.advance(400);
    EXPECT_GT(s().conchiglia->xScale, 1.5);
    apriPausa();
    ASSERT_TRUE(h.tapImage(kContinua));
    h.advance(2000);
    EXPECT_EQ(s().conchiglia->xScale, 1);
    EXPECT_EQ(s().conchiglia->yScale, 1);
    EXPECT_EQ(s().tastoPausa->xScale, 1);
    EXPECT_EQ(s().tastoPausa->yScale, 1);
}

TEST_F(Pausa, TheQuestionsInBlackAndNoKeepsThePopUp) {
    apriPausa();
    ASSERT_TRUE(h.tapImage(kEsci));
    EXPECT_EQ(confermaAperta(), 1);
    EXPECT_TRUE(nero(testi["testo0036"]));
    ASSERT_TRUE(h.tapImage(kRicomincia));
    EXPECT_EQ(confermaAperta(), 2);
    EXPECT_FALSE(h.findText(testi["testo0036"]));
    EXPECT_TRUE(nero(testi["testo0037"]));
    ASSERT_TRUE(h.tapImage(kNo));
    EXPECT_EQ(confermaAperta(), 0);
    EXPECT_TRUE(popUpPausaAperto());
    EXPECT_TRUE(G.inpausa);
    const int secondi = s().secondi;
    h.advance(2000);
    EXPECT_EQ(s().secondi, secondi);
}

TEST_F(Pausa, YesStartsAFreshGameOrLeavesForTheStoryHub) {
    struct Caso {
        const char* tasto;
        const char* arrivo;
    };
    for (const Caso c : {Caso{kRicomincia, "minigame"}, Caso{kEsci, "myhome"}}) {
        SCOPED_TRACE(c.tasto);
        h.advance(5000);
        s().punti = 70;
        const auto vecchio = s().oggetti.empty() ? nullptr : s().oggetti.front();
        apriPausa();
        ASSERT_TRUE(h.tapImage(c.tasto));
        ASSERT_TRUE(h.tapImage(kSi));
        EXPECT_FALSE(G.inpausa);
        // The game stays stopped under the pop-up until the switch: a touch does not empty the basket and
        // a suspension does not build the pop-up again.
        suoni();
        svuota();
        EXPECT_FALSE(s().cesto->isSensor());
        EXPECT_EQ(suoni(), std::vector<int>{});
        EXPECT_EQ(confermaAperta(), c.tasto == kEsci ? 1 : 2);
        h.system(engine::SystemEvent::Suspend);
        h.advance(100);
        EXPECT_EQ(confermaAperta(), c.tasto == kEsci ? 1 : 2);
        h.advance(1300);
        EXPECT_EQ(schermataAttuale(), c.arrivo);
        // The abandoned game's score is written out, and not used.
        if (std::string(c.arrivo) == "myhome") {
            ASSERT_EQ(arrivi.size(), 1u);
            EXPECT_EQ(arrivi[0].punteggio, 70);
        } else {
            EXPECT_EQ(s().punti, 0);
            EXPECT_EQ(s().secondi, 120);
            EXPECT_EQ(cifre(s().orologio), "02_00");
            EXPECT_TRUE(s().oggetti.empty() || s().oggetti.front() != vecchio);
            EXPECT_FALSE(popUpPausaAperto());
            h.advance(1000);
            EXPECT_EQ(s().secondi, 119);
        }
    }
}

TEST_F(Pausa, HelpHasThreePagesThatTurnRoundAndClosingResumes) {
    const auto sporco = sporcoNelCesto();
    apriPausa();
    ASSERT_TRUE(h.tapImage(kAiuto));
    EXPECT_FALSE(popUpPausaAperto());
    EXPECT_TRUE(helpAperto());
    EXPECT_TRUE(G.inpausa);
    auto pagina = [&](int n) {
        SCOPED_TRACE(n);
        EXPECT_EQ(s().paginaHelp, n);
        // The title of page n is the help text 13 + n, large, in one line at every language's length.
        const auto titolo = h.findText(testi.numerato("testo_help_", 13 + n));
        ASSERT_TRUE(titolo);
        EXPECT_NEAR((*titolo)["y"].get<double>(), G.middleY - 160, 30);
        EXPECT_TRUE(h.findImage("image/numeri/help1/numero_000" + std::to_string(n) + ".png"));
        EXPECT_TRUE(h.findImage("image/numeri/help2/numero_0003.png"));
    };
    pagina(1);
    ASSERT_TRUE(h.tapImage(kIndietro));
    pagina(3);
    ASSERT_TRUE(h.tapImage(kAvanti));
    pagina(1);
    ASSERT_TRUE(h.tapImage(kAvanti));
    pagina(2);
    EXPECT_FALSE(inCorsa(sporco));

    // A suspension while help is open changes nothing.
    h.system(engine::SystemEvent::Suspend);
    h.system(engine::SystemEvent::Resume);
    EXPECT_FALSE(popUpPausaAperto());
    ASSERT_TRUE(h.tapImage(kNo));
    EXPECT_FALSE(helpAperto());
    EXPECT_FALSE(G.inpausa);
    EXPECT_TRUE(inCorsa(sporco));
}

TEST_F(Pausa, SuspendingTheAppPausesTheGame) {
    const auto sporco = sporcoNelCesto();
    h.system(engine::SystemEvent::Suspend);
    h.advance(500);
    h.system(engine::SystemEvent::Resume);
    EXPECT_TRUE(popUpPausaAperto());
    EXPECT_TRUE(G.inpausa);
    EXPECT_FALSE(inCorsa(sporco));
    ASSERT_TRUE(h.tapImage(kContinua));
    EXPECT_TRUE(inCorsa(sporco));
}

TEST_F(Pausa, BackKeyAsksToQuitOnlyWhileTheGameRuns) {
    apriPausa();
    h.key();
    EXPECT_EQ(stratoPopUp().numChildren(), 0u);
    ASSERT_TRUE(h.tapImage(kContinua));
    const auto sporco = sporcoNelCesto();
    h.key();
    EXPECT_GT(stratoPopUp().numChildren(), 0u);
    EXPECT_TRUE(G.inpausa);
    // The exit question holds the input while the game goes on underneath.
    EXPECT_TRUE(inCorsa(sporco));
    svuota();
    EXPECT_FALSE(s().cesto->isSensor());
    h.tap(s().tastoPausa->x, s().tastoPausa->y);
    EXPECT_FALSE(popUpPausaAperto());
}

} // namespace
} // namespace velmi::test
