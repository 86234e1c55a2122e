/*
 * Forwards analytics calls and story videos to the engine, choosing the analytics key by platform.
 */
#include "core/servizi.h"

#include <iostream>

#include "core/settings.h"
#include "engine/device.h"
#include "engine/files.h"
#include "engine/video.h"

namespace velmi {

void avviaAnalytics() {
    engine::analytics().start(chiaveAnalytics(engine::devicePlatform()));
}

void analyticsFC(const std::string& evento) {
    std::clog << "analytics: " << evento << '\n';
    engine::analytics().logEvent(evento);
}

void avviaVideo(const std::string& nome) {
    // The name is checked before the lookup, so one that is not plain never reaches the file
    // store.
    if (engine::isSimulator() || !engine::Files::isPlainName(nome) || !engine::files().exists(nome)) return;
    engine::playVideo(nome);
}

} // namespace velmi
