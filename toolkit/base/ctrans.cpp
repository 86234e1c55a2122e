#include "toolkit/base/ctrans.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <exception>
#include <map>

#include "engine/runtime.h"

namespace velmi::ctrans {

namespace easing {
double linear(double t, double d, double b, double c) {
    return b + (c - b) * t / d;
}

double backnforth(double t, double d, double b, double c) {
    const double p = t / d;
    if (p < 0.5) return b + (c - b) * 2 * p;
    return c + (b - c) * 2 * (p - 0.5);
}
} // namespace easing

Transition::Transition(std::string_view name) {
    if (name == "linear")
        function_ = &easing::linear;
    else if (name == "backnforth")
        function_ = &easing::backnforth;
    else if (Easing curve = engine::easingFromName(name))
        function_ = curve;
    else {
        // A misspelt curve is the caller's fault: it is told, and the tween still moves, evenly.
        if (!name.empty()) engine::reportContractError("no easing is named \"" + std::string(name) + "\"");
        function_ = &easing::linear;
    }
}

// The one tween list and everything the facility keeps beside it, bound to the runtime it runs in.
struct Facility {
    std::vector<Tween> list;
    double lastSuspend = 0;
    bool suspended = false;
    std::optional<engine::ListenerId> frameListener;
    engine::Runtime* runtime = nullptr;

    // The walk of the per-frame update: the index of the record being updated and the end of the list as it
    // stood when the walk began. A cancellation during the walk moves both so nothing is skipped or repeated.
    bool walking = false;
    std::ptrdiff_t walkIndex = 0;
    std::ptrdiff_t walkEnd = 0;
    // The record being updated, held only while a callback of it runs: the callback may cancel it.
    Tween holding;

    static Facility& get() {
        static Facility facility;
        return facility;
    }

    void bind() {
        engine::Runtime& rt = engine::runtime();
        if (runtime == &rt) return;
        *this = Facility{};
        runtime = &rt;
        rt.addSystemListener([](engine::SystemEvent e) { Facility::get().systemEvent(e); });
        // Tweens do not outlive the runtime that moves them.
        rt.addShutdownHook([] { Facility::get() = Facility{}; });
    }

    double now() {
        bind();
        return runtime->now();
    }

    void registerUpdate() {
        if (!frameListener) frameListener = runtime->addFrameListener([](double t) { onEnterFrame(t); });
    }
    void unregisterUpdateIfIdle() {
        if (list.empty() && frameListener) {
            runtime->removeFrameListener(*frameListener);
            frameListener.reset();
        }
    }

    void systemEvent(engine::SystemEvent e) {
        if (e == engine::SystemEvent::FocusLost) return; // the window is still on show: tweens run on
        if (e == engine::SystemEvent::Suspend) {
            lastSuspend = runtime->now();
            suspended = true;
            return;
        }
        if (!suspended) return; // a resume with no suspension before it shifts nothing
        suspended = false;
        const double away = runtime->now() - lastSuspend;
        for (const Tween& t : list) {
            if (t->completed) continue;
            // The clock and the timers run on in the background (a minimised window), so a screen may have
            // switched meanwhile; a tween whose object went with it goes too, and that is nobody's mistake.
            if (!t->properties.empty() && t->target->isRemoved()) {
                t->completed = true;
                t->removeAfterWalk_ = true;
                continue;
            }
            t->beginTime += away;
            // A paused tween's pause moves with it, so that resuming it later does not take the time away
            // twice.
            if (t->pauseTime) *t->pauseTime += away;
        }
        if (!walking) {
            std::erase_if(list, [](const Tween& t) { return t->removeAfterWalk_; });
            unregisterUpdateIfIdle();
        }
    }

    // Removes a record from the list at once, keeping a running walk on the records it has not reached.
    void removeFromList(const Tween& tween) {
        auto it = std::find(list.begin(), list.end(), tween);
        if (it == list.end()) return;
        const std::ptrdiff_t pos = it - list.begin();
        list.erase(it);
        if (walking) {
            if (pos <= walkIndex) --walkIndex;
            if (pos < walkEnd) --walkEnd;
        }
        unregisterUpdateIfIdle();
    }

