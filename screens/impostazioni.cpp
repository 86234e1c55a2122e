/*
 * Builds a page with two sound switches in the left column and the profile slots in the right one,
 * where a profile can be added, made active or deleted. G.blocco[k].stato decides what slot k
 * shows and what a tap on it does: 1 is empty, 2 holds an inactive profile, 3 holds the active
 * one. Taps change that stored data through the profile functions, and disegnaSlot then redraws
 * the slots from it. Opening either pop-up switches the page's controls off, and closing it
 * switches them on again after a short delay. creaPage builds everything and destroyAll undoes it.
 */
#include "screens/impostazioni.h"

#include <algorithm>
#include <array>
#include <vector>

#include "core/globali.h"
#include "core/nomi_schermate.h"
#include "core/profili.h"
#include "core/regole.h"
#include "core/servizi.h"
#include "core/suono.h"
#include "engine/runtime.h"
#include "screens/comune/nome_profilo.h"
#include "toolkit/ambito.h"
#include "toolkit/base/ctrans.h"
#include "toolkit/base/gruppi.h"
#include "toolkit/base/testi.h"
#include "toolkit/lumo_util.h"

namespace velmi {

namespace {

using Tocco = engine::TouchEvent;
const std::string kCartella = "image/impostazioni/";
// The names' magenta and blue, deep enough to read at 4.5:1 on the light plates; the switch labels stand on
// the pink backdrop itself and take a deep plum.
const engine::Color kRosa{146, 30, 102}, kBlu{2, 96, 160}, kPrugna{92, 28, 86};

// The parts of one slot, built once for all three states; disegnaSlot shows, hides and recolours
// them instead of rebuilding them.
struct Slot {
    std::shared_ptr<engine::Group> gruppo;
    std::shared_ptr<engine::Image> cornice, stella, elimina, aggiungi;
    std::shared_ptr<engine::Text> etichetta;
};

// Two flags divide the input: tastiAttivi_ opens the page's own controls, tastiPopUp_ the two
// buttons of the delete confirmation. Every listener on a control also ignores touches while
// G.inpausa is set.
class Impostazioni : public Schermata {
  public:
    void creaPage() override;
    void destroyAll() override;

  private:
    void creaColonne();
    void creaInterruttore(bool musica, double x, double y, double scala);
    void creaSlot(int k, double x, double y, double scala);
    void creaPopUpElimina();
    void attivaTasti() { tastiAttivi_ = true; }
    void disattivaTasti() { tastiAttivi_ = false; }
    void attivaTraPoco();
    void cambiaFaseTasto(int slot, int stato);
    void disegnaSlot(int k);
    void addAcount(int slot);
    void apriPopUp(int slot);
    void chiudiPopUp(bool elimina);
    void riattivaPremuto() { eliminaPremuto_ = false; }
    // A control that clicks and presses at its touch start and acts at its touch end.
    void controllo(const std::shared_ptr<engine::Image>& img, std::function<bool()> ascolta,
                   std::function<void()> azione, bool suono = true);

