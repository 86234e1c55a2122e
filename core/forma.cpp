/*
 * Keeps the open screen's backdrops reaching the window's edges when the window changes shape, and
 * asks for a rebuild once the new shape has settled. Backdrops come in through registraSfondo; the
 * frame listener that seguiForma installs compares the window with the last size and insets seen,
 * and on a change regrows the live backdrops in that same frame. Everything shares the one static
 * forma, which holds the backdrops weakly and so never keeps a screen's objects alive.
 */
#include "core/forma.h"

#include <algorithm>
#include <vector>

#include "core/metriche.h"
#include "core/schermate.h"
#include "engine/runtime.h"

namespace velmi {

namespace {

struct Sfondo {
    std::weak_ptr<engine::DisplayObject> oggetto;
    Copertura copertura;
};

struct Forma {
    std::vector<Sfondo> sfondi;
    // The window's size and insets the backdrops were last made to cover, and since when it has held.
    int larghezza = 0, altezza = 0;
    engine::SafeInsets margini;
    double fermaDa = 0;
};
Forma forma;

// A removed object that something else still holds counts as gone too, not just an expired
// pointer.
bool vivo(const Sfondo& s) {
    const auto o = s.oggetto.lock();
    return o && !o->isRemoved();
}

void copri(engine::DisplayObject& o, Copertura copertura) {
    const engine::ContentMetrics m = engine::runtime().metrics();
    const double sinistra = m.originX, alto = m.originY;
    const double destra = sinistra + m.windowWidth / m.scale, basso = alto + m.windowHeight / m.scale;
    const auto box = o.contentBounds();
    const double larghezza = box.width, altezza = box.height;
    if (larghezza <= 0 || altezza <= 0) return;
    // Grown about its own centre, as far as the window's farther edge on each axis.
    const double cx = box.x, cy = box.y;
    // A box 1190 wide centred at 595, in a window spanning -100 to 1390, gets 2 * 795 / 1190,
    // about 1.34. A factor of 1 or less means the edge is already reached: backdrops grow but
    // never shrink.
    const double kx = 2 * std::max(cx - sinistra, destra - cx) / larghezza;
    const double ky = 2 * std::max(cy - alto, basso - cy) / altezza;
    if (copertura == Copertura::Uniforme) {
        // The larger factor covers both axes and keeps the proportions; the other axis may
        // overshoot the window.
        const double k = std::max(kx, ky);
        if (k <= 1) return;
        o.xScale *= k;
        o.yScale *= k;
    } else if (copertura == Copertura::Orizzontale) {
        if (kx > 1) o.setSize(o.width() * kx, o.height());
    } else if (kx > 1 || ky > 1) {
        o.setSize(o.width() * std::max(1.0, kx), o.height() * std::max(1.0, ky));
    }
}

void ogniFrame(double adesso) {
    engine::Runtime& rt = engine::runtime();
    if (rt.windowWidth() != forma.larghezza || rt.windowHeight() != forma.altezza ||
        !(rt.safeInsets() == forma.margini)) {
        forma.larghezza = rt.windowWidth();
        forma.altezza = rt.windowHeight();
        forma.margini = rt.safeInsets();
        forma.fermaDa = adesso;
        copriFinestra();
    }
    // Changes at 1000 and 1200 ms put the rebuild at 1450 at the earliest. While the metrics stay
    // outdated, the call repeats every frame.
    if (metricheSuperate() && adesso - forma.fermaDa >= kFormaFermaMs) ricostruisciSchermata();
}

} // namespace

void registraSfondo(const engine::ObjectPtr& sfondo, Copertura copertura) {
    std::erase_if(forma.sfondi, [](const Sfondo& s) { return !vivo(s); });
    forma.sfondi.push_back({sfondo, copertura});
    // Built while the window already shows another shape than the layout's (a pop-up opened meanwhile).
    if (metricheSuperate()) copri(*sfondo, copertura);
}

void copriFinestra() {
    std::erase_if(forma.sfondi, [](const Sfondo& s) { return !vivo(s); });
    if (!metricheSuperate()) return;
    for (const Sfondo& s : forma.sfondi)
        if (auto o = s.oggetto.lock()) copri(*o, s.copertura);
}

void seguiForma() {
    engine::Runtime& rt = engine::runtime();
    // Forgets an earlier run's backdrops; recording the present shape keeps the first frame from
    // seeing a change from 0 by 0.
    forma = Forma{};
    forma.larghezza = rt.windowWidth();
    forma.altezza = rt.windowHeight();
    forma.margini = rt.safeInsets();
    rt.addFrameListener(ogniFrame);
}

} // namespace velmi
