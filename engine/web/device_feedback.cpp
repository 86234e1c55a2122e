// The browser's wake lock and vibration, through the page (Module.velmiDevice in phone.js), which knows
// whether the browser has them and takes the lock again when the tab shows after being hidden.
#include "engine/detail/device_feedback.h"

#include <emscripten.h>

namespace engine::detail {

void platformKeepScreenAwake(bool awake) {
    EM_ASM(
        {
            if (Module.velmiDevice) Module.velmiDevice.keepAwake(!!$0);
        },
        awake);
}

void platformVibrate(int ms) {
    EM_ASM(
        {
            if (Module.velmiDevice) Module.velmiDevice.vibrate($0);
        },
        ms);
}

} // namespace engine::detail
