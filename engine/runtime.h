#pragma once
// The frame loop and everything that happens on its one thread: the clock, timers, per-frame listeners,
// touch, key, system, orientation and accelerometer events, the stage and the content metrics.
//
// Each frame, in this order: platform events, due timers, per-frame listeners, the Physics phase hooks, the
// Network phase hooks, frame animations, then drawing. Headless, a frame moves the clock by exactly 1000/60
// ms.
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/display.h"
#include "engine/options.h"

namespace engine {

using TimerId = std::uint64_t;
using ListenerId = std::uint64_t;

enum class Key { Back, VolumeUp, VolumeDown };
enum class KeyPhase { Down, Up };
// Suspend and Resume: the app goes to the background and comes back (on a desktop, the window is minimised
// and restored). FocusLost: the window is still on show but another window has the keyboard; a game pauses
// what the player would miss, and nothing else stops.
enum class SystemEvent { Suspend, Resume, FocusLost };
enum class Orientation { LandscapeRight, LandscapeLeft };
enum class Phase { Physics, Network };

struct Vec2 {
    double x = 0, y = 0;
};

// A rectangle of content space the game lays its screen out in; it may reach past the 1190 x 640 content
// area.
struct ContentView {
    double leftX = 0, topY = 0, width = 1190, height = 640;
};

// The strips along the window's edges, in window pixels, where a phone's notch or rounded corners may hide
// what is drawn: the view is fitted into the rest, and only backdrops reach into them.
struct SafeInsets {
    double left = 0, top = 0, right = 0, bottom = 0;
    bool operator==(const SafeInsets&) const = default;
};

// The part of content space shown in the window: the view, scaled uniformly and centred.
struct ContentMetrics {
    double contentWidth = 1190, contentHeight = 640;
    double displayWidth = 1190, displayHeight = 640; // the view, in content units
    double leftX = 0, rightX = 1190, topY = 0, bottomY = 640;
    double middleX = 595, middleY = 320;
    double scale = 1;                // window pixels per content unit
    double originX = 0, originY = 0; // the content point at the window's top-left pixel
    int windowWidth = 1190, windowHeight = 640;
};
// The metrics of a window of the given pixel size: uniform scale to fill, overflow cropped equally. The view
// until the game sets one.
ContentMetrics metricsForWindow(int windowWidth, int windowHeight);
// The metrics of showing that view in a window: the largest uniform scale at which the whole view fits into
// the window less its insets, centred there. A window of another shape shows more of content space beside or
// above the view, never less of it.
ContentMetrics metricsForView(int windowWidth, int windowHeight, ContentView view, SafeInsets insets = {});

class Runtime {
  public:
    // Opens the window (or the headless surface) and becomes the current runtime. One at a time.
    explicit Runtime(Options options);
    ~Runtime();
    Runtime(const Runtime&) = delete;
    Runtime& operator=(const Runtime&) = delete;

    const Options& options() const { return options_; }
    bool headless() const { return options_.headless; }

    // Clock
    double now() const { return now_; } // ms since start
    std::uint64_t frameCount() const { return frames_; }
    static constexpr double frameMs = 1000.0 / 60.0;

    Group& stage() { return *stage_; }
    // The colour behind everything the stage draws (black until the game sets one).
    void setBackgroundColor(Color color) { background_ = color; }
    std::shared_ptr<Group> stagePtr() { return stage_; }
    ContentMetrics metrics() const { return metrics_; }
    // The window's size in pixels (headless: the surface's).
    int windowWidth() const { return metrics_.windowWidth; }
    int windowHeight() const { return metrics_.windowHeight; }
    // Shows that view from the next frame on, fitted into the window however the window changes later.
    void setView(ContentView view);
    // The window's strips that a notch or rounded corners may hide (the browser tells them; none elsewhere
    // unless set here).
    void setSafeInsets(SafeInsets insets);
    SafeInsets safeInsets() const { return insets_; }
    // Gives the window another size (headless: a new surface of that size), as a player dragging its edge.
    void resizeWindow(int width, int height);

    // Timers fire on the first frame at or after their due time; repeats 0 = forever.
    TimerId timer(double delayMs, std::function<void()> fn, int repeats = 1);
    void pauseTimer(TimerId id);
    void resumeTimer(TimerId id);
    void cancelTimer(TimerId id);
    bool timerActive(TimerId id) const;

