// The display tree as a player sees it: what is drawn on top, what inherits from its group, what a removed
// object still is, and images, frames and text drawn at their measured size.
#include <fstream>
#include <functional>
#include <random>
#include <vector>

#include <gtest/gtest.h>

#include "tests/engine/headless_runtime.h"

namespace velmi::test {
namespace {

using engine::Color;

bool near(Color a, Color b, double tolerance = 3) {
    return std::abs(a.r - b.r) <= tolerance && std::abs(a.g - b.g) <= tolerance &&
           std::abs(a.b - b.b) <= tolerance;
}

const Color red{255, 0, 0}, blue{0, 0, 255}, black{0, 0, 0};

class DisplayTree : public HeadlessRuntime {};

TEST_F(DisplayTree, LaterSiblingsDrawOnTopAndToFrontToBackReorder) {
    auto a = engine::newRect(nullptr, 100, 100, 100, 100);
    a->setFill(red);
    auto b = engine::newRect(nullptr, 120, 100, 100, 100);
    b->setFill(blue);
    EXPECT_TRUE(near(pixel(110, 100), blue));
    a->toFront();
    EXPECT_TRUE(near(pixel(110, 100), red));
    a->toBack();
    EXPECT_TRUE(near(pixel(110, 100), blue));

    // A group draws its children where the group sits in its own parent's order.
    auto g = engine::newGroup();
    g->insert(a);
    EXPECT_EQ(a->parent(), g.get());
    EXPECT_TRUE(near(pixel(110, 100), red)) << "the group came after b, so a is now above it";
    g->toBack();
    EXPECT_TRUE(near(pixel(110, 100), blue));
    EXPECT_TRUE(near(pixel(60, 100), red));
}

TEST_F(DisplayTree, AlphaScaleAndRotationInheritDownTheTree) {
    auto outer = engine::newGroup();
    outer->x = 300, outer->y = 200, outer->alpha = 0.5, outer->xScale = 2;
    auto inner = engine::newGroup(outer.get());
    inner->alpha = 0.5, inner->rotation = 90;
    auto r = engine::newRect(inner.get(), 10, 0, 40, 20);

    EXPECT_DOUBLE_EQ(r->effectiveAlpha(), 0.25);
    const auto b = r->contentBounds();
    // Rotated a quarter turn clockwise inside, then stretched twice along x outside.
    EXPECT_NEAR(b.x, 300, 1e-9);
    EXPECT_NEAR(b.y, 210, 1e-9);
    EXPECT_NEAR(b.width, 40, 1e-9);
    EXPECT_NEAR(b.height, 40, 1e-9);
    EXPECT_NEAR(outer->width(), 20, 1e-9) << "a group spans its children, before its own scale";

    outer->isVisible = false;
    EXPECT_FALSE(r->effectiveVisible());
    r->setFill({255, 255, 255});
    outer->isVisible = true;
    outer->alpha = 1, inner->alpha = 0.5;
    const Color half = pixel(300, 210);
    EXPECT_NEAR(half.r, 128, 3) << "half of white over black";
}

// Children leaving in any order (bubbles popping), mixed with moves to the front or back and to another
// group, leave the rest in their order, each still able to leave, move and be found.
TEST_F(DisplayTree, ChildrenLeaveInAnyOrderAndTheRestKeepTheirOrder) {
    auto g = engine::newGroup();
    auto other = engine::newGroup();
    std::vector<engine::ObjectPtr> model;
    for (int i = 0; i < 40; ++i)
        model.push_back(engine::newRect(g.get(), i, 0, 2, 2));
    auto expectOrder = [&] {
        ASSERT_EQ(g->numChildren(), model.size());
        for (std::size_t i = 0; i < model.size(); ++i)
            EXPECT_EQ(g->child(i), model[i]) << "child " << i;
    };
    std::mt19937 random(3);
    for (int step = 0; !model.empty(); ++step) {
        const std::size_t at = random() % model.size();
        engine::ObjectPtr o = model[at];
        model.erase(model.begin() + static_cast<std::ptrdiff_t>(at));
        switch (step % 5) {
        case 0:
        case 1:
            o->removeSelf();
            EXPECT_TRUE(o->isRemoved());
            break;
        case 2:
            other->insert(o);
            EXPECT_EQ(o->parent(), other.get());
            break;
        case 3:
            o->toFront();
            model.push_back(o);
            break;
        case 4:
            o->toBack();
            model.insert(model.begin(), o);
            if (model.size() > 1) model[1]->removeSelf(), model.erase(model.begin() + 1);
            break;
        }
        if (step % 3 == 0) expectOrder();
    }
    expectOrder();
    // The moved ones came over in order and leave from there as well.
    const auto moved = other->numChildren();
    EXPECT_GT(moved, 0u);
    other->child(moved / 2)->removeSelf();
    EXPECT_EQ(other->numChildren(), moved - 1);
    EXPECT_EQ(engine::contractErrors(), 0);
}

TEST_F(DisplayTree, ARemovedObjectStaysValidButLeavesTheTreeWithItsChildren) {
    auto g = engine::newGroup();
    auto child = engine::newRect(g.get(), 100, 100, 50, 50);
    child->setFill(red);
    auto sibling = engine::newRect(nullptr, 500, 100, 50, 50);
    const auto before = rt->displayList().size();

    g->removeSelf();
    EXPECT_TRUE(g->isRemoved());
    EXPECT_TRUE(child->isRemoved());
    EXPECT_EQ(g->parent(), nullptr);
    EXPECT_EQ(rt->displayList().size(), before - 2);
    EXPECT_TRUE(near(pixel(100, 100), black));
    // Still a live object for whoever holds it.
    child->x = 300;
    EXPECT_EQ(child->get(engine::Property::X), 300);
    g->removeSelf(); // a second removal is harmless
    EXPECT_EQ(child->parent(), g.get());

    // Bringing it back is a broken contract, reported once, and leaves it out.
    rt->stage().insert(g);
    rt->stage().insert(g);
    EXPECT_EQ(engine::contractErrors(), 1);
    EXPECT_EQ(rt->displayList().size(), before - 2);
    EXPECT_FALSE(sibling->isRemoved());

    // Once its group is gone, a child still held points at no parent.
    g.reset();
    EXPECT_EQ(child->parent(), nullptr);
    EXPECT_FALSE(child->effectiveVisible());
    EXPECT_EQ(child->worldTransform().tx, 300);
}

// A large picture turning half off screen, like the ending's rays: the software renderer used to read outside
// the texture for rotated triangles this big, and crash.
struct LargeRotatedPicture : HeadlessRuntime {
    void prepareAssets() override { writePng(assets / "image/big.png", 720, 720, {250, 200, 40}); }
};

TEST_F(LargeRotatedPicture, DrawsAtEveryAngle) {
    auto big = engine::newImage(nullptr, "image/big.png");
    big->x = 595, big->y = 640;
    big->xScale = big->yScale = 2;
    for (double angle = 0; angle < 360; angle += 2.5) {
        big->rotation = angle;
        const Color c = pixel(595, 500);
        ASSERT_TRUE(near(c, {250, 200, 40})) << angle;
    }
}

// Mirrored, as a dialogue's right-hand portrait faces left, and as large as a tablet's screen draws it: the
// same triangle path, the same care.
TEST_F(LargeRotatedPicture, DrawsMirroredAtAnySize) {
    auto big = engine::newImage(nullptr, "image/big.png");
    big->x = 595, big->y = 320;
    for (double scala : {1.0, 2.0, 4.0}) {
        big->xScale = -scala;
        big->yScale = scala;
        ASSERT_TRUE(near(pixel(595, 320), {250, 200, 40})) << scala;
        big->xScale = scala;
        big->yScale = -scala;
        ASSERT_TRUE(near(pixel(595, 320), {250, 200, 40})) << scala;
    }
}

TEST(PropertyNames, ResolveToTheirProperty) {
    const std::pair<const char*, std::optional<engine::Property>> cases[] = {
        {"x", engine::Property::X},
        {"y", engine::Property::Y},
        {"xScale", engine::Property::XScale},
        {"yScale", engine::Property::YScale},
        {"rotation", engine::Property::Rotation},
        {"alpha", engine::Property::Alpha},
        {"width", engine::Property::Width},
        {"height", engine::Property::Height},
        {"X", std::nullopt},
        {"", std::nullopt},
        {"isVisible", std::nullopt},
    };
    for (const auto& [name, expected] : cases)
        EXPECT_EQ(engine::propertyFromName(name), expected) << name;
}

TEST(ContentMetrics, FillTheWindowAndCropEquallyOnBothSides) {
    struct Case {
        int w, h;
        double displayWidth, displayHeight, leftX, topY;
    };
    const Case cases[] = {
        {1190, 640, 1190, 640, 0, 0},
        {2380, 1280, 1190, 640, 0, 0},
        {1280, 720, 1137.7778, 640, 26.1111, 0}, // narrower than the content's shape: sides cropped
        {1000, 1000, 640, 640, 275, 0},          // a square window shows the middle
        {2000, 640, 1190, 380.8, 0, 129.6},      // wider: top and bottom cropped
    };
    for (const auto& c : cases) {
        const auto m = engine::metricsForWindow(c.w, c.h);
        EXPECT_NEAR(m.displayWidth, c.displayWidth, 1e-3) << c.w << "x" << c.h;
        EXPECT_NEAR(m.displayHeight, c.displayHeight, 1e-3) << c.w << "x" << c.h;
        EXPECT_NEAR(m.leftX, c.leftX, 1e-3) << c.w << "x" << c.h;
        EXPECT_NEAR(m.rightX, c.leftX + c.displayWidth, 1e-3);
        EXPECT_NEAR(m.topY, c.topY, 1e-3);
        EXPECT_NEAR(m.bottomY, c.topY + c.displayHeight, 1e-3);
        EXPECT_EQ(m.middleX, 595);
        EXPECT_EQ(m.middleY, 320);
    }
}

// A view that the window's shape does not match shows whole, centred, with content space beside or above it;
// a notch's insets leave it whole in the rest of the window.
TEST(ContentMetrics, AViewFitsWholeIntoAWindowOfAnyShape) {
    struct Case {
        int w, h;
        engine::ContentView view;
        double scale, originX, originY;
        engine::SafeInsets insets = {};
    };
    const Case cases[] = {
        {1280, 720, {26.1111, 0, 1137.7778, 640}, 1.125, 26.1111, 0},     // the same shape: no bands
        {2560, 1080, {26.1111, 0, 1137.7778, 640}, 1.6875, -163.5185, 0}, // wider: room at the sides
        {1024, 1024, {0, 0, 1190, 640}, 1024 / 1190.0, 0, -275},          // taller: room above and below
        // A 20:9 phone with a notch's strip on either side: the view is the safe part's shape, and the room
        // beside it is the strips'.
        {2400, 1080, {-37.8889, 0, 1265.7778, 640}, 1.6875, -116.1111, 0, {132, 0, 132, 0}},
        {2400, 1080, {-77, 0, 1344, 640}, 1.6875, -155.2222, 0, {132, 0, 0, 0}}, // one side only
        // Insets that would leave nothing are a broken report, taken for none.
        {1280, 720, {26.1111, 0, 1137.7778, 640}, 1.125, 26.1111, 0, {1000, 0, 1000, 0}},
    };
    for (const auto& c : cases) {
        const auto m = engine::metricsForView(c.w, c.h, c.view, c.insets);
        EXPECT_NEAR(m.scale, c.scale, 1e-4) << c.w << "x" << c.h;
        EXPECT_NEAR(m.originX, c.originX, 1e-3) << c.w << "x" << c.h;
        EXPECT_NEAR(m.originY, c.originY, 1e-3) << c.w << "x" << c.h;
        EXPECT_NEAR(m.leftX, c.view.leftX, 1e-9);
        EXPECT_NEAR(m.displayWidth, c.view.width, 1e-9);
        EXPECT_LE(m.displayWidth * m.scale, c.w + 1e-6);
        EXPECT_LE(m.displayHeight * m.scale, c.h + 1e-6);
    }
}

class Images : public HeadlessRuntime {
  protected:
    void prepareAssets() override {
        writePng(assets / "image/prova/rosso.png", 40, 20, red);
        writePng(assets / "image/prova/blu.png", 30, 30, blue);
        std::ofstream(assets / "image/prova/rotto.png") << "\x89PNG\r\n\x1a\n not really an image";
    }
};

TEST_F(Images, DrawAtTheirFileSizeOrTheSizeAskedFor) {
    auto img = engine::newImage(nullptr, "image/prova/rosso.png");
    img->x = 100, img->y = 100;
    EXPECT_EQ(img->width(), 40);
    EXPECT_EQ(img->height(), 20);
    EXPECT_TRUE(near(pixel(100 - 18, 100 - 8), red));
    EXPECT_TRUE(near(pixel(100 - 22, 100), black));

    auto stretched = engine::newImageRect(nullptr, "image/prova/rosso.png", 200, 10);
    stretched->x = 400, stretched->y = 300;
    EXPECT_EQ(stretched->width(), 200);
    EXPECT_TRUE(near(pixel(400 + 98, 300), red));
    EXPECT_EQ(engine::contractErrors(), 0);
}

TEST_F(Images, MissingOrDamagedFilesDrawNothingAndCountOnceEach) {
    auto a = engine::newImage(nullptr, "image/prova/manca.png");
    auto b = engine::newImage(nullptr, "image/prova/manca.png");
    auto c = engine::newImage(nullptr, "image/prova/rotto.png");
    a->x = 100, a->y = 100;
    EXPECT_EQ(a->width(), 0);
    EXPECT_TRUE(near(pixel(100, 100), black));
    EXPECT_EQ(engine::contractErrors(), 2) << "one for each path, not each object";
}

TEST_F(Images, FrameImagesCountFromOneAndAnimationsEndOnTime) {
    auto img = engine::newImageFrames(nullptr, {"image/prova/rosso.png", "image/prova/blu.png"});
    EXPECT_EQ(img->numFrames(), 2);
    EXPECT_EQ(img->frame(), 1);
    EXPECT_EQ(img->path(), "image/prova/rosso.png");
    EXPECT_EQ(img->width(), 40);
    img->setFrame(2);
    EXPECT_EQ(img->path(), "image/prova/blu.png");
    EXPECT_EQ(img->width(), 30) << "each frame has its file's size";
    img->setFrame(7);
    EXPECT_EQ(img->frame(), 2);
    img->setFrame(0);
    EXPECT_EQ(img->frame(), 1);

    int ended = 0;
    img->play(1, 2, 100, false, [&] { ++ended; });
    rt->advance(80);
    EXPECT_EQ(img->frame(), 1);
    rt->advance(100);
    EXPECT_EQ(img->frame(), 2);
    EXPECT_EQ(ended, 0);
    rt->advance(100);
    EXPECT_EQ(ended, 1);
    EXPECT_FALSE(img->isPlaying());
    rt->advance(500);
    EXPECT_EQ(ended, 1);

    // Played again from its own end callback, and paused and played again within a frame: still one frame
    // per frame time.
    auto three = engine::newImageFrames(
        nullptr, {"image/prova/rosso.png", "image/prova/blu.png", "image/prova/rosso.png"});
    int rounds = 0;
    std::function<void()> again = [&] {
        if (++rounds < 2) three->play(1, 3, 100, false, again);
    };
    three->play(1, 3, 100, false, again);
    three->pause();
    three->play(1, 3, 100, false, again);
    rt->advance(250);
    EXPECT_EQ(three->frame(), 3);
    rt->advance(100);
    EXPECT_EQ(rounds, 1);
    EXPECT_EQ(three->frame(), 1);
    rt->advance(100);
    EXPECT_EQ(three->frame(), 2);

    img->play(1, 2, 100, true);
    rt->advance(1000);
    EXPECT_TRUE(img->isPlaying());
    img->removeSelf();
    const int frozen = img->frame();
    rt->advance(300);
    EXPECT_EQ(img->frame(), frozen) << "a removed animation stops";
}

TEST_F(DisplayTree, TextIsDrawnInsideItsMeasuredBox) {
    auto t = engine::newText(nullptr, "Velmi", 600, 300, 48);
    auto longer = engine::newText(nullptr, "Velmi Velmi", 48);
    ASSERT_GT(t->width(), 0) << "the game font is found";
    EXPECT_GT(longer->width(), t->width() * 1.8);
    EXPECT_NEAR(t->height(), longer->height(), 1e-9);
    longer->removeSelf();

    // Every lit pixel lies in the measured box, and the ink reaches most of its width.
    const auto pic = rt->capture();
    const auto b = t->contentBounds();
    int minX = pic.width, maxX = -1, outside = 0;
    for (int y = 0; y < pic.height; ++y)
        for (int x = 0; x < pic.width; ++x)
            if (pic.at(x, y).r > 40) {
                minX = std::min(minX, x), maxX = std::max(maxX, x);
                if (x < b.x - b.width / 2 - 1 || x > b.x + b.width / 2 + 1 || y < b.y - b.height / 2 - 1 ||
                    y > b.y + b.height / 2 + 1)
                    ++outside;
            }
    EXPECT_EQ(outside, 0);
    EXPECT_GT(maxX - minX, b.width * 0.8);

    t->setText("");
    EXPECT_EQ(t->width(), 0);
}

TEST_F(DisplayTree, CirclesAreRoundWithSoftEdges) {
    auto c = engine::newCircle(nullptr, 300, 300, 100);
    c->setFill({255, 255, 255});
    EXPECT_TRUE(near(pixel(300, 300), {255, 255, 255}));
    EXPECT_TRUE(near(pixel(300 + 97, 300), {255, 255, 255}));
    EXPECT_TRUE(near(pixel(300 + 75, 300 + 75), black)) << "the corner of its box is outside the circle";
    // The rim is blended, not stepped: some pixel along the edge is between black and white.
    bool soft = false;
    for (int x = 395; x <= 405; ++x) {
        const double r = pixel(x, 300).r;
        soft |= r > 20 && r < 235;
    }
    EXPECT_TRUE(soft);
}

} // namespace
} // namespace velmi::test
