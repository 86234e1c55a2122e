// Platform events: the window's events and injected input, turned into touches, keys, system events,
// orientation, accelerometer readings and typing, then routed.
#include <cmath>

#include "engine/detail/runtime_impl.h"
#include "engine/detail/window.h"
#include "engine/runtime.h"

namespace engine {

namespace {
constexpr double arrowGravity = 0.25;

// Objects under a point, top-most first, that listen to touches; a group comes after its children.
// The point arrives in the parent's space and is taken into each object's own. A subtree where nothing takes
// touches is skipped, unless a group above listens and so needs to know whether it was hit.
bool collectHits(const ObjectPtr& o, double px, double py, bool groupAboveListens,
                 std::vector<ObjectPtr>& out, TextField*& field) {
    if (!o->touchTakers() && !groupAboveListens) return false;
    if (!((o->isVisible && o->alpha > 0) || o->isHitTestable)) return false;
    bool hit = false;
    if (o->kind() == Kind::Group) {
        const Affine m = o->localTransform();
        const double det = m.a * m.d - m.b * m.c;
        if (det == 0) return false;
        const double dx = px - m.tx, dy = py - m.ty;
        const double lx = (m.d * dx - m.c * dy) / det, ly = (-m.b * dx + m.a * dy) / det;
        const bool listens = groupAboveListens || o->hasTouchListener();
        const auto& kids = static_cast<const Group&>(*o).children();
        for (auto it = kids.rbegin(); it != kids.rend(); ++it)
            hit |= collectHits(*it, lx, ly, listens, out, field);
    } else {
        hit = o->hitFromParent(px, py);
        // Fields are drawn over everything, so the first one under the finger is the one touched.
        if (hit && !field && o->kind() == Kind::TextField) field = static_cast<TextField*>(o.get());
    }
    if (hit && o->hasTouchListener()) out.push_back(o);
    return hit;
}
} // namespace

void Runtime::deliverTouch(TouchEvent::Phase phase, double x, double y) {
    Impl& im = *impl_;
    if (phase == TouchEvent::Began) {
        im.touching = true;
        im.startX = x;
        im.startY = y;
    } else if (!im.touching) {
        im.startX = x;
        im.startY = y;
    }
    if (phase == TouchEvent::Ended || phase == TouchEvent::Cancelled) im.touching = false;
    const TouchEvent e{phase, x, y, im.startX, im.startY};

    std::vector<ObjectPtr> hits;
    TextField* field = nullptr;
    for (auto it = stage_->children().rbegin(); it != stage_->children().rend(); ++it)
        collectHits(*it, x, y, false, hits, field);
    if (phase == TouchEvent::Began && field) field->focus();
    for (const auto& o : hits) {
        // An earlier listener may have removed it; it is no longer under the finger then.
        if (o->isRemoved()) continue;
        if (o->dispatchTouch(e)) break;
    }
    im.touchListeners.call(e);
}

void Runtime::deliverKey(Key key, KeyPhase phase) {
    // Volume keys are reported to the game but always left to the system, whatever the game answers.
    if (impl_->keyHandler) {
        auto keep = impl_->keyHandler;
        keep(key, phase);
    }
}

void Runtime::injectTouch(TouchEvent::Phase phase, double x, double y) {
    impl_->pending.push_back([this, phase, x, y] { deliverTouch(phase, x, y); });
}

void Runtime::injectKey(Key key, KeyPhase phase) {
    impl_->pending.push_back([this, key, phase] { deliverKey(key, phase); });
}

void Runtime::injectSystem(SystemEvent e) {
    impl_->pending.push_back([this, e] { impl_->systemListeners.call(e); });
}

void Runtime::injectOrientation(Orientation o) {
    impl_->pending.push_back([this, o] {
        if (auto keep = impl_->orientationHandler) keep(o);
    });
}

void Runtime::setTilt(double gravityX) {
    impl_->tiltX = gravityX;
}

void Runtime::injectText(std::string utf8) {
    impl_->pending.push_back([text = std::move(utf8)] {
        if (TextField* f = focusedTextField()) f->typeText(text);
    });
}

void Runtime::injectSubmit() {
    impl_->pending.push_back([] {
        if (TextField* f = focusedTextField()) f->submit();
    });
}

void Runtime::platformEvents() {
    Impl& im = *impl_;
    if (SafeInsets insets; detail::takePlatformSafeInsets(insets)) setSafeInsets(insets);
    if (!headless()) pollWindowEvents();
    // Injected input, in the order it came; input injected by a handler waits for the next frame.
    auto pending = std::move(im.pending);
    im.pending.clear();
    for (auto& p : pending)
        p();

    Vec2 g{im.tiltX, 0};
    if (im.accelerometer) {
        float data[3] = {0, 0, 0};
        if (SDL_SensorGetData(im.accelerometer, data, 3) == 0)
            g = {data[0] / SDL_STANDARD_GRAVITY, data[1] / SDL_STANDARD_GRAVITY};
    } else if (im.leftHeld != im.rightHeld) {
        g.x = im.leftHeld ? -arrowGravity : arrowGravity;
    }
    gravity_ = g;
    im.accelerometerListeners.call(g);
}

void Runtime::pollWindowEvents() {
    Impl& im = *impl_;
    auto toContent = [this](double px, double py, double& cx, double& cy) {
        // Mouse coordinates are in window points; the renderer may draw in more pixels than that.
        int ww = 0, wh = 0;
        SDL_GetWindowSize(impl_->window, &ww, &wh);
        const double kx = ww > 0 ? metrics_.windowWidth / static_cast<double>(ww) : 1;
        const double ky = wh > 0 ? metrics_.windowHeight / static_cast<double>(wh) : 1;
        cx = px * kx / metrics_.scale + metrics_.originX;
        cy = py * ky / metrics_.scale + metrics_.originY;
    };
    // Fingers come as fractions of the window.
    auto fingerToContent = [&](double fx, double fy, double& cx, double& cy) {
        int ww = 0, wh = 0;
        SDL_GetWindowSize(impl_->window, &ww, &wh);
        toContent(fx * ww, fy * wh, cx, cy);
    };
    SDL_Event ev;
    while (SDL_PollEvent(&ev)) {
        double cx = 0, cy = 0;
        switch (ev.type) {
        case SDL_QUIT:
            requestQuit();
            break;
        case SDL_MOUSEBUTTONDOWN:
            if (ev.button.which == SDL_TOUCH_MOUSEID || ev.button.button != SDL_BUTTON_LEFT || im.touching)
                break;
            im.mouseDown = true;
            toContent(ev.button.x, ev.button.y, cx, cy);
            deliverTouch(TouchEvent::Began, cx, cy);
            break;
        case SDL_MOUSEMOTION:
            if (ev.motion.which == SDL_TOUCH_MOUSEID || !im.mouseDown) break;
            toContent(ev.motion.x, ev.motion.y, cx, cy);
            deliverTouch(TouchEvent::Moved, cx, cy);
            break;
        case SDL_MOUSEBUTTONUP:
            if (ev.button.which == SDL_TOUCH_MOUSEID || ev.button.button != SDL_BUTTON_LEFT || !im.mouseDown)
                break;
            im.mouseDown = false;
            toContent(ev.button.x, ev.button.y, cx, cy);
            deliverTouch(TouchEvent::Ended, cx, cy);
            break;
        case SDL_FINGERDOWN:
            // One finger only: a second finger while one is down is ignored.
            if (im.touching) break;
            im.finger = ev.tfinger.fingerId;
            fingerToContent(ev.tfinger.x, ev.tfinger.y, cx, cy);
            deliverTouch(TouchEvent::Began, cx, cy);
            break;
        case SDL_FINGERMOTION:
        case SDL_FINGERUP:
            if (!im.touching || im.mouseDown || ev.tfinger.fingerId != im.finger) break;
            fingerToContent(ev.tfinger.x, ev.tfinger.y, cx, cy);
            deliverTouch(ev.type == SDL_FINGERUP ? TouchEvent::Ended : TouchEvent::Moved, cx, cy);
            break;
        case SDL_KEYDOWN:
        case SDL_KEYUP: {
            const bool down = ev.type == SDL_KEYDOWN;
            const KeyPhase phase = down ? KeyPhase::Down : KeyPhase::Up;
            switch (ev.key.keysym.sym) {
            case SDLK_ESCAPE:
            case SDLK_AC_BACK:
                if (!ev.key.repeat) deliverKey(Key::Back, phase);
                break;
            case SDLK_VOLUMEUP:
                deliverKey(Key::VolumeUp, phase);
                break;
            case SDLK_VOLUMEDOWN:
                deliverKey(Key::VolumeDown, phase);
                break;
            case SDLK_LEFT:
                im.leftHeld = down;
                break;
            case SDLK_RIGHT:
                im.rightHeld = down;
                break;
            case SDLK_F11:
                if (down && !ev.key.repeat) detail::toggleFullScreen(im.window);
                break;
            case SDLK_BACKSPACE:
                if (down)
                    if (TextField* f = focusedTextField()) f->backspace();
                break;
            case SDLK_RETURN:
            case SDLK_KP_ENTER:
                if (!down || ev.key.repeat) break;
                // Alt+Enter is full screen, as F11 is; Enter alone submits the field being typed in.
                if (ev.key.keysym.mod & KMOD_ALT)
                    detail::toggleFullScreen(im.window);
                else if (TextField* f = focusedTextField())
                    f->submit();
                break;
            default:
                break;
            }
            break;
        }
        case SDL_TEXTINPUT:
            if (TextField* f = focusedTextField()) f->typeText(ev.text.text);
            break;
        case SDL_WINDOWEVENT:
            im.shownValid = false; // the window may have lost its picture: the next frame draws it anew
            detail::followWindow(im.window, ev.window);
            if (ev.window.event == SDL_WINDOWEVENT_FOCUS_LOST) {
                im.systemListeners.call(SystemEvent::FocusLost);
            } else if (ev.window.event == SDL_WINDOWEVENT_MINIMIZED && !im.suspended) {
                im.suspended = true;
                im.systemListeners.call(SystemEvent::Suspend);
            } else if ((ev.window.event == SDL_WINDOWEVENT_RESTORED ||
                        ev.window.event == SDL_WINDOWEVENT_SHOWN ||
                        ev.window.event == SDL_WINDOWEVENT_EXPOSED) &&
                       im.suspended) {
                im.suspended = false;
                im.systemListeners.call(SystemEvent::Resume);
            } else if (ev.window.event == SDL_WINDOWEVENT_SIZE_CHANGED) {
                updateMetrics();
            }
            break;
        case SDL_DISPLAYEVENT:
            if (ev.display.event == SDL_DISPLAYEVENT_ORIENTATION) {
                const int o = ev.display.data1;
                if (o == SDL_ORIENTATION_LANDSCAPE || o == SDL_ORIENTATION_LANDSCAPE_FLIPPED)
                    if (auto keep = im.orientationHandler)
                        keep(o == SDL_ORIENTATION_LANDSCAPE ? Orientation::LandscapeRight
                                                            : Orientation::LandscapeLeft);
            }
            break;
        default:
            break;
        }
    }
}

} // namespace engine
