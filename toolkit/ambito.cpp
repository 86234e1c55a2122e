/*
 * Starts timers and listeners on the runtime and records each id beside the runtime member
 * function that undoes it, so one list serves every kind. Each start goes through tieni, which
 * hands the id back unchanged. Stopping takes the entry off the list first and only then calls the
 * runtime, after checking that one exists; starting makes no such check.
 */
#include "toolkit/ambito.h"

#include <algorithm>
#include <utility>

namespace velmi {

using engine::Runtime;

std::uint64_t Ambito::tieni(std::uint64_t id, Ferma ferma) {
    voci_.push_back({id, ferma});
    return id;
}

engine::TimerId Ambito::timer(double ms, std::function<void()> fn, int ripetizioni) {
    auto& rt = engine::runtime();
    // The stored function tells timers from listeners, so timerActive is asked about timer ids
    // alone and listeners stay listed until stopped.
    std::erase_if(voci_,
                  [&rt](const Voce& v) { return v.ferma == &Runtime::cancelTimer && !rt.timerActive(v.id); });
    return tieni(rt.timer(ms, std::move(fn), ripetizioni), &Runtime::cancelTimer);
}

engine::ListenerId Ambito::frame(std::function<void(double)> fn) {
    return tieni(engine::runtime().addFrameListener(std::move(fn)), &Runtime::removeFrameListener);
}

engine::ListenerId Ambito::tocco(engine::TouchListener fn) {
    return tieni(engine::runtime().addTouchListener(std::move(fn)), &Runtime::removeTouchListener);
}

engine::ListenerId Ambito::sistema(std::function<void(engine::SystemEvent)> fn) {
    return tieni(engine::runtime().addSystemListener(std::move(fn)), &Runtime::removeSystemListener);
}

engine::ListenerId Ambito::accelerometro(std::function<void(engine::Vec2)> fn) {
    return tieni(engine::runtime().addAccelerometerListener(std::move(fn)),
                 &Runtime::removeAccelerometerListener);
}

engine::ListenerId Ambito::fase(engine::Phase fase, std::function<void(double)> fn) {
    return tieni(engine::runtime().addPhaseHook(fase, std::move(fn)), &Runtime::removePhaseHook);
}

void Ambito::ferma(std::uint64_t& id) {
    const auto v = std::find_if(voci_.begin(), voci_.end(), [id](const Voce& v) { return v.id == id; });
    if (id != 0 && v != voci_.end()) {
        // Copied because erase invalidates the iterator, and the call below still needs the id and
        // its function.
        const Voce voce = *v;
        voci_.erase(v);
        // After the runtime has shut down there is nothing left to stop.
        if (engine::hasRuntime()) (engine::runtime().*voce.ferma)(voce.id);
    }
    // Cleared even when no entry matched, so calling again with the same variable stops nothing.
    id = 0;
}

void Ambito::chiudi() {
    // Taken out first, so a listener removed here that stops something of the scope finds nothing to stop.
    const auto voci = std::exchange(voci_, {});
    // The list is already empty here, so without a runtime the entries are simply forgotten.
    if (!engine::hasRuntime()) return;
    for (const Voce& v : voci)
        (engine::runtime().*v.ferma)(v.id);
}

} // namespace velmi
