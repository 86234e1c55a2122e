// The six slots of page 1, and what buying a slot, buying an object and selling one do to them and to the
// stored profile.
#include <string>

#include "core/archivio.h"
#include "core/numeri.h"
#include "core/regole.h"
#include "core/servizi.h"
#include "screens/shop/laboratorio.h"
#include "toolkit/lumo_util.h"

namespace velmi::shop {

namespace {

bool slotValido(int slot) {
    return slot >= 1 && slot <= kSlot;
}

} // namespace

void Laboratorio::creaSlot() {
    // Two rows of three beside the mermaid, in the middle of what she leaves free.
    const double xCentro = G.middleX + 165, passo = 165;
    for (int i = 1; i <= kSlot; ++i) {
        Slot& s = slot_[i];
        s.gruppo = engine::newGroup(pagina1_.get());
        s.gruppo->x = xCentro + ((i - 1) % 3 - 1) * passo;
        s.gruppo->y = i <= 3 ? 260 : 440;
        // Hidden until the intro bubble goes.
        s.gruppo->xScale = s.gruppo->yScale = 0.001;
        s.cornice = creaCornice(s.gruppo.get());
        s.figura = creaFigura(s.gruppo.get());
        s.figura->xScale = s.figura->yScale = 0.9;
        // A locked slot says what it costs before it is touched.
        s.prezzo = engine::newGroup(s.gruppo.get());
        s.prezzo->y = 62;
        auto tag = creaImg("image/shop/shop_etichettaoggetti.png", 0, 0);
        tag->xScale = 1.3;
        s.prezzo->insert(tag);
        s.prezzo->insert(creaNumero(std::to_string(G.prezziSlot[i]), "bianchi_micro", 0, 15));
        mostraSlot(i);
        controllo(
            s.cornice, [this] { return slotAttivi_ && !popAperto_; }, Suono::Click,
            [this, i] {
                const int valore = G.oggettiShop[i];
                if (valore == 0)
                    passaPagina(2);
                else if (valore < 0)
                    apriPopCompra(kCodiceSlot + i);
                else
                    apriPopVendi(i);
            },
            [this, i] { slotScelto_ = i; },
            // The frame and the object in it press together.
            s.gruppo);
    }
}

void Laboratorio::mostraSlot(int slot) {
    const int valore = G.oggettiShop[slot];
    const bool oggetto = valore >= 1 && valore <= kOggetti;
    slot_[slot].cornice->setFrame(oggetto ? kCornicePiena : valore < 0 ? kCorniceChiusa : kCorniceVuota);
    slot_[slot].figura->setFrame(oggetto ? valore : kFrameVuoto);
    slot_[slot].prezzo->isVisible = valore < 0;
}

void Laboratorio::compraOgg(int slot, int oggetto) {
    // Only an empty slot takes an object, and only one the points pay for in full.
    if (!slotValido(slot) || oggetto < 1 || oggetto > kOggetti || G.oggettiShop[slot] != 0) return;
    const int prezzo = G.prezziOggetti[oggetto];
    if (!inVendita(oggetto) || prezzo > G.puntiMagia) return;
    analyticsFC("BRINELLE/SHOP/BUY/" + std::to_string(oggetto));
    G.oggettiShop[slot] = oggetto;
    mostraSlot(slot);
    aggiornaPuntiMagia(-prezzo);
    controlla16Shop(oggetto);
    aggiornaBadge(7, prezzo);
    salvaDatiSuDisco(G.bloccoAttuale);
}

void Laboratorio::compraSlot(int slot) {
    if (!slotValido(slot) || G.oggettiShop[slot] != -1) return;
    const int prezzo = G.prezziSlot[slot];
    if (prezzo > G.puntiMagia) return;
    G.oggettiShop[slot] = 0;
    mostraSlot(slot);
    aggiornaPuntiMagia(-prezzo);
    aggiornaBadge(7, prezzo);
    aggiornaBadge(11, 1);
    salvaDatiSuDisco(G.bloccoAttuale);
}

void Laboratorio::vendiOgg(int slot) {
    if (!slotValido(slot)) return;
    const int oggetto = G.oggettiShop[slot];
    if (oggetto < 1 || oggetto > kOggetti) return;
    G.oggettiShop[slot] = 0;
    mostraSlot(slot);
    aggiornaPuntiMagia(prezzoVendita(oggetto));
    aggiornaBadge(16, 1);
    salvaDatiSuDisco(G.bloccoAttuale);
}

} // namespace velmi::shop
