/*
 * Defines the shared state G and the functions that build its default tables. Globali's member
 * initializers call them, so they run when G is first built and again for each fresh Globali, each
 * time returning a new table made from literals.
 */
#include "core/globali.h"

namespace velmi {

Globali G;

TabellaLivelli tabellaLivelliTipo() {
    TabellaLivelli t;
    for (int w = 1; w <= 6; ++w) {
        for (int l = 1; l <= kLivelli; ++l)
            t[w][l] = w;
        t[w][7] = 9;
        t[w][14] = 9;
        t[w][20] = 10;
    }
    // The last world mixes the looks of the others and has one bonus level.
    const int ultimo[kLivelli] = {1, 2, 3, 4, 5, 6, 1, 2, 3, 9, 4, 5, 6, 1, 2, 3, 4, 5, 6, 10};
    for (int l = 1; l <= kLivelli; ++l)
        t[7][l] = ultimo[l - 1];
    return t;
}

Uno<Colore, kMondi> tabellaColoriMondi() {
    return {{{{170, 208, 236},
              {255, 204, 153},
              {192, 176, 210},
              {230, 226, 104},
              {229, 181, 210},
              {153, 206, 178},
              {204, 198, 159}}}};
}

Uno<int, kSlot> slotIniziali() {
    return {{0, 0, -1, -1, -1, -1}};
}

Uno<bool, kMondi> mondiIniziali() {
    Uno<bool, kMondi> m;
    m[1] = true;
    return m;
}

// The two zero prices match the two slots that slotIniziali leaves open; the four locked ones
// start at 500.
Uno<int, kSlot> tabellaPrezziSlot() {
    return {{0, 0, 500, 750, 1000, 1500}};
}

Uno<int, kOggetti> tabellaPrezziOggetti() {
    return {{50, 150, 250, 50, 150, 250, 50, 150, 250, 350, 250, 500, 250, 500, 250, 1000}};
}

} // namespace velmi
