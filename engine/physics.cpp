/*
 * Wraps a Box2D world so that the game works in pixels and degrees while the simulation runs in
 * metres and radians. Each step first carries the game's own changes from the screen objects to
 * their bodies, then lets Box2D move them, then writes the results back to the objects. Contacts
 * are only recorded while Box2D is stepping and are delivered to listeners afterwards, when the
 * world is unlocked and bodies can be created or destroyed. A Body may outlive its world or its
 * removal: its Box2D pointer is then null, and its methods do nothing or return a neutral value.
 */
#include "engine/physics.h"

#include <box2d/box2d.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <numbers>

namespace engine {

namespace {

constexpr double degreesPerRadian = 180.0 / std::numbers::pi;

b2BodyType toBox2d(BodyType type) {
    switch (type) {
    case BodyType::Static:
        return b2_staticBody;
    case BodyType::Kinematic:
        return b2_kinematicBody;
    case BodyType::Dynamic:
        break;
    }
    return b2_dynamicBody;
}

// Twice the signed area of the triangle o, a, b; the sign tells which way the path turns at a. For
// (0,0), (1,0), (1,1) it is 1, and for the same corners in reverse order -1.
double cross(Vec2 o, Vec2 a, Vec2 b) {
    return (a.x - o.x) * (b.y - o.y) - (a.y - o.y) * (b.x - o.x);
}

// Shoelace formula; the absolute value makes the result the same for both winding orders. A unit
// square sums to 2 and gives 1.
double area(const std::vector<Vec2>& p) {
    double twice = 0;
    for (size_t i = 0; i < p.size(); ++i) {
        const Vec2& a = p[i];
        const Vec2& b = p[(i + 1) % p.size()];
        twice += a.x * b.y - b.x * a.y;
    }
    return std::abs(twice) / 2;
}

// Every corner turns the same way (straight runs allowed).
bool isConvex(const std::vector<Vec2>& p) {
    // Turns within 1e-9 of zero count as straight and set no direction. If all corners are
    // straight the sign stays 0 and the outline is refused, since it encloses nothing.
    int sign = 0;
    for (size_t i = 0; i < p.size(); ++i) {
        double turn = cross(p[i], p[(i + 1) % p.size()], p[(i + 2) % p.size()]);
        int s = turn > 1e-9 ? 1 : turn < -1e-9 ? -1 : 0;
        if (s == 0) continue;
        if (sign != 0 && s != sign) return false;
        sign = s;
    }
    return sign != 0;
}

// Box2D takes convex pieces of at most 8 corners. A larger (or not quite convex) outline becomes a fan from
// its first corner: each piece grows while it stays convex and small enough, and the next one starts on its
// last edge, so the pieces tile the outline without gaps.
std::vector<std::vector<Vec2>> convexPieces(std::vector<Vec2> outline, double minGap) {
    std::vector<Vec2> points;
    for (const Vec2& v : outline) {
        if (!points.empty() && std::hypot(v.x - points.back().x, v.y - points.back().y) < minGap) continue;
        points.push_back(v);
    }
    // The outline is closed, so its last corner can also lie too near the first. The last one goes
    // and the first stays, as the fan starts from it.
    while (points.size() > 1 &&
           std::hypot(points.front().x - points.back().x, points.front().y - points.back().y) < minGap)
        points.pop_back();

    std::vector<std::vector<Vec2>> pieces;
    if (points.size() < 3) return pieces;
    if (points.size() <= b2_maxPolygonVertices && isConvex(points)) {
        pieces.push_back(points);
        return pieces;
    }
    // A convex outline of 10 corners gives two pieces: corners 0 to 7, which reaches the limit of
    // 8, then 0, 7, 8, 9. Both have the edge from 0 to 7, so no gap is left between them.
    size_t i = 1;
    while (i + 1 < points.size()) {
        std::vector<Vec2> piece{points[0], points[i], points[i + 1]};
        size_t j = i + 1;
        while (j + 1 < points.size() && piece.size() < b2_maxPolygonVertices) {
            piece.push_back(points[j + 1]);
            if (!isConvex(piece)) {
                piece.pop_back();
                break;
            }
            ++j;
        }
        pieces.push_back(std::move(piece));
        // j is the last corner taken, and it begins the next piece. It is at least i + 1, so the
        // loop always moves on.
        i = j;
    }
    return pieces;
}

} // namespace

// ---- Fixture ----

Fixture Fixture::circle(double radius, Vec2 centre) {
    Fixture f;
    f.shape = Shape::Circle;
    f.radius = radius;
    f.centre = centre;
    return f;
}

Fixture Fixture::polygon(std::vector<Vec2> vertices) {
    Fixture f;
    f.shape = Shape::Polygon;
    f.vertices = std::move(vertices);
    return f;
}

// c is the offset of the rectangle's middle from the body's position, in pixels. A 40 by 20
// rectangle about (0,0) has corners from (-20,-10) to (20,10).
Fixture Fixture::rectangle(double width, double height, Vec2 c) {
    double hw = width / 2, hh = height / 2;
    return polygon({{c.x - hw, c.y - hh}, {c.x + hw, c.y - hh}, {c.x + hw, c.y + hh}, {c.x - hw, c.y + hh}});
}

// Returns the fixture itself, like asSensor, so that calls can be chained onto circle, polygon or
// rectangle.
Fixture& Fixture::material(double d, double f, double b) {
    density = d;
    friction = f;
    bounce = b;
    return *this;
}

Fixture& Fixture::asSensor(bool on) {
    sensor = on;
    return *this;
}

// ---- contact bookkeeping inside the step ----

class PhysicsWorld::ContactRecorder : public b2ContactListener {
  public:
    explicit ContactRecorder(PhysicsWorld& world) : world_(world) {}

