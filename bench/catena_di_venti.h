#pragma once
// The longest chain the release benchmarks play: twenty pieces of shape 3 laid in two rows of ten, snaking
// back, then dragged through from the first to the last (the finger not yet lifted).
#include <vector>

#include "engine/runtime.h"
#include "screens/gioco/gioco.h"

namespace velmi::gioco {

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
