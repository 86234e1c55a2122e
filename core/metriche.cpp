/*
 * Turns the window's size and safe insets into the visible part of content space and the display
 * metrics held in G. impostaMetriche remembers the window it measured, sets the view, then copies
 * the resulting metrics into G; metricheSuperate compares the present window with that memory. The
 * width and scale helpers read G.displayWidth, so they depend on impostaMetriche having run.
 */
#include "core/metriche.h"

#include <algorithm>

#include "core/globali.h"

namespace velmi {

namespace {
// The window's size and insets the metrics were set for.
int larghezzaImpostata = 0, altezzaImpostata = 0;
engine::SafeInsets marginiImpostati;
} // namespace

double calcolaZoomOggetti(const std::string& model, double displayWidth, double displayHeight) {
    double zoom = model == "iPad" ? 1 : 1.3;
    if (displayHeight / displayWidth > 0.65) zoom = 1;
    return zoom;
}

engine::ContentView calcolaVista(int larghezzaSchermo, int altezzaSchermo) {
    constexpr double kLarghezza = 1190, kAltezza = 640;
    // Each side counts as at least 1, so a window of zero size cannot cause a division by zero.
    const double forma = std::max(1, larghezzaSchermo) / static_cast<double>(std::max(1, altezzaSchermo));
    const double larghezza = std::clamp(kAltezza * forma, kLarghezzaVistaMinima, kLarghezzaVistaMassima);
    // The view stays centred on the content, so x turns negative once it is wider than 1190: 12:5
    // gives width 1536 and x -173, while 4:3 gives about 853.3 and x 168.3.
    return {(kLarghezza - larghezza) / 2, 0, larghezza, kAltezza};
}

void impostaMetriche() {
    engine::Runtime& rt = engine::runtime();
    larghezzaImpostata = rt.windowWidth();
    altezzaImpostata = rt.windowHeight();
    marginiImpostati = rt.safeInsets();
    // The shape is the safe part's: the buttons stay clear of a notch, the backdrops reach under it.
    const engine::SafeInsets& m0 = marginiImpostati;
    const int larghezzaSicura = static_cast<int>(larghezzaImpostata - m0.left - m0.right);
    const int altezzaSicura = static_cast<int>(altezzaImpostata - m0.top - m0.bottom);
    // Insets that leave no whole unit of width or height would give a meaningless shape, so the
    // full window's shape is used then.
    rt.setView(larghezzaSicura >= 1 && altezzaSicura >= 1
                   ? calcolaVista(larghezzaSicura, altezzaSicura)
                   : calcolaVista(larghezzaImpostata, altezzaImpostata));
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

double larghezzaFinestra() {
    // Centred on the content, as far as the window's farther side: past the view, under a notch's inset.
    const engine::ContentMetrics m = engine::runtime().metrics();
    const double finestra =
        2 * std::max(m.middleX - m.originX, m.originX + m.windowWidth / m.scale - m.middleX);
    return std::max(G.displayWidth, finestra);
}

double larghezzaSfondo() {
    return std::max(1190.0, larghezzaFinestra());
}

double scalaSotto169() {
    return std::min(1.0, G.displayWidth / (640.0 * 16 / 9));
}

bool metricheSuperate() {
    const engine::Runtime& rt = engine::runtime();
    // The insets are compared too, because they can change while the size stays the same.
    return rt.windowWidth() != larghezzaImpostata || rt.windowHeight() != altezzaImpostata ||
           !(rt.safeInsets() == marginiImpostati);
}

} // namespace velmi
