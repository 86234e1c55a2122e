// The frame loop: the simulated clock, timers that fire on the first frame at or after their time, the order
// of a frame's work, and listeners that change while they are being called.
#include <cmath>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/easing.h"
#include "tests/engine/headless_runtime.h"

namespace velmi::test {
namespace {

class RuntimeLoop : public HeadlessRuntime {};

TEST_F(RuntimeLoop, HeadlessClockMovesExactlyASixtiethPerFrame) {
    EXPECT_EQ(rt->now(), 0);
    // A frame is 1000 / 60 ms, about 16.67, so 1000 ms is exactly sixty of them.
    rt->advance(1000);
    EXPECT_EQ(rt->frameCount(), 60u);
    EXPECT_DOUBLE_EQ(rt->now(), 1000);
    rt->advance(10); // less than a frame still runs one
    EXPECT_EQ(rt->frameCount(), 61u);
}

TEST_F(RuntimeLoop, TimersFireOnTheFirstFrameAtOrAfterTheirTime) {
    struct Case {
        double delay;
        std::uint64_t frame;
    };
    // A delay of 0 still waits for the next frame. 17 ms is just past the first frame's 16.67 and
    // so falls to the second. 100 and 1000 ms land exactly on frames 6 and 60, where a small
    // rounding error in the clock would push the timer one frame late.
    const Case cases[] = {{0, 1}, {1, 1}, {1000.0 / 60, 1}, {17, 2}, {100, 6}, {1000, 60}};
    for (const auto& c : cases) {
        // The cases share one runtime whose clock keeps running, so times and frames are measured
        // from where each case starts.
        const double start = rt->now();
        const auto startFrame = rt->frameCount();
        double firedAt = -1;
        rt->timer(c.delay, [&] { firedAt = rt->now(); });
        // The limit of 100 frames ends the loop if the timer never fires; the longest case needs
        // 60.
        while (firedAt < 0 && rt->frameCount() < startFrame + 100)
            rt->frame();
        EXPECT_EQ(rt->frameCount() - startFrame, c.frame) << "delay " << c.delay;
        EXPECT_GE(firedAt - start, c.delay - 1e-9);
    }
}

TEST_F(RuntimeLoop, RepeatingTimersPauseResumeAndCancel) {
    int counted = 0, forever = 0;
    // The last argument is how many times to fire, here three; the 0 given to the next timer means
    // it repeats until cancelled.
    const auto three = rt->timer(
        100, [&] { ++counted; }, 3);
    const auto endless = rt->timer(
        100, [&] { ++forever; }, 0);
    rt->advance(1000);
    EXPECT_EQ(counted, 3);
    EXPECT_FALSE(rt->timerActive(three));
    EXPECT_EQ(forever, 10) << "a repeat is due a delay after the previous one was due, not after its frame";

    rt->cancelTimer(endless);
    rt->advance(500);
    EXPECT_EQ(forever, 10);

    int once = 0;
    // The delay counts down only while the timer is active: 200 of the 300 ms pass here, and the
    // 1000 ms spent paused take nothing off the remaining 100.
    const auto t = rt->timer(300, [&] { ++once; });
    rt->advance(200);
    rt->pauseTimer(t);
    rt->advance(1000);
    EXPECT_EQ(once, 0);
    rt->resumeTimer(t);
    // Frames are whole, yet even five of them make only 83.3 ms of the 100 left. The next frame
    // brings it to 100, so the last 20 ms is enough to fire.
    rt->advance(80);
    EXPECT_EQ(once, 0) << "100 ms were left when it was paused";
    rt->advance(20);
    EXPECT_EQ(once, 1);
}

TEST_F(RuntimeLoop, AFrameRunsInputTimersListenersPhysicsNetworkInThatOrder) {
    std::vector<std::string> order;
    // The rect is centred on the point touched below, so the injected touch finds a listener to
    // log it.
    auto r = engine::newRect(nullptr, 100, 100, 50, 50);
    r->setTouchListener([&](const engine::TouchEvent&) {
        order.push_back("touch");
        return true;
    });
    rt->setKeyHandler([&](engine::Key, engine::KeyPhase) {
        order.push_back("key");
        return true;
    });
    rt->addSystemListener([&](engine::SystemEvent) { order.push_back("system"); });
    // Hooks registered in the reverse order still run in their phase.
    rt->addPhaseHook(engine::Phase::Network, [&](double) { order.push_back("network"); });
    rt->addPhaseHook(engine::Phase::Physics, [&](double dt) {
        order.push_back("physics");
        // Hooks receive the step in milliseconds, not seconds.
        EXPECT_NEAR(dt, 1000.0 / 60, 1e-9);
    });
    rt->addFrameListener([&](double) { order.push_back("frame"); });
    // A timer with no delay is due on the next frame, which lets it take part in the single frame
    // run below.
    rt->timer(0, [&] { order.push_back("timer"); });
    rt->injectTouch(engine::TouchEvent::Began, 100, 100);
    rt->injectKey(engine::Key::Back);
    rt->injectSystem(engine::SystemEvent::Suspend);
    rt->frame();
    EXPECT_EQ(order,
              (std::vector<std::string>{"touch", "key", "system", "timer", "frame", "physics", "network"}));
}

TEST_F(RuntimeLoop, ListenersChangedDuringAWalkTakeEffectSafely) {
    std::vector<std::string> calls;
    // Declared before the listeners because the first lambda captures them by reference and reads
    // the ids assigned later. Zero stands for no id, which makes the removal and the addition
    // happen on the first frame alone.
    engine::ListenerId second = 0, added = 0;
    rt->addFrameListener([&](double) {
        calls.push_back("first");
        if (second) {
            rt->removeFrameListener(second);
            second = 0;
        }
        if (!added) added = rt->addFrameListener([&](double) { calls.push_back("added"); });
    });
    second = rt->addFrameListener([&](double) { calls.push_back("second"); });
    rt->frame();
    EXPECT_EQ(calls, std::vector<std::string>{"first"}) << "removed before its turn; the new one waits";
    calls.clear();
    rt->frame();
    EXPECT_EQ(calls, (std::vector<std::string>{"first", "added"}));

    // A listener removing itself, and a timer cancelling another due in the same frame.
    engine::ListenerId self = 0;
    int selfCalls = 0;
    // The listener drops itself in the middle of its own call. The advance below runs six frames,
    // so a count of 1 shows the removal held.
    self = rt->addFrameListener([&](double) {
        ++selfCalls;
        rt->removeFrameListener(self);
    });
    engine::TimerId victim = 0;
    bool victimFired = false;
    // The id of the victim is still zero when this timer is registered; the capture by reference
    // means the real id is read when it fires. Both are due on the same frame and the one
    // registered first runs first, so the cancel arrives in time.
    rt->timer(0, [&] { rt->cancelTimer(victim); });
    victim = rt->timer(0, [&] { victimFired = true; });
    rt->advance(100);
    EXPECT_EQ(selfCalls, 1);
    EXPECT_FALSE(victimFired);
}

TEST_F(RuntimeLoop, AFrameRunFromInsideAFrameIsRefused) {
    int calls = 0;
    rt->addFrameListener([&](double) {
        ++calls;
        // The nested call returns without running a frame or calling the listener again. It is
        // counted as one contract error, and the outer frame finishes normally.
        rt->advance(100);
    });
    rt->frame();
    EXPECT_EQ(calls, 1);
    EXPECT_EQ(rt->frameCount(), 1u);
    EXPECT_EQ(engine::contractErrors(), 1);
}

TEST_F(RuntimeLoop, TiltReachesAccelerometerListenersEachFrame) {
    std::vector<double> readings;
    rt->addAccelerometerListener([&](engine::Vec2 g) { readings.push_back(g.x); });
    rt->frame();
    // The tilt is a lasting state and not a single event: set once, it is reported on both of the
    // following frames, after the 0 read before it was set.
    rt->setTilt(-0.25);
    rt->frame();
    rt->frame();
    EXPECT_EQ(readings, (std::vector<double>{0, -0.25, -0.25}));
    EXPECT_EQ(rt->gravityReading().x, -0.25);
}

TEST(RuntimeRestart, EachRunStartsAfresh) {
    engine::Options o;
    o.headless = true;
    std::vector<std::uint64_t> firstIds;
    // Two runtimes are built and destroyed in turn within one process, so anything global that
    // survives the first would show in the second: the clock, the contract error count or the
    // object ids.
    for (int run = 0; run < 2; ++run) {
        engine::Runtime rt(o);
        EXPECT_TRUE(engine::hasRuntime());
        EXPECT_EQ(rt.now(), 0);
        EXPECT_EQ(engine::contractErrors(), 0);
        auto a = engine::newRect(nullptr, 0, 0, 1, 1);
        // There is no such image, which adds one contract error, but an object with an id still
        // comes back.
        auto b = engine::newImage(nullptr, "image/nessuna.png");
        EXPECT_EQ(engine::contractErrors(), 1);
        if (run == 0)
            firstIds = {a->id(), b->id()};
        else
            EXPECT_EQ(firstIds, (std::vector<std::uint64_t>{a->id(), b->id()}));
        rt.advance(100);
    }
    EXPECT_FALSE(engine::hasRuntime());
}

TEST(Easing, CurvesStartAtBAndEndAtBPlusC) {
    struct Case {
        const char* name;
        double atQuarter, atHalf;
    };
    // Values of the standard equations for a change from 0 by 1 over a duration of 1.
    const Case cases[] = {
        {"linear", 0.25, 0.5},
        {"inQuad", 0.0625, 0.25},
        {"outQuad", 0.4375, 0.75},
        {"inOutQuad", 0.125, 0.5},
        {"outExpo", 1 - std::pow(2, -2.5), 1 - std::pow(2, -5)},
        {"inOutExpo", 0.5 * std::pow(2, -5), 0.5},
    };
    // The arguments are elapsed time, duration, start value and change. With (300, 300, 10, 40)
    // the curve has ended, so it gives 10 + 40 = 50.
    for (const auto& c : cases) {
        const engine::Easing f = engine::easingFromName(c.name);
        ASSERT_NE(f, nullptr) << c.name;
        EXPECT_NEAR(f(0, 300, 10, 40), 10, 1e-9) << c.name;
        EXPECT_NEAR(f(300, 300, 10, 40), 50, 1e-9) << c.name;
        EXPECT_NEAR(f(0.25, 1, 0, 1), c.atQuarter, 1e-9) << c.name;
        EXPECT_NEAR(f(0.5, 1, 0, 1), c.atHalf, 1e-9) << c.name;
        EXPECT_NEAR(f(5, 0, 10, 40), 50, 1e-9) << c.name << ": no duration means done";
        // The change is scaled by the curve and may be negative: inQuad at half time gives 10 - 4
        // * 0.25 = 9.
        EXPECT_NEAR(f(0.5, 1, 10, -4), 10 - 4 * c.atHalf, 1e-9) << c.name << ": a falling change";
    }
    // An unknown name gives a null function, so callers must test the result before calling it.
    EXPECT_EQ(engine::easingFromName("outBounce"), nullptr);
}

} // namespace
} // namespace velmi::test
