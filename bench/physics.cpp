// The level's physics load: a U-shaped container about 1000 x 600 px with 200 pieces (circles and hexagons)
// dropped into it and stepped for ten seconds, through our wrapper (bodies carrying display objects, contacts
// collected) and through Box2D alone, in the same run. The wrapper should cost at most a few percent more.
#include <benchmark/benchmark.h>
#include <box2d/box2d.h>

#include <limits>
#include <memory>
#include <vector>

#include "engine/physics.h"
#include "engine/random.h"

namespace {

constexpr double pixelsPerMetre = 30;
constexpr double gravity = 9.8;
constexpr int velocityIterations = 8;
constexpr int positionIterations = 8;
constexpr int pieces = 200;
constexpr int steps = 600;

struct Drop {
    double x, y;
    bool hexagon;
};

// The same drops for both runs: a loose grid above the container, shapes mixed at random.
std::vector<Drop> drops() {
    engine::Random random(11);
    std::vector<Drop> out;
    for (int i = 0; i < pieces; ++i)
        out.push_back({150 + (i % 20) * 46.0 + random.integer(-3, 3), -600 + (i / 20) * 50.0,
                       random.integer(0, 1) == 1});
    return out;
}

const std::vector<engine::Vec2> hexagon = {{11, -18}, {21, 0}, {11, 18}, {-11, 18}, {-21, 0}, {-11, -18}};
constexpr double circleRadius = 20;

// Walls of the container, as (centre x, centre y, width, height) in pixels.
struct Wall {
    double x, y, w, h;
};
const Wall walls[] = {{600, 620, 1040, 20}, {90, 320, 20, 620}, {1110, 320, 20, 620}};

// Between the side walls and above the floor: where every piece of a settled pile lies.
bool insideContainer(double x, double y) {
    return x > 100 && x < 1100 && y < 610;
}

void wrapper(benchmark::State& state) {
    const auto scene = drops();
    for (auto _ : state) {
        engine::PhysicsWorld world({{0, gravity}, pixelsPerMetre, velocityIterations, positionIterations});
        for (const Wall& w : walls)
            world.addBody(w.x, w.y, engine::BodyType::Static, {engine::Fixture::rectangle(w.w, w.h)});
        std::vector<engine::ObjectPtr> objects;
        for (const Drop& d : scene) {
            auto object = std::make_shared<engine::Group>();
            object->x = d.x;
            object->y = d.y;
            objects.push_back(object);
            auto shape =
                d.hexagon ? engine::Fixture::polygon(hexagon) : engine::Fixture::circle(circleRadius);
            auto body = world.addBody(object, engine::BodyType::Dynamic, {shape.material(5, 0.2, 0.2)});
            body->setBullet(true);
        }
        for (int i = 0; i < steps; ++i)
            world.step();
        double sum = 0;
        int inside = 0;
        for (const auto& object : objects) {
            sum += object->y;
            inside += insideContainer(object->x, object->y);
        }
        state.counters["final_y_sum"] = sum; // equal in both runs when they simulated the same scene
        state.counters["inside"] = inside;   // the pile settled in the container: all of them
    }
    state.SetItemsProcessed(state.iterations() * steps); // items/s = steps per second
}

void rawBox2d(benchmark::State& state) {
    const auto scene = drops();
    const float s = static_cast<float>(pixelsPerMetre);
    for (auto _ : state) {
        b2World world(b2Vec2(0, static_cast<float>(gravity)));
        for (const Wall& w : walls) {
            b2BodyDef def;
            def.position.Set(static_cast<float>(w.x / pixelsPerMetre),
                             static_cast<float>(w.y / pixelsPerMetre));
            b2Body* body = world.CreateBody(&def);
            b2PolygonShape box;
            b2Vec2 corners[4] = {
                {static_cast<float>(-w.w / 2 / pixelsPerMetre),
                 static_cast<float>(-w.h / 2 / pixelsPerMetre)},
                {static_cast<float>(w.w / 2 / pixelsPerMetre), static_cast<float>(-w.h / 2 / pixelsPerMetre)},
                {static_cast<float>(w.w / 2 / pixelsPerMetre), static_cast<float>(w.h / 2 / pixelsPerMetre)},
                {static_cast<float>(-w.w / 2 / pixelsPerMetre),
                 static_cast<float>(w.h / 2 / pixelsPerMetre)}};
            box.Set(corners, 4);
            b2FixtureDef fd;
            fd.shape = &box;
            body->CreateFixture(&fd);
        }
        std::vector<b2Body*> bodies;
        for (const Drop& d : scene) {
            b2BodyDef def;
            def.type = b2_dynamicBody;
            def.bullet = true;
            def.position.Set(static_cast<float>(d.x / pixelsPerMetre),
                             static_cast<float>(d.y / pixelsPerMetre));
            b2Body* body = world.CreateBody(&def);
            b2FixtureDef fd;
            fd.density = 5;
            fd.friction = 0.2f;
            fd.restitution = 0.2f;
            b2CircleShape circle;
            b2PolygonShape polygon;
            if (d.hexagon) {
                b2Vec2 corners[6];
                for (size_t i = 0; i < hexagon.size(); ++i)
                    corners[i].Set(static_cast<float>(hexagon[i].x / pixelsPerMetre),
                                   static_cast<float>(hexagon[i].y / pixelsPerMetre));
                polygon.Set(corners, 6);
                fd.shape = &polygon;
            } else {
                circle.m_radius = static_cast<float>(circleRadius / pixelsPerMetre);
                fd.shape = &circle;
            }
            body->CreateFixture(&fd);
            bodies.push_back(body);
        }
        // The same rule as the wrapper's: a bullet is swept only on steps where it moves more than a quarter
        // of its inner radius, so both runs simulate the same scene.
        std::vector<double> innerRadius;
        for (b2Body* body : bodies) {
            const b2Shape* shape = body->GetFixtureList()->GetShape();
            double inner = shape->m_radius;
            if (shape->GetType() == b2Shape::e_polygon) {
                const auto* p = static_cast<const b2PolygonShape*>(shape);
                inner = std::numeric_limits<double>::max();
                for (int32 k = 0; k < p->m_count; ++k)
                    inner = std::min<double>(inner, b2Dot(p->m_normals[k], p->m_vertices[k]));
            }
            innerRadius.push_back(inner);
        }
        for (int i = 0; i < steps; ++i) {
            for (size_t k = 0; k < bodies.size(); ++k)
                bodies[k]->SetBullet(bodies[k]->GetLinearVelocity().Length() *
                                         engine::PhysicsWorld::stepSeconds >
                                     innerRadius[k] / 4);
            world.Step(static_cast<float>(engine::PhysicsWorld::stepSeconds), velocityIterations,
                       positionIterations);
        }
        double sum = 0;
        int inside = 0;
        for (b2Body* body : bodies) {
            sum += body->GetPosition().y * s;
            inside += insideContainer(body->GetPosition().x * s, body->GetPosition().y * s);
        }
        state.counters["final_y_sum"] = sum;
        state.counters["inside"] = inside;
    }
    state.SetItemsProcessed(state.iterations() * steps); // items/s = steps per second
}

} // namespace

BENCHMARK(rawBox2d)->Unit(benchmark::kMillisecond)->MinTime(2);
BENCHMARK(wrapper)->Unit(benchmark::kMillisecond)->MinTime(2);

BENCHMARK_MAIN();
