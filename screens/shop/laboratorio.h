#pragma once
// The laboratory screen shared by the files of screens/shop/: the screen, its header, the intro and the page
// slide (laboratorio.cpp), the six slots and what buying and selling do to them (slot.cpp), the catalogue
// (catalogo.cpp) and the three pop-ups (popup.cpp).
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "core/globali.h"
#include "core/metriche.h"
#include "core/schermate.h"
#include "core/suoni.h"
#include "engine/display.h"
#include "engine/runtime.h"
#include "toolkit/ambito.h"

namespace velmi::shop {

// Page 2 lies one content width to the right of page 1, or one screen width on a screen wider than that, so
// no part of it shows beside page 1.
inline double larghezzaPagina() {
    return larghezzaSfondo();
}
// The buy pop-up's code: 1..16 an object, 100 + n slot n.
inline constexpr int kCodiceSlot = 100;

// An object picture is one image of 19 frames: 1..16 the objects, then a blank, a slot (the slot's buy
// pop-up) and the picture of an object not yet on sale.
inline constexpr int kFrameVuoto = 17, kFrameSlot = 18, kFrameNonInVendita = 19;
std::shared_ptr<engine::Image> creaFigura(engine::Group* genitore);
// A slot's own frame: 1 empty, 2 holding an object, 3 locked.
inline constexpr int kCorniceVuota = 1, kCornicePiena = 2, kCorniceChiusa = 3;
std::shared_ptr<engine::Image> creaCornice(engine::Group* genitore);

// Whether the stars stored so far have put the object on sale (the unlock flags must be current).
bool inVendita(int oggetto);
// What selling the object gives back: half its price, rounded up.
int prezzoVendita(int oggetto);
// Four digits, as the object names and descriptions are keyed ("testo_shop_0007").
std::string quattroCifre(int n);

struct Slot {
    std::shared_ptr<engine::Group> gruppo;
    std::shared_ptr<engine::Image> cornice, figura;
    std::shared_ptr<engine::Group> prezzo; // a locked slot's price tag, under its frame
};

struct PopUp {
    std::shared_ptr<engine::Group> gruppo;
    std::shared_ptr<engine::Group> testi; // title, text and price, rebuilt on every opening
    std::shared_ptr<engine::Image> figura, ok, annulla;
};

class Laboratorio : public Schermata {
  public:
    void creaPage() override;
    void destroyAll() override;

    // The screen's own counter: adds k to the magic points and redraws them. It does not save: the purchase
    // or sale that calls it saves once it is complete.
    void aggiornaPuntiMagia(int k = 0);
    void passaPagina(int p);

    void apriPopCompra(int codice);
    void apriPopVendi(int slot);
    void apriPopNonAttivo();
    void chiudiPopCompra();
    void chiudiPopVendi();
    void chiudiPopNonAttivo();

    // Each does nothing unless the slot is in the state it expects and the points cover the price.
    void compraOgg(int slot, int oggetto);
    void compraSlot(int slot);
    void vendiOgg(int slot);

    void diasabilitaSlot() { slotAttivi_ = false; }
    void diasabilitaPalle() { palleAttive_ = false; }
    void abilitaSlot() { slotAttivi_ = true; }
    void abilitaPalle() { palleAttive_ = true; }

  private:
    void creaIntestazione();
    void creaIntro();
    void chiudiIntro();
    void creaSlot();
    void mostraSlot(int slot);
    void creaCatalogo();
    void creaPopUp();
    PopUp creaStrato(int tastoAnnulla, bool conOk);
    void riempi(PopUp& p, const std::string& titolo, const std::string& testo, int frame);
    void apri(PopUp& p);
    void chiudi(PopUp& p);
    void premiOk();
    void premiOkVendita();

    // A control clicks (sound `suono`), presses and calls `alTocco` when a touch begins on it while `attivo`
    // holds, and calls `azione` when that same touch ends on it while `attivo` still holds.
    // `daPremere` is what the press animation shrinks, when not the touched object itself.
    void controllo(const engine::ObjectPtr& oggetto, std::function<bool()> attivo, Suono suono,
                   std::function<void()> azione, std::function<void()> alTocco = {},
                   engine::ObjectPtr daPremere = nullptr);

    std::shared_ptr<engine::Group> schermo_, pagina1_, pagina2_, fumetto_, punti_;
    std::shared_ptr<engine::DisplayObject> sfondo_;
    std::shared_ptr<engine::Image> indietro_, etichettaPunti_;
    double xPunti_ = 0, yPunti_ = 0; // where the counter ends
    Uno<Slot, kSlot> slot_;
    PopUp popCompra_, popVendi_, popNonAttivo_;

    int pagina_ = 1;
    int slotScelto_ = 0; // the slot touched last, which a bought object fills
    bool popAperto_ = false;
    int codiceCompra_ = 0; // what the open buy pop-up buys
    int slotVendita_ = 0;  // the slot the open sell pop-up empties
    bool okDisabilitato_ = false;
    bool slotAttivi_ = false, palleAttive_ = false;
    bool uscita_ = false;
    std::uint64_t premuto_ = 0; // the control the current touch began on
    Ambito ambito_;             // the timers and the touch listener of a visit
};

} // namespace velmi::shop