    // Box2D calls this with its world locked, so no game code runs from here: the pair is counted
    // and the event is queued for deliverContacts.
    void BeginContact(b2Contact* contact) override {
        Body* a = bodyOf(contact->GetFixtureA());
        Body* b = bodyOf(contact->GetFixtureB());
        if (!a || !b || a == b) return;
        // Bodies of several shapes touch through several shape pairs; the game hears of the first only.
        if (++world_.touching_[key(a, b)] != 1) return;
        bool sensor = contact->GetFixtureA()->IsSensor() || contact->GetFixtureB()->IsSensor();
        // The shared pointers keep both bodies alive until delivery, even if they are removed from
        // the world before that.
        world_.began_.push_back({a->shared_from_this(), b->shared_from_this(), sensor});
    }

    // Undoes one count of BeginContact. The entry goes when the last shape pair parts, so the next
    // touch counts as a first one again.
    void EndContact(b2Contact* contact) override {
        Body* a = bodyOf(contact->GetFixtureA());
        Body* b = bodyOf(contact->GetFixtureB());
        if (!a || !b || a == b) return;
        auto it = world_.touching_.find(key(a, b));
        if (it != world_.touching_.end() && --it->second <= 0) world_.touching_.erase(it);
    }

  private:
    static Body* bodyOf(b2Fixture* fixture) {
        return reinterpret_cast<Body*>(fixture->GetBody()->GetUserData().pointer);
    }
    // Ordered by address, so the two bodies give the same key whichever of them Box2D names first.
    static PairKey key(Body* a, Body* b) { return a < b ? PairKey{a, b} : PairKey{b, a}; }
    PhysicsWorld& world_;
};

std::size_t PhysicsWorld::PairHash::operator()(const PairKey& k) const {
    auto h = std::hash<const void*>{};
    return h(k.a) * 31 + h(k.b);
}

// ---- PhysicsWorld ----

PhysicsWorld::PhysicsWorld(PhysicsSettings settings)
    : settings_(settings), scale_(settings.pixelsPerMetre > 0 ? settings.pixelsPerMetre : 30),
      world_(std::make_unique<b2World>(
          b2Vec2(static_cast<float>(settings.gravity.x), static_cast<float>(settings.gravity.y)))),
      recorder_(std::make_unique<ContactRecorder>(*this)), life_(std::make_shared<bool>(true)) {
    world_->SetContactListener(recorder_.get());
    // The hook ignores its argument, because step() advances by the fixed stepSeconds. At shutdown
    // both ids are set to 0, which keeps the destructor from removing hooks afterwards.
    if (hasRuntime()) {
        Runtime& rt = runtime();
        phaseHook_ = rt.addPhaseHook(Phase::Physics, [this](double) { step(); });
        shutdownHook_ = rt.addShutdownHook([this] { phaseHook_ = shutdownHook_ = 0; });
    }
}

PhysicsWorld::~PhysicsWorld() {
    if (hasRuntime()) {
        if (phaseHook_) runtime().removePhaseHook(phaseHook_);
        if (shutdownHook_) runtime().removeShutdownHook(shutdownHook_);
    }
    world_->SetContactListener(nullptr);
    // The game may still hold some of these bodies. Clearing their pointers turns later calls on
    // them into no-ops instead of reaching into a world that is gone.
    for (const BodyPtr& body : bodies_) {
        body->body_ = nullptr;
        body->world_ = nullptr;
    }
}

// Gravity goes to Box2D unscaled, so it is in metres per second squared and not in pixels.
void PhysicsWorld::setGravity(double gx, double gy) {
    world_->SetGravity(b2Vec2(static_cast<float>(gx), static_cast<float>(gy)));
}

Vec2 PhysicsWorld::gravity() const {
    b2Vec2 g = world_->GetGravity();
    return {g.x, g.y};
}

BodyPtr PhysicsWorld::addBody(ObjectPtr object, BodyType type, const std::vector<Fixture>& fixtures) {
    // The position is read before the object is moved into makeBody. Without an object the body
    // starts at the origin, unrotated.
    double x = object ? object->x : 0, y = object ? object->y : 0, r = object ? object->rotation : 0;
    return makeBody(std::move(object), x, y, r, type, fixtures);
}

BodyPtr PhysicsWorld::addBody(double x, double y, BodyType type, const std::vector<Fixture>& fixtures) {
    return makeBody(nullptr, x, y, 0, type, fixtures);
}

namespace {

// The radius of the largest circle about the body's centre that one of its shapes covers whole (0 when none
// does, as for an outline split into a fan): how far the body can move in a step without anything passing
// through it.
double innerRadius(const b2Body& body) {
    double best = 0;
    for (const b2Fixture* f = body.GetFixtureList(); f; f = f->GetNext()) {
        if (f->IsSensor()) continue;
        double covered = 0;
        if (f->GetType() == b2Shape::e_circle) {
            const auto* c = static_cast<const b2CircleShape*>(f->GetShape());
            // A circle of radius 0.5 whose middle lies 0.2 from the body's centre covers 0.3
            // around that centre. If the centre is outside the circle the result is negative, and
            // the maximum below drops it.
            covered = c->m_radius - c->m_p.Length();
        } else if (f->GetType() == b2Shape::e_polygon) {
            const auto* p = static_cast<const b2PolygonShape*>(f->GetShape());
            // For a polygon, normal times vertex is the distance from the body's centre to that
            // edge's line, and the nearest edge sets the limit: a centred box of 2 by 1 metres
            // gives 0.5.
            covered = std::numeric_limits<double>::max();
            for (int32 i = 0; i < p->m_count; ++i)
                covered = std::min<double>(covered, b2Dot(p->m_normals[i], p->m_vertices[i]));
        }
        best = std::max(best, covered);
    }
    return best;
}

} // namespace

BodyPtr PhysicsWorld::makeBody(ObjectPtr object, double x, double y, double rotation, BodyType type,
                               const std::vector<Fixture>& fixtures) {
    BodyPtr body(new Body(this, std::move(object)));
    b2BodyDef def;
    def.type = toBox2d(type);
    def.position.Set(static_cast<float>(x / scale_), static_cast<float>(y / scale_));
    def.angle = static_cast<float>(rotation / degreesPerRadian);
    // The way back from a Box2D body to ours, read by the contact recorder. The raw pointer stays
    // valid because bodies_ holds a reference for as long as the Box2D body exists.
    def.userData.pointer = reinterpret_cast<uintptr_t>(body.get());
    body->body_ = world_->CreateBody(&def);

    const double minGap = b2_linearSlop * scale_; // closer corners would be welded by Box2D
    for (const Fixture& f : fixtures) {
        b2FixtureDef fd;
        fd.density = static_cast<float>(f.density);
        fd.friction = static_cast<float>(f.friction);
        fd.restitution = static_cast<float>(f.bounce);
        fd.isSensor = f.sensor;
        if (f.shape == Fixture::Shape::Circle) {
            // Written as a negation so that NaN is skipped along with zero and negative radii.
            if (!(f.radius > 0)) continue;
            b2CircleShape circle;
            circle.m_radius = static_cast<float>(f.radius / scale_);
            circle.m_p.Set(static_cast<float>(f.centre.x / scale_), static_cast<float>(f.centre.y / scale_));
            // CreateFixture copies the shape, so pointing at a local variable is enough.
            fd.shape = &circle;
            body->body_->CreateFixture(&fd);
            continue;
        }
        for (const std::vector<Vec2>& piece : convexPieces(f.vertices, minGap)) {
            // A sliver with no area would stop Box2D; it adds nothing to the shape anyway.
            if (area(piece) < minGap * minGap) continue;
            // convexPieces gives at most this many corners for a piece, so the array cannot
            // overflow.
            b2Vec2 points[b2_maxPolygonVertices];
            for (size_t i = 0; i < piece.size(); ++i)
                points[i].Set(static_cast<float>(piece[i].x / scale_),
                              static_cast<float>(piece[i].y / scale_));
            b2PolygonShape polygon;
            polygon.Set(points, static_cast<int32>(piece.size()));
            fd.shape = &polygon;
            body->body_->CreateFixture(&fd);
        }
    }
    // Needs all the fixtures in place, as does the waking below.
    body->innerRadius_ = innerRadius(*body->body_);
    wakeBodiesUnderSensors(*body->body_);
    // Puts the float-rounded position into the object and remembers it, so that the first
    // followObject does not take the rounding for a move made by the game.
    body->writeObject();
    index_[body.get()] = bodies_.size();
    bodies_.push_back(body);
    return body;
}

void PhysicsWorld::removeBody(Body& body) {
    if (body.isRemoved() || body.world_ != this) return;
    // Box2D forbids destroying bodies while it steps, so the body waits for the end of step(). It
    // stays in bodies_ until then, which keeps the raw pointer valid; the search prevents a double
    // entry.
    if (world_->IsLocked()) {
        if (std::find(pendingRemoval_.begin(), pendingRemoval_.end(), &body) == pendingRemoval_.end())
            pendingRemoval_.push_back(&body);
        return;
    }
    destroyNow(body);
}

void PhysicsWorld::destroyNow(Body& body) {
    if (body.isRemoved()) return;
    world_->DestroyBody(body.body_); // ends its contacts, which keeps the touching counts right
    body.body_ = nullptr;
    body.world_ = nullptr;
    auto it = index_.find(&body);
    if (it == index_.end()) return;
    std::size_t at = it->second;
    index_.erase(it);
    BodyPtr keep = bodies_[at]; // the caller may hold the last other reference through `body`
    // The last body fills the gap, so removal needs no shifting but changes the order: with five
    // bodies, removing number 1 puts number 4 in its place. index_ has to follow the move.
    if (at + 1 != bodies_.size()) {
        bodies_[at] = std::move(bodies_.back());
        index_[bodies_[at].get()] = at;
    }
    bodies_.pop_back();
}

// Box2D only notices a contact when one of the two bodies is awake. A sensor placed over pieces that have
// come to rest would never hear of them, so they are woken to be seen.
void PhysicsWorld::wakeBodiesUnderSensors(b2Body& body) {
    struct Waker : b2QueryCallback {
        b2Body* self;
        bool ReportFixture(b2Fixture* fixture) override {
            if (fixture->GetBody() != self) fixture->GetBody()->SetAwake(true);
            // True tells Box2D to go on with the query, so all fixtures in the box are seen. The
            // query goes by bounding boxes and may also wake close neighbours that do not touch.
            return true;
        }
    } waker;
    waker.self = &body;
    for (b2Fixture* f = body.GetFixtureList(); f; f = f->GetNext()) {
        if (!f->IsSensor()) continue;
        for (int32 child = 0; child < f->GetShape()->GetChildCount(); ++child)
            world_->QueryAABB(&waker, f->GetAABB(child));
    }
}

// A body whose screen object was removed counts as gone at once, although it is destroyed only at
// the next step.
bool PhysicsWorld::alive(const Body& body) const {
    return !body.isRemoved() && !(body.object_ && body.object_->isRemoved());
}

ListenerId PhysicsWorld::addContactListener(ContactListener listener) {
    listeners_.emplace_back(nextListener_, std::move(listener));
    return nextListener_++;
}

void PhysicsWorld::removeContactListener(ListenerId id) {
    std::erase_if(listeners_, [id](const auto& entry) { return entry.first == id; });
}

void PhysicsWorld::step() {
    if (paused_) return;
    // An object taken off the screen takes its body with it; one moved by the game moves its body.
    for (std::size_t i = bodies_.size(); i-- > 0;) {
        if (i >= bodies_.size()) continue;
        Body& body = *bodies_[i];
        if (body.object_ && body.object_->isRemoved())
            destroyNow(body);
        else
            body.followObject();
    }

    // Has to come before the step, as it decides from the current velocity how Box2D will treat
    // the body during it.
    for (const BodyPtr& body : bodies_)
        body->sweepIfFast(stepSeconds);
    world_->Step(static_cast<float>(stepSeconds), settings_.velocityIterations, settings_.positionIterations);

    // The world is unlocked again, so removals asked for during the step can be carried out,
    // before any object is written.
    for (Body* body : pendingRemoval_)
        destroyNow(*body);
    pendingRemoval_.clear();
    // The solver does not move static bodies, so their objects already have the right place.
    for (const BodyPtr& body : bodies_)
        if (body->body_->GetType() != b2_staticBody) body->writeObject();
    // Comes last, so that listeners see objects at their new positions and may change the world
    // freely.
    deliverContacts();
}

void PhysicsWorld::deliverContacts() {
    if (began_.empty()) return;
    std::vector<ContactBegan> events;
    // Taken out of the member first, so the list being walked cannot change under a listener.
    events.swap(began_);
    std::weak_ptr<bool> life = life_; // a listener may end the world itself (a screen torn down)
    for (const ContactBegan& e : events) {
        // Checked again before each call, because an earlier listener may have removed one of the
        // two bodies.
        if (!alive(*e.a) || !alive(*e.b)) continue;
        if (e.a->contact_) {
            // A copy, since the listener may replace or clear itself on the body while it runs.
            BodyContactListener call = e.a->contact_;
            call(*e.a, *e.b, e.sensor);
            // With the world destroyed no member may be touched any more, so the only way on is
            // out.
            if (life.expired()) return;
        }
        if (!alive(*e.a) || !alive(*e.b)) continue;
        if (e.b->contact_) {
            BodyContactListener call = e.b->contact_;
            call(*e.b, *e.a, e.sensor);
            if (life.expired()) return;
        }
        if (listeners_.empty()) continue;
        // Walking a copy lets listeners add or remove others. One added now hears from the next
        // contact on; one removed now is caught by the lookup below and not called.
        auto snapshot = listeners_;
        for (auto& [id, listener] : snapshot) {
            if (!alive(*e.a) || !alive(*e.b)) break;
            bool stillThere = std::any_of(listeners_.begin(), listeners_.end(),
                                          [id = id](const auto& entry) { return entry.first == id; });
            if (!stillThere) continue;
            listener(e);
            if (life.expired()) return;
        }
    }
}

// ---- Body ----

Body::~Body() = default;

void Body::removeSelf() {
    if (world_) world_->removeBody(*this);
}

// The written values are kept beside the object's own, which is how followObject tells a move by
// the game from one by the simulation. At 30 pixels a metre, 2.5 metres becomes 75.
void Body::writeObject() {
    if (!object_ || !body_) return;
    const double scale = world_->scale_;
    const b2Vec2& p = body_->GetPosition();
    object_->x = writtenX_ = p.x * scale;
    object_->y = writtenY_ = p.y * scale;
    object_->rotation = writtenRotation_ = body_->GetAngle() * degreesPerRadian;
}

void Body::followObject() {
    if (!object_ || !body_) return;
    // Exact comparison is meant: both sides were last given the same value, so any difference is a
    // change by the game. Without this return, bodies would be woken at each step and could not
    // come to rest.
    if (object_->x == writtenX_ && object_->y == writtenY_ && object_->rotation == writtenRotation_) return;
    const double scale = world_->scale_;
    body_->SetTransform(
        b2Vec2(static_cast<float>(object_->x / scale), static_cast<float>(object_->y / scale)),
        static_cast<float>(object_->rotation / degreesPerRadian));
    body_->SetAwake(true);
    writtenX_ = object_->x;
    writtenY_ = object_->y;
    writtenRotation_ = object_->rotation;
}

// A removed body reports Static.
BodyType Body::type() const {
    if (!body_) return BodyType::Static;
    switch (body_->GetType()) {
    case b2_staticBody:
        return BodyType::Static;
    case b2_kinematicBody:
        return BodyType::Kinematic;
    case b2_dynamicBody:
        break;
    }
    return BodyType::Dynamic;
}

void Body::setType(BodyType type) {
    if (body_) body_->SetType(toBox2d(type));
}

Vec2 Body::position() const {
    if (!body_) return {};
    const b2Vec2& p = body_->GetPosition();
    return {p.x * world_->scale_, p.y * world_->scale_};
}

// Takes pixels and leaves the angle and velocity as they are. The object is written at once, so it
// matches before the next step.
void Body::setPosition(double x, double y) {
    if (!body_) return;
    body_->SetTransform(
        b2Vec2(static_cast<float>(x / world_->scale_), static_cast<float>(y / world_->scale_)),
        body_->GetAngle());
    body_->SetAwake(true);
    writeObject();
}

double Body::rotation() const {
    return body_ ? body_->GetAngle() * degreesPerRadian : 0;
}

void Body::setRotation(double degrees) {
    if (!body_) return;
    body_->SetTransform(body_->GetPosition(), static_cast<float>(degrees / degreesPerRadian));
    body_->SetAwake(true);
    writeObject();
}

// In pixels a second: 2 metres a second at 30 pixels a metre gives 60.
Vec2 Body::linearVelocity() const {
    if (!body_) return {};
    const b2Vec2& v = body_->GetLinearVelocity();
    return {v.x * world_->scale_, v.y * world_->scale_};
}

void Body::setLinearVelocity(double vx, double vy) {
    if (body_)
        body_->SetLinearVelocity(
            b2Vec2(static_cast<float>(vx / world_->scale_), static_cast<float>(vy / world_->scale_)));
}

double Body::angularVelocity() const {
    return body_ ? body_->GetAngularVelocity() * degreesPerRadian : 0;
}

void Body::setAngularVelocity(double degreesPerSecond) {
    if (body_) body_->SetAngularVelocity(static_cast<float>(degreesPerSecond / degreesPerRadian));
}

void Body::setLinearDamping(double damping) {
    if (body_) body_->SetLinearDamping(static_cast<float>(damping));
}

void Body::setAngularDamping(double damping) {
    if (body_) body_->SetAngularDamping(static_cast<float>(damping));
}

void Body::setGravityScale(double scale) {
    if (body_) body_->SetGravityScale(static_cast<float>(scale));
}

// The point is in world pixels and is converted, but the force is passed on in Box2D's own unit,
// newtons. It acts over the next step, while an impulse changes the velocity at once.
void Body::applyForce(double fx, double fy, double atX, double atY) {
    if (!body_) return;
    const double s = world_->scale_;
    body_->ApplyForce(b2Vec2(static_cast<float>(fx), static_cast<float>(fy)),
                      b2Vec2(static_cast<float>(atX / s), static_cast<float>(atY / s)), true);
}

void Body::applyLinearImpulse(double ix, double iy, double atX, double atY) {
    if (!body_) return;
    const double s = world_->scale_;
    body_->ApplyLinearImpulse(b2Vec2(static_cast<float>(ix), static_cast<float>(iy)),
                              b2Vec2(static_cast<float>(atX / s), static_cast<float>(atY / s)), true);
}

void Body::applyTorque(double newtonMetres) {
    if (body_) body_->ApplyTorque(static_cast<float>(newtonMetres), true);
}

void Body::applyAngularImpulse(double impulse) {
    if (body_) body_->ApplyAngularImpulse(static_cast<float>(impulse), true);
}

void Body::setAwake(bool awake) {
    if (body_) body_->SetAwake(awake);
}

bool Body::isAwake() const {
    return body_ && body_->IsAwake();
}

// bullet_ keeps what the game asked for; the flag in Box2D is set anew by sweepIfFast before each
// step. isBullet therefore answers from bullet_.
void Body::setBullet(bool bullet) {
    bullet_ = bullet;
    if (body_) body_->SetBullet(bullet);
}

bool Body::isBullet() const {
    return body_ && bullet_;
}

// Continuous collision is costly, so a bullet gets it only when it could travel more than a
// quarter of its inner radius in one step. With a radius of 0.4 metres the limit is 0.1: at 1/60
// second a step, 9 metres a second covers 0.15 and is swept, 3 covers 0.05 and is not. A radius of
// 0 means it is always swept.
void Body::sweepIfFast(double stepSeconds) {
    if (!bullet_ || !body_ || body_->GetType() != b2_dynamicBody) return;
    const double travel = body_->GetLinearVelocity().Length() * stepSeconds;
    body_->SetBullet(innerRadius_ <= 0 || travel > innerRadius_ / 4);
}

void Body::setSensor(bool sensor) {
    if (!body_) return;
    for (b2Fixture* f = body_->GetFixtureList(); f; f = f->GetNext())
        f->SetSensor(sensor);
    // Bodies resting on this one may be asleep; without a nudge they would float where it was.
    body_->SetAwake(true);
    for (b2ContactEdge* edge = body_->GetContactList(); edge; edge = edge->next)
        edge->other->SetAwake(true);
}

// True only if all shapes are sensors; a body without shapes is none.
bool Body::isSensor() const {
    if (!body_ || !body_->GetFixtureList()) return false;
    for (b2Fixture* f = body_->GetFixtureList(); f; f = f->GetNext())
        if (!f->IsSensor()) return false;
    return true;
}

void Body::setEnabled(bool enabled) {
    // Box2D does not allow this change during a step, so a call made then is dropped, not queued
    // as a removal is.
    if (body_ && !world_->world_->IsLocked()) body_->SetEnabled(enabled);
}

bool Body::isEnabled() const {
    return body_ && body_->IsEnabled();
}

void Body::setFixedRotation(bool fixed) {
    if (body_) body_->SetFixedRotation(fixed);
}

double Body::mass() const {
    return body_ ? body_->GetMass() : 0;
}

} // namespace engine
