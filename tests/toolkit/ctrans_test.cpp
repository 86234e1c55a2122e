// The tween facility driven through a headless runtime: every frame moves the clock by 1000/60 ms.
#include "toolkit/base/ctrans.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>
#include <map>
#include <string>
#include <vector>

#include "engine/runtime.h"
#include "tests/toolkit/headless.h"

namespace velmi {
namespace {

using ctrans::Error;
using ctrans::Record;
using ctrans::Tween;

// Contract errors are counted by the engine rather than failing a test by themselves, so each test
// is judged twice: by its own expectations, and by the count compared once its body has ended.
class CtransTest : public test::Headless {
  protected:
    // The rectangle has no parent group and is 10 by 10 with y at 0, so a test that reads x sees
    // only what it or its tweens wrote there.
    std::shared_ptr<engine::Rect> rettangolo(double x = 0) {
        auto r = engine::newRect(nullptr, x, 0, 10, 10);
        return r;
    }
    void TearDown() override { EXPECT_EQ(engine::contractErrors(), erroriAttesi); }
    // Stays 0 unless a test breaks the contract on purpose; such a test must set it before it
    // returns, or TearDown fails.
    int erroriAttesi = 0;
};

// The tween is due to start at 500 ms and to end at 700, so the checks stand just before and just
// after those two moments.
TEST_F(CtransTest, DelayedTweenCapturesItsStartWhenItFirstRunsAndEndsOnTheEndValue) {
    auto r = rettangolo();
    int avvii = 0, fini = 0;
    double xAllAvvio = -1;
    EXPECT_FALSE(ctrans::updateRegistered());
    ctrans::to(r, {{"x", 100}},
               {.time = 200,
                .delay = 500,
                .onStart =
                    [&] {
                        ++avvii;
                        xAllAvvio = r->x;
                    },
                .onComplete = [&] { ++fini; }});
    EXPECT_TRUE(ctrans::updateRegistered());

    finoA(250);
    EXPECT_EQ(r->x, 0);
    r->x = 40; // moved by someone else while the tween waits
    // Looks one frame ahead, so the last frame run here still falls short of 499 ms and the delay
    // cannot have elapsed inside the loop.
    while (now() + engine::Runtime::frameMs < 499) {
        frame();
        EXPECT_EQ(r->x, 40);
    }
    EXPECT_EQ(avvii, 0);

    finoA(520);
    EXPECT_EQ(avvii, 1);
    // The start is read at the first run: 40, set during the wait, and not the 0 that x held when
    // the tween was created.
    EXPECT_EQ(xAllAvvio, 40);
    EXPECT_GE(r->x, 40);
    finoA(680);
    EXPECT_LT(r->x, 100);
    EXPECT_EQ(fini, 0);

    finoA(720);
    EXPECT_EQ(r->x, 100);
    EXPECT_EQ(avvii, 1);
    EXPECT_EQ(fini, 1);
    EXPECT_TRUE(ctrans::transtable().empty());
    // The update is registered only while the list holds something: it came with the first tween
    // and goes once the last one has ended.
    EXPECT_FALSE(ctrans::updateRegistered());
}

// The first tween goes from 0 to 100 at half a unit per ms, the second from 100 to 300 at one. If
// the second took its start when created, x would drop from 100 back to 0 at 200 ms, and the check
// against the previous value would catch it.
TEST_F(CtransTest, SecondTweenDelayedByTheFirstsTimeChainsWithoutAJump) {
    auto r = rettangolo();
    ctrans::to(r, {{"x", 100}}, {.time = 200});
    ctrans::to(r, {{"x", 300}}, {.time = 200, .delay = 200});
    double prima = r->x;
    while (now() < 500) {
        frame();
        EXPECT_GE(r->x, prima) << "at " << now();
        EXPECT_LE(r->x - prima, 17.0) << "at " << now(); // at most 1 unit a ms, one frame's worth
        prima = r->x;
    }
    EXPECT_EQ(r->x, 300);
}

TEST_F(CtransTest, LoopsRunFromTheFirstRunsStartWithRepeatsThenOneCompletion) {
    auto r = rettangolo();
    std::vector<std::string> eventi;
    ctrans::to(r, {{"x", 100}},
               {.time = 100,
                .loops = 3,
                .onStart = [&] { eventi.push_back("start"); },
                .onComplete = [&] { eventi.push_back("complete"); },
                .onRepeat = [&] { eventi.push_back("repeat"); }});
    // Stops on the very frame of the first repeat, the second event after start, so that the end
    // of one run and the beginning of the next can be looked at separately.
    while (eventi.size() < 2)
        frame();
    EXPECT_EQ(r->x, 100); // the first run ended on its end value
    frame();
    // One frame into a 100 ms run x is about 17; had the second run started from where the first
    // ended, it would still be 100.
    EXPECT_LT(r->x, 50); // and the second starts again from 0

    finoA(400);
    // Three runs give two repeats and one completion: the last run reports complete in place of
    // repeat, and start is not reported again for later runs.
    EXPECT_EQ(eventi, (std::vector<std::string>{"start", "repeat", "repeat", "complete"}));
    EXPECT_EQ(r->x, 100);
    EXPECT_TRUE(ctrans::transtable().empty());
}

TEST_F(CtransTest, ZeroLoopsRepeatUntilCancelled) {
    auto r = rettangolo();
    int ripetizioni = 0, fini = 0, annulli = 0;
    Tween t = ctrans::to(r, {{"x", 100}},
                         {.time = 100,
                          .loops = 0,
                          .onComplete = [&] { ++fini; },
                          .onRepeat = [&] { ++ripetizioni; },
                          .onCancel = [&] { ++annulli; }});
    // Ten runs of 100 ms have ended by now and the eleventh is about half way, so the cancellation
    // below catches the tween in motion.
    finoA(1050);
    EXPECT_EQ(ripetizioni, 10);
    EXPECT_EQ(fini, 0);
    const double x = r->x;
    ctrans::cancel(t);
    ctrans::cancel(t); // an ended tween is left alone
    EXPECT_EQ(annulli, 1);
    EXPECT_TRUE(ctrans::transtable().empty());
    EXPECT_FALSE(ctrans::updateRegistered());
    finoA(1200);
    // Cancelling neither jumps to the end value nor goes back to the start: x keeps what the last
    // step wrote.
    EXPECT_EQ(r->x, x);
    EXPECT_EQ(fini, 0);
}

// Group names are compared whole: animGroupMove begins with animGroup and yet must survive, as
// must the tween with no group.
TEST_F(CtransTest, CancellingAGroupStopsOnlyItsTweensWhereTheyAre) {
    std::map<std::string, int> fini, annulli;
    auto avvia = [&](const std::string& nome, std::optional<std::string> gruppo) {
        auto r = rettangolo();
        ctrans::to(r, {{"x", 100}},
                   {.time = 400,
                    .group = gruppo,
                    .onComplete = [&, nome] { ++fini[nome]; },
                    .onCancel = [&, nome] { ++annulli[nome]; }});
        return r;
    };
    auto a1 = avvia("a1", "animGroup"), a2 = avvia("a2", "animGroup");
    auto b = avvia("b", "animGroupMove"), c = avvia("c", std::nullopt);
    finoA(200);
    const double x1 = a1->x, x2 = a2->x;
    ctrans::cancelGroup("animGroup");
    EXPECT_EQ(ctrans::transtable().size(), 2u);
    EXPECT_EQ(annulli, (std::map<std::string, int>{{"a1", 1}, {"a2", 1}}));

    finoA(600);
    EXPECT_EQ(a1->x, x1);
    EXPECT_EQ(a2->x, x2);
    EXPECT_EQ(b->x, 100);
    EXPECT_EQ(c->x, 100);
    EXPECT_EQ(fini, (std::map<std::string, int>{{"b", 1}, {"c", 1}}));
}

// A group leaves the list in one pass, yet every onCancel sees it as if its records went one by one, last
// first.
TEST_F(CtransTest, EachCancelOfAGroupSeesTheListAsAfterItsOwnCancellation) {
    std::vector<std::pair<std::string, std::size_t>> visti;
    auto r = rettangolo();
    auto conRichiamo = [&](const std::string& nome) {
        ctrans::to(r, {{"x", 100}}, {.time = 400, .group = "animGroup", .onCancel = [&, nome] {
                                         visti.emplace_back(nome, ctrans::transtable().size());
                                     }});
    };
    conRichiamo("primo");
    // This tween and the last one are in the group but have no onCancel. They still count in the
    // list sizes seen by the others, which shows that silent records go in their turn too.
    ctrans::to(r, {{"y", 100}}, {.time = 400, .group = "animGroup"});
    Tween libero = ctrans::to(r, {{"y", 100}}, {.time = 400});
    conRichiamo("ultimo");
    ctrans::to(r, {{"x", 50}}, {.time = 400, .group = "animGroup"});
    ctrans::cancelGroup("animGroup");
    // Five records, taken last first: the x to 50 tween leaves 4, ultimo leaves 3 and sees 3, the
    // silent y tween leaves 2, primo leaves 1 and sees 1. That one is libero, which is outside the
    // group.
    EXPECT_EQ(visti, (std::vector<std::pair<std::string, std::size_t>>{{"ultimo", 3}, {"primo", 1}}));
    ASSERT_EQ(ctrans::transtable().size(), 1u);
    EXPECT_EQ(ctrans::transtable()[0], libero);
}

TEST_F(CtransTest, PausingForTwoSecondsDelaysTheEndByTwoSeconds) {
    auto r = rettangolo();
    int pause = 0, riprese = 0, fini = 0;
    Tween t = ctrans::to(r, {{"x", 100}},
                         {.time = 400,
                          .onComplete = [&] { ++fini; },
                          .onPause = [&] { ++pause; },
                          .onResume = [&] { ++riprese; }});
    auto altro = rettangolo();
    // The control: never paused, it must run to its end while the other stands still, so a pause
    // touches just the tween it is given.
    Tween mai = ctrans::to(altro, {{"x", 100}}, {.time = 400});

    finoA(200);
    ctrans::pause(t);
    // A second pause must neither call onPause again nor move the moment the pause began; the same
    // goes for the second resume below.
    ctrans::pause(t);
    ctrans::resume(mai); // not paused: nothing changes
    const double x = r->x;
    finoA(2200);
    EXPECT_EQ(r->x, x);
    EXPECT_EQ(altro->x, 100);
    ctrans::resume(t);
    ctrans::resume(t);
    EXPECT_EQ(pause, 1);
    EXPECT_EQ(riprese, 1);

    frame();
    // One frame of this tween is 100 / 400 * 16.7, about 4.2 units, so a tolerance of 5 allows a
    // single step and no jump for the 2000 ms paused.
    EXPECT_NEAR(r->x, x, 5);
    // Half of the 400 ms had run at the pause, so the end moves from 400 to 2400 ms: not yet at
    // 2380, done at 2420.
    finoA(2380);
    EXPECT_LT(r->x, 100);
    EXPECT_EQ(fini, 0);
    finoA(2420);
    EXPECT_EQ(r->x, 100);
    EXPECT_EQ(fini, 1);
}

TEST_F(CtransTest, TweensContinueWhereTheyWereAfterAMinuteSuspended) {
    auto corre = rettangolo(), fermo = rettangolo();
    ctrans::to(corre, {{"x", 100}}, {.time = 1000});
    // Paused before the suspension, this one tests the two kinds of stop together: the app's
    // return must not wake it, and its own resume must leave out the time away as well.
    Tween inPausa = ctrans::to(fermo, {{"x", 100}}, {.time = 1000});
    finoA(300);
    ctrans::pause(inPausa);
    finoA(500);
    const double xCorre = corre->x, xFermo = fermo->x;

    rt->injectSystem(engine::SystemEvent::Suspend);
    frame();
    rt->advance(60000); // the platform may keep sending frames while the app is away
    EXPECT_EQ(corre->x, xCorre);
    rt->injectSystem(engine::SystemEvent::Resume);
    frame();
    // A frame moves the tween by about 1.7 units, so 3.5 leaves room for two steps, while counting
    // the minute away would put x at 100.
    EXPECT_NEAR(corre->x, xCorre, 3.5);
    EXPECT_EQ(fermo->x, xFermo);

    ctrans::resume(inPausa);
    frame();
    EXPECT_NEAR(fermo->x, xFermo, 3.5); // neither jumps back nor ahead
    // The run was half done at 500 ms when the app went away. These 400 ms bring it to roughly 930
    // of its 1000, and the 200 after that finish it.
    rt->advance(400);
    EXPECT_LT(corre->x, 100);
    rt->advance(200);
    EXPECT_EQ(corre->x, 100);
}

// While the app is away its timers run on, so a screen can switch under a tween: the tween goes quietly with
// its object, and the ones on objects still there carry on.
TEST_F(CtransTest, ATweenWhoseObjectWentWhileSuspendedEndsWithoutAnError) {
    auto tasto = rettangolo(), resta = rettangolo();
    // The delay of 1 ms keeps the tween from having run before the suspension; the scale still
    // being 1 at the end shows it never took a step.
    ctrans::to(tasto, {{"xScale", 0.9}}, {.time = 150, .delay = 1});
    ctrans::to(resta, {{"x", 100}}, {.time = 1000});
    rt->injectSystem(engine::SystemEvent::Suspend);
    frame();
    // Removing the object of a tween that is running with the app in front counts as a contract
    // error, as the test of broken tweens shows; here the removal falls within the suspension and
    // must cost nothing.
    tasto->removeSelf();
    rt->advance(2000);
    rt->injectSystem(engine::SystemEvent::Resume);
    rt->advance(1100);
    EXPECT_EQ(engine::contractErrors(), 0);
    EXPECT_EQ(resta->x, 100);
    EXPECT_EQ(tasto->xScale, 1);
}

TEST_F(CtransTest, EasingsByNameAndAnUnknownNameRunsLinear) {
    struct Caso {
        const char* nome;
        int frames; // of 36, the run's length
        double progresso;
    };
    // Progress is checked at a quarter, half, three quarters or the end of the run. For example,
    // inOutQuad at 9 of 36 frames gives 2 * 0.25 * 0.25 = 0.125, and backnforth reaches the target
    // half way and is back at its start on the last frame.
    const Caso casi[] = {{"linear", 9, 0.25},      {"wobble", 9, 0.25},     {"", 18, 0.5},
                         {"inQuad", 18, 0.25},     {"outQuad", 18, 0.75},   {"inOutQuad", 9, 0.125},
                         {"inOutQuad", 27, 0.875}, {"outExpo", 36, 1},      {"inOutExpo", 18, 0.5},
                         {"backnforth", 18, 1},    {"backnforth", 27, 0.5}, {"backnforth", 36, 0}};
    for (const Caso& c : casi) {
        auto r = rettangolo();
        ctrans::to(r, {{"x", 100}}, {.time = 600, .transition = c.nome});
        for (int i = 0; i < c.frames; ++i)
            frame();
        EXPECT_NEAR(r->x, 100 * c.progresso, 1e-6) << c.nome << " after " << c.frames << " frames";
        // Most cases stop before their run is over, so the unfinished tween is removed before the
        // next case begins.
        ctrans::cancelAll();
    }
}

TEST_F(CtransTest, DeltaMovesByOffsetsFromTheValuesAtTheFirstRun) {
    auto r = rettangolo(10);
    r->rotation = 90;
    ctrans::to(r, {{"x", 5}, {"rotation", -90}}, {.time = 100, .delay = 50, .delta = true});
    // Written after the tween was created but within its delay, so the offset of 5 must count from
    // 20 and give 25, not 15.
    r->x = 20;
    finoA(200);
    EXPECT_EQ(r->x, 25);
    EXPECT_EQ(r->rotation, 0);
}

TEST_F(CtransTest, EveryPropertyOfALongListMovesToItsEnd) {
    auto r = rettangolo();
    r->alpha = 0;
    // The list mixes plain fields with width, which is read through a method, so both kinds of
    // property must arrive exactly.
    ctrans::to(r, {{"x", 50}, {"y", 60}, {"alpha", 1}, {"rotation", 45}, {"width", 30}, {"yScale", 2}},
               {.time = 100});
    finoA(50);
    EXPECT_GT(r->alpha, 0);
    EXPECT_LT(r->alpha, 1);
    finoA(120);
    EXPECT_EQ(r->x, 50);
    EXPECT_EQ(r->y, 60);
    EXPECT_EQ(r->alpha, 1);
    EXPECT_EQ(r->rotation, 45);
    EXPECT_EQ(r->width(), 30);
    EXPECT_EQ(r->yScale, 2);
}

TEST_F(CtransTest, TimerFiresOnceOnTheFirstFrameMoreThanItsDelayLater) {
    int chiamate = 0;
    ctrans::timer(100, [&] { ++chiamate; });
    for (int i = 0; i < 6; ++i) // the sixth frame is exactly 100 ms on
        frame();
    EXPECT_EQ(chiamate, 0);
    frame();
    EXPECT_EQ(chiamate, 1);
    finoA(500);
    EXPECT_EQ(chiamate, 1);
    // Timers share the list's update with the tweens, so a fired timer must release it as an ended
    // tween does.
    EXPECT_FALSE(ctrans::updateRegistered());
}

TEST_F(CtransTest, CustomStepperSeesTheElapsedTimeOfTheRun) {
    auto r = rettangolo();
    std::vector<double> passi;
    // With no properties to move, the stepper does all the work of the tween and is called once in
    // each frame of the run.
    Tween t =
        ctrans::to(r, {}, {.time = 50, .transitionObject = [&](const engine::ObjectPtr& o, Record& rec) {
                               EXPECT_EQ(o, r);
                               // An absent value is stored as -1, which turns it into a failed
                               // comparison below instead of an exception in the middle of a
                               // frame.
                               passi.push_back(rec.pg.value_or(-1));
                           }});
    finoA(100);
    // A run of 50 ms takes three frames, at 16.7, 33.3 and 50 ms.
    ASSERT_EQ(passi.size(), 3u);
    EXPECT_NEAR(passi[0], 1000.0 / 60, 1e-9);
    EXPECT_EQ(passi[2], 50); // the last step is clamped to the run's end
    EXPECT_FALSE(t->pg.has_value());
}

TEST_F(CtransTest, ListenerObjectsReceiveTheCallbackOfTheirEntry) {
    struct Ascolto : ctrans::Listener {
        std::vector<std::string> eventi;
        void onStart(const engine::ObjectPtr&, Record&) override { eventi.push_back("start"); }
        void onComplete(const engine::ObjectPtr&, Record& r) override {
            eventi.push_back("complete");
            // The record is already marked as completed when the callback runs, so a listener can
            // rely on the flag.
            EXPECT_TRUE(r.completed);
        }
    };
    auto ascolto = std::make_shared<Ascolto>();
    // One object serves both entries, and each entry calls just its own method: a mix-up would
    // show as a wrong or doubled event.
    ctrans::to(rettangolo(), {{"alpha", 0}}, {.time = 50, .onStart = ascolto, .onComplete = ascolto});
    finoA(100);
    EXPECT_EQ(ascolto->eventi, (std::vector<std::string>{"start", "complete"}));
}

TEST_F(CtransTest, PerformActionOnAllWalksTheFilteredListInEitherOrder) {
    std::vector<Tween> t;
    for (const char* g : {"a", "b", "a", "a"})
        t.push_back(ctrans::to(rettangolo(), {{"x", 1}}, {.time = 1000, .group = g}));
    std::vector<Tween> visti;
    auto annota = [&](const Tween& x) { visti.push_back(x); };
    auto soloA = [](const Tween& x) { return x->inGroup("a"); };

    ctrans::performActionOnAll(annota, soloA);
    EXPECT_EQ(visti, (std::vector<Tween>{t[0], t[2], t[3]}));
    visti.clear();
    // An empty filter lets every tween through, and the last argument turns the walk round, from
    // the newest to the oldest.
    ctrans::performActionOnAll(annota, {}, true);
    EXPECT_EQ(visti, (std::vector<Tween>{t[3], t[2], t[1], t[0]}));
}

// Callbacks that cancel other tweens during the walk: none is skipped, none is updated twice, and only the
// tweens that ended in this walk leave the list at its end; a tween started in the walk waits for the next
// frame.
TEST_F(CtransTest, CallbacksCancellingTheNextAndThePreviousTweenKeepTheWalkExact) {
    std::map<std::string, std::vector<std::uint64_t>> passi;
    std::map<std::string, int> annulli, fini;
    std::map<std::string, Tween> t;
    auto contaPassi = [&](const std::string& nome) {
        // Keeps the frame number of each step, so that a skipped frame shows as a gap and a double
        // update as a repeated number.
        return [&, nome](const engine::ObjectPtr&, Record&) { passi[nome].push_back(rt->frameCount()); };
    };
    auto avvia = [&](const std::string& nome, double tempo, ctrans::Callback alFine = {}) {
        // Tweens are kept by name in a map that callbacks read when they run, which lets B's
        // completion reach C although C is created after B.
        t[nome] = ctrans::to(rettangolo(), {},
                             {.time = tempo,
                              .onComplete = alFine,
                              .onCancel = [&, nome] { ++annulli[nome]; },
                              .transitionObject = contaPassi(nome)});
    };
    std::uint64_t frameDellaFine = 0;
    avvia("A", 1000);
    avvia("B", 100, [&] {
        ++fini["B"];
        frameDellaFine = rt->frameCount();
        ctrans::cancel(t["A"]); // the one before, already stepped in this frame
        ctrans::cancel(t["C"]); // the one after, not yet stepped
        avvia("E", 1000);
    });
    avvia("C", 1000);
    avvia("D", 1000);

    finoA(300);
    ASSERT_GT(frameDellaFine, 0u);
    // A comes before B in the list and had its step in this frame before B ended; C comes after,
    // so its last step is one frame older.
    EXPECT_EQ(passi["A"].back(), frameDellaFine);
    EXPECT_EQ(passi["C"].back(), frameDellaFine - 1);
    // D stepped exactly once in every frame, the frame of the cancellations included.
    const auto& d = passi["D"];
    for (std::size_t i = 0; i < d.size(); ++i)
        EXPECT_EQ(d[i], d.front() + i);
    // E was added while the walk was under way and must not be stepped by that same walk.
    EXPECT_EQ(passi["E"].front(), frameDellaFine + 1);
    EXPECT_EQ(annulli, (std::map<std::string, int>{{"A", 1}, {"C", 1}}));
    EXPECT_EQ(fini, (std::map<std::string, int>{{"B", 1}}));
    EXPECT_EQ(ctrans::transtable(), (std::vector<Tween>{t["D"], t["E"]}));
}

TEST_F(CtransTest, TweenCancellingItselfOrEverythingFromItsCallbackLeavesTheRestWhole) {
    auto fermo = rettangolo(), dopo = rettangolo();
    // Declared before the call because the callback refers to it and runs in a later frame, when
    // the assignment below has been made.
    Tween se;
    se = ctrans::to(fermo, {{"x", 100}}, {.time = 100, .onStart = [&] { ctrans::cancel(se); }});
    ctrans::to(dopo, {{"x", 100}}, {.time = 100});
    frame();
    // Cancelled in onStart, the tween must not go on to take the step for which it was starting.
    EXPECT_EQ(fermo->x, 0);
    EXPECT_GT(dopo->x, 0);
    EXPECT_EQ(ctrans::transtable().size(), 1u);

    auto a = rettangolo(), b = rettangolo();
    // A run of 10 ms is shorter than a frame, so it ends on its first step and empties the list
    // while b, next in line, is still waiting for its turn.
    ctrans::to(a, {{"x", 100}}, {.time = 10, .onComplete = [] { ctrans::cancelAll(); }});
    ctrans::to(b, {{"x", 100}}, {.time = 1000});
    frame();
    // The end value is written before onComplete is called, so cancelling everything from there
    // cannot lose it.
    EXPECT_EQ(a->x, 100);
    EXPECT_EQ(b->x, 0);
    EXPECT_TRUE(ctrans::transtable().empty());
    EXPECT_FALSE(ctrans::updateRegistered());
}

TEST_F(CtransTest, CallsThatBreakTheContractThrowWithTheirText) {
    const Tween nessuno;
    // Each call is kept as a function so that the loop can run it inside its own try; the text is
    // compared exactly, since it is part of what callers see.
    const struct {
        std::function<void()> chiamata;
        const char* testo;
    } casi[] = {
        {[] {
             ctrans::to(nullptr, {{"x", 1}});
         },
         "No obj?"},
        {[&] { ctrans::to(rettangolo(), nullptr); }, "No params?"},
        {[&] { ctrans::pause(nessuno); }, "No obj?"},
        {[&] { ctrans::resume(nessuno); }, "No obj?"},
        {[&] { ctrans::cancel(nessuno); }, "No obj?"},
        {[] { ctrans::pauseGroup(std::nullopt); }, "Group cannot be nil"},
        {[] { ctrans::resumeGroup(std::nullopt); }, "Group cannot be nil"},
        {[] { ctrans::cancelGroup(std::nullopt); }, "Group cannot be nil"},
    };
    for (const auto& c : casi) {
        try {
            c.chiamata();
            ADD_FAILURE() << "no error for " << c.testo;
        } catch (const Error& e) {
            EXPECT_STREQ(e.what(), c.testo);
        }
    }
    // A refused call must leave nothing behind in the list.
    EXPECT_TRUE(ctrans::transtable().empty());
}

// A tween that cannot move its target is dropped and reported once; the frame goes on for the others.
TEST_F(CtransTest, BrokenTweensAreReportedAndDroppedWithoutStoppingTheFrame) {
    // Three ways to fail: a target removed while its tween runs, an easing that returns no number,
    // and a property the object does not have.
    auto rimosso = rettangolo();
    ctrans::to(rimosso, {{"x", 100}}, {.time = 100});
    const ctrans::Easing nessunProgresso = [](double, double, double, double) {
        return std::numeric_limits<double>::quiet_NaN();
    };
    ctrans::to(rettangolo(), {{"x", 100}}, {.time = 100, .transition = nessunProgresso});
    ctrans::to(rettangolo(), {{"colore", 3}}, {.time = 100});
    // Created last, so it is stepped after the broken ones and would stand still if one of them
    // cut the walk short.
    auto sano = rettangolo();
    int fini = 0;
    ctrans::to(sano, {{"x", 100}}, {.time = 100, .onComplete = [&] { ++fini; }});
    // Lets the first tween take a step with its object still there, so the removal strikes a tween
    // already under way.
    frame();
    rimosso->removeSelf();
    EXPECT_NO_THROW(finoA(200));
    // About a dozen frames have passed, so a total of 3 means each broken tween was reported once
    // and not again in every frame.
    EXPECT_EQ(engine::contractErrors(), 3);
    EXPECT_EQ(sano->x, 100);
    EXPECT_EQ(fini, 1);
    EXPECT_TRUE(ctrans::transtable().empty());
    erroriAttesi = 3;
}

} // namespace
} // namespace velmi