    std::shared_ptr<engine::Group> schermo_;
    // Entry 0 stays empty, so the same k indexes slot_ and G.blocco.
    std::array<Slot, 4> slot_;                                   // 1..3
    std::array<std::shared_ptr<engine::Image>, 2> interruttori_; // music, effects
    std::shared_ptr<engine::Group> popUpElimina_;
    // The slot the confirmation is asking about, 0 when it is closed.
    int slotDaEliminare_ = 0;
    bool tastiPopUp_ = false;
    PopUpNome popUpNome_;
    bool tastiAttivi_ = false;
    // True for a moment after a touch starts on a delete button; the slot frames and the back
    // button check it.
    bool eliminaPremuto_ = false;
    bool uscita_ = false;
    Ambito ambito_;
};

// ascolta is asked at the touch start and decides just the click and the press animation; azione
// runs at the touch end without asking it again, so a condition on the action itself belongs
// inside azione.
void Impostazioni::controllo(const std::shared_ptr<engine::Image>& img, std::function<bool()> ascolta,
                             std::function<void()> azione, bool suono) {
    // The image stores this listener, so a strong pointer captured here would make the image own
    // itself and never be freed.
    std::weak_ptr<engine::Image> debole = img;
    img->setTouchListener(
        [this, debole, ascolta = std::move(ascolta), azione = std::move(azione), suono](const Tocco& e) {
            const auto t = debole.lock();
            if (!t || !tastiAttivi_ || G.inpausa) return true;
            if (e.phase == Tocco::Began && ascolta()) {
                if (suono) playAudio(Suono::Click);
                animaPressione(t, kGruppoAnim);
            } else if (e.phase == Tocco::Ended) {
                azione();
            }
            return true;
        });
}

void Impostazioni::creaPage() {
    // Clears what an earlier visit of the same object may have left, such as uscita_, which would
    // keep the back button dead.
    tastiAttivi_ = eliminaPremuto_ = uscita_ = tastiPopUp_ = false;
    slotDaEliminare_ = 0;
    schermo_ = engine::newGroup();
    creaSfondo(schermo_.get(), G.coloreSfondo, "impostazioni", 200, 0.5);

    creaColonne();

    auto indietro = creaImg("image/navigazione/navigazione_indietro.png", G.leftX + 70, 70);
    schermo_->insert(indietro);
    std::weak_ptr<engine::Image> debole = indietro;
    // Back makes no sound; while a delete button is being pressed it neither presses nor leaves.
    indietro->setTouchListener([this, debole](const Tocco& e) {
        const auto t = debole.lock();
        if (!t || !tastiAttivi_ || uscita_ || G.inpausa || eliminaPremuto_) return true;
        if (e.phase == Tocco::Began) animaPressione(t, kGruppoAnim);
        if (e.phase == Tocco::Ended) {
            // Set before the switch is asked for, so a second touch end can't ask for it again.
            uscita_ = true;
            cambioSchermata(schermate::kMyhome);
        }
        return true;
    });

    creaPopUpElimina();
    popUpNome_.crea(*schermo_);

    // Redrawing every slot in its stored state writes the list again and re-saves the active profile.
    for (int k = 1; k <= kProfili; ++k)
        cambiaFaseTasto(k, G.blocco[k].stato);
    // Comes last, so no control answers before the slots and both pop-ups exist and the slots are
    // drawn.
    attivaTasti();
}

void Impostazioni::creaColonne() {
    const double w = G.displayWidth;
    const double sinistra = G.leftX + w / 3, destra = G.leftX + 2 * w / 3;
    // Both columns shrink together on a narrow screen, the headings a little more so they never meet.
    const double scala = std::min(1.0, w / 1190);
    // The column centres are w / 3 apart, so a heading up to 420 wide is held to that distance
    // less a gap of 16. With w = 960 the columns scale by 0.81, but the headings by (320 - 16) /
    // 420 = 0.72, about 304 wide.
    const double scalaTitoli = std::min(scala, (w / 3 - 16) / 420);
    const std::string L = G.lingua;
    for (const auto& [file, x] : {std::pair{"impostazioni_audio.png", sinistra},
                                  std::pair{"impostazioni_cambiaprofilo.png", destra}}) {
        auto titolo = creaImg(kCartella + L + "/" + file, x, 120);
        titolo->xScale = titolo->yScale = scalaTitoli;
        schermo_->insert(titolo);
    }
    creaInterruttore(true, sinistra, 270, scala);
    creaInterruttore(false, sinistra, 400, scala);
    // The rows stand at y 250, 380 and 510; their distance doesn't shrink with scala.
    for (int k = 1; k <= kProfili; ++k)
        creaSlot(k, destra, 250 + (k - 1) * 130, scala);
}

void Impostazioni::creaInterruttore(bool musica, double x, double y, double scala) {
    // The label ends a little left of the column's middle, the switch starts just after it.
    const double fineEtichetta = x - 25 * scala;
    auto etichetta = testoSingolaRiga(testi[musica ? "testo0003" : "testo0004"], G.font, fineEtichetta, y,
                                      kPrugna, "right", 40);
    etichetta->xScale = etichetta->yScale = scala;
    // The label is placed by its centre and width() is taken before scaling, so half the scaled
    // width is subtracted to put its right end on fineEtichetta. A label 200 wide at scale 0.5
    // gets its centre 50 to the left of it.
    etichetta->x = fineEtichetta - etichetta->width() * scala / 2;
    schermo_->insert(etichetta);
    auto tasto = engine::newImageFrames(
        schermo_.get(), {kCartella + "impostazioni_onoff0001.png", kCartella + "impostazioni_onoff0002.png"});
    tasto->x = x + 70 * scala;
    tasto->y = y;
    tasto->xScale = tasto->yScale = scala;
    tasto->setFrame((musica ? G.audioMusica : G.audioEffetti) ? 2 : 1);
    interruttori_[musica ? 0 : 1] = tasto;
    controllo(
        tasto, [] { return true; },
        // The switch's own listener holds it only weakly.
        [debole = std::weak_ptr<engine::Image>(tasto), musica] {
            // A reference into G, so the flip changes the global setting itself before
            // saveAudioDati is called.
            bool& acceso = musica ? G.audioMusica : G.audioEffetti;
            acceso = !acceso;
            if (const auto t = debole.lock()) t->setFrame(acceso ? 2 : 1);
            saveAudioDati();
        });
}

// The parts are placed relative to the group's centre, so scaling the group shrinks the whole slot
// together. The label stays empty and all three marks are present until creaPage's first redraw.
void Impostazioni::creaSlot(int k, double x, double y, double scala) {
    Slot& s = slot_[k];
    s.gruppo = engine::newGroup(schermo_.get());
    s.gruppo->x = x;
    s.gruppo->y = y;
    s.gruppo->xScale = s.gruppo->yScale = scala;
    s.cornice = engine::newImageFrames(s.gruppo.get(), {kCartella + "impostazioni_account0001.png",
                                                        kCartella + "impostazioni_account0002.png",
                                                        kCartella + "impostazioni_account0003.png"});
    s.etichetta = testoSingolaRiga("", G.font, 0, 0, kRosa, "center", 40);
    s.gruppo->insert(s.etichetta);
    s.aggiungi = creaImg(kCartella + "impostazioni_add.png", 180, 0);
    s.stella = creaImg(kCartella + "impostazioni_stella.png", -205, -42);
    s.elimina = creaImg(kCartella + "impostazioni_elimina.png", 205, -42);
    for (const auto& o : {s.aggiungi, s.stella, s.elimina})
        s.gruppo->insert(o);

    controllo(
        s.cornice, [this] { return !eliminaPremuto_; },
        [this, k] {
            // An empty slot asks for a name and an inactive one becomes active; a tap on the
            // active slot, state 3, changes nothing.
            if (G.blocco[k].stato == 1)
                addAcount(k);
            else if (G.blocco[k].stato == 2)
                cambiaFaseTasto(k, 3);
        });
    // The delete button lies on its slot and takes the touch, so a tap on it only opens the confirmation.
    std::weak_ptr<engine::Image> debole = s.elimina;
    s.elimina->setTouchListener([this, debole, k](const Tocco& e) {
        const auto t = debole.lock();
        if (!t || !tastiAttivi_ || G.inpausa || G.blocco[k].stato != 2) return true;
        if (e.phase == Tocco::Began) {
            // Raised for 50 ms from the touch start, so a touch that begins on the back button or
            // a slot frame in that time gets no press.
            eliminaPremuto_ = true;
            ambito_.timer(50, [this] { riattivaPremuto(); });
            playAudio(Suono::Click);
            animaPressione(t, kGruppoAnim);
        } else if (e.phase == Tocco::Ended) {
            apriPopUp(k);
        }
        return true;
    });
}

// Reads everything from G.blocco and keeps no state of its own, so it can be called again after
// any change to the profiles. It needs creaSlot to have filled slot_[k].
void Impostazioni::disegnaSlot(int k) {
    Slot& s = slot_[k];
    const int stato = G.blocco[k].stato;
    // Frames run opposite to states: active 3 takes frame 1, inactive 2 takes frame 2, empty 1
    // takes frame 3.
    s.cornice->setFrame(stato == 3 ? 1 : stato == 2 ? 2 : 3);
    s.stella->isVisible = stato == 3;
    s.elimina->isVisible = stato == 2;
    s.aggiungi->isVisible = stato == 1;
    s.etichetta->setText(CodificaUTF8(stato == 1 ? testi["testo0002"] : G.blocco[k].nome));
    s.etichetta->setColor(stato == 2 ? kBlu : kRosa);
    // A wide name shrinks so it stays clear of the star and of the add mark or the delete button.
    const double larghezza = s.etichetta->width();
    // A label 400 wide is scaled by 300 / 400 = 0.75 and ends up 300 wide; one of 300 or less
    // keeps its full size.
    s.etichetta->xScale = s.etichetta->yScale = larghezza > 300 ? 300 / larghezza : 1;
    s.etichetta->x = 0;
}

// Redraws all the slots, not just the given one, so whatever the change did to the others shows as
// well.
void Impostazioni::cambiaFaseTasto(int slot, int stato) {
    cambiaStatoBlocco(slot, stato);
    for (int k = 1; k <= kProfili; ++k)
        disegnaSlot(k);
}

// For these 100 ms the page still ignores touches, so the tap that closes a pop-up can't also work
// a control beneath it.
void Impostazioni::attivaTraPoco() {
    ambito_.timer(100, [this] { attivaTasti(); });
}

// Both callbacks must end in attivaTraPoco, or the page would stay deaf once the name pop-up has
// closed.
void Impostazioni::addAcount(int slot) {
    disattivaTasti();
    popUpNome_.apri(
        [this, slot](const std::string& nome) {
            creaProfilo(slot, nome);
            // creaProfilo is called directly and not through cambiaFaseTasto, so the redraw has to
            // be done here.
            for (int k = 1; k <= kProfili; ++k)
                disegnaSlot(k);
            attivaTraPoco();
            aggiornaBadge(1, 1);
            aggiornaBadge(25, 1);
            analyticsFC("BRINELLE/APP/SECONDUSER");
        },
        [this] { attivaTraPoco(); });
}

// Built once and hidden; the same pop-up serves every slot, with slotDaEliminare_ telling which
// one is meant.
void Impostazioni::creaPopUpElimina() {
    popUpElimina_ = engine::newGroup(schermo_.get());
    auto& p = *popUpElimina_;
    p.isVisible = false;
    const double cx = G.middleX, cy = G.middleY;
    auto sfondo = creaImg(kCartella + "impostazioni_sfondopopup.png", cx, cy);
    copriLarghezza(*sfondo);
    p.insert(sfondo);
    // Consumes the touches that miss the two buttons, so they don't pass through to the page
    // behind.
    sfondo->setTouchListener([](const Tocco&) { return true; });
    p.insert(creaImg(kCartella + "impostazioni_popup.png", cx, cy));
    p.insert(testoSingolaRiga(testi["testo0005"], G.font, cx, cy - 110, G.coloreTesto, "center", 34));
    p.insert(
        testoMultiriga(testi["testo0006"], G.font, cx, cy - 60, 480, G.coloreTesto, "center", "top", 34, 34));
    for (const bool ok : {true, false}) {
        auto tasto =
            creaImg(kCartella + (ok ? "impostazioni_tastipopup0001.png" : "impostazioni_tastipopup0002.png"),
                    cx + (ok ? -150 : 150), cy + 100);
        p.insert(tasto);
        std::weak_ptr<engine::Image> debole = tasto;
        tasto->setTouchListener([this, debole, ok](const Tocco& e) {
            const auto t = debole.lock();
            if (!t || !tastiPopUp_ || G.inpausa) return true;
            if (e.phase == Tocco::Began) {
                playAudio(Suono::Click);
                animaPressione(t, kGruppoAnim);
            } else if (e.phase == Tocco::Ended) {
                chiudiPopUp(ok);
            }
            return true;
        });
    }
}

void Impostazioni::apriPopUp(int slot) {
    slotDaEliminare_ = slot;
    popUpElimina_->isVisible = true;
    // The name pop-up is created after this one and would otherwise lie in front of it.
    popUpElimina_->toFront();
    tastiPopUp_ = true;
    disattivaTasti();
}

// Serves both buttons: true deletes the remembered slot, false leaves the profiles as they are.
// The pop-up's buttons go dead first, so a second touch end can't run this again.
void Impostazioni::chiudiPopUp(bool elimina) {
    tastiPopUp_ = false;
    if (elimina && slotDaEliminare_ != 0) {
        // The active profile is untouched: its progress stays loaded.
        eliminaProfilo(slotDaEliminare_);
        for (int k = 1; k <= kProfili; ++k)
            disegnaSlot(k);
    }
    slotDaEliminare_ = 0;
    popUpElimina_->isVisible = false;
    attivaTraPoco();
}

void Impostazioni::destroyAll() {
    // Tweens and timers are stopped before the objects go, because their callbacks and targets
    // belong to this page.
    ctrans::cancelGroup(kGruppoAnim);
    ctrans::cancelGroup(kGruppoMove); // the name pop-up's buttons press in it
    ambito_.chiudi();
    removeTextureEnter();
    popUpNome_.distruggi();
    // The check lets destroyAll run when no page was built, or twice in a row.
    if (schermo_) schermo_->removeSelf();
    schermo_.reset();
    // The members share ownership of the images and groups, so they are dropped too; removing the
    // group alone would leave them in memory.
    slot_ = {};
    interruttori_ = {};
    popUpElimina_.reset();
}

} // namespace

std::unique_ptr<Schermata> creaImpostazioni() {
    return std::make_unique<Impostazioni>();
}

} // namespace velmi
