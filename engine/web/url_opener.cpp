// Web addresses open in a new tab of the browser, which keeps the game's tab as it was.
#include <emscripten.h>

#include "engine/device.h"
#include "engine/events.h"

namespace engine {

bool openUrl(const std::string& url) {
    if (!isWebAddress(url)) return false;
    recordUrl(url);
    // noopener: the new page gets no handle on the game's page (and window.open answers null for it, so
    // a blocked pop-up cannot be told from an opened one).
    EM_ASM({ window.open(UTF8ToString($0), '_blank', 'noopener'); }, url.c_str());
    return true;
}

} // namespace engine
