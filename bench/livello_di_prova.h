#pragma once
// What the level benchmarks share: the game they start, and the longest chain they play.
#include <filesystem>
#include <vector>

#include "engine/options.h"
#include "engine/runtime.h"
#include "screens/gioco/gioco.h"

namespace velmi::gioco {

// Headless, seeded, on the content area as it is and with pieces at their base size (zoomOggetti 1, as on a
// tablet): 200 pieces then fit between the walls; at 1.3 they would pile over the walls' tops.
inline engine::Options opzioniLivelloDiProva(const std::filesystem::path& documenti) {
    engine::Options o;
    o.headless = true;
    o.assets = VELMI_BENCH_ASSETS_DIR;
    o.documents = documenti.string();
    o.seed = 1;
    o.width = 1190;
    o.height = 640;
    o.model = "iPad";
    return o;
}

// Twenty pieces of shape 3 laid in two rows of ten, snaking back, then dragged through from the first to the
// last (the finger not yet lifted).

// Clears the field, lays the twenty pieces and drags through them; true when the chain holds all twenty.
inline bool trascinaCatenaDiVenti(engine::Runtime& rt, StatoLivello& s, std::vector<PezzoPtr>& fila) {
    while (!s.pezzi.empty())
        togliPezzo(s, *s.pezzi.front());
    fila.clear();
    for (int i = 0; i < 20; ++i) {
        const double x = s.a + 100 + (i < 10 ? i : 19 - i) * 80;
        auto p = creaPezzo(s, 3, kNormale);
        p->gruppo->x = x;
        p->gruppo->y = i < 10 ? 600 : 520;
        p->corpo->setPosition(p->gruppo->x, p->gruppo->y);
        fila.push_back(p);
    }
    rt.frame();
    rt.injectTouch(engine::TouchEvent::Began, fila[0]->x(), fila[0]->y());
    rt.frame();
    for (const PezzoPtr& p : fila) {
        rt.injectTouch(engine::TouchEvent::Moved, p->x(), p->y());
        rt.frame();
    }
    return s.catena.size() == 20;
}

} // namespace velmi::gioco
