/*
 * Keeps one runtime alive at a time and drives it frame by frame on an SDL renderer, which is a
 * window's or, headless, a software one over a memory surface. The constructor builds everything
 * up to the stage and then publishes itself through a file-level pointer, and the destructor takes
 * it down in reverse dependency order. A frame moves the clock once, and the phases after it read
 * that same time. Timers, listeners and hooks draw their ids from one shared counter. Drawing has
 * two halves: the tree is turned into a draw list, then the list goes to the renderer, so a
 * windowed frame can compare lists and skip a picture already on show.
 */
#include "engine/runtime.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <set>
#include <stdexcept>

#include <SDL_image.h>

#include "engine/detail/fonts.h"
#include "engine/detail/renderer.h"
#include "engine/detail/runtime_impl.h"
#include "engine/detail/text_fields.h"
#include "engine/detail/textures.h"
#include "engine/detail/tree.h"
#include "engine/detail/window.h"
#include "engine/device.h"
#include "engine/events.h"

namespace engine {

namespace {
Runtime* current = nullptr;
std::set<std::string> reported;
int errorCount = 0;
// Milliseconds of slack for comparing clock values. Without it a rounding error in the last digits
// could push a timer to the next frame or make advance() run one frame too many.
constexpr double timeEpsilon = 1e-6;
} // namespace

void reportContractError(const std::string& what) {
    // A text seen before is neither printed nor counted, so the count is of distinct errors, not
    // of occurrences.
    if (!reported.insert(what).second) return;
    ++errorCount;
    std::fprintf(stderr, "velmi: contract error: %s\n", what.c_str());
}

int contractErrors() {
    return errorCount;
}

Runtime& runtime() {
    if (!current) {
        std::fprintf(stderr, "velmi: the engine was used before its runtime started\n");
        std::abort();
    }
    return *current;
}

bool hasRuntime() {
    return current != nullptr;
}

Runtime::Impl& runtimeImpl() {
    return *runtime().impl_;
}

// For a 1190 x 1280 window the scales are 1 and 2, so 2 wins: displayWidth is 1190 / 2 = 595,
// leftX is (1190 - 595) / 2 = 297.5 and rightX 892.5, while the full height of 640 stays visible.
ContentMetrics metricsForWindow(int w, int h) {
    ContentMetrics m;
    m.windowWidth = std::max(1, w);
    m.windowHeight = std::max(1, h);
    // Fill: the larger of the two scales, so the content covers the window and the rest is cropped.
    m.scale = std::max(m.windowWidth / m.contentWidth, m.windowHeight / m.contentHeight);
    m.displayWidth = m.windowWidth / m.scale;
    m.displayHeight = m.windowHeight / m.scale;
    m.leftX = (m.contentWidth - m.displayWidth) / 2;
    m.rightX = m.leftX + m.displayWidth;
    m.topY = (m.contentHeight - m.displayHeight) / 2;
    m.bottomY = m.topY + m.displayHeight;
    m.middleX = m.contentWidth / 2;
    m.middleY = m.contentHeight / 2;
    m.originX = m.leftX;
    m.originY = m.topY;
    return m;
}

ContentMetrics metricsForView(int w, int h, ContentView view, SafeInsets insets) {
    ContentMetrics m;
    m.windowWidth = std::max(1, w);
    m.windowHeight = std::max(1, h);
    // At least one unit each way keeps the divisions for the scale below from dividing by zero.
    view.width = std::max(1.0, view.width);
    view.height = std::max(1.0, view.height);
    // Insets that leave less than a pixel are taken for none: a broken report must not hide the game.
    if (insets.left < 0 || insets.right < 0 || insets.left + insets.right > m.windowWidth - 1)
        insets.left = insets.right = 0;
    // The two axes are judged apart, so a bad pair of side insets does not discard good top and
    // bottom ones.
    if (insets.top < 0 || insets.bottom < 0 || insets.top + insets.bottom > m.windowHeight - 1)
        insets.top = insets.bottom = 0;
    const double safeWidth = m.windowWidth - insets.left - insets.right;
    const double safeHeight = m.windowHeight - insets.top - insets.bottom;
    // The smaller scale wins, so both sides of the view fit; the other axis has space left over,
    // which the origin below splits evenly.
    m.scale = std::min(safeWidth / view.width, safeHeight / view.height);
    m.displayWidth = view.width;
    m.displayHeight = view.height;
    m.leftX = view.leftX;
    m.rightX = view.leftX + view.width;
    m.topY = view.topY;
    m.bottomY = view.topY + view.height;
    m.middleX = m.contentWidth / 2;
    m.middleY = m.contentHeight / 2;
    // Steps back from the view's edge by the inset and half the spare space, turned into content
    // units. With the default view, a 2480 x 1280 window and a left inset of 100, the safe width
    // is 2380, the scale 2 and originX -50, so content x 0 lands on pixel (0 + 50) * 2 = 100.
    m.originX = m.leftX - (insets.left + (safeWidth - view.width * m.scale) / 2) / m.scale;
    m.originY = m.topY - (insets.top + (safeHeight - view.height * m.scale) / 2) / m.scale;
    return m;
}

Runtime::Runtime(Options o) : options_(std::move(o)), impl_(std::make_unique<Impl>()) {
    // Checked before the resets below, so a refused second start leaves the running one's error
    // count and object ids alone.
    if (current) throw std::logic_error("a second runtime was started while one is running");
    setOptions(options_);
    resetEvents();
    keepScreenAwake(false); // a new run has asked for nothing yet
    reported.clear();
    errorCount = 0;
    detail::resetObjectIds();

    Impl& im = *impl_;
    // Remembered in the Impl so that shutdown quits exactly the subsystems started here. Headless
    // leaves video out and so needs no display.
    im.sdlSystems = SDL_INIT_EVENTS | SDL_INIT_TIMER;
    if (!options_.headless) im.sdlSystems |= SDL_INIT_VIDEO | SDL_INIT_SENSOR;
    if (SDL_InitSubSystem(im.sdlSystems) != 0)
        throw std::runtime_error(std::string("cannot start SDL: ") + SDL_GetError());
    if (!options_.headless)
        if (auto why = detail::noDisplay()) {
            // A constructor that throws gets no destructor call, so each failure path from here on
            // has to undo by hand what was started before it.
            SDL_QuitSubSystem(im.sdlSystems);
            throw std::runtime_error("cannot open a window: " + *why + "; --headless runs without one");
        }
    IMG_Init(IMG_INIT_PNG | IMG_INIT_JPG);
    // Scaled images and text are filtered, not blocky.
    SDL_SetHint(SDL_HINT_RENDER_SCALE_QUALITY, "linear");

    if (options_.headless) {
        im.surface =
            SDL_CreateRGBSurfaceWithFormat(0, options_.width, options_.height, 32, SDL_PIXELFORMAT_ARGB8888);
        if (im.surface) im.renderer = SDL_CreateSoftwareRenderer(im.surface);
    } else {
        im.window = detail::openWindow(options_);
        if (im.window) {
            im.renderer =
                SDL_CreateRenderer(im.window, -1, SDL_RENDERER_ACCELERATED | SDL_RENDERER_PRESENTVSYNC);
            // Where no accelerated renderer can be made, the window is still drawn, by the
            // processor.
            if (!im.renderer) im.renderer = SDL_CreateRenderer(im.window, -1, SDL_RENDERER_SOFTWARE);
        }
        // Takes the first accelerometer that opens; one that fails to open leaves the pointer null
        // and the search goes on.
        for (int i = 0; i < SDL_NumSensors() && !im.accelerometer; ++i)
            if (SDL_SensorGetDeviceType(i) == SDL_SENSOR_ACCEL) im.accelerometer = SDL_SensorOpen(i);
    }
    // Catches a failed surface, window or renderer alike, since without either of the first two no
    // renderer is created.
    if (!im.renderer) {
        // Copied before the clean-up, whose own SDL calls could replace the error text.
        std::string why = SDL_GetError();
        if (im.window) SDL_DestroyWindow(im.window);
        if (im.surface) SDL_FreeSurface(im.surface);
        IMG_Quit();
        SDL_QuitSubSystem(im.sdlSystems);
        throw std::runtime_error((options_.headless ? "cannot draw headless: " : "cannot open a window: ") +
                                 why + (options_.headless ? "" : " (try --headless)"));
    }
    SDL_SetRenderDrawBlendMode(im.renderer, SDL_BLENDMODE_BLEND);
    detail::setTextureRenderer(im.renderer);
    // Zero of the windowed clock. It is taken after the window and renderer are up, so the time
    // spent opening them is not part of now().
    im.clockStart = SDL_GetPerformanceCounter();

    stage_ = std::make_shared<Group>();
    // Published only once the renderer and stage exist and the throws above are behind; a failed
    // start must not leave a pointer to a dead runtime.
    current = this;
    detail::takePlatformSafeInsets(insets_);
    updateMetrics();
}

Runtime::~Runtime() {
    Impl& im = *impl_;
    // Services first, while the tree and the renderer they may touch still exist.
    im.shutdownHooks.callReversed();
    im.shutdownHooks.clear();
    // Callbacks are dropped before the tree is emptied, so whatever they captured is let go while
    // the stage and renderer still exist.
    im.timers.clear();
    im.frameListeners.clear();
    im.physicsHooks.clear();
    im.networkHooks.clear();
    im.touchListeners.clear();
    im.systemListeners.clear();
    im.accelerometerListeners.clear();
    im.overlays.clear();
    im.keyHandler = nullptr;
    im.orientationHandler = nullptr;
    im.pending.clear();
    screenName_ = nullptr;

    if (TextField* f = focusedTextField()) f->blur();
    stage_->removeAll();
    detail::clearAnimations();
    // Textures must be let go before their renderer is destroyed, because SDL frees a renderer's
    // textures along with it.
    detail::setTextureRenderer(nullptr);
    detail::closeFonts();

    if (im.accelerometer) SDL_SensorClose(im.accelerometer);
    // The renderer goes before the surface or window it draws into.
    SDL_DestroyRenderer(im.renderer);
    if (im.surface) SDL_FreeSurface(im.surface);
    if (im.window) {
        detail::rememberWindow(im.window);
        SDL_DestroyWindow(im.window);
    }
    IMG_Quit();
    SDL_QuitSubSystem(im.sdlSystems);
    // Cleared last: the hooks, the blur and the removal of objects above may still call runtime().
    current = nullptr;
}

void Runtime::updateMetrics() {
    int w = options_.width, h = options_.height;
    // Asks the renderer rather than the window because on a high-density display the output has
    // more pixels than the window's nominal size.
    if (impl_->renderer) SDL_GetRendererOutputSize(impl_->renderer, &w, &h);
    // Insets count only once a view is set; until then the content fills the whole window.
    metrics_ = view_ ? metricsForView(w, h, *view_, insets_) : metricsForWindow(w, h);
}

void Runtime::setView(ContentView view) {
    view_ = view;
    updateMetrics();
}

void Runtime::setSafeInsets(SafeInsets insets) {
    insets_ = insets;
    updateMetrics();
}

void Runtime::resizeWindow(int width, int height) {
    Impl& im = *impl_;
    width = std::max(1, width);
    height = std::max(1, height);
    options_.width = width;
    options_.height = height;
    if (im.window) {
        SDL_SetWindowSize(im.window, width, height);
    } else if (SDL_Surface* surface =
                   SDL_CreateRGBSurfaceWithFormat(0, width, height, 32, SDL_PIXELFORMAT_ARGB8888)) {
        // The new pair is complete before the old one is touched, so if either part cannot be
        // made, drawing goes on with the old surface.
        if (SDL_Renderer* renderer = SDL_CreateSoftwareRenderer(surface)) {
            // Textures belong to their renderer: they are let go here and load again as they are drawn.
            detail::setTextureRenderer(renderer);
            SDL_DestroyRenderer(im.renderer);
            SDL_FreeSurface(im.surface);
            im.renderer = renderer;
            im.surface = surface;
            // The blend mode is state of the renderer, so the new one needs it set again.
            SDL_SetRenderDrawBlendMode(im.renderer, SDL_BLENDMODE_BLEND);
        } else {
            SDL_FreeSurface(surface);
        }
    }
    updateMetrics();
}

// Timers

TimerId Runtime::timer(double delayMs, std::function<void()> fn, int repeats) {
    const TimerId id = impl_->nextId++;
    delayMs = std::max(0.0, delayMs);
    // The first firing is one delay from the current frame's clock, not from the real time of the
    // call. Negative repeats become 0, which means forever.
    impl_->timers.emplace(id, Impl::Timer{now_ + delayMs, delayMs, std::max(0, repeats), std::move(fn)});
    return id;
}

void Runtime::pauseTimer(TimerId id) {
    auto it = impl_->timers.find(id);
    // A second pause must not recompute the time left, as the clock has moved on since the first.
    if (it == impl_->timers.end() || it->second.paused) return;
    it->second.paused = true;
    it->second.left = std::max(0.0, it->second.due - now_);
}

void Runtime::resumeTimer(TimerId id) {
    auto it = impl_->timers.find(id);
    if (it == impl_->timers.end() || !it->second.paused) return;
    it->second.paused = false;
    // A timer due at 500 and paused at 300 keeps 200 ms; resumed at 1000, it is due at 1200.
    it->second.due = now_ + it->second.left;
}

void Runtime::cancelTimer(TimerId id) {
    impl_->timers.erase(id);
}

bool Runtime::timerActive(TimerId id) const {
    // A paused timer still counts as active. A timer on its last firing does not, even inside its
    // own callback, since it is erased before the call.
    return impl_->timers.count(id) != 0;
}

void Runtime::runTimers() {
    auto& timers = impl_->timers;
    // Those due now, earliest first; timers started by a callback wait for the next frame.
    std::vector<std::pair<double, TimerId>> due;
    for (const auto& [id, t] : timers)
        if (!t.paused && t.due <= now_ + timeEpsilon) due.emplace_back(t.due, id);
    // Ties on the due time fall back to the id, so timers due together fire in the order they were
    // created.
    std::sort(due.begin(), due.end());
    for (const auto& [when, id] : due) {
        auto it = timers.find(id);
        // Looked up and tested again because an earlier callback in this loop may have cancelled,
        // paused or postponed this one.
        if (it == timers.end() || it->second.paused || it->second.due > now_ + timeEpsilon) continue;
        Impl::Timer& t = it->second;
        // A copy, because the entry may be erased just below or by the callback cancelling its own
        // timer while it runs.
        std::function<void()> fn = t.fn;
        if (t.remaining == 1) {
            timers.erase(it);
        } else {
            // Zero means forever and is left as it is; only counts above one go down.
            if (t.remaining > 1) --t.remaining;
            // The next one is a delay after this one was due; a late frame does not bunch them up.
            t.due += t.delay;
            // With a delay of 100 due at 100, a frame at 108 sets the next to 200; a frame at 350
            // finds 200 already past and sets 450 instead. A repeating timer with no delay fires
            // once per frame.
            if (t.due <= now_ + timeEpsilon) t.due = now_ + t.delay;
        }
        if (fn) fn();
    }
}

// Listeners

ListenerId Runtime::addFrameListener(std::function<void(double)> fn) {
    const ListenerId id = impl_->nextId++;
    impl_->frameListeners.add(id, std::move(fn));
    return id;
}
void Runtime::removeFrameListener(ListenerId id) {
    impl_->frameListeners.remove(id);
}

ListenerId Runtime::addTouchListener(TouchListener fn) {
    const ListenerId id = impl_->nextId++;
    impl_->touchListeners.add(id, std::move(fn));
    return id;
}
void Runtime::removeTouchListener(ListenerId id) {
    impl_->touchListeners.remove(id);
}

void Runtime::setKeyHandler(std::function<bool(Key, KeyPhase)> fn) {
    // There is a single handler, so setting one replaces the last, and an empty function removes
    // it.
    impl_->keyHandler = std::move(fn);
}

ListenerId Runtime::addSystemListener(std::function<void(SystemEvent)> fn) {
    const ListenerId id = impl_->nextId++;
    impl_->systemListeners.add(id, std::move(fn));
    return id;
}
void Runtime::removeSystemListener(ListenerId id) {
    impl_->systemListeners.remove(id);
}

void Runtime::setOrientationHandler(std::function<void(Orientation)> fn) {
    impl_->orientationHandler = std::move(fn);
}

ListenerId Runtime::addAccelerometerListener(std::function<void(Vec2)> fn) {
    const ListenerId id = impl_->nextId++;
    impl_->accelerometerListeners.add(id, std::move(fn));
    return id;
}
void Runtime::removeAccelerometerListener(ListenerId id) {
    impl_->accelerometerListeners.remove(id);
}

ListenerId Runtime::addPhaseHook(Phase phase, std::function<void(double)> fn) {
    const ListenerId id = impl_->nextId++;
    (phase == Phase::Physics ? impl_->physicsHooks : impl_->networkHooks).add(id, std::move(fn));
    return id;
}
void Runtime::removePhaseHook(ListenerId id) {
    // The id does not tell its phase, so both lists are tried. The shared counter ensures that at
    // most one of them holds it.
    impl_->physicsHooks.remove(id);
    impl_->networkHooks.remove(id);
}

ListenerId Runtime::addShutdownHook(std::function<void()> fn) {
    const ListenerId id = impl_->nextId++;
    impl_->shutdownHooks.add(id, std::move(fn));
    return id;
}
void Runtime::removeShutdownHook(ListenerId id) {
    impl_->shutdownHooks.remove(id);
}

// The loop

void Runtime::frame() {
    // A frame run from inside a frame (a listener advancing time) would call every listener re-entrantly.
    if (inFrame_) {
        reportContractError("a frame was run from inside a frame");
        return;
    }
    inFrame_ = true;
    const double before = now_;
    ++frames_;
    if (headless()) {
        // Simulated: a frame is exactly 1/60 s, counted from the frame number so no error builds up.
        now_ = static_cast<double>(frames_) * 1000.0 / 60.0;
    } else {
        // The clock moves by the time that really passed; a late frame is one longer step, not several.
        now_ = static_cast<double>(SDL_GetPerformanceCounter() - impl_->clockStart) * 1000.0 /
               static_cast<double>(SDL_GetPerformanceFrequency());
    }
    // Headless this is about 16.67 ms each time. The first windowed frame also covers whatever ran
    // between the constructor and the loop.
    const double dt = now_ - before;

    platformEvents();
    runTimers();
    impl_->frameListeners.call(now_);
    impl_->physicsHooks.call(dt);
    impl_->networkHooks.call(dt);
    detail::advanceAnimations(dt);
    // Headless frames only simulate; a picture is made when draw() is called.
    if (!headless()) presentFrame();
    detail::textureFrameDone(frames_);
    inFrame_ = false;
}

void Runtime::advance(double ms) {
    if (inFrame_) {
        reportContractError("a frame was run from inside a frame");
        return;
    }
    const double target = now_ + ms;
    // Headless from 0, advance(50) runs three frames and advance(20) two, ending at 33.33 ms. A
    // quit request ends it early, and zero or negative time runs nothing.
    while (now_ + timeEpsilon < target && !quit_)
        frame();
}

void Runtime::requestQuit() {
    quit_ = true;
}

// Drawing

void Runtime::prepareFrame() {
    Impl& im = *impl_;
    updateMetrics();
    detail::DrawList& list = im.drawList;
    list.clear();
    list.pixelScale = metrics_.scale;
    list.viewWidth = metrics_.windowWidth;
    list.viewHeight = metrics_.windowHeight;
    SDL_RendererInfo info{};
    // Stays off for a software renderer, and also when the renderer cannot be asked.
    list.splitPictures =
        SDL_GetRendererInfo(im.renderer, &info) == 0 && !(info.flags & SDL_RENDERER_SOFTWARE);
    // Content to window pixels: the uniform scale, with the view centred in the window.
    const double s = metrics_.scale;
    // Content x becomes (x - originX) * scale: with an origin of -50 and a scale of 2, x 0 goes to
    // pixel 100.
    const Affine view{s, 0, 0, s, -metrics_.originX * s, -metrics_.originY * s};
    if (stage_->isVisible && stage_->alpha > 0)
        stage_->draw(list, view * stage_->localTransform(), stage_->alpha);
    // Added after the stage, so text fields lie over it, and they are added even when the stage is
    // hidden.
    detail::drawTextFields(list, now_);
}

void Runtime::draw() {
    // Nothing is presented here; presentFrame() does that for window frames.
    prepareFrame();
    renderPrepared();
}

void Runtime::renderPrepared() {
    Impl& im = *impl_;
    const detail::DrawList& list = im.drawList;
    // Under a cover nothing of the clear would show.
    if (!list.covered) {
        // Clamps and then rounds to the nearest whole value: 127.6 becomes 128, and 255 plus the
        // half still truncates to 255.
        auto channel = [](double v) { return static_cast<Uint8>(std::clamp(v, 0.0, 255.0) + 0.5); };
        SDL_SetRenderDrawColor(im.renderer, channel(background_.r), channel(background_.g),
                               channel(background_.b), 255);
        SDL_RenderClear(im.renderer);
    }
    // Only a headless runtime has a surface, so a windowed one takes the plain path whatever the
    // flag says.
    if (im.filterTurned && im.surface)
        detail::submitFiltered(list, im.renderer, im.surface, im.texels);
    else
        list.submit(im.renderer);
    im.overlays.call(im.renderer, metrics_);
    // SDL queues draw commands; flushing makes them reach the target before anything reads the
    // surface's pixels directly.
    SDL_RenderFlush(im.renderer);
}

void Runtime::presentFrame() {
    Impl& im = *impl_;
    prepareFrame();
    // A still screen costs the walk of its tree and no more: the window already shows this very picture.
    const bool unchanged = im.shownValid && im.overlays.empty() &&
                           im.shownGeneration == detail::textureGeneration() &&
                           im.shownBackground.r == background_.r && im.shownBackground.g == background_.g &&
                           im.shownBackground.b == background_.b && im.drawList.sameAs(im.shown);
    // Overlays draw straight to the renderer, outside the list that is compared, so a single one
    // registered makes every window frame be redrawn.
    if (unchanged) return;
    renderPrepared();
    SDL_RenderPresent(im.renderer);
    // Swapped rather than copied: the list just drawn becomes the one to compare with, and the
    // older one is cleared and refilled by the next prepareFrame().
    std::swap(im.shown, im.drawList);
    im.shownValid = true;
    // Read again after drawing, so a generation that moved while the picture was drawn does not
    // make the next frame count as changed.
    im.shownGeneration = detail::textureGeneration();
    im.shownBackground = background_;
}

std::vector<ObjectPtr> Runtime::displayList() const {
    std::vector<ObjectPtr> out;
    auto walk = [&out](auto& self, const Group& g) -> void {
        for (const auto& c : g.children()) {
            out.push_back(c);
            // The kind test is what makes the cast valid. Visibility is not tested, so hidden
            // objects are listed with their children; the stage itself is not.
            if (c->kind() == Kind::Group) self(self, static_cast<const Group&>(*c));
        }
    };
    walk(walk, *stage_);
    return out;
}

// Engine-internal access for services that draw themselves.

SDL_Renderer* detail::sdlRenderer() {
    return current ? runtimeImpl().renderer : nullptr;
}
SDL_Window* detail::sdlWindow() {
    // Also null in a headless run, which has a renderer but no window.
    return current ? runtimeImpl().window : nullptr;
}

ListenerId detail::addOverlay(std::function<void(SDL_Renderer*, const ContentMetrics&)> draw) {
    // Needs a running runtime and aborts without one, unlike removeOverlay(), which then does
    // nothing and so can be called after shutdown.
    Runtime::Impl& im = runtimeImpl();
    const ListenerId id = im.nextId++;
    im.overlays.add(id, std::move(draw));
    return id;
}

void detail::removeOverlay(ListenerId id) {
    if (current) runtimeImpl().overlays.remove(id);
}

} // namespace engine
