#pragma once
// Rigid-body physics for the game's pieces, on Box2D. Everything the game passes is in content units:
// positions and shapes in pixels (y down), velocities in pixels per second, rotation in degrees clockwise and
// spin in degrees per second. Gravity is in metres per second squared, and forces and impulses in newtons and
// newton-seconds of the world's metre scale (density is kilograms per square metre).
//
// A body may carry a display object. After each step the body writes its position and rotation into the
// object; before each step an object the game has moved or turned by hand takes its body with it. Removing
// the object from the screen removes its body. The object's x and y are those of its parent group, so the
// groups that hold physics objects stay at the origin, unscaled and unturned.
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <unordered_map>
#include <variant>
#include <vector>

#include "engine/display.h"
#include "engine/runtime.h"

class b2Body;
class b2World;

namespace engine {

enum class BodyType { Static, Dynamic, Kinematic };

// One shape of a body, in pixels relative to the body's centre.
struct Fixture {
    enum class Shape { Circle, Polygon };
    Shape shape = Shape::Circle;
    double radius = 0;          // circles
    Vec2 centre;                // circles
    std::vector<Vec2> vertices; // polygons: convex, in order; more than 8 are split into convex pieces
    double density = 1, friction = 0.2, bounce = 0;
    bool sensor = false; // reports contacts, never collides

    static Fixture circle(double radius, Vec2 centre = {});
    static Fixture polygon(std::vector<Vec2> vertices);
    static Fixture rectangle(double width, double height, Vec2 centre = {});
    Fixture& material(double density, double friction, double bounce);
    Fixture& asSensor(bool on = true);
};

// A game's own mark on a body ("circle", a piece number).
using BodyTag = std::variant<std::monostate, int, std::string>;

class PhysicsWorld;
class Body;
using BodyPtr = std::shared_ptr<Body>;

// A contact that began during the last step: `other` is the body touched, `sensor` whether either of the two
// shapes is a sensor.
using BodyContactListener = std::function<void(Body& self, Body& other, bool sensor)>;

struct ContactBegan {
    BodyPtr a, b;
    bool sensor = false;
};
using ContactListener = std::function<void(const ContactBegan&)>;

class Body : public std::enable_shared_from_this<Body> {
  public:
    ~Body();
    Body(const Body&) = delete;
    Body& operator=(const Body&) = delete;

    BodyTag tag;
    const std::string* tagName() const { return std::get_if<std::string>(&tag); }
    const int* tagNumber() const { return std::get_if<int>(&tag); }

    // Gone from the world (removed, its object removed from the screen, or the world ended): every call
    // below then does nothing and answers zero.
    bool isRemoved() const { return body_ == nullptr; }
    void removeSelf();

    const ObjectPtr& object() const { return object_; }
    BodyType type() const;
    void setType(BodyType type);

    Vec2 position() const;
    void setPosition(double x, double y);
    double rotation() const; // degrees clockwise
    void setRotation(double degrees);

    Vec2 linearVelocity() const; // pixels per second
    void setLinearVelocity(double vx, double vy);
    double angularVelocity() const; // degrees per second, clockwise
    void setAngularVelocity(double degreesPerSecond);
    void setLinearDamping(double damping);
    void setAngularDamping(double damping);
    void setGravityScale(double scale);

    // A force (newtons) acting at a content point for the next step; an impulse changes the speed at once.
    void applyForce(double fx, double fy, double atX, double atY);
    void applyLinearImpulse(double ix, double iy, double atX, double atY);
    void applyTorque(double newtonMetres);
    void applyAngularImpulse(double impulse);

    void setAwake(bool awake);
    bool isAwake() const;
    // Continuous collision against other moving bodies, so fast pieces do not pass through each other.
    // Box2D's sweep is only run on the steps where the body moves more than a quarter of its own inner
    // radius: slower than that nothing can pass through anything, and a pile of resting bullets would
    // otherwise spend the whole frame sweeping contacts that cannot tunnel.
    void setBullet(bool bullet);
    bool isBullet() const;
    // Every shape of the body becomes a sensor (or solid again): it keeps reporting contacts but lets bodies
    // pass.
    void setSensor(bool sensor);
    bool isSensor() const;
    // A disabled body takes no part in the world until enabled again.
    void setEnabled(bool enabled);
    bool isEnabled() const;
    void setFixedRotation(bool fixed);
    double mass() const; // kilograms

