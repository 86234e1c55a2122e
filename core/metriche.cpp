#include "core/metriche.h"

#include "core/globali.h"
#include "engine/runtime.h"

namespace velmi {

double calcolaZoomOggetti(const std::string& model, double displayWidth, double displayHeight) {
    double zoom = model == "iPad" ? 1 : 1.3;
    if (displayHeight / displayWidth > 0.65) zoom = 1;
    return zoom;
}

void impostaMetriche() {
    const engine::ContentMetrics m = engine::runtime().metrics();
    G.displayWidth = m.displayWidth;
    G.displayHeight = m.displayHeight;
    G.middleX = m.contentWidth / 2;
    G.middleY = m.contentHeight / 2;
    G.leftX = (m.contentWidth - m.displayWidth) / 2;
    G.rightX = m.contentWidth - (m.contentWidth - m.displayWidth) / 2;
    G.zoomOggetti = calcolaZoomOggetti(G.model, G.displayWidth, G.displayHeight);
}

} // namespace velmi
