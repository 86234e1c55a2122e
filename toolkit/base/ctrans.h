#pragma once
// The game's tween facility. Every animation of every screen is a tween started with `to`; screens stop
// theirs by group name with `cancelGroup`. Every live tween sits in one list, in creation order, so tweens
// can be paused, resumed and cancelled one by one, all together or by group, and shifted in time across a
// suspension of the app.
//
//   ctrans::to(tasto, {{"xScale", 0.9}, {"yScale", 0.9}},
//              {.time = 150, .delay = 1, .transition = "inOutQuad", .group = "animGroup"});
//
// The per-frame update is registered with the runtime only while the list holds tweens.
#include <array>
#include <concepts>
#include <cstddef>
#include <functional>
#include <initializer_list>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "engine/display.h"
#include "engine/easing.h"

namespace velmi::ctrans {

// A call that breaks the facility's contract: "No obj?", "No params?" or "Group cannot be nil".
class Error : public std::runtime_error {
  public:
    using std::runtime_error::runtime_error;
};

struct Record;
using Tween = std::shared_ptr<Record>; // the handle `to` returns; the list holds the same record

// The listener form of a callback: the method named as the entry is called (its `onComplete` for onComplete).
class Listener {
  public:
    virtual ~Listener() = default;
    virtual void onStart(const engine::ObjectPtr&, Record&) {}
    virtual void onComplete(const engine::ObjectPtr&, Record&) {}
    virtual void onRepeat(const engine::ObjectPtr&, Record&) {}
    virtual void onPause(const engine::ObjectPtr&, Record&) {}
    virtual void onResume(const engine::ObjectPtr&, Record&) {}
    virtual void onCancel(const engine::ObjectPtr&, Record&) {}
};

// A callback entry: a function of the target and the record (or of nothing), or a listener object. Either way
// it is held as a listener, a function answering to every entry, so an unset entry costs one pointer.
class Callback {
  public:
    using Function = std::function<void(const engine::ObjectPtr&, Record&)>;

    Callback() = default;
    template <typename F>
    requires std::invocable<F&, const engine::ObjectPtr&, Record&> Callback(F f)
        : listener_(std::make_shared<FunctionListener>(Function(std::move(f)))) {}
    template <typename F>
    requires(std::invocable<F&> && !std::invocable<F&, const engine::ObjectPtr&, Record&>) Callback(F f)
        : Callback([f = std::move(f)](const engine::ObjectPtr&, Record&) mutable { f(); }) {}
    template <std::derived_from<Listener> L>
    Callback(std::shared_ptr<L> listener) : listener_(std::move(listener)) {}

    explicit operator bool() const { return static_cast<bool>(listener_); }
    const std::shared_ptr<Listener>& listener() const { return listener_; }

  private:
    struct FunctionListener : Listener {
        explicit FunctionListener(Function f) : function(std::move(f)) {}
        void onStart(const engine::ObjectPtr& t, Record& r) override { function(t, r); }
        void onComplete(const engine::ObjectPtr& t, Record& r) override { function(t, r); }
        void onRepeat(const engine::ObjectPtr& t, Record& r) override { function(t, r); }
        void onPause(const engine::ObjectPtr& t, Record& r) override { function(t, r); }
        void onResume(const engine::ObjectPtr& t, Record& r) override { function(t, r); }
        void onCancel(const engine::ObjectPtr& t, Record& r) override { function(t, r); }
        Function function;
    };
    std::shared_ptr<Listener> listener_;
};

// An easing as the update calls it: elapsed ms of the run, its duration, 0 and 1, giving the eased progress.
using Easing = engine::Easing;

// The facility's own curves, in the (t, d, start, end) form.
namespace easing {
double linear(double t, double d, double b, double c);
// Out to the end value at half time and back to the start at the end.
double backnforth(double t, double d, double b, double c);
} // namespace easing

// An easing given by name ("linear", "backnforth", "inQuad", "outQuad", "inOutQuad", "outExpo", "inOutExpo")
// or as a function. No name or no function runs linear; so does a name that names no curve, which is also a
// contract error.
class Transition {
  public:
    Transition() = default;
    Transition(const char* name) : Transition(std::string_view(name ? name : "")) {}
    Transition(const std::string& name) : Transition(std::string_view(name)) {}
    Transition(std::string_view name);
    Transition(Easing function) : function_(function ? function : &easing::linear) {}

    Easing function() const { return function_; }

  private:
    Easing function_ = &easing::linear;
};

// The control entries of a tween; the moving properties are given apart.
struct Params {
    double time = 0;  // ms of one run
    double delay = 0; // ms before each run
    Transition transition{};
    bool delta = false; // the end values are offsets from the values at the first run
    int loops = 1;      // runs; 0 or less runs until cancelled
    std::optional<std::string> group{};
    Callback onStart{}, onComplete{}, onRepeat{}, onPause{}, onResume{}, onCancel{};
    // A custom stepper in place of the property interpolation; it reads the run's elapsed ms in `pg`.
    std::function<void(const engine::ObjectPtr&, Record&)> transitionObject{};
};

// The moving properties: end values by property name ("x", "y", "xScale", "yScale", "rotation", "alpha",
// "width", "height"). `nullptr` stands for no map at all, which `to` refuses.
class Values {
  public:
    Values() = default;
    Values(std::nullptr_t) : missing_(true) {}
    Values(std::initializer_list<std::pair<std::string_view, double>> entries) {
        for (const auto& [name, value] : entries)
            entries_.emplace_back(std::string(name), value);
    }
    Values(std::vector<std::pair<std::string, double>> entries) : entries_(std::move(entries)) {}

