// The browser's loop: one frame on each of the page's animation frames, the page's visibility as suspend and
// resume, the motion sensor's reading as the tilt, and the page that says the game ended once it quits.
//
// run() hands the loop to the browser and never returns; main()'s objects stay alive because the browser
// keeps the program's memory as it was.
#include <emscripten.h>
#include <emscripten/html5.h>

#include <string>

#include "engine/detail/asset_arrival.h"
#include "engine/detail/runtime_impl.h"
#include "engine/detail/store_faults.h"
#include "engine/external_commands.h"
#include "engine/runtime.h"
#include "engine/web/keyboard.h"

namespace engine {

namespace {

// While the game holds for assets on their way no frame of it runs, and its clock stands still: the time
// held is taken off, so nothing it had under way jumps ahead when it goes on.
Uint64 heldSince = 0;

void keepClockStill() {
    if (!heldSince) return;
    const Uint64 now = SDL_GetPerformanceCounter();
    runtimeImpl().clockStart += now - heldSince;
    heldSince = now;
}

// True while the game holds. The page shows the loading of the rest over it meanwhile; taps and keys in
// that time are dropped, as they were aimed at a screen that could not answer them.
bool heldForAssets() {
    const bool holding = detail::holdingForAssets();
    if (holding != (heldSince != 0)) {
        EM_ASM(
            {
                if (Module.velmiLate) Module.velmiLate.holding($0);
            },
            holding);
    }
    keepClockStill();
    heldSince = holding ? SDL_GetPerformanceCounter() : 0;
    if (holding) SDL_FlushEvents(SDL_KEYDOWN, SDL_MULTIGESTURE);
    return holding;
}

void frameOnce(void* arg) {
    auto& rt = *static_cast<Runtime*>(arg);
    if (!hasRuntime() || heldForAssets()) return;
    rt.frame();
    web::syncKeyboard();
    if (rt.quitRequested()) {
        emscripten_cancel_main_loop();
        // The page writes what is still unsaved to the browser's storage and shows its quit page.
        EM_ASM({
            if (Module.velmiEnded) Module.velmiEnded();
        });
    }
}

} // namespace

// The page measures the safe area (`env(safe-area-inset-*)`, pre.js) whenever the viewport changes and marks
// it new; here it becomes the canvas's pixels.
bool detail::takePlatformSafeInsets(SafeInsets& out) {
    if (!EM_ASM_INT({ return Module.velmiSafeArea && Module.velmiSafeArea.fresh ? 1 : 0; })) return false;
    out.left = EM_ASM_DOUBLE({ return Module.velmiSafeArea.left * window.devicePixelRatio; });
    out.top = EM_ASM_DOUBLE({ return Module.velmiSafeArea.top * window.devicePixelRatio; });
    out.right = EM_ASM_DOUBLE({ return Module.velmiSafeArea.right * window.devicePixelRatio; });
    out.bottom = EM_ASM_DOUBLE({ return Module.velmiSafeArea.bottom * window.devicePixelRatio; });
    EM_ASM({ Module.velmiSafeArea.fresh = false; });
    return true;
}

void Runtime::run() {
    // 0 frames a second: the browser's own animation frames.
    emscripten_set_main_loop_arg(frameOnce, this, 0, 1);
}

} // namespace engine

// Called by the page.
extern "C" {

// A hidden tab is a suspended game and a shown one resumes it, as minimising does on the desktop. The tab
// gets no animation frames while hidden, so the suspend runs in a frame of its own, at once.
EMSCRIPTEN_KEEPALIVE void velmi_web_visibility(int visible) {
    using namespace engine;
    if (!hasRuntime()) return;
    Runtime& rt = runtime();
    auto& im = runtimeImpl();
    if (!visible && !im.suspended) {
        im.suspended = true;
        keepClockStill(); // a game held for its assets stays where it was
        rt.injectSystem(SystemEvent::Suspend);
        rt.frame();
    } else if (visible && im.suspended) {
        im.suspended = false;
        rt.injectSystem(SystemEvent::Resume);
    }
}

// The device's gravity along the landscape screen's x axis, in g, from the page's motion events.
EMSCRIPTEN_KEEPALIVE void velmi_web_set_tilt(double gravityX) {
    if (engine::hasRuntime()) engine::runtime().setTilt(gravityX);
}

// The page's word on the browser's storage (storage.js): it could not be used at the start (0), or a write
// to it was refused (1).
EMSCRIPTEN_KEEPALIVE void velmi_web_storage_fault(int fault) {
    using engine::StoreFault;
    engine::detail::reportStoreFault(fault == 0 ? StoreFault::Unavailable : StoreFault::WriteFailed);
}

// One line of the automation interface from the page (a test's driver); the answer lives until the next.
EMSCRIPTEN_KEEPALIVE const char* velmi_web_command(const char* line) {
    static std::string answer;
    answer = engine::runExternalCommand(line);
    return answer.c_str();
}
}
