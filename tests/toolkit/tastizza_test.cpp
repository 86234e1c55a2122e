// A button made by tastizza, pressed the way a player presses it in the running game.
#include "toolkit/lumo_util.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "core/globali.h"
#include "core/schermate.h"
#include "tests/harness/game_harness.h"

namespace velmi {
namespace {

struct SchermataDiProva : Schermata {
    static inline int costruzioni = 0;
    void creaPage() override { ++costruzioni; }
    void destroyAll() override {}
};

class TastizzaTest : public ::testing::Test {
  protected:
    void SetUp() override {
        gioco.advance(2000); // the title screen is up
        SchermataDiProva::costruzioni = 0;
        registraSchermata("prova_tasto", [] { return std::make_unique<SchermataDiProva>(); });
        tasto = engine::newRect(nullptr, 300, 500, 120, 80);
        tastizza(tasto, "prova_tasto");
        gioco.state(); // what happened so far is not the button's
    }
    void TearDown() override { EXPECT_EQ(gioco.contractErrors(), 0); }

    int suoni(int n) {
        const auto s = gioco.state()["events"]["sounds"];
        return static_cast<int>(std::count(s.begin(), s.end(), n));
    }

    test::GameHarness gioco;
    std::shared_ptr<engine::Rect> tasto;
};

TEST_F(TastizzaTest, IgnoredWhileAPopUpHoldsTheInputLock) {
    bloccaInput();
    gioco.touch(engine::TouchEvent::Began, 300, 500);
    gioco.advance(150);
    EXPECT_EQ(tasto->xScale, 1);
    gioco.touch(engine::TouchEvent::Ended, 300, 500);
    gioco.advance(1500);
    EXPECT_EQ(suoni(3), 0);
    EXPECT_NE(schermataAttuale(), "prova_tasto");
    EXPECT_TRUE(tasto->hasTouchListener());
    sbloccaInput();
}

TEST_F(TastizzaTest, ClicksPressesAndSwitchesOnceThoughTouchedAgain) {
    gioco.touch(engine::TouchEvent::Began, 300, 500);
    gioco.advance(150);
    EXPECT_LT(tasto->xScale, 0.95);
    EXPECT_EQ(tasto->xScale, tasto->yScale);
    EXPECT_EQ(suoni(3), 1);
    gioco.touch(engine::TouchEvent::Ended, 300, 500);
    gioco.advance(200);
    EXPECT_EQ(tasto->xScale, 1); // back after the press
    EXPECT_FALSE(tasto->hasTouchListener());

    gioco.tap(300, 500); // during the 1300 ms before the switch
    gioco.tap(300, 500);
    EXPECT_EQ(suoni(3), 0);
    EXPECT_EQ(suoni(17), 0); // the one switch's sound was heard already
    gioco.advance(1300);
    EXPECT_EQ(schermataAttuale(), "prova_tasto");
    EXPECT_EQ(SchermataDiProva::costruzioni, 1);
}

} // namespace
} // namespace velmi
