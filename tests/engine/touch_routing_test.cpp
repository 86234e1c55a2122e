// Where a touch goes: the objects under the finger from the top down until one consumes it, then every
// screen-wide listener; hidden objects are not hit; each phase goes to what is under the finger then.
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "tests/engine/headless_runtime.h"

namespace velmi::test {
namespace {

using Phase = engine::TouchEvent::Phase;

// Listeners write their names to a shared log, and a test compares the log with the order it
// expects. The log is not cleared by touch, so tests that touch repeatedly clear it themselves.
class TouchRouting : public HeadlessRuntime {
  protected:
    // A listener that logs its name and consumes the touch or not.
    engine::TouchListener logger(const std::string& name, bool consume) {
        // The name and the answer are captured by value because the listener is called long after
        // this function has returned.
        return [this, name, consume](const engine::TouchEvent&) {
            log.push_back(name);
            return consume;
        };
    }
    // Injects one touch phase and runs one frame, so its listeners have been called by the time
    // this returns.
    void touch(Phase phase, double x, double y) {
        rt->injectTouch(phase, x, y);
        rt->frame();
    }
    std::vector<std::string> log;
};

TEST_F(TouchRouting, TopMostFirstUntilConsumedThenEveryScreenWideListener) {
    struct Case {
        bool topConsumes, middleConsumes;
        std::vector<std::string> expected;
    };
    const Case cases[] = {
        {true, true, {"top", "screen"}},
        {false, true, {"top", "middle", "screen"}},
        {false, false, {"top", "middle", "bottom", "screen"}},
    };
    for (const auto& c : cases) {
        // Clears the previous row's rects, which would otherwise still lie under the finger.
        rt->stage().removeAll();
        auto bottom = engine::newRect(nullptr, 200, 200, 300, 300);
        auto middle = engine::newRect(nullptr, 200, 200, 100, 100);
        auto plain = engine::newRect(nullptr, 200, 200, 50, 50); // no listener: passed over
        // Later objects lie above earlier ones, so this is the top one. Its centre is 10 to the
        // right, and it covers x from 160 to 260, which still includes the touch at 200.
        auto top = engine::newRect(nullptr, 210, 200, 100, 100);
        auto elsewhere = engine::newRect(nullptr, 900, 500, 100, 100);
        bottom->setTouchListener(logger("bottom", true));
        middle->setTouchListener(logger("middle", c.middleConsumes));
        top->setTouchListener(logger("top", c.topConsumes));
        elsewhere->setTouchListener(logger("elsewhere", true));
        const auto screen = rt->addTouchListener(logger("screen", true));
        log.clear();
        touch(Phase::Began, 200, 200);
        EXPECT_EQ(log, c.expected);
        // This listener belongs to the runtime and not to the stage, so removeAll would leave it
        // in place and the next row would log "screen" twice.
        rt->removeTouchListener(screen);
    }
}

TEST_F(TouchRouting, HiddenObjectsAndTheirChildrenAreNotHitUnlessHitTestable) {
    struct Case {
        const char* what;
        // The lambdas in the table capture nothing, so they convert to this plain function
        // pointer.
        void (*hide)(engine::Group& g, engine::Rect& r);
        bool hit;
    };
    const Case cases[] = {
        {"shown", [](engine::Group&, engine::Rect&) {}, true},
        {"invisible", [](engine::Group&, engine::Rect& r) { r.isVisible = false; }, false},
        {"alpha 0", [](engine::Group&, engine::Rect& r) { r.alpha = 0; }, false},
        {"group invisible", [](engine::Group& g, engine::Rect&) { g.isVisible = false; }, false},
        {"group alpha 0", [](engine::Group& g, engine::Rect&) { g.alpha = 0; }, false},
        {"invisible but hit-testable",
         [](engine::Group&, engine::Rect& r) {
             r.isVisible = false;
             // Being hit-testable outweighs being invisible: the rect takes touches without being
             // drawn.
             r.isHitTestable = true;
         },
         true},
        {"scaled to nothing", [](engine::Group&, engine::Rect& r) { r.xScale = 0; }, false},
    };
    for (const auto& c : cases) {
        rt->stage().removeAll();
        auto g = engine::newGroup();
        // The rect is inside the group, so hiding the group has to reach a child whose own
        // visibility and alpha are unchanged.
        auto r = engine::newRect(g.get(), 300, 300, 100, 100);
        r->setTouchListener(logger("rect", true));
        c.hide(*g, *r);
        log.clear();
        touch(Phase::Began, 300, 300);
        EXPECT_EQ(log.size(), c.hit ? 1u : 0u) << c.what;
    }
}

TEST_F(TouchRouting, EachPhaseGoesToWhatIsUnderTheFingerWithoutCapture) {
    auto a = engine::newRect(nullptr, 100, 100, 100, 100);
    auto b = engine::newRect(nullptr, 400, 100, 100, 100);
    // Events are stored as copies so they can be examined after the frames that delivered them.
    std::vector<std::pair<std::string, engine::TouchEvent>> got;
    a->setTouchListener([&](const engine::TouchEvent& e) {
        got.emplace_back("a", e);
        return true;
    });
    b->setTouchListener([&](const engine::TouchEvent& e) {
        got.emplace_back("b", e);
        return true;
    });
    touch(Phase::Began, 100, 100);
    // The finger has left the first rect and is over the second, which covers x from 350 to 450.
    // The second rect gets the move although the touch did not begin on it.
    touch(Phase::Moved, 400, 110);
    touch(Phase::Ended, 400, 120);
    ASSERT_EQ(got.size(), 3u);
    EXPECT_EQ(got[0].first, "a");
    EXPECT_EQ(got[1].first, "b");
    EXPECT_EQ(got[2].first, "b");
    EXPECT_EQ(got[2].second.phase, Phase::Ended);
    EXPECT_EQ(got[2].second.xStart, 100) << "the start of the touch travels with every phase";
    EXPECT_EQ(got[2].second.yStart, 100);
}

TEST_F(TouchRouting, HitsFollowTheTransformedShapeAndGroupsComeAfterTheirChildren) {
    auto g = engine::newGroup();
    // Children are placed relative to the group, so the bar is centred on 500,300 and the circle
    // on 800,300.
    g->x = 500, g->y = 300;
    auto bar = engine::newRect(g.get(), 0, 0, 200, 20);
    bar->rotation = 90; // now tall and thin
    auto dot = engine::newCircle(g.get(), 300, 0, 50);
    bar->setTouchListener(logger("bar", false));
    dot->setTouchListener(logger("dot", false));
    g->setTouchListener(logger("group", false));

    // Turned by 90 degrees, the bar covers x from 490 to 510 and y from 200 to 400. The point
    // 840,340 is about 56.6 from the circle's centre, outside its radius of 50. The group is
    // reached through a child that was hit, so a miss on both children leaves it silent too.
    const std::pair<std::pair<double, double>, std::vector<std::string>> cases[] = {
        {{500, 390}, {"bar", "group"}}, // inside the turned bar
        {{590, 300}, {}},               // where the bar was before turning
        {{800, 300}, {"dot", "group"}},
        {{840, 340}, {}}, // inside the circle's box, outside the circle
    };
    for (const auto& [point, expected] : cases) {
        log.clear();
        touch(Phase::Began, point.first, point.second);
        EXPECT_EQ(log, expected) << point.first << "," << point.second;
    }
}

TEST_F(TouchRouting, ListenersAreFoundWhereverTheTreeMovesThem) {
    // A listening group is hit through children that do not listen themselves.
    auto panel = engine::newGroup();
    // The returned pointer is dropped, but the group keeps its child, as the touch at 300,300
    // shows.
    engine::newRect(panel.get(), 300, 300, 100, 100);
    panel->setTouchListener(logger("panel", false));
    auto other = engine::newGroup();
    auto button = engine::newRect(nullptr, 700, 300, 100, 100);
    button->setTouchListener(logger("button", false));

    // Returns a copy of the log, so each expectation compares the result of its own touch.
    const auto touchedAt = [&](double x, double y) {
        log.clear();
        touch(Phase::Began, x, y);
        return log;
    };
    using Log = std::vector<std::string>;
    EXPECT_EQ(touchedAt(300, 300), Log{"panel"});
    EXPECT_EQ(touchedAt(700, 300), Log{"button"});

    // Neither group has been moved, so the button keeps its place on the screen and the same point
    // must still find it under its new parent.
    other->insert(button); // moved into another group
    EXPECT_EQ(touchedAt(700, 300), Log{"button"});
    panel->insert(button); // and into the listening one, above its child
    // The button does not consume the touch, so it goes on to the listening group that now
    // contains it.
    EXPECT_EQ(touchedAt(700, 300), (Log{"button", "panel"}));
    // Taking the listener off the group must not hide the button inside it, which still has its
    // own.
    panel->clearTouchListener();
    EXPECT_EQ(touchedAt(300, 300), Log{});
    EXPECT_EQ(touchedAt(700, 300), Log{"button"});
    button->clearTouchListener();
    EXPECT_EQ(touchedAt(700, 300), Log{});
    button->setTouchListener(logger("again", true));
    EXPECT_EQ(touchedAt(700, 300), Log{"again"});
    panel->removeAll();
    EXPECT_EQ(touchedAt(700, 300), Log{});
    // Both counts must be back at zero after the moves, clears and removals above; a step that
    // failed to update them would leave a remainder here.
    EXPECT_EQ(panel->touchTakers(), 0u);
    EXPECT_EQ(rt->stage().touchTakers(), 0u);
}

TEST_F(TouchRouting, AFieldDrawnOverEverythingTakesTheTouchEvenBelowAnotherObject) {
    auto field = engine::newTextField(nullptr, 400, 300, 300, 40);
    // Drawn later and larger, the rect covers the whole field in the tree, yet the field still
    // gains the focus.
    auto cover = engine::newRect(nullptr, 400, 300, 400, 200);
    touch(Phase::Began, 400, 300);
    EXPECT_TRUE(field->isFocused());
}

TEST_F(TouchRouting, AnObjectRemovedByAnEarlierListenerIsNotCalled) {
    auto below = engine::newRect(nullptr, 200, 200, 100, 100);
    auto above = engine::newRect(nullptr, 200, 200, 100, 100);
    below->setTouchListener(logger("below", true));
    above->setTouchListener([&](const engine::TouchEvent&) {
        log.push_back("above");
        // The object below was under the finger when the touch arrived, but it is gone before its
        // turn and must be skipped.
        below->removeSelf();
        above->removeSelf(); // and itself, while its own listener runs
        // The touch is left unconsumed on purpose: returning true would stop it here, and the test
        // would not show that the removed object is skipped.
        return false;
    });
    touch(Phase::Began, 200, 200);
    EXPECT_EQ(log, std::vector<std::string>{"above"});
    EXPECT_TRUE(above->isRemoved());
}

TEST_F(TouchRouting, TextFieldTakesTypingWithinItsLimits) {
    auto field = engine::newTextField(nullptr, 400, 300, 300, 40);
    field->setMaxLength(5);
    field->setFilter([](char32_t c) { return c != U'|'; });
    int submitted = 0;
    field->setOnSubmit([&] { ++submitted; });

    rt->injectText("ignored");
    rt->frame();
    EXPECT_EQ(field->text(), "") << "typing goes nowhere before the field is touched";
    touch(Phase::Began, 400, 300);
    EXPECT_TRUE(field->isFocused());

    // The rows build on each other, and the limit is five bytes. After "ab" the accented letter
    // takes two bytes, making four. A second one would make six and is refused whole, while a
    // single z fits and fills the field.
    const std::pair<const char*, const char*> typing[] = {
        {"a|b", "ab"},                      // refused characters are dropped
        {"\xC3\xA8", "ab\xC3\xA8"},         // UTF-8 is kept whole: 4 bytes now
        {"\xC3\xA8\xC3\xA8", "ab\xC3\xA8"}, // a character that would not fit whole is refused
        {"zz", "ab\xC3\xA8z"},              // the limit is in bytes
        {"\n\t", "ab\xC3\xA8z"},            // no control characters in a single line
    };
    for (const auto& [typed, expected] : typing) {
        rt->injectText(typed);
        rt->frame();
        EXPECT_EQ(field->text(), expected) << typed;
    }
    // The first press removes the z and the second the accented letter with both its bytes; half a
    // character would leave invalid UTF-8.
    field->backspace();
    field->backspace();
    EXPECT_EQ(field->text(), "ab") << "backspace removes a whole character";
    rt->injectSubmit();
    rt->frame();
    EXPECT_EQ(submitted, 1);

    // Removing the field also drops the focus, so the next submit has no receiver and the count
    // stays at 1.
    field->removeSelf();
    EXPECT_EQ(engine::focusedTextField(), nullptr);
    rt->injectSubmit();
    rt->frame();
    EXPECT_EQ(submitted, 1);
}

} // namespace
} // namespace velmi::test
