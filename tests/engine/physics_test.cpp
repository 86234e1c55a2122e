#include "engine/physics.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <string>
#include <vector>

namespace {

using engine::Body;
using engine::BodyPtr;
using engine::BodyType;
using engine::Fixture;
using engine::PhysicsWorld;
using engine::Vec2;

constexpr double scale = 30;

std::shared_ptr<engine::Group> piece(double x, double y) {
    auto object = std::make_shared<engine::Group>();
    object->x = x;
    object->y = y;
    return object;
}

// A floor whose top is at y = 600.
BodyPtr addFloor(PhysicsWorld& world, double thickness = 20) {
    return world.addBody(595, 600 + thickness / 2, BodyType::Static, {Fixture::rectangle(1190, thickness)});
}

void run(PhysicsWorld& world, int steps) {
    for (int i = 0; i < steps; ++i)
        world.step();
}

// Corners on a circle, turned half a side so that a flat side faces down.
std::vector<Vec2> regularPolygon(int corners, double radius) {
    std::vector<Vec2> points;
    for (int i = 0; i < corners; ++i) {
        double a = 2 * std::numbers::pi * (i + 0.5) / corners;
        points.push_back({radius * std::cos(a), radius * std::sin(a)});
    }
    return points;
}

TEST(Physics, BodiesFallAndComeToRestOnTheFloorWithoutPassingThrough) {
    struct Case {
        const char* what;
        Fixture shape;
        double restingHalfHeight; // centre above the floor at rest
        double startSpeed;        // downward, pixels per second
        bool bullet;
        double floorThickness;
    };
    const std::vector<Case> cases = {
        {"circle dropped", Fixture::circle(40), 40, 0, false, 20},
        {"hexagon dropped", Fixture::polygon({{22, -37}, {42, 0}, {22, 37}, {-22, 37}, {-42, 0}, {-22, -37}}),
         37, 0, false, 20},
        {"twelve corners", Fixture::polygon(regularPolygon(12, 40)), 40 * std::cos(std::numbers::pi / 12), 0,
         false, 20},
        {"small circle at bullet speed onto a thin floor", Fixture::circle(8), 8, 30000, true, 5},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        PhysicsWorld world({{0, 9.8}, scale, 8, 8});
        addFloor(world, c.floorThickness);
        auto object = piece(400, 300);
        BodyPtr body = world.addBody(object, BodyType::Dynamic, {c.shape});
        body->setBullet(c.bullet);
        body->setLinearVelocity(0, c.startSpeed);
        bool everBelow = false;
        for (int i = 0; i < 300; ++i) {
            world.step();
            everBelow = everBelow || body->position().y > 600;
        }
        EXPECT_FALSE(everBelow);
        EXPECT_NEAR(body->position().y, 600 - c.restingHalfHeight, 1.5);
        EXPECT_NEAR(body->linearVelocity().y, 0, 1);
        // The body carries its display object.
        EXPECT_DOUBLE_EQ(object->y, body->position().y);
        EXPECT_DOUBLE_EQ(object->x, body->position().x);
    }
}

TEST(Physics, BulletsDoNotPassThroughThinMovingBodies) {
    // A fast pellet fired at a thin floating plate: only continuous collision catches it between two steps.
    auto fire = [](bool bullet) {
        PhysicsWorld world({{0, 0}, scale, 8, 3});
        BodyPtr plate = world.addBody(600, 300, BodyType::Dynamic, {Fixture::rectangle(4, 300)});
        BodyPtr pellet = world.addBody(200, 300, BodyType::Dynamic, {Fixture::circle(3)});
        pellet->setBullet(bullet);
        pellet->setLinearVelocity(20000, 0);
        run(world, 10);
        return pellet->position().x < plate->position().x;
    };
    EXPECT_TRUE(fire(true));
    EXPECT_FALSE(fire(false)); // the scene is hard enough to tunnel without it
}

TEST(Physics, ABulletThatRestedIsSweptAgainOnceItIsFast) {
    // Resting bullets skip the sweep; the step in which one is flung must sweep it again.
    PhysicsWorld world({{0, 0}, scale, 8, 3});
    BodyPtr plate = world.addBody(600, 300, BodyType::Dynamic, {Fixture::rectangle(4, 300)});
    BodyPtr pellet = world.addBody(200, 300, BodyType::Dynamic, {Fixture::circle(3)});
    pellet->setBullet(true);
    run(world, 30);
    EXPECT_TRUE(pellet->isBullet());
    pellet->setLinearVelocity(20000, 0);
    run(world, 10);
    EXPECT_LT(pellet->position().x, plate->position().x);
}

TEST(Physics, SensorContactNamesBothBodiesAfterTheStep) {
    PhysicsWorld world({{0, 9.8}, scale, 8, 3});
    BodyPtr sensor = world.addBody(400, 400, BodyType::Static, {Fixture::circle(80).asSensor()});
    sensor->tag = std::string("circle");
    BodyPtr piece = world.addBody(400, 250, BodyType::Dynamic, {Fixture::circle(40)});
    piece->tag = 7;

    std::vector<std::string> heard;
    sensor->setContactListener([&](Body& self, Body& other, bool isSensor) {
        ASSERT_NE(self.tagName(), nullptr);
        ASSERT_NE(other.tagNumber(), nullptr);
        heard.push_back(*self.tagName() + " touched " + std::to_string(*other.tagNumber()) +
                        (isSensor ? " (sensor)" : ""));
        // Outside Box2D's step, bodies can be made and removed at once.
        BodyPtr extra = world.addBody(0, 0, BodyType::Static, {Fixture::circle(1)});
        std::size_t before = world.bodyCount();
        extra->removeSelf();
        EXPECT_EQ(world.bodyCount(), before - 1);
    });
    int worldHeard = 0;
    world.addContactListener([&](const engine::ContactBegan& e) {
        ++worldHeard;
        EXPECT_TRUE(e.sensor);
        EXPECT_TRUE((e.a == sensor && e.b == piece) || (e.a == piece && e.b == sensor));
    });
    run(world, 120); // falls through the sensor: one contact began, not one per step
    EXPECT_EQ(heard, std::vector<std::string>{"circle touched 7 (sensor)"});
    EXPECT_EQ(worldHeard, 1);
    EXPECT_GT(piece->position().y, 400 + 80 + 40); // a sensor never holds a body up
}

TEST(Physics, ASensorPlacedOverRestingBodiesHearsOfEachOfThem) {
    // A cleared piece leaves a push sensor among neighbours that have long come to rest.
    PhysicsWorld world({{0, 9.8}, scale, 8, 3});
    addFloor(world);
    std::vector<BodyPtr> resting;
    for (double x : {300.0, 342.0, 384.0})
        resting.push_back(world.addBody(x, 560, BodyType::Dynamic, {Fixture::circle(20)}));
    run(world, 240);
    for (const BodyPtr& b : resting)
        ASSERT_FALSE(b->isAwake());

    BodyPtr sensor = world.addBody(342, 560, BodyType::Static, {Fixture::circle(80).asSensor()});
    int heard = 0;
    sensor->setContactListener([&](Body&, Body& other, bool isSensor) {
        EXPECT_TRUE(isSensor);
        EXPECT_NE(other.type(), BodyType::Static);
        ++heard;
    });
    world.step();
    EXPECT_EQ(heard, 3);
}

TEST(Physics, RemovingBodiesInsideAContactListenerIsSafe) {
    struct Case {
        const char* what;
        bool removeSensor;     // else remove the piece touched
        bool throughTheObject; // remove the display object instead of the body
        int expectedCalls;
    };
    for (Case c : {Case{"sensor removes itself on the first contact", true, false, 1},
                   Case{"each piece touched is removed", false, false, 3},
                   Case{"each piece's picture is removed", false, true, 3}}) {
        SCOPED_TRACE(c.what);
        PhysicsWorld world({{0, 0}, scale, 8, 3});
        BodyPtr sensor = world.addBody(400, 400, BodyType::Static, {Fixture::circle(80).asSensor()});
        std::vector<std::shared_ptr<engine::Group>> pictures;
        for (double x : {380.0, 400.0, 420.0}) {
            pictures.push_back(piece(x, 400));
            world.addBody(pictures.back(), BodyType::Dynamic, {Fixture::circle(10)});
        }
        int calls = 0;
        sensor->setContactListener([&](Body& self, Body& other, bool) {
            ++calls;
            if (c.removeSensor)
                self.removeSelf();
            else if (c.throughTheObject)
                other.object()->removeSelf();
            else
                other.removeSelf();
        });
        world.step(); // all three contacts begin in this one step
        EXPECT_EQ(calls, c.expectedCalls);
        world.step();
        EXPECT_EQ(world.bodyCount(), c.removeSensor ? 3u : 1u);
        EXPECT_EQ(calls, c.expectedCalls);
    }
}

TEST(Physics, AListenerMayEndTheWholeWorld) {
    auto world = std::make_unique<PhysicsWorld>(engine::PhysicsSettings{{0, 0}, scale, 8, 3});
    BodyPtr sensor = world->addBody(400, 400, BodyType::Static, {Fixture::circle(80).asSensor()});
    world->addBody(400, 400, BodyType::Dynamic, {Fixture::circle(10)});
    world->addBody(410, 400, BodyType::Dynamic, {Fixture::circle(10)});
    int calls = 0;
    world->addContactListener([&](const engine::ContactBegan&) {
        ++calls;
        world.reset(); // the level ends and its screen is torn down
    });
    world->step();
    EXPECT_EQ(calls, 1);
    EXPECT_TRUE(sensor->isRemoved());
    sensor->setLinearVelocity(1, 1); // harmless on a body whose world has gone
}

TEST(Physics, SpinIsInDegreesPerSecondClockwise) {
    PhysicsWorld world({{0, 0}, scale, 8, 3});
    auto object = piece(300, 300);
    BodyPtr body = world.addBody(object, BodyType::Dynamic, {Fixture::rectangle(40, 40)});
    body->setAngularVelocity(-90);
    EXPECT_NEAR(body->angularVelocity(), -90, 1e-3);
    run(world, 60);
    EXPECT_NEAR(object->rotation, -90, 0.5);
    // Box2D's angle grows from x toward y; with y down that is clockwise on screen, as display rotation is.
    body->setRotation(90);
    EXPECT_DOUBLE_EQ(object->rotation, body->rotation());
    EXPECT_NEAR(body->rotation(), 90, 1e-4);
}

TEST(Physics, ForcesAndImpulsesUseNewtonsAtContentPoints) {
    PhysicsWorld world({{0, 0}, scale, 8, 3});
    BodyPtr body =
        world.addBody(300, 300, BodyType::Dynamic, {Fixture::rectangle(60, 60).material(5, 0.2, 0)});
    double mass = 5 * (60.0 / scale) * (60.0 / scale);
    EXPECT_NEAR(body->mass(), mass, mass * 1e-4);

    body->applyForce(100, 0, 300, 300); // at the centre: pushes, no spin
    world.step();
    EXPECT_NEAR(body->linearVelocity().x, 100 / mass * PhysicsWorld::stepSeconds * scale, 1e-3);
    EXPECT_NEAR(body->angularVelocity(), 0, 1e-6);
    double afterForce = body->linearVelocity().x;
    world.step(); // a force lasts one step
    EXPECT_NEAR(body->linearVelocity().x, afterForce, 1e-3);

    body->applyLinearImpulse(0, mass, body->position().x + 30, body->position().y); // below-right edge
    EXPECT_NEAR(body->linearVelocity().y, scale, 1e-3);                             // 1 m/s at once
    EXPECT_GT(body->angularVelocity(), 0); // pushed down on the right: turns clockwise
}

TEST(Physics, PolygonsOverEightCornersKeepTheirWholeShape) {
    PhysicsWorld world({{0, 0}, scale, 8, 3});
    for (int corners : {3, 8, 9, 12, 24}) {
        SCOPED_TRACE(corners);
        auto outline = regularPolygon(corners, 60);
        double areaPx = corners * 60.0 * 60.0 * std::sin(2 * std::numbers::pi / corners) / 2;
        BodyPtr body = world.addBody(0, 0, BodyType::Dynamic, {Fixture::polygon(outline)});
        EXPECT_NEAR(body->mass(), areaPx / (scale * scale), areaPx / (scale * scale) * 1e-3);
    }
    // Outlines with nothing inside add no shape instead of stopping Box2D.
    BodyPtr flat =
        world.addBody(0, 0, BodyType::Dynamic,
                      {Fixture::polygon({{0, 0}, {10, 0}, {20, 0}}), Fixture::polygon({{1, 1}, {1, 1}})});
    EXPECT_FALSE(flat->isRemoved());
    world.step();
}

TEST(Physics, BodiesWithSeveralShapesReportOneContactPerBodyPair) {
    PhysicsWorld world({{0, 9.8}, scale, 8, 3});
    BodyPtr floor = addFloor(world);
    // The catching basket: two rims and a bottom.
    BodyPtr basket = world.addBody(595, 500, BodyType::Dynamic,
                                   {Fixture::polygon({{-170, -30}, {-160, -30}, {-120, 30}, {-130, 30}}),
                                    Fixture::polygon({{-120, 30}, {120, 30}, {120, 40}, {-120, 40}}),
                                    Fixture::polygon({{120, 30}, {160, -30}, {170, -30}, {130, 30}})});
    int contacts = 0;
    world.addContactListener([&](const engine::ContactBegan& e) {
        ++contacts;
        EXPECT_FALSE(e.sensor);
    });
    run(world, 120);
    EXPECT_EQ(contacts, 1);
    EXPECT_NEAR(basket->position().y, 600 - 40, 1.5);
}

TEST(Physics, TheGameMovingAnObjectMovesItsBody) {
    PhysicsWorld world({{0, 9.8}, scale, 8, 3});
    addFloor(world);
    auto picture = piece(300, 560);
    BodyPtr basket = world.addBody(picture, BodyType::Kinematic, {Fixture::rectangle(100, 20)});
    basket->setLinearVelocity(600, 0);
    run(world, 30);
    EXPECT_NEAR(picture->x, 600, 1);
    picture->x = 200; // clamped by hand, as the minigame keeps its basket on screen
    picture->rotation = 0;
    world.step();
    EXPECT_NEAR(basket->position().x, 210, 0.5);

    // An object placed after its body was made (a piece dropped in from above) takes its body along.
    auto dropped = piece(0, 0);
    BodyPtr body = world.addBody(dropped, BodyType::Dynamic, {Fixture::circle(20)});
    dropped->x = 800;
    dropped->y = -300;
    world.step();
    EXPECT_NEAR(body->position().x, 800, 0.01);
    EXPECT_LT(body->position().y, -290);

    // Taking the object off the screen takes the body out of the world.
    auto parent = std::make_shared<engine::Group>();
    parent->insert(dropped);
    std::size_t before = world.bodyCount();
    dropped->removeSelf();
    world.step();
    EXPECT_TRUE(body->isRemoved());
    EXPECT_EQ(world.bodyCount(), before - 1);
}

TEST(Physics, APausedWorldStandsStill) {
    PhysicsWorld world({{0, 9.8}, scale, 8, 3});
    BodyPtr body = world.addBody(300, 100, BodyType::Dynamic, {Fixture::circle(20)});
    world.pause();
    Vec2 before = body->position();
    run(world, 30);
    EXPECT_EQ(body->position().y, before.y);
    world.resume();
    run(world, 30);
    EXPECT_GT(body->position().y, 100);
}

TEST(Physics, ASolidBodyMadeSensorLetsWhatRestsOnItFallThrough) {
    PhysicsWorld world({{0, 9.8}, scale, 8, 3});
    BodyPtr shelf = world.addBody(400, 400, BodyType::Kinematic, {Fixture::rectangle(300, 20)});
    BodyPtr ball = world.addBody(400, 300, BodyType::Dynamic, {Fixture::circle(20)});
    run(world, 180); // long enough for the ball to fall asleep on the shelf
    EXPECT_FALSE(ball->isAwake());
    EXPECT_NEAR(ball->position().y, 400 - 10 - 20, 1.5);
    shelf->setSensor(true);
    EXPECT_TRUE(shelf->isSensor());
    run(world, 60);
    EXPECT_GT(ball->position().y, 450);
}

} // namespace