    // Cancels each record in the order given that has not ended. The records leave the list together in one
    // pass, put off until the list could be seen: before an onCancel runs, and at the end. A group of any
    // size thus costs one walk of the list, where taking records out one by one costs a walk each.
    void cancelInOrder(const std::vector<Tween>& order) {
        bool pending = false;
        for (const Tween& t : order) {
            if (t->completed) continue;
            t->completed = true;
            t->leavingNow_ = true;
            pending = true;
            if (!t->onCancel) continue;
            removeLeaving();
            pending = false;
            call(*t, &Record::onCancel, &Listener::onCancel);
        }
        if (pending) removeLeaving();
    }

    // Takes the records cancelled by cancelInOrder out of the list, keeping a running walk on the records it
    // has not reached, as removeFromList does for one.
    void removeLeaving() {
        std::size_t kept = 0;
        std::ptrdiff_t index = walkIndex, end = walkEnd;
        for (std::size_t i = 0; i < list.size(); ++i) {
            if (list[i]->leavingNow_) {
                list[i]->leavingNow_ = false;
                const auto pos = static_cast<std::ptrdiff_t>(i);
                if (pos <= walkIndex) --index;
                if (pos < walkEnd) --end;
                continue;
            }
            if (kept != i) list[kept] = std::move(list[i]);
            ++kept;
        }
        list.resize(kept);
        if (walking) walkIndex = index, walkEnd = end;
        unregisterUpdateIfIdle();
    }

    // True while the record being updated is still in its place, that is, no callback cancelled it.
    bool stillWalking(const Record& r) const {
        return walkIndex >= 0 && walkIndex < static_cast<std::ptrdiff_t>(list.size()) &&
               list[static_cast<std::size_t>(walkIndex)].get() == &r;
    }

    static void drop(Record& r, const std::string& why) {
        engine::reportContractError("tween dropped: " + why);
        r.completed = true;
        r.removeAfterWalk_ = true;
    }

    static bool captureStart(Record& r) {
        if (!r.properties.empty() && r.target->isRemoved()) {
            drop(r, "t (its object was removed)");
            return false;
        }
        for (Moving& m : r.properties) {
            if (!m.name->property) {
                drop(r, "t (no property \"" + m.name->text + "\")");
                return false;
            }
            m.from = r.target->get(*m.name->property);
            if (r.delta) m.to += m.from;
            // Once taken, the end and start values stay as they are for every run.
            if (std::isnan(m.to)) {
                drop(r, "x (no end value for \"" + m.name->text + "\")");
                return false;
            }
            if (std::isnan(m.from)) {
                drop(r, "of (no start value for \"" + m.name->text + "\")");
                return false;
            }
        }
        r.hasFrom = true;
        return true;
    }

    [[gnu::always_inline]] static bool step(Record& r, double e) {
        if (r.properties.empty()) return true;
        if (r.target->isRemoved()) {
            drop(r, "t (its object was removed)");
            return false;
        }
        // A run of no duration is at its end at once; the curves are undefined there.
        const double p = r.time > 0 ? r.transition(e, r.time, 0, 1) : 1.0;
        if (std::isnan(p)) {
            drop(r, "diff (the easing gave no progress)");
            return false;
        }
        engine::DisplayObject& target = *r.target;
        for (const Moving& m : r.properties) {
            const double value = m.from + (m.to - m.from) * p;
            // The plain members are written straight; alpha is clamped and a size goes through the object.
            const engine::Property property = *m.name->property;
            switch (property) {
            case engine::Property::X:
                target.x = value;
                break;
            case engine::Property::Y:
                target.y = value;
                break;
            case engine::Property::XScale:
                target.xScale = value;
                break;
            case engine::Property::YScale:
                target.yScale = value;
                break;
            case engine::Property::Rotation:
                target.rotation = value;
                break;
            default:
                target.set(property, value);
            }
        }
        return true;
    }

    void hold(const Record& r) {
        if (holding.get() != &r) holding = list[static_cast<std::size_t>(walkIndex)];
    }

