#include "screens/badge.h"

#include <algorithm>
#include <cmath>
#include <optional>
#include <string>
#include <vector>

#include "core/globali.h"
#include "core/metriche.h"
#include "core/nomi_schermate.h"
#include "core/suono.h"
#include "engine/runtime.h"
#include "toolkit/ambito.h"
#include "toolkit/base/ctrans.h"
#include "toolkit/base/gruppi.h"
#include "toolkit/base/testi.h"
#include "toolkit/lumo_util.h"
#include "toolkit/striscia.h"

namespace velmi {

namespace {

using Tocco = engine::TouchEvent;
const std::string kCartella = "image/badge/";
constexpr double kPasso = 100;       // between two badges along the strip
constexpr double kToccoMassimo = 10; // a touch that moved this far along x is a drag, not a tap
constexpr double kAttesaPopUp = 50;  // ms between the tap and the pop-up
constexpr int kPrimoSegreto = 25;    // badges from here on open only once earned
constexpr double kLarghezzaPannello = 960;
constexpr double kLarghezzaTesto = 600;

std::string icona(int k, bool colorata) {
    return kCartella + (colorata ? "badge_ico" : "badge_ico_grigio") + to5Num(k, 4) + ".png";
}

class Galleria : public Schermata {
  public:
    void creaPage() override;
    void destroyAll() override;

  private:
    void creaIcoLivello(int k);
    void creaPopUp();
    void creaConteggio();
    void openPopUp();
    void chiudiPopUp();
    bool toccoSfondo(const Tocco& e);