    // Listeners added or removed while listeners are being called take effect safely: a removed one is not
    // called again, an added one is called from the next frame.
    // Per-frame listeners get the clock of the frame (the same as now()).
    ListenerId addFrameListener(std::function<void(double nowMs)> fn);
    void removeFrameListener(ListenerId id);
    ListenerId addTouchListener(TouchListener fn); // screen-wide: every event, consumed or not
    void removeTouchListener(ListenerId id);
    void setKeyHandler(std::function<bool(Key, KeyPhase)> fn); // true = handled
    ListenerId addSystemListener(std::function<void(SystemEvent)> fn);
    void removeSystemListener(ListenerId id);
    void setOrientationHandler(std::function<void(Orientation)> fn);
    Vec2 gravityReading() const { return gravity_; }
    ListenerId addAccelerometerListener(std::function<void(Vec2)> fn); // called each frame with the reading
    void removeAccelerometerListener(ListenerId id);
    // Services that run inside the frame (physics, network) hook themselves into their phase; they get the
    // time since the previous frame.
    ListenerId addPhaseHook(Phase phase, std::function<void(double dtMs)> fn);
    void removePhaseHook(ListenerId id);
    // Called, latest first, when the runtime shuts down, so services can let go of what they hold.
    ListenerId addShutdownHook(std::function<void()> fn);
    void removeShutdownHook(ListenerId id);

    // The name of the screen on show, for the automation interface ("" when none is set).
    void setScreenNameProvider(std::function<std::string()> fn) { screenName_ = std::move(fn); }
    std::string screenName() const { return screenName_ ? screenName_() : std::string(); }

    // Driving the loop. run() is the windowed loop until quit; frame() runs one frame now (headless:
    // simulated time); advance() runs frames until the clock has moved by at least ms.
    void run();
    void frame();
    void advance(double ms);
    void requestQuit();
    bool quitRequested() const { return quit_; }

    // Input from the automation interface and tests, taken into the next frame's platform events (touch
    // coordinates in content space).
    void injectTouch(TouchEvent::Phase phase, double x, double y);
    void injectKey(Key key, KeyPhase phase = KeyPhase::Down);
    void injectSystem(SystemEvent e);
    void injectOrientation(Orientation o);
    void setTilt(double gravityX); // the reading's x; y stays 0
    void injectText(std::string utf8);
    void injectSubmit();

    // Draws the current frame and writes it as a PNG at the window size. False when it cannot be written.
    bool screenshot(const std::string& path);
    // Draws the current frame and reads it back, for tests and tools that check what is on screen.
    struct Picture {
        int width = 0, height = 0;
        std::vector<std::uint32_t> argb; // row by row
        Color at(int x, int y) const;    // black outside
    };
    Picture capture();
    // Draws the tree into the window (or the headless surface) now.
    void draw();
    // Only the engine's own share of drawing: walks the tree and builds the frame's geometry without handing
    // it to the renderer (draw() does both). For measuring.
    void prepareFrame();

    // The objects on screen in drawing order (the stage's descendants, parents before children).
    std::vector<ObjectPtr> displayList() const;

    struct Impl; // engine-internal state, shared by the runtime's own files

  private:
    friend Impl& runtimeImpl();
    void platformEvents();
    void pollWindowEvents();
    void deliverTouch(TouchEvent::Phase phase, double x, double y);
    void deliverKey(Key key, KeyPhase phase);
    void runTimers();
    void updateMetrics();
    void renderPrepared(); // the prepared geometry into the renderer
    void presentFrame();   // a window frame: drawn and presented unless it would show the same picture

    Options options_;
    std::unique_ptr<Impl> impl_;
    std::shared_ptr<Group> stage_;
    ContentMetrics metrics_;
    std::optional<ContentView> view_;
    SafeInsets insets_;
    double now_ = 0;
    std::uint64_t frames_ = 0;
    bool quit_ = false;
    bool inFrame_ = false;
    Vec2 gravity_;
    Color background_{0, 0, 0};
    std::function<std::string()> screenName_;
};

// The current runtime. Calling it when none is running is a programming error and aborts with a message.
Runtime& runtime();
bool hasRuntime();

// A broken engine contract (a missing image, a tween on a removed object): printed once per distinct text on
// stderr and counted. The count starts at zero with each runtime.
void reportContractError(const std::string& what);
int contractErrors();

} // namespace engine