    // One record's part of the walk.
    [[gnu::always_inline]] void update(Record& r, double frameTime) {
        if (r.completed) {
            r.removeAfterWalk_ = true;
            return;
        }
        if (r.pauseTime) return;
        double e = frameTime - (r.beginTime + r.delay);
        if (e <= 0) return;
        if (!r.hasFrom) {
            if (!captureStart(r)) return;
            hold(r);
            call(r, &Record::onStart, &Listener::onStart);
            if (!stillWalking(r) || r.completed) return;
        }
        if (e >= r.time) {
            e = r.time;
            r.completed = true;
        }
        if (r.stepper_ && r.transitionObject) {
            hold(r);
            r.pg = e;
            r.transitionObject(r.target, r);
            r.pg.reset();
            if (!stillWalking(r)) return;
        } else if (!step(r, e)) {
            return;
        }
        if (!r.completed) return;
        if (r.loops == 1) {
            r.removeAfterWalk_ = true;
            hold(r);
            call(r, &Record::onComplete, &Listener::onComplete);
            return;
        }
        r.completed = false;
        if (r.loops > 0) --r.loops;
        r.beginTime += r.time + r.delay;
        hold(r);
        call(r, &Record::onRepeat, &Listener::onRepeat);
    }

    void walk(double frameTime) {
        // While the app is away nothing moves, even where the platform keeps sending frames.
        if (walking || suspended) return;
        walking = true;
        walkEnd = static_cast<std::ptrdiff_t>(list.size());
        bool marked = false;
        for (walkIndex = 0; walkIndex < walkEnd; ++walkIndex) {
            Record& r = *list[static_cast<std::size_t>(walkIndex)];
            try {
                update(r, frameTime);
            } catch (const std::exception& failure) {
                if (stillWalking(r))
                    drop(r, std::string("a callback failed: ") + failure.what());
                else
                    engine::reportContractError(std::string("tween callback failed: ") + failure.what());
            } catch (...) {
                if (stillWalking(r)) drop(r, "a callback failed");
            }
            marked = marked || r.removeAfterWalk_;
            if (holding) holding.reset();
        }
        walking = false;
        if (marked) std::erase_if(list, [](const Tween& t) { return t->removeAfterWalk_; });
        unregisterUpdateIfIdle();
    }

    // Calls a callback entry with the target and the record. The target and the callback are held through the
    // call, since it may cancel the record or replace the entry; the caller holds the record.
    static void call(Record& r, Callback Record::*entry,
                     void (Listener::*method)(const engine::ObjectPtr&, Record&)) {
        const Callback& callback = r.*entry;
        if (!callback) return;
        const engine::ObjectPtr target = r.target;
        const std::shared_ptr<Listener> listener = callback.listener();
        (listener.get()->*method)(target, r);
    }

