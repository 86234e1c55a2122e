// A screen's scope: what it started stops when it closes, and nothing else does.
#include "toolkit/ambito.h"

#include <gtest/gtest.h>

#include "tests/toolkit/headless.h"

namespace velmi {
namespace {

class AmbitoTest : public test::Headless {
  protected:
    // A frame with a touch in it, and one for the system listeners.
    void tocca() {
        rt->injectTouch(engine::TouchEvent::Phase::Began, 100, 100);
        frame();
    }
    void sospendi() {
        rt->injectSystem(engine::SystemEvent::Suspend);
        frame();
    }

    int timer = 0, frames = 0, tocchi = 0, sistema = 0, fisica = 0;
    // Started outside the scope, so a close must leave them running.
    int fuoriTimer = 0, fuoriFrame = 0;
};

TEST_F(AmbitoTest, ClosingStopsEveryTimerAndListenerItStartedAndNothingElse) {
    Ambito ambito;
    ambito.timer(50, [this] { ++timer; });
    ambito.frame([this](double) { ++frames; });
    ambito.tocco([this](const engine::TouchEvent&) { return ++tocchi, false; });
    ambito.sistema([this](engine::SystemEvent) { ++sistema; });
    ambito.fase(engine::Phase::Physics, [this](double) { ++fisica; });
    ambito.accelerometro([](engine::Vec2) {});
    rt->timer(50, [this] { ++fuoriTimer; });
    rt->addFrameListener([this](double) { ++fuoriFrame; });
    tocca();
    sospendi();
    EXPECT_EQ(tocchi, 1);
    EXPECT_EQ(sistema, 1);
    EXPECT_GT(frames, 0);
    EXPECT_GT(fisica, 0);

    ambito.chiudi();
    const int framesPrima = frames, fisicaPrima = fisica, fuoriPrima = fuoriFrame;
    tocca();
    sospendi();
    finoA(200);
    EXPECT_EQ(timer, 0);
    EXPECT_EQ(frames, framesPrima);
    EXPECT_EQ(fisica, fisicaPrima);
    EXPECT_EQ(tocchi, 1);
    EXPECT_EQ(sistema, 1);
    EXPECT_EQ(fuoriTimer, 1);
    EXPECT_GT(fuoriFrame, fuoriPrima);

    // Closed, the scope takes new work again.
    ambito.timer(10, [this] { ++timer; });
    finoA(300);
    EXPECT_EQ(timer, 1);
}

TEST_F(AmbitoTest, OneThingStopsEarlyAndTheRestGoesOn) {
    Ambito ambito;
    engine::TimerId primo = ambito.timer(50, [this] { ++timer; });
    ambito.timer(50, [this] { timer += 10; });
    engine::ListenerId ascolto = ambito.frame([this](double) { ++frames; });
    ambito.ferma(primo);
    ambito.ferma(ascolto);
    EXPECT_EQ(primo, 0u);
    EXPECT_EQ(ascolto, 0u);
    // Stopping nothing, or what the scope does not hold, does nothing.
    engine::TimerId nessuno = 0;
    ambito.ferma(nessuno);
    engine::TimerId altrui = rt->timer(50, [this] { ++fuoriTimer; });
    ambito.ferma(altrui);
    finoA(200);
    EXPECT_EQ(timer, 10);
    EXPECT_EQ(frames, 0);
    EXPECT_EQ(fuoriTimer, 1);
}

TEST_F(AmbitoTest, AScopeThatGoesOrIsReplacedStopsWhatItHeld) {
    {
        Ambito ambito;
        ambito.timer(50, [this] { ++timer; });
    }
    Ambito ambito;
    ambito.frame([this](double) { ++frames; });
    ambito = Ambito{};
    finoA(200);
    EXPECT_EQ(timer, 0);
    EXPECT_EQ(frames, 0);

    // A repeating timer stays held until it is stopped; one that has fired for the last time needs nothing.
    ambito.timer(
        20, [this] { ++timer; }, 0);
    ambito.timer(20, [this] { ++fuoriTimer; });
    finoA(300);
    const int volte = timer;
    EXPECT_GE(volte, 4);
    EXPECT_EQ(fuoriTimer, 1);
    ambito.chiudi();
    finoA(400);
    EXPECT_EQ(timer, volte);
}

} // namespace
} // namespace velmi