    std::shared_ptr<engine::Group> schermo_, striscia_, popUp_, pannello_, testi_, conteggio_;
    std::shared_ptr<engine::Rect> sfondo_;
    std::shared_ptr<engine::Image> iconaGrande_;
    Striscia scorrimento_;
    std::optional<double> xInizio_; // x where the touch now under way began on a badge
    int scelto_ = 0;                // the badge whose pop-up is coming
    int aperto_ = 0;                // the badge whose pop-up shows, 0 for none
    engine::TimerId attesa_ = 0;
    Ambito ambito_;
};

void Galleria::creaPage() {
    xInizio_.reset();
    scelto_ = aperto_ = 0;
    attesa_ = 0;

    schermo_ = engine::newGroup();
    sfondo_ = engine::newRect(schermo_.get(), G.middleX, G.middleY, larghezzaSfondo(), 640);
    sfondo_->setFill(G.coloreSfondo);
    schermo_->insert(creaTexture("badge", "obliquo", 300, 0.5));
    creaAlone(schermo_.get());

    striscia_ = engine::newGroup(schermo_.get());
    for (int k = 1; k <= kBadge; ++k)
        creaIcoLivello(k);
    // Two rows of fifteen: badge 1 can stand 150 from the left edge and badge 30 150 from the right edge.
    scorrimento_.avvia(
        striscia_, {.limiteInferiore = -(kBadge / 2 - 1) * 2 * kPasso + G.displayWidth - 400, .alFermo = {}});
    sfondo_->setTouchListener([this](const Tocco& e) { return toccoSfondo(e); });

    schermo_->insert(creaImg(kCartella + G.lingua + "/badge_titolo.png", G.middleX, 70));
    auto indietro = creaImg("image/navigazione/navigazione_indietro.png", G.leftX + 70, 70);
    schermo_->insert(indietro);
    tastizza(indietro, schermate::kMyhome);
    creaConteggio();

    creaPopUp();
}

// How far the collection has come, "12 / 30", on a dark pill in the top-right corner.
void Galleria::creaConteggio() {
    int vinti = 0;
    for (int k = 1; k <= kBadge; ++k)
        vinti += G.badge[k] ? 1 : 0;
    conteggio_ = engine::newGroup(schermo_.get());
    auto& conteggio = conteggio_;
    conteggio->x = G.rightX - 120;
    conteggio->y = 70;
    // A pill: a bar with round ends.
    const engine::Color scuro{72, 46, 104}; // opaque: overlapping translucent parts would show their seams
    for (double lato : {-60.0, 60.0})
        engine::newCircle(conteggio.get(), lato, 0, 30)->setFill(scuro);
    engine::newRect(conteggio.get(), 0, 0, 120, 60)->setFill(scuro);
    conteggio->insert(testoSingolaRiga(std::to_string(vinti) + " / " + std::to_string(kBadge), G.font, 0, 0,
                                       {255, 255, 255}, "centro", 40));
}

void Galleria::creaIcoLivello(int k) {
    const bool vinto = G.badge[k];
    auto ico = creaImg(icona(k, vinto), G.leftX + 50 + kPasso * k, k % 2 == 1 ? 260 : 460);
    striscia_->insert(ico);
    if (k >= kPrimoSegreto && !vinto) return; // a secret stays closed until earned

    std::weak_ptr<engine::Image> debole = ico;
    // A badge never consumes a touch: the background behind it moves the strip and closes the pop-up.
    ico->setTouchListener([this, k, debole](const Tocco& e) {
        const auto t = debole.lock();
        if (!t || G.inpausa) return false;
        if (e.phase == Tocco::Began) {
            xInizio_ = e.x;
        } else if (e.phase == Tocco::Ended && xInizio_ && std::abs(e.x - *xInizio_) < kToccoMassimo &&
                   aperto_ == 0 && attesa_ == 0) {
            playAudio(Suono::Click);
            animaPressione(t, kGruppoAnim);
            scelto_ = k;
            // The same touch end reaches the background before the pop-up shows, so it cannot close it.
            attesa_ = ambito_.timer(kAttesaPopUp, [this] {
                attesa_ = 0;
                openPopUp();
            });
        }
        return false;
    });
}

bool Galleria::toccoSfondo(const Tocco& e) {
    scorrimento_.tocco(e);
    if (!G.inpausa && (e.phase == Tocco::Ended || e.phase == Tocco::Cancelled)) {
        if (aperto_ != 0) chiudiPopUp();
        xInizio_.reset();
    }
    return true;
}

// The pop-up catches no touch: a touch on it reaches the badges and the background beneath, and its end
// closes it there.
void Galleria::creaPopUp() {
    popUp_ = engine::newGroup(schermo_.get());
    popUp_->isVisible = false;
    auto gradiente = engine::newImageRect(popUp_.get(), kCartella + "badge_gradiente.png", G.displayWidth,
                                          G.displayHeight);
    gradiente->x = G.middleX;
    gradiente->y = G.middleY;

    // The panel keeps to the visible width on a narrow screen.
    pannello_ = engine::newGroup(popUp_.get());
    pannello_->x = G.middleX;
    pannello_->y = G.middleY;
    pannello_->xScale = pannello_->yScale = std::min(1.0, (G.displayWidth - 30) / kLarghezzaPannello);
    pannello_->insert(creaImg(kCartella + "badge_popup.png", 0, 0));

    // Grey pictures are frames 1..30, coloured ones 31..60.
    std::vector<std::string> fotogrammi;
    for (bool colorata : {false, true})
        for (int k = 1; k <= kBadge; ++k)
            fotogrammi.push_back(icona(k, colorata));
    iconaGrande_ = engine::newImageFrames(pannello_.get(), std::move(fotogrammi));
    iconaGrande_->x = -330;
    iconaGrande_->xScale = iconaGrande_->yScale = 1.1;
    testi_ = engine::newGroup(pannello_.get());
}

void Galleria::openPopUp() {
    const int k = scelto_;
    if (k < 1 || k > kBadge || !popUp_) return;
    aperto_ = k;
    popUp_->isVisible = true;
    conteggio_->isVisible = false; // under the pop-up's shade it would only be noise
    iconaGrande_->setFrame(G.badge[k] ? k + kBadge : k);

    testi_->removeAll();
    const double xTesto = -240;
    auto titolo = testoSingolaRiga(testi.numerato("testo_badge_titolo_", k), G.font, xTesto, -60,
                                   {193, 62, 139}, "left", 46);
    // A long title shrinks to the width of the text column, keeping its left edge.
    if (titolo->width() > kLarghezzaTesto) {
        titolo->xScale = titolo->yScale = kLarghezzaTesto / titolo->width();
        titolo->x = xTesto + kLarghezzaTesto / 2;
    }
    testi_->insert(titolo);
    testi_->insert(testoMultiriga(testi.numerato("testo_badge_testo_", k), G.font, xTesto, -5,
                                  kLarghezzaTesto, G.coloreTesto, "left", "top", 38, 38));
}

void Galleria::chiudiPopUp() {
    aperto_ = 0;
    if (popUp_) popUp_->isVisible = false;
    if (conteggio_) conteggio_->isVisible = true;
}

void Galleria::destroyAll() {
    ctrans::cancelGroup(kGruppoAnim);
    ctrans::cancelGroup(kGruppoMove);
    removeTextureEnter();
    scorrimento_.ferma();
    ambito_.chiudi();
    attesa_ = 0;
    if (sfondo_) sfondo_->clearTouchListener();
    if (schermo_) schermo_->removeSelf();
    schermo_.reset();
    striscia_.reset();
    popUp_.reset();
    pannello_.reset();
    testi_.reset();
    conteggio_.reset();
    iconaGrande_.reset();
    sfondo_.reset();
    aperto_ = 0;
}

} // namespace

std::unique_ptr<Schermata> creaBadge() {
    return std::make_unique<Galleria>();
}

} // namespace velmi