    // Called after the step in which this body began touching another one.
    void setContactListener(BodyContactListener listener) { contact_ = std::move(listener); }

    PhysicsWorld* world() const { return world_; }

  private:
    friend class PhysicsWorld;
    Body(PhysicsWorld* world, ObjectPtr object) : object_(std::move(object)), world_(world) {}
    void writeObject();
    void followObject();
    void sweepIfFast(double stepSeconds);

    ObjectPtr object_;
    PhysicsWorld* world_;
    b2Body* body_ = nullptr;
    BodyContactListener contact_;
    bool bullet_ = false;
    double innerRadius_ = 0; // metres: the largest circle about the centre that the shapes cover
    // What the body last wrote into its object, to tell the game's own moves from ours.
    double writtenX_ = 0, writtenY_ = 0, writtenRotation_ = 0;
};

struct PhysicsSettings {
    Vec2 gravity{0, 9.8}; // metres per second squared, y down
    double pixelsPerMetre = 30;
    int velocityIterations = 8;
    int positionIterations = 3;
};

class PhysicsWorld {
  public:
    // While a runtime is running the world steps once a frame in its physics phase; without one (tools,
    // benchmarks) the owner calls step().
    explicit PhysicsWorld(PhysicsSettings settings = {});
    ~PhysicsWorld(); // every body is removed
    PhysicsWorld(const PhysicsWorld&) = delete;
    PhysicsWorld& operator=(const PhysicsWorld&) = delete;

    static constexpr double stepSeconds = 1.0 / 60.0;

    void setGravity(double gx, double gy);
    Vec2 gravity() const;
    double pixelsPerMetre() const { return scale_; }
    void setPositionIterations(int iterations) { settings_.positionIterations = iterations; }
    void setVelocityIterations(int iterations) { settings_.velocityIterations = iterations; }

    void pause() { paused_ = true; }
    void resume() { paused_ = false; }
    bool isPaused() const { return paused_; }

    // A body at the object's position and rotation, carrying it.
    BodyPtr addBody(ObjectPtr object, BodyType type, const std::vector<Fixture>& fixtures);
    // A body with no picture (walls, sensors).
    BodyPtr addBody(double x, double y, BodyType type, const std::vector<Fixture>& fixtures);
    // Safe at any time: inside the step it waits for the step's end; a removed body reports no further
    // contact.
    void removeBody(Body& body);
    std::size_t bodyCount() const { return bodies_.size(); }

    ListenerId addContactListener(ContactListener listener);
    void removeContactListener(ListenerId id);

    // One step of 1/60 s (nothing while paused): objects moved by the game move their bodies, the world
    // steps, bodies carry their objects, then the contacts that began are delivered.
    void step();

  private:
    friend class Body;
    class ContactRecorder;
    struct PairKey {
        Body* a;
        Body* b;
        bool operator==(const PairKey&) const = default;
    };
    struct PairHash {
        std::size_t operator()(const PairKey& k) const;
    };

    BodyPtr makeBody(ObjectPtr object, double x, double y, double rotation, BodyType type,
                     const std::vector<Fixture>& fixtures);
    void destroyNow(Body& body);
    void wakeBodiesUnderSensors(b2Body& body);
    void deliverContacts();
    bool alive(const Body& body) const;

    PhysicsSettings settings_;
    double scale_;
    std::unique_ptr<b2World> world_;
    std::unique_ptr<ContactRecorder> recorder_;
    std::vector<BodyPtr> bodies_;
    std::unordered_map<Body*, std::size_t> index_; // position in bodies_
    std::vector<Body*> pendingRemoval_;
    std::unordered_map<PairKey, int, PairHash> touching_; // fixture pairs touching, per body pair
    std::vector<ContactBegan> began_;
    std::vector<std::pair<ListenerId, ContactListener>> listeners_;
    ListenerId nextListener_ = 1;
    bool paused_ = false;
    std::shared_ptr<bool> life_; // lets contact delivery notice that a listener ended the world
    ListenerId phaseHook_ = 0, shutdownHook_ = 0;
};

} // namespace engine
