// Dirt in the basket warns before it blows up the field: as its count nears the limit it blushes red and
// throbs, faster and stronger the closer the blast. Leaving the zone takes the warning off with the count.
#include <algorithm>
#include <cmath>

#include "screens/minigame/partita.h"

namespace velmi::minigame {

void avvisaSporco(StatoMinigame& s) {
    for (const OggettoPtr& o : s.oggetti) {
        if (o->tipo != kSporco || !o->immagine) continue;
        engine::Image& img = *o->immagine;
        if (o->cHit < kInizioAvviso) {
            if (img.xScale != 1) {
                img.xScale = img.yScale = 1;
                img.setFill({255, 255, 255});
            }
            continue;
        }
        const double vicino = std::clamp(
            static_cast<double>(o->cHit - kInizioAvviso) / (kLimiteSporco - kInizioAvviso), 0.0, 1.0);
        const double battito = std::sin(o->cHit * (0.35 + 0.45 * vicino));
        img.xScale = img.yScale = 1 + (0.08 + 0.14 * vicino) * (0.5 + 0.5 * battito);
        const double verde = 255 * (1 - (0.35 + 0.5 * vicino) * (0.5 + 0.5 * battito));
        img.setFill({255, verde, verde});
    }
}

} // namespace velmi::minigame