    // Calls a callback on a record the caller holds, so it stays alive through the call.
    static void callHeld(const Tween& t, Callback Record::*entry,
                         void (Listener::*method)(const engine::ObjectPtr&, Record&)) {
        const Tween keep = t;
        call(*keep, entry, method);
    }
};

namespace {
// Property names live as long as the program: a game names few, and records only point at them.
const PropertyName* propertyName(const std::string& name) {
    static std::map<std::string, PropertyName, std::less<>> names;
    auto it = names.find(name);
    if (it == names.end()) it = names.emplace(name, PropertyName{name, engine::propertyFromName(name)}).first;
    return &it->second;
}

void requireRecord(const Tween& tween) {
    if (!tween) throw Error("No obj?");
}
std::string_view requireGroup(const std::optional<std::string_view>& group) {
    if (!group) throw Error("Group cannot be nil");
    return *group;
}
} // namespace

void installa() {
    Facility::get().bind();
}

Tween to(engine::ObjectPtr target, Values values, Params params) {
    if (!target) throw Error("No obj?");
    if (values.missing()) throw Error("No params?");
    Facility& f = Facility::get();
    auto r = std::make_shared<Record>(); // aligned to a cache line, with its count beside it
    r->target = std::move(target);
    for (const auto& [name, value] : values.entries()) {
        r->properties.push_back(Moving{value, 0, propertyName(name)});
    }
    r->time = params.time;
    r->delay = params.delay;
    r->transition = params.transition.function();
    r->delta = params.delta;
    r->loops = params.loops;
    r->group = std::move(params.group);
    r->onStart = std::move(params.onStart);
    r->onComplete = std::move(params.onComplete);
    r->onRepeat = std::move(params.onRepeat);
    r->onPause = std::move(params.onPause);
    r->onResume = std::move(params.onResume);
    r->onCancel = std::move(params.onCancel);
    r->transitionObject = std::move(params.transitionObject);
    r->stepper_ = static_cast<bool>(r->transitionObject);
    r->beginTime = f.now();
    f.list.push_back(r);
    f.registerUpdate();
    return r;
}

Tween timer(double delayMs, Callback callback) {
    return to(std::make_shared<engine::Group>(), {}, {.delay = delayMs, .onComplete = std::move(callback)});
}

void pause(const Tween& tween) {
    requireRecord(tween);
    if (tween->completed || tween->pauseTime) return;
    tween->pauseTime = Facility::get().now();
    Facility::callHeld(tween, &Record::onPause, &Listener::onPause);
}

void resume(const Tween& tween) {
    requireRecord(tween);
    if (tween->completed || !tween->pauseTime) return;
    tween->beginTime += Facility::get().now() - *tween->pauseTime;
    tween->pauseTime.reset();
    Facility::callHeld(tween, &Record::onResume, &Listener::onResume);
}

void cancel(const Tween& tween) {
    requireRecord(tween);
    if (tween->completed) return;
    const Tween keep = tween;
    keep->completed = true;
    Facility::get().removeFromList(keep);
    Facility::call(*keep, &Record::onCancel, &Listener::onCancel);
}

namespace {
// Callbacks may cancel or start tweens while these walk, so they walk a copy of the list.
void forEach(bool backward, const std::function<bool(const Tween&)>& filter,
             const std::function<void(const Tween&)>& action) {
    const std::vector<Tween> snapshot = Facility::get().list;
    auto visit = [&](const Tween& t) {
        if (!filter || filter(t)) action(t);
    };
    if (backward)
        std::for_each(snapshot.rbegin(), snapshot.rend(), visit);
    else
        std::for_each(snapshot.begin(), snapshot.end(), visit);
}
std::function<bool(const Tween&)> ofGroup(std::string_view group) {
    return [name = std::string(group)](const Tween& t) { return t->inGroup(name); };
}
// Last to first, as if each were cancelled in turn.
std::vector<Tween> backwardOf(std::string_view group, bool all) {
    const std::vector<Tween>& list = Facility::get().list;
    std::vector<Tween> order;
    for (auto it = list.rbegin(); it != list.rend(); ++it)
        if (all || (*it)->inGroup(group)) order.push_back(*it);
    return order;
}
} // namespace

void pauseAll() {
    forEach(false, {}, pause);
}
void resumeAll() {
    forEach(false, {}, resume);
}
void cancelAll() {
    Facility::get().cancelInOrder(backwardOf({}, true));
}
void pauseGroup(std::optional<std::string_view> group) {
    forEach(false, ofGroup(requireGroup(group)), pause);
}
void resumeGroup(std::optional<std::string_view> group) {
    forEach(false, ofGroup(requireGroup(group)), resume);
}
void cancelGroup(std::optional<std::string_view> group) {
    Facility::get().cancelInOrder(backwardOf(requireGroup(group), false));
}

void performActionOnAll(const std::function<void(const Tween&)>& action,
                        const std::function<bool(const Tween&)>& filter, bool backward) {
    if (action) forEach(backward, filter, action);
}

void onEnterFrame(double frameTime) {
    Facility::get().walk(frameTime);
}

const std::vector<Tween>& transtable() {
    return Facility::get().list;
}
bool updateRegistered() {
    return Facility::get().frameListener.has_value();
}
double lastSuspendTime() {
    return Facility::get().lastSuspend;
}

} // namespace velmi::ctrans
