/*
 * Runs the shop as two pages side by side in one group, under a header that stays put while they
 * slide. creaPage builds everything with the slots and the catalogue switched off; the first touch
 * on the background closes the intro, grows the slots and switches both on. Buttons go through
 * controllo, which shares premuto_ among them so that a release counts only on the control where
 * the touch began. aggiornaPuntiMagia replaces the points counter on each call. destroyAll takes a
 * visit down, and creaPage resets the state before building the next one.
 */
#include "screens/shop/laboratorio.h"

#include <algorithm>
#include <cstdio>
#include <limits>

#include "core/nomi_schermate.h"
#include "core/numeri.h"
#include "core/suono.h"
#include "screens/shop/shop.h"
#include "toolkit/base/ctrans.h"
#include "toolkit/base/gruppi.h"
#include "toolkit/base/testi.h"
#include "toolkit/lumo_util.h"

namespace velmi {

namespace shop {

namespace {

using Tocco = engine::TouchEvent;
const std::string kCartella = "image/shop/";
// The counter's digits, and the room between the label and the first of them.
constexpr double kPassoPunti = 27, kStaccoEtichetta = 12;

} // namespace

std::shared_ptr<engine::Image> creaFigura(engine::Group* genitore) {
    std::vector<std::string> frame;
    // The push order is the frame number: object 7 becomes frame 7, and the three pictures after
    // the loop must land on 17, 18 and 19 to match kFrameVuoto, kFrameSlot and kFrameNonInVendita.
    // A change to kOggetti shifts those three.
    for (int n = 1; n <= kOggetti; ++n)
        frame.push_back(kCartella + "shop_oggetti" + quattroCifre(n) + ".png");
    frame.push_back("image/vuoto.png");
    frame.push_back(kCartella + "shop_slot0002.png");
    frame.push_back(kCartella + "shop_oggetti0017.png");
    return engine::newImageFrames(genitore, std::move(frame));
}

std::shared_ptr<engine::Image> creaCornice(engine::Group* genitore) {
    return engine::newImageFrames(genitore, {kCartella + "shop_slot0001.png", kCartella + "shop_slot0002.png",
                                             kCartella + "shop_slot0003.png"});
}

std::string quattroCifre(int n) {
    char testo[16];
    std::snprintf(testo, sizeof testo, "%04d", n);
    return testo;
}

void Laboratorio::controllo(const engine::ObjectPtr& oggetto, std::function<bool()> attivo, Suono suono,
                            std::function<void()> azione, std::function<void()> alTocco,
                            engine::ObjectPtr daPremere) {
    // Both weak: the listener lives in the object, and the object may live in what presses.
    std::weak_ptr<engine::DisplayObject> debole = oggetto, premere = daPremere ? daPremere : oggetto;
    oggetto->setTouchListener([this, debole, premere, attivo = std::move(attivo), suono,
                               azione = std::move(azione), alTocco = std::move(alTocco)](const Tocco& e) {
        const auto t = debole.lock();
        // attivo is asked again at every phase, so a control switched off between touch and
        // release does nothing. It still returns true, which keeps the touch from what lies
        // beneath.
        if (!t || G.inpausa || !attivo()) return true;
        if (e.phase == Tocco::Began) {
            premuto_ = t->id();
            if (alTocco) alTocco();
            playAudio(suono);
            if (const auto p = premere.lock()) animaPressione(p, kGruppoAnim);
        } else if (e.phase == Tocco::Ended && premuto_ == t->id()) {
            // Cleared before the action runs, so an action that opens a pop-up or changes page
            // starts with no press pending.
            premuto_ = 0;
            azione();
        }
        return true;
    });
}

void Laboratorio::creaPage() {
    pagina_ = 1;
    slotScelto_ = codiceCompra_ = slotVendita_ = 0;
    popAperto_ = okDisabilitato_ = uscita_ = false;
    // Both stay off until chiudiIntro, so nothing can be bought or sold while the intro is
    // showing.
    slotAttivi_ = palleAttive_ = false;
    premuto_ = 0;

    schermo_ = engine::newGroup();
    creaSfondo(schermo_.get(), G.coloreSfondo, "pallini", 100, 0.5);
    // The rectangle under everything takes the touches that reach no control.
    sfondo_ = schermo_->child(0);

    pagina1_ = engine::newGroup(schermo_.get());
    pagina2_ = engine::newGroup(schermo_.get());
    pagina2_->x = larghezzaPagina();
    creaSlot();
    creaIntro();
    creaCatalogo();
    // The header must precede aggiornaPuntiMagia, which reads xPunti_ and yPunti_ and moves the
    // label. The pop-ups come before it too, so that it can bring them back above the new digits.
    creaIntestazione();
    creaPopUp();
    aggiornaPuntiMagia();

    std::weak_ptr<engine::DisplayObject> debole = sfondo_;
    sfondo_->setTouchListener([this, debole](const Tocco& e) {
        if (e.phase != Tocco::Began || G.inpausa || popAperto_) return false;
        // The listener removes itself first, so the intro closes once per visit.
        if (const auto s = debole.lock()) s->clearTouchListener();
        chiudiIntro();
        return true;
    });
    // Whatever a touch began on, its end leaves no control pressed.
    ambito_.tocco([this](const Tocco& e) {
        if (e.phase == Tocco::Ended || e.phase == Tocco::Cancelled) premuto_ = 0;
        // Returning false only observes the touch and leaves it to the other listeners.
        return false;
    });
}

void Laboratorio::creaIntestazione() {
    schermo_->insert(creaImg(kCartella + "shop_nuvola.png", G.middleX, 75));

    indietro_ = creaImg("image/navigazione/navigazione_indietro.png", G.leftX + 70, 70);
    schermo_->insert(indietro_);
    controllo(
        indietro_, [this] { return !popAperto_ && !uscita_; }, Suono::Click,
        [this] {
            // On page 2 the button goes back to page 1; only from page 1 does it leave the shop,
            // and uscita_ then blocks a second press during the switch.
            if (pagina_ == 2) {
                passaPagina(1);
                return;
            }
            uscita_ = true;
            cambioSchermata(schermate::kMyhome);
        });

    // The points end at a fixed place near the right edge; the label stands just before their first digit.
    xPunti_ = G.rightX - 50;
    yPunti_ = 70;
    etichettaPunti_ = creaImg("image/myhome/" + G.lingua + "/myhome_puntimagia.png", 0, yPunti_);
    schermo_->insert(etichettaPunti_);
}

void Laboratorio::creaIntro() {
    pagina1_->insert(creaImg(kCartella + "shop_sirenetta.png", G.leftX + 165, 420));

    // The bubble starts right of the mermaid's shoulder and shrinks to stay whole on a narrow screen.
    const double sinistra = G.leftX + 300, destra = G.rightX - 15;
    // With 485 units of room the scale is 485 / 620, about 0.78. The centre is then placed 310 *
    // 0.78 from the left limit, so the bubble's left edge stays put as it shrinks.
    const double scala = std::min(1.0, (destra - sinistra) / 620);
    fumetto_ = engine::newGroup(pagina1_.get());
    fumetto_->x = sinistra + 310 * scala;
    fumetto_->y = 300;
    fumetto_->xScale = fumetto_->yScale = scala;
    fumetto_->insert(creaImg(kCartella + "shop_fumettogrande.png", 0, 0));
    auto titolo = testoSingolaRiga(testi["testo0010"], G.font, 0, -120, G.coloreTesto, "center", 40);
    if (titolo->width() > 540) titolo->xScale = titolo->yScale = 540 / titolo->width();
    fumetto_->insert(titolo);
    fumetto_->insert(
        testoMultiriga(testi["testo0011"], G.font, 0, -75, 500, G.coloreTesto, "center", "top", 35, 38));
}

void Laboratorio::chiudiIntro() {
    playAudio(Suono::ApparizioneOggetti);
    if (fumetto_) fumetto_->removeSelf();
    fumetto_.reset();
    // Each slot starts 100 ms after the one before and takes 200 ms, so slot 1 runs from 100 to
    // 300 ms and slot 6 from 600 to 800 ms. The slots are switched on at once, without waiting for
    // the growth to end.
    for (int i = 1; i <= kSlot; ++i)
        ctrans::to(slot_[i].gruppo, {{"xScale", 1}, {"yScale", 1}},
                   {.time = 200, .delay = i * 100.0, .transition = "inOutQuad", .group = kGruppoAnim});
    abilitaSlot();
    abilitaPalle();
}

void Laboratorio::passaPagina(int p) {
    playAudio(Suono::CambioPagina);
    // x1 is where page 1 goes and page 2 keeps one page width to its right. With a width of 1000,
    // page 2 gives -1000 and 0, page 1 gives 0 and 1000.
    const double x1 = p == 2 ? -larghezzaPagina() : 0;
    const ctrans::Params scorri{.time = 500, .transition = "inOutQuad", .group = kGruppoAnim};
    ctrans::to(pagina1_, {{"x", x1}}, scorri);
    ctrans::to(pagina2_, {{"x", x1 + larghezzaPagina()}}, scorri);
    // Set as the slide starts, not when it ends, so the back button already acts for the new page.
    pagina_ = p;
}

void Laboratorio::aggiornaPuntiMagia(int k) {
    // Kept within 0 and the largest int, as the game's own counter keeps it: past it the save would not
    // read back.
    const long long somma = static_cast<long long>(G.puntiMagia) + k;
    G.puntiMagia = static_cast<int>(std::clamp<long long>(somma, 0, std::numeric_limits<int>::max()));
    if (punti_) punti_->removeSelf();
    const std::string cifre = std::to_string(G.puntiMagia);
    punti_ = creaNumero(cifre, "bianchi_fuxia", -1, kPassoPunti);
    punti_->x = xPunti_;
    punti_->y = yPunti_;
    schermo_->insert(punti_);
    // However many digits, the label keeps the same small gap before the first one.
    if (etichettaPunti_)
        etichettaPunti_->x = xPunti_ - static_cast<double>(cifre.size()) * kPassoPunti - kStaccoEtichetta -
                             etichettaPunti_->width() / 2;
    // An open pop-up stays above the counter.
    for (auto* p : {&popCompra_, &popVendi_, &popNonAttivo_})
        if (p->gruppo) p->gruppo->toFront();
}

void Laboratorio::destroyAll() {
    ctrans::cancelGroup(kGruppoAnim);
    removeTextureEnter();
    // Pending timers capture this screen, such as the one that switches the controls back on after
    // a pop-up, so they are closed before the objects go.
    ambito_.chiudi();
    if (sfondo_) sfondo_->clearTouchListener();
    if (indietro_) indietro_->clearTouchListener();
    if (schermo_) schermo_->removeSelf();
    schermo_ = pagina1_ = pagina2_ = fumetto_ = punti_ = nullptr;
    sfondo_ = nullptr;
    indietro_ = etichettaPunti_ = nullptr;
    slot_ = {};
    popCompra_ = popVendi_ = popNonAttivo_ = {};
}

} // namespace shop

std::unique_ptr<Schermata> creaShop() {
    return std::make_unique<shop::Laboratorio>();
}

} // namespace velmi
