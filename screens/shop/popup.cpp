// The three pop-ups: buying (an object or a slot), selling, and the object not yet on sale. One is open at a
// time; while it is, nothing beneath reacts, and the slots and the catalogue wait 50 ms after it closes so
// that the release that closed it reaches nothing else.
#include <string>
#include <vector>

#include "core/numeri.h"
#include "core/suono.h"
#include "screens/shop/laboratorio.h"
#include "toolkit/base/testi.h"
#include "toolkit/lumo_util.h"

namespace velmi::shop {

namespace {

using Tocco = engine::TouchEvent;
const std::string kCartella = "image/shop/";

// Inside the small bubble, from the middle of the screen.
constexpr double kTitolo = -160, kTesto = -115, kFigura = 55, kPrezzo = 140, kTasti = 100, kLatoTasti = 195,
                 kCoppia = 95, kPerche = 180;
constexpr double kLarghezzaTitolo = 540;
const engine::Color kRossoAvviso{176, 30, 60};

} // namespace

// Builds one hidden pop-up layer, which stays for the whole visit and is only shown, filled and
// hidden again. Insertion order is stacking order: veil, bubble, texts, picture, buttons.
// tastoAnnulla is the number of the close button's picture. Without conOk the ok pointer stays
// null, so code shared by the three pop-ups must not touch it.
PopUp Laboratorio::creaStrato(int tastoAnnulla, bool conOk) {
    const double cx = G.middleX, cy = G.middleY;
    PopUp p;
    p.gruppo = engine::newGroup(schermo_.get());
    p.gruppo->isVisible = false;
    auto velo = creaImg("image/impostazioni/impostazioni_sfondopopup.png", cx, cy);
    copriLarghezza(*velo);
    p.gruppo->insert(velo);
    // The veil takes every touch that misses the pop-up's own buttons.
    velo->setTouchListener([](const Tocco&) { return true; });
    p.gruppo->insert(creaImg(kCartella + "shop_fumettopiccolo.png", cx, cy));
    p.testi = engine::newGroup(p.gruppo.get());
    p.figura = creaFigura(p.gruppo.get());
    // Without an OK button the picture and the close button share the row.
    p.figura->x = conOk ? cx : cx - kCoppia;
    p.figura->y = conOk ? cy + kFigura : cy + kTasti;
    p.figura->xScale = p.figura->yScale = 0.9;

    const std::string annulla = kCartella + "shop_tasti" + quattroCifre(tastoAnnulla) + ".png";
    p.annulla = creaImg(annulla, conOk ? cx - kLatoTasti : cx + kCoppia, cy + kTasti);
    p.gruppo->insert(p.annulla);
    if (conOk) {
        // Frame 1 is the active button and frame 2 the grey one that apriPopCompra picks when the
        // points fall short.
        p.ok = engine::newImageFrames(p.gruppo.get(),
                                      {kCartella + "shop_tasti0004.png", kCartella + "shop_tasti0005.png"});
        p.ok->x = cx + kLatoTasti;
        p.ok->y = cy + kTasti;
    }
    return p;
}

void Laboratorio::creaPopUp() {
    // popAperto_ is common to the three pop-ups, so each button also checks something only its own
    // pop-up sets: codiceCompra_ here, slotVendita_ for selling. Closing zeroes that value, which
    // disarms both buttons.
    popCompra_ = creaStrato(1, true);
    controllo(
        popCompra_.annulla, [this] { return popAperto_ && codiceCompra_ != 0; }, Suono::Click,
        [this] { chiudiPopCompra(); });
    // A disabled OK neither clicks, nor presses, nor buys.
    controllo(
        popCompra_.ok, [this] { return popAperto_ && codiceCompra_ != 0 && !okDisabilitato_; },
        Suono::Acquisto, [this] { premiOk(); });

    popVendi_ = creaStrato(3, true);
    controllo(
        popVendi_.annulla, [this] { return popAperto_ && slotVendita_ != 0; }, Suono::Click,
        [this] { chiudiPopVendi(); });
    controllo(
        popVendi_.ok, [this] { return popAperto_ && slotVendita_ != 0; }, Suono::Vendita,
        [this] { premiOkVendita(); });

    // This one has no code or slot to check, so its button looks at whether the layer is visible.
    popNonAttivo_ = creaStrato(1, false);
    controllo(
        popNonAttivo_.annulla, [this] { return popAperto_ && popNonAttivo_.gruppo->isVisible; }, Suono::Click,
        [this] { chiudiPopNonAttivo(); });
}

void Laboratorio::riempi(PopUp& p, const std::string& titolo, const std::string& testo, int frame) {
    const double cx = G.middleX, cy = G.middleY;
    // Empties the whole text group, so a price, tag or warning must be inserted after this call or
    // it is lost.
    p.testi->removeAll();
    auto t = testoSingolaRiga(titolo, G.font, cx, cy + kTitolo, G.coloreTesto, "center", 40);
    if (t->width() > kLarghezzaTitolo) t->xScale = t->yScale = kLarghezzaTitolo / t->width();
    p.testi->insert(t);
    p.testi->insert(
        testoMultiriga(testo, G.font, cx, cy + kTesto, 480, G.coloreTesto, "center", "top", 35, 36));
    p.figura->setFrame(frame);
}

void Laboratorio::apri(PopUp& p) {
    popAperto_ = true;
    // Forgets the current press, so a touch begun before the pop-up opened cannot end as a click
    // on a control.
    premuto_ = 0;
    diasabilitaSlot();
    diasabilitaPalle();
    p.gruppo->isVisible = true;
    p.gruppo->toFront();
}

void Laboratorio::chiudi(PopUp& p) {
    p.gruppo->isVisible = false;
    popAperto_ = false;
    ambito_.timer(50, [this] {
        // If another pop-up has opened within the 50 ms, the slots and the catalogue stay off;
        // closing that one starts a timer of its own.
        if (popAperto_) return;
        abilitaSlot();
        abilitaPalle();
    });
}

void Laboratorio::apriPopCompra(int codice) {
    // Code 7 is object 7 and code 103 is slot 3. Code 100 itself is not above kCodiceSlot, so it
    // is read as object 100 and refused by the range check below.
    const bool slot = codice > kCodiceSlot;
    const int n = slot ? codice - kCodiceSlot : codice;
    if (slot ? n < 1 || n > kSlot : n < 1 || n > kOggetti) return;
    const int prezzo = slot ? G.prezziSlot[n] : G.prezziOggetti[n];
    // Having exactly the price is enough: at 50 points a price of 50 leaves OK enabled, 51 greys
    // it.
    okDisabilitato_ = prezzo > G.puntiMagia;
    popCompra_.ok->setFrame(okDisabilitato_ ? 2 : 1);
    codiceCompra_ = codice;
    apri(popCompra_);
    if (slot)
        riempi(popCompra_, testi["testo0012"], testi["testo0013"], kFrameSlot);
    else
        riempi(popCompra_, testi["testo_shop_" + quattroCifre(n)],
               testi["testo_shop_testo_" + quattroCifre(n)], n);
    const double cx = G.middleX, cy = G.middleY;
    auto tag = creaImg(kCartella + "shop_etichettaoggetti.png", cx, cy + kPrezzo);
    tag->xScale = 1.5;
    popCompra_.testi->insert(tag);
    auto cifre = creaNumero(std::to_string(prezzo), "bianchi_micro", 0, 15);
    cifre->x = cx;
    cifre->y = cy + kPrezzo;
    popCompra_.testi->insert(cifre);
    // A grey OK says why it is grey: how many points it takes, and how many there are.
    if (okDisabilitato_) {
        // A copy, so the stored text keeps its placeholders for the next opening. With a price of
        // 120 and 45 points, {prezzo} becomes 120 and {punti} becomes 45; a placeholder the text
        // lacks is skipped.
        std::string perche = testi["testo_vetrina_0001"];
        for (const auto& [segno, valore] :
             {std::pair{std::string("{prezzo}"), prezzo}, {"{punti}", G.puntiMagia}})
            if (const auto at = perche.find(segno); at != std::string::npos)
                perche.replace(at, segno.size(), std::to_string(valore));
        auto riga = testoSingolaRiga(perche, G.font, cx, cy + kPerche, kRossoAvviso, "center", 26);
        if (riga->width() > kLarghezzaTitolo) riga->xScale = riga->yScale = kLarghezzaTitolo / riga->width();
        popCompra_.testi->insert(riga);
    }
}

void Laboratorio::premiOk() {
    // Copied first, because closing sets codiceCompra_ to 0. Closing before buying also lets the
    // counter and the slots be redrawn with no pop-up over them.
    const int codice = codiceCompra_;
    chiudiPopCompra();
    if (codice > kCodiceSlot) {
        compraSlot(codice - kCodiceSlot);
        return;
    }
    // An object is bought from the catalogue but goes into a slot on page 1, so the view slides
    // there; a slot is bought on page 1 already and returns above.
    passaPagina(1);
    compraOgg(slotScelto_, codice);
}

void Laboratorio::chiudiPopCompra() {
    codiceCompra_ = 0;
    chiudi(popCompra_);
}

void Laboratorio::apriPopVendi(int slot) {
    // A slot number out of range is turned into object 0, so it leaves by the same check as an
    // empty slot, before any state changes.
    const int oggetto = slot >= 1 && slot <= kSlot ? G.oggettiShop[slot] : 0;
    if (oggetto < 1 || oggetto > kOggetti) return;
    slotVendita_ = slot;
    apri(popVendi_);
    riempi(popVendi_, testi["testo_shop_" + quattroCifre(oggetto)], testi["testo0008"], oggetto);
    // The sale price and the gem after it, centred together.
    const std::string prezzo = std::to_string(prezzoVendita(oggetto));
    constexpr double passo = 20, gemma = 44, spazio = 8;
    // For a price of 25 the width is 2 * 20 + 8 + 44 = 92. The digits are centred at cx - 26 and
    // span cx - 46 to cx - 6; the gem is centred at cx + 24 and spans cx + 2 to cx + 46, which
    // leaves the gap of 8.
    const double larghezza = prezzo.size() * passo + spazio + gemma;
    const double cx = G.middleX, y = G.middleY + kPrezzo;
    auto cifre = creaNumero(prezzo, "blu_micro", 0, passo);
    cifre->x = cx - larghezza / 2 + prezzo.size() * passo / 2;
    cifre->y = y;
    popVendi_.testi->insert(cifre);
    popVendi_.testi->insert(creaImg(kCartella + "shop_smeraldo.png", cx + larghezza / 2 - gemma / 2, y));
}

void Laboratorio::premiOkVendita() {
    // Read before closing, which resets slotVendita_; vendiOgg would otherwise be given slot 0.
    const int slot = slotVendita_;
    chiudiPopVendi();
    vendiOgg(slot);
}

void Laboratorio::chiudiPopVendi() {
    slotVendita_ = 0;
    chiudi(popVendi_);
}

void Laboratorio::apriPopNonAttivo() {
    apri(popNonAttivo_);
    riempi(popNonAttivo_, testi["testo_shop_0018"], testi["testo_shop_testo_0018"], kFrameNonInVendita);
}

void Laboratorio::chiudiPopNonAttivo() {
    chiudi(popNonAttivo_);
}

} // namespace velmi::shop