    bool missing() const { return missing_; }
    const std::vector<std::pair<std::string, double>>& entries() const { return entries_; }

  private:
    std::vector<std::pair<std::string, double>> entries_;
    bool missing_ = false;
};

// A property name as the facility keeps it for the whole run: the text, and the property it names, resolved
// once.
struct PropertyName {
    std::string text;
    std::optional<engine::Property> property;
};

// One moving property of a record: its end value, its start value once the tween has first run, and its name.
struct Moving {
    double to = 0;
    double from = 0;
    const PropertyName* name = nullptr;
};

// The moving properties of a record, kept inside it while they are few (two, as most tweens have), so that
// the per-frame update finds them on the record's own cache lines.
class MovingList {
  public:
    MovingList() = default;
    MovingList(const MovingList& o) : MovingList() {
        for (const Moving& m : o)
            push_back(m);
    }
    MovingList& operator=(const MovingList& o) {
        if (this != &o) {
            clear();
            for (const Moving& m : o)
                push_back(m);
        }
        return *this;
    }

    Moving* begin() { return data(); }
    Moving* end() { return data() + size_; }
    const Moving* begin() const { return data(); }
    const Moving* end() const { return data() + size_; }
    std::size_t size() const { return size_; }
    bool empty() const { return size_ == 0; }
    Moving& operator[](std::size_t i) { return data()[i]; }
    const Moving& operator[](std::size_t i) const { return data()[i]; }

    void push_back(const Moving& m) {
        if (size_ < kInside) {
            inside_[size_++] = m;
            return;
        }
        if (size_ == kInside) outside_.assign(inside_.begin(), inside_.end());
        outside_.push_back(m);
        ++size_;
    }
    void clear() {
        size_ = 0;
        outside_.clear();
    }

  private:
    static constexpr std::size_t kInside = 2;
    Moving* data() { return size_ <= kInside ? inside_.data() : outside_.data(); }
    const Moving* data() const { return size_ <= kInside ? inside_.data() : outside_.data(); }
    std::size_t size_ = 0;
    std::array<Moving, kInside> inside_{};
    std::vector<Moving> outside_;
};

// The fields the per-frame update reads come first, so that a frame touches as little memory as it can.
struct alignas(64) Record {
    double beginTime = 0;
    double delay = 0;
    double time = 0;
    Easing transition = &easing::linear;
    int loops = 1;
    bool hasFrom = false; // the start values were captured at the first run
    bool delta = false;
    bool completed = false;
    std::optional<double> pauseTime;
    engine::ObjectPtr target;
    MovingList properties;
    // The custom stepper as given to `to`.
    std::function<void(const engine::ObjectPtr&, Record&)> transitionObject;
    std::optional<double> pg; // elapsed ms of the run, only while the custom stepper runs
    std::optional<std::string> group;
    Callback onStart, onComplete, onRepeat, onPause, onResume, onCancel;

    bool paused() const { return pauseTime.has_value(); }
    bool inGroup(std::string_view name) const { return group && *group == name; }

  private:
    friend struct Facility;
    friend Tween to(engine::ObjectPtr, Values, Params);
    bool stepper_ = false; // kept beside the hot fields, so a frame need not look at the stepper itself
    bool removeAfterWalk_ = false;
    bool leavingNow_ = false; // cancelled with others, about to leave the list
};

// Starts a tween on `target` towards `values` and returns its record. Throws "No obj?" without a target and
// "No params?" without a map.
Tween to(engine::ObjectPtr target, Values values, Params params = {});
// Calls `callback` once, on the first frame more than `delayMs` after now.
Tween timer(double delayMs, Callback callback);

// Each throws "No obj?" without a record; a record that has ended is left alone.
void pause(const Tween& tween);
void resume(const Tween& tween); // continues exactly where it was paused
void cancel(const Tween& tween); // the target keeps its values; onCancel, never onComplete

void pauseAll();
void resumeAll();
void cancelAll();
// Each throws "Group cannot be nil" without a name.
void pauseGroup(std::optional<std::string_view> group);
void resumeGroup(std::optional<std::string_view> group);
void cancelGroup(std::optional<std::string_view> group);

// Applies `action` to every record `filter` accepts (every record without a filter), first to last or, when
// `backward` is set, last to first.
void performActionOnAll(const std::function<void(const Tween&)>& action,
                        const std::function<bool(const Tween&)>& filter = {}, bool backward = false);

// Listens to the runtime's suspend and resume events. Start-up calls it; `to` calls it too.
void installa();
// The per-frame update at frame time `frameTime` (ms of the runtime's clock); the runtime calls it.
void onEnterFrame(double frameTime);

// The live tweens in creation order, and whether the per-frame update is registered with the runtime.
const std::vector<Tween>& transtable();
bool updateRegistered();
double lastSuspendTime();

} // namespace velmi::ctrans
