#pragma once
// The runtime's internal state, shared by its files (the loop, input routing, drawing).
#include <map>
#include <memory>
#include <vector>

#include <SDL.h>

#include "engine/detail/draw_list.h"
#include "engine/detail/turned_pictures.h"
#include "engine/runtime.h"

namespace engine {

// Listeners that may be added or removed while they are being called: a walk runs over a snapshot, and a
// removed entry is marked so the snapshot skips it.
template <class F> class ListenerList {
  public:
    void add(ListenerId id, F fn) {
        entries_.push_back(std::make_shared<Entry>(Entry{id, std::move(fn), true}));
    }
    void remove(ListenerId id) {
        std::erase_if(entries_, [id](const std::shared_ptr<Entry>& e) {
            if (e->id != id) return false;
            e->alive = false;
            return true;
        });
    }
    template <class... A> void call(A&&... args) {
        if (entries_.empty()) return;
        const auto snapshot = entries_;
        for (const auto& e : snapshot)
            if (e->alive) e->fn(args...);
    }
    bool empty() const { return entries_.empty(); }
    void clear() {
        for (auto& e : entries_)
            e->alive = false;
        entries_.clear();
    }
    // Latest first, for shutdown.
    void callReversed() {
        const auto snapshot = entries_;
        for (auto it = snapshot.rbegin(); it != snapshot.rend(); ++it)
            if ((*it)->alive) (*it)->fn();
    }

  private:
    struct Entry {
        ListenerId id;
        F fn;
        bool alive;
    };
    std::vector<std::shared_ptr<Entry>> entries_;
};

struct Runtime::Impl {
    SDL_Window* window = nullptr;
    SDL_Renderer* renderer = nullptr;
    SDL_Surface* surface = nullptr; // the headless picture
    SDL_Sensor* accelerometer = nullptr;
    Uint32 sdlSystems = 0;
    Uint64 clockStart = 0;

    struct Timer {
        double due, delay;
        int remaining; // 0 = forever
        std::function<void()> fn;
        bool paused = false;
        double left = 0; // time still to wait while paused
    };
    std::map<TimerId, Timer> timers;
    std::uint64_t nextId = 1;

    ListenerList<std::function<void(double)>> frameListeners, physicsHooks, networkHooks;
    ListenerList<TouchListener> touchListeners;
    ListenerList<std::function<void(SystemEvent)>> systemListeners;
    ListenerList<std::function<void(Vec2)>> accelerometerListeners;
    ListenerList<std::function<void()>> shutdownHooks;
    ListenerList<std::function<void(SDL_Renderer*, const ContentMetrics&)>> overlays;
    std::function<bool(Key, KeyPhase)> keyHandler;
    std::function<void(Orientation)> orientationHandler;

    // Input waiting for the next frame's platform events, in arrival order.
    std::vector<std::function<void()>> pending;

    // The one finger followed.
    bool touching = false;
    bool mouseDown = false;
    SDL_FingerID finger = 0;
    double startX = 0, startY = 0;

    bool leftHeld = false, rightHeld = false;
    double tiltX = 0;
    bool suspended = false;

    detail::DrawList drawList;
    // What the window shows now. A frame that would draw the very same is not drawn or presented again; a
    // window event that may have spoilt the picture (exposed, resized, shown) clears `shownValid`.
    detail::DrawList shown;
    bool shownValid = false;
    std::uint64_t shownGeneration = 0;
    Color shownBackground;

    // Set while a headless frame is drawn for a screenshot: its turned pictures are filtered as a window's.
    bool filterTurned = false;
    detail::TexelCache texels;
};

Runtime::Impl& runtimeImpl();

namespace detail {
// The platform's insets when they changed since the last call (the browser's safe area); false when not, and
// always false on the desktop. Each platform's frame loop has its own.
bool takePlatformSafeInsets(SafeInsets& out);
} // namespace detail

} // namespace engine
