/*
 * Fits the 1190 x 640 content to the window and copies the resulting measures into G.
 * impostaMetriche does this and remembers the window size, which metricheSuperate later compares
 * with the present one. G.model must be set first, since the zoom depends on it.
 */
#include "core/metriche.h"

#include <algorithm>

#include "core/globali.h"

namespace velmi {

namespace {
int larghezzaImpostata = 0, altezzaImpostata = 0;
}

double calcolaZoomOggetti(const std::string& model, double displayWidth, double displayHeight) {
    double zoom = model == "iPad" ? 1 : 1.3;
    if (displayHeight / displayWidth > 0.65) zoom = 1;
    return zoom;
}

engine::ContentView calcolaVista(int larghezzaSchermo, int altezzaSchermo) {
    constexpr double kLarghezza = 1190, kAltezza = 640;
    const double forma = std::max(1, larghezzaSchermo) / static_cast<double>(std::max(1, altezzaSchermo));
    // A 1920 x 1080 window gives 640 * 1.778 = 1138 wide, so the view starts at x = 26; 2400 x
    // 1080 gives 1422 and starts at -116, left of the content.
    const double larghezza = std::clamp(kAltezza * forma, kLarghezzaVistaMinima, kLarghezzaVistaMassima);
    return {(kLarghezza - larghezza) / 2, 0, larghezza, kAltezza};
}

void impostaMetriche() {
    engine::Runtime& rt = engine::runtime();
    larghezzaImpostata = rt.windowWidth();
    altezzaImpostata = rt.windowHeight();
    rt.setView(calcolaVista(larghezzaImpostata, altezzaImpostata));
    const engine::ContentMetrics m = rt.metrics();
    G.displayWidth = m.displayWidth;
    G.displayHeight = m.displayHeight;
    G.middleX = m.contentWidth / 2;
    G.middleY = m.contentHeight / 2;
    G.leftX = m.leftX;
    G.rightX = m.rightX;
    G.topY = m.topY;
    G.bottomY = m.bottomY;
    G.zoomOggetti = calcolaZoomOggetti(G.model, G.displayWidth, G.displayHeight);
}

double larghezzaSfondo() {
    return std::max(1190.0, G.displayWidth);
}

double scalaSotto169() {
    return std::min(1.0, G.displayWidth / (640.0 * 16 / 9));
}

// Before the first impostaMetriche the stored size is 0 x 0, so a real window counts as changed.
bool metricheSuperate() {
    const engine::Runtime& rt = engine::runtime();
    return rt.windowWidth() != larghezzaImpostata || rt.windowHeight() != altezzaImpostata;
}

} // namespace velmi
