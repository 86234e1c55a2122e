#pragma once
// What a screen starts on the runtime and must stop when it goes: its timers and its listeners (per frame,
// touch, system, accelerometer, physics phase). A screen starts them through its scope, and its teardown
// closes the scope, which cancels every timer still pending and removes every listener, in one call.
#include <cstdint>
#include <functional>
#include <utility>
#include <vector>

#include "engine/runtime.h"

namespace velmi {

class Ambito {
  public:
    Ambito() = default;
    ~Ambito() { chiudi(); }
    Ambito(const Ambito&) = delete;
    Ambito& operator=(const Ambito&) = delete;
    // A state put back to its defaults (`s = StatoLivello{}`) closes its old scope and takes the new one's.
    Ambito(Ambito&& altro) noexcept : voci_(std::exchange(altro.voci_, {})) {}
    Ambito& operator=(Ambito&& altro) noexcept {
        if (this != &altro) {
            chiudi();
            voci_ = std::exchange(altro.voci_, {});
        }
        return *this;
    }

    // As the runtime's own calls; the scope keeps the id. A timer that has fired for the last time is
    // forgotten at a later start, so the list stays short.
    engine::TimerId timer(double ms, std::function<void()> fn, int ripetizioni = 1);
    engine::ListenerId frame(std::function<void(double)> fn);
    engine::ListenerId tocco(engine::TouchListener fn);
    engine::ListenerId sistema(std::function<void(engine::SystemEvent)> fn);
    engine::ListenerId accelerometro(std::function<void(engine::Vec2)> fn);
    engine::ListenerId fase(engine::Phase fase, std::function<void(double)> fn);

    // Stops one timer or listener of this scope before the scope closes, and sets `id` to 0 (0, or an id the
    // scope does not hold, does nothing).
    void ferma(std::uint64_t& id);
    // Stops everything the scope still holds; the scope can be used again afterwards.
    void chiudi();

  private:
    // Each thing held with the runtime's call that stops it.
    using Ferma = void (engine::Runtime::*)(std::uint64_t);
    struct Voce {
        std::uint64_t id;
        Ferma ferma;
    };
    std::uint64_t tieni(std::uint64_t id, Ferma ferma);

    std::vector<Voce> voci_;
};

} // namespace velmi
