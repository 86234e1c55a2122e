// Page 2, the catalogue: the sixteen objects with their prices, those not yet on sale behind a lock.
#include <algorithm>

#include "core/numeri.h"
#include "core/regole.h"
#include "screens/shop/laboratorio.h"
#include "toolkit/lumo_util.h"

namespace velmi::shop {

bool inVendita(int oggetto) {
    switch (oggetto) {
    case 1:
    case 2:
    case 3:
        return G.palleRoccia;
    case 4:
    case 5:
    case 6:
        return G.palleGhiacciate;
    case 7:
        return G.bomba1;
    case 8:
        return G.bomba2;
    case 9:
        return G.bomba3;
    case 10:
        return G.bombaColore;
    case 11:
    case 12:
    case 15:
        return true;
    case 13:
    case 14:
        return G.pallaMulticolore;
    case 16:
        return G.tesoro;
    default:
        return false;
    }
}

int prezzoVendita(int oggetto) {
    if (oggetto < 1 || oggetto > kOggetti) return 0;
    return (G.prezziOggetti[oggetto] + 1) / 2;
}

void Laboratorio::creaCatalogo() {
    controllaAbilitazioni();
    // Rows of 6, 4 and 6 under the header; the price tags, half again as wide as drawn, set the spacing. On a
    // narrow screen the tags and the spacing narrow, the objects keep their size, and only a screen too
    // narrow even for that shrinks the whole catalogue.
    constexpr double kTag = 110, kSpazioTag = 20, altezzaRiga = 145, sottoTag = 62;
    const double larghezza = G.displayWidth - 30;
    const double allungaTag = std::clamp((larghezza - 5 * kSpazioTag) / (6 * kTag), 1.0, 1.5);
    const double passo = std::min(175.0, (larghezza - kTag * allungaTag) / 5);
    const double scala = std::min(1.0, larghezza / (5 * passo + kTag * allungaTag));
    auto catalogo = engine::newGroup(pagina2_.get());
    catalogo->x = G.middleX;
    catalogo->y = 380;
    catalogo->xScale = catalogo->yScale = scala;

    constexpr int righe[] = {6, 4, 6};
    int oggetto = 1;
    for (int r = 0; r < 3; ++r) {
        for (int c = 0; c < righe[r]; ++c, ++oggetto) {
            auto voce = engine::newGroup(catalogo.get());
            voce->x = (c - (righe[r] - 1) / 2.0) * passo;
            voce->y = (r - 1) * altezzaRiga;
            const bool vendita = inVendita(oggetto);
            auto figura = creaFigura(voce.get());
            figura->setFrame(vendita ? oggetto : kFrameNonInVendita);
            figura->xScale = figura->yScale = 0.7;
            if (vendita) {
                auto tag = creaImg("image/shop/shop_etichettaoggetti.png", 0, sottoTag);
                tag->xScale = allungaTag;
                voce->insert(tag);
                auto prezzo = creaNumero(std::to_string(G.prezziOggetti[oggetto]), "bianchi_micro", 0, 15);
                prezzo->y = sottoTag;
                voce->insert(prezzo);
            }
            const int o = oggetto;
            // The object and its tag answer and press together.
            controllo(
                voce, [this] { return palleAttive_ && !popAperto_; }, Suono::Click,
                [this, o] {
                    if (inVendita(o))
                        apriPopCompra(o);
                    else
                        apriPopNonAttivo();
                });
        }
    }
}

} // namespace velmi::shop
