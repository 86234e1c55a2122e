#include "core/servizi.h"

#include <iostream>

#include "engine/events.h"
#include "engine/files.h"

namespace velmi {

void avviaAnalytics() {}

void analyticsFC(const std::string& evento) {
    std::clog << "analytics: " << evento << '\n';
    engine::recordAnalytics(evento);
}

void avviaVideo(const std::string& nome) {
    if (!engine::Files::isPlainName(nome) || !engine::files().exists(nome)) return;
    engine::recordVideo(nome);
}

} // namespace velmi
