#include "screens/home.h"

#include <algorithm>
#include <array>
#include <vector>

#include "core/archivio.h"
#include "core/globali.h"
#include "core/metriche.h"
#include "core/nomi_schermate.h"
#include "core/profili.h"
#include "core/regole.h"
#include "core/settings.h"
#include "core/suono.h"
#include "engine/device.h"
#include "engine/random.h"
#include "engine/runtime.h"
#include "screens/comune/nome_profilo.h"
#include "toolkit/ambito.h"
#include "toolkit/base/ctrans.h"
#include "toolkit/base/gruppi.h"
#include "toolkit/lumo_util.h"

namespace velmi {

namespace {

constexpr double kYTasti = 500;        // the rest height of the button row
constexpr double kSottoSchermo = 1000; // where the buttons and the water wait before they rise
constexpr double kLarghezzaContenuto = 1190;
constexpr double kRaggioCredits = 130;
const engine::Color kColoreCredits{193, 62, 139};

using Tocco = engine::TouchEvent;

bool nessunProfilo() {
    for (const auto& slot : G.blocco)
        if (slot.stato != 1) return false;
    return true;
}

class Home : public Schermata {
  public:
    void creaPage() override;
    void destroyAll() override;

  private:
    enum Tasto { Impostazioni, Play, Promo1, Promo2 };

    void creaSfondo();
    void creaTasti();
    void creaCredits();
    void cambioSchermataInizio();
    void schermata2();
    void alzaTutto(double ritardo);
    void fineCambio();
    void dondola(bool primaMeta);
    void tweenAcqua();
    void apriCredits();
    void fineOpenCredits();
    void creaTM();
    void chiudiCredits();
    void premuto(Tasto t);
    void apriInserimentoTesto(int slot);

    std::shared_ptr<engine::Group> schermo_;
    std::shared_ptr<engine::Group> acqua_;
    std::array<std::shared_ptr<engine::Image>, 4> tasti_;
    std::array<double, 4> xTasti_{};
    std::array<int, 4> oscillazione_{};
    std::shared_ptr<engine::Image> logoLicenza_, logoStudio_, testoApertura_;

    // The credits panel: a circle with its label, over a full-screen rectangle that shows when it unfolds.
    std::shared_ptr<engine::Group> credits_;
    std::shared_ptr<engine::Circle> cerchio_;
    std::shared_ptr<engine::Image> etichetta_;
    std::shared_ptr<engine::Rect> velo_;
    std::vector<engine::ObjectPtr> contenutoCredits_;
    bool creditsAperti_ = false;
    bool creditsInAscolto_ = false;
    double xEtichetta_ = 0, yEtichetta_ = 0;

    PopUpNome popUp_;
    bool popUpAperto_ = false;
    bool uscita_ = false; // a switch has been asked for: the buttons are done for this visit
    Ambito ambito_;
};

void Home::creaPage() {
    creditsAperti_ = creditsInAscolto_ = popUpAperto_ = uscita_ = false;
    schermo_ = engine::newGroup();
    creaSfondo();
    creaTasti();
    creaCredits();
    popUp_.crea(*schermo_);
    if (G.inizializzato) {
        schermata2();
    } else {
        ambito_.timer(2000, [this] { cambioSchermataInizio(); });
    }
}

void Home::creaSfondo() {
    auto& s = *schermo_;
    auto fondo = engine::newRect(&s, G.middleX, G.middleY, larghezzaSfondo(), 640);
    fondo->setFill(G.coloreSfondo);
    s.insert(creaTexture("pallini", "obliquo", 100, 0.5));

    // Copies one content width apart: as the group slides left by one width the next takes the place of the
    // one before, so the loop has no seam; one before and one after reach the edges of a wider screen.
    acqua_ = engine::newGroup(&s);
    for (int i = -1; i < 3; ++i) {
        auto onda = creaImg("image/home/aqua_loop.png", kLarghezzaContenuto / 2 + i * kLarghezzaContenuto, 0);
        acqua_->insert(onda);
        onda->y = 640 - onda->height() / 2;
    }
    acqua_->y = kSottoSchermo;

    creaAlone(&s);
    s.insert(creaImg("image/home/home_logo.png", G.middleX, 190));
}

void Home::creaTasti() {
    auto& s = *schermo_;
    // Play in the middle; right of it the two promoted apps, as far apart as the visible width allows; the
    // settings button mirrors the last of them at the left end.
    const double spazio = std::min(60.0, (G.rightX - G.middleX - 95 - 2 * 140) / 3);
    const double xPromo2 = G.middleX + 95 + spazio + 70, xPromo1 = xPromo2 + 140 + spazio;
    xTasti_ = {2 * G.middleX - xPromo1, G.middleX, xPromo1, xPromo2};
    const char* immagini[4] = {"image/home/home_impostazioni.png", "image/home/home_play.png",
                               "image/home/alsoplay0001.png", "image/home/alsoplay0002.png"};
    for (int t = 0; t < 4; ++t) {
        tasti_[t] = creaImg(immagini[t], xTasti_[t], kYTasti + kSottoSchermo);
        s.insert(tasti_[t]);
        std::weak_ptr<engine::Image> debole = tasti_[t];
        const auto tasto = static_cast<Tasto>(t);
        tasti_[t]->setTouchListener([this, debole, tasto](const Tocco& e) {
            const auto img = debole.lock();
            if (!img || creditsAperti_ || popUpAperto_ || uscita_ || G.inpausa) return true;
            if (e.phase == Tocco::Began) {
                playAudio(Suono::Click);
                const bool promo = tasto == Promo1 || tasto == Promo2;
                animaPressione(img, promo ? kGruppoAnim : kGruppoMove);
            } else if (e.phase == Tocco::Ended) {
                premuto(tasto);
            }
            return true;
        });
    }

    logoStudio_ = creaImg("image/home/home_logo_studio.png", G.middleX - 150, kYTasti);
    logoLicenza_ = creaImg("image/home/home_logo_licenza.png", G.middleX + 150, kYTasti);
    testoApertura_ = creaImg("image/home/" + G.lingua + "/home_testo.png", G.middleX, 595);
    s.insert(logoStudio_);
    s.insert(logoLicenza_);
    s.insert(testoApertura_);
}

void Home::creaCredits() {
    credits_ = engine::newGroup(schermo_.get());
    velo_ = engine::newRect(credits_.get(), G.middleX, G.middleY, larghezzaSfondo(), 640);
    velo_->setFill(kColoreCredits);
    velo_->alpha = 0;
    // Mostly above the top edge: only a cap of the circle shows, with the label on it.
    cerchio_ = engine::newCircle(credits_.get(), G.leftX + 110, -25, kRaggioCredits);
    cerchio_->setFill(kColoreCredits);
    xEtichetta_ = G.leftX + 105;
    yEtichetta_ = 50;
    etichetta_ = creaImg("image/home/" + G.lingua + "/home_credits.png", xEtichetta_, yEtichetta_);
    credits_->insert(etichetta_);
    etichetta_->xScale = etichetta_->yScale = 0.6;

    const auto tocco = [this](const Tocco& e) {
        if (!creditsInAscolto_ || G.inpausa) return true;
        if (e.phase == Tocco::Ended) apriCredits();
        return true;
    };
    cerchio_->setTouchListener(tocco);
    etichetta_->setTouchListener(tocco);
    creditsInAscolto_ = true;
    credits_->x = -100;
    credits_->y = -100;
}

void Home::cambioSchermataInizio() {
    G.inizializzato = true;
    playAudio(Suono::UscitaAcqua);
    for (const auto& o : {logoStudio_, logoLicenza_, testoApertura_})
        ctrans::to(o, {{"alpha", 0}}, {.time = 400, .transition = "inOutQuad", .group = kGruppoAnim});
    alzaTutto(400);
}

void Home::schermata2() {
    for (const auto& o : {logoStudio_, logoLicenza_, testoApertura_})
        o->alpha = 0;
    alzaTutto(1000);
}

void Home::alzaTutto(double ritardo) {
    // Without a profile, play and settings both ask for a name first.
    if (nessunProfilo()) popUp_.preparaImmagini();
    const ctrans::Params p{.time = 1000, .delay = ritardo, .transition = "outExpo", .group = kGruppoAnim};
    auto acqua = p;
    acqua.onComplete = [this] { fineCambio(); };
    ctrans::to(acqua_, {{"y", 0}}, acqua);
    for (const auto& t : tasti_)
        ctrans::to(t, {{"y", kYTasti}}, p);
    ctrans::to(credits_, {{"x", 0}, {"y", 0}}, p);
}

void Home::fineCambio() {
    dondola(true);
    tweenAcqua();
}

// One half of a bobbing cycle. The settings button's tween drives the cycle: the end of the first half starts
// the second, the end of the second a new cycle with new numbers.
void Home::dondola(bool primaMeta) {
    if (primaMeta) {
        auto& caso = engine::random();
        for (auto& n : oscillazione_)
            n = caso.integer(-20, 20);
    }
    // First half: settings goes up by its number, the others down by theirs; the second half mirrors it.
    const double segno = primaMeta ? 1 : -1;
    for (int t = 0; t < 4; ++t) {
        const double n = oscillazione_[t];
        const double y = t == Impostazioni ? kYTasti - segno * n : kYTasti + segno * n;
        ctrans::Params p{.time = 1500, .transition = "inOutQuad", .group = kGruppoAnim};
        if (t == Impostazioni) p.onComplete = [this, primaMeta] { dondola(!primaMeta); };
        ctrans::to(tasti_[t], {{"rotation", n / 2}, {"y", y}}, p);
    }
}

void Home::tweenAcqua() {
    acqua_->x = 0;
    ctrans::to(acqua_, {{"x", -kLarghezzaContenuto}},
               {.time = 8000, .group = kGruppoAnim, .onComplete = [this] { tweenAcqua(); }});
}

void Home::apriCredits() {
    creditsInAscolto_ = false;
    playAudio(Suono::Crediti);
    creditsAperti_ = true;
    ctrans::to(etichetta_, {{"xScale", 1}, {"yScale", 1}, {"x", G.middleX}, {"y", 60}},
               {.time = 500, .transition = "inOutExpo", .group = kGruppoAnim, .onComplete = [this] {
                    fineOpenCredits();
                }});
    ctrans::to(velo_, {{"alpha", 1}}, {.time = 500, .transition = "inOutExpo", .group = kGruppoAnim});
}

void Home::fineOpenCredits() {
    creaTM();
    auto& c = *credits_;
    // The credits between the two logos, all of it inside the visible part of the screen.
    const double larghezzaLogo = 176;
    const double scala = std::min(1.0, (G.displayWidth - 2 * (larghezzaLogo + 40)) / 760);
    auto testo = creaImg("image/home/" + G.lingua + "/home_creditstesto.png", G.middleX, G.middleY + 40);
    testo->xScale = testo->yScale = scala;
    auto studio =
        creaImg("image/home/home_logo_studio.png", G.leftX + 20 + larghezzaLogo / 2, G.middleY + 40);
    auto licenza =
        creaImg("image/home/home_logo_licenza.png", G.rightX - 20 - larghezzaLogo / 2, G.middleY + 40);
    studio->xScale = studio->yScale = licenza->xScale = licenza->yScale = 0.8;
    auto indietro = creaImg("image/navigazione/navigazione_indietro.png", G.leftX + 70, 70);
    for (const auto& o : std::initializer_list<engine::ObjectPtr>{testo, studio, licenza, indietro}) {
        c.insert(o);
        contenutoCredits_.push_back(o);
    }
    etichetta_->toFront();
    indietro->toFront();

    std::weak_ptr<engine::Image> debole = indietro;
    indietro->setTouchListener([this, debole](const Tocco& e) {
        const auto t = debole.lock();
        if (!t || G.inpausa || !creditsAperti_) return true;
        if (e.phase == Tocco::Began) playAudio(Suono::Click);
        if (e.phase == Tocco::Ended) chiudiCredits();
        return true;
    });
}

// A grid of 13 x 13 tiles from the top-left corner, every odd row shifted half a tile to the right.
void Home::creaTM() {
    auto tiles = engine::newGroup(credits_.get());
    for (int riga = 0; riga < 13; ++riga)
        for (int colonna = 0; colonna < 13; ++colonna) {
            // Placed by their top-left corners, one tile left of the visible edge, so the shifted rows
            // leave no gap at the left and the 13 rows cover the whole height.
            const double x = G.leftX - 100 + colonna * 100 + (riga % 2 == 1 ? 50 : 0);
            tiles->insert(creaImg("image/texture/texture_tm.png", x + 50, riga * 50 + 25));
        }
    tiles->alpha = 0;
    ctrans::to(tiles, {{"alpha", 1}}, {.time = 100, .group = kGruppoAnim});
    contenutoCredits_.push_back(tiles);
}

void Home::chiudiCredits() {
    // The credits may close while they still fade in: their fade goes with them.
    ctrans::performActionOnAll([](const ctrans::Tween& t) { ctrans::cancel(t); },
                               [this](const ctrans::Tween& t) {
                                   return std::find(contenutoCredits_.begin(), contenutoCredits_.end(),
                                                    t->target) != contenutoCredits_.end();
                               });
    for (const auto& o : contenutoCredits_)
        o->removeSelf();
    contenutoCredits_.clear();
    creditsAperti_ = false;
    ctrans::to(etichetta_, {{"xScale", 0.6}, {"yScale", 0.6}, {"x", xEtichetta_}, {"y", yEtichetta_}},
               {.time = 500, .transition = "inOutExpo", .group = kGruppoAnim, .onComplete = [this] {
                    creditsInAscolto_ = true;
                }});
    ctrans::to(velo_, {{"alpha", 0}}, {.time = 500, .transition = "inOutExpo", .group = kGruppoAnim});
}

void Home::premuto(Tasto t) {
    switch (t) {
    case Play:
    case Impostazioni:
        if (nessunProfilo()) {
            apriInserimentoTesto(1);
        } else {
            uscita_ = true;
            cambioSchermata(t == Play ? schermate::kMyhome : schermate::kImpostazioni);
        }
        break;
    case Promo1:
    case Promo2:
        engine::openUrl(indirizzoStore(t == Promo1 ? 1 : 2, engine::devicePlatform()));
        break;
    }
}

void Home::apriInserimentoTesto(int slot) {
    popUpAperto_ = true;
    const auto riattiva = [this] { ambito_.timer(100, [this] { popUpAperto_ = false; }); };
    popUp_.apri(
        [slot, riattiva](const std::string& nome) {
            aggiornaBadge(1, 1);
            if (slot == 1) creaPrimoProfilo(nome);
            riattiva();
        },
        riattiva);
}

void Home::destroyAll() {
    ctrans::cancelGroup(kGruppoAnim);
    ctrans::cancelGroup(kGruppoMove);
    ambito_.chiudi();
    removeTextureEnter();
    popUp_.distruggi();
    contenutoCredits_.clear();
    if (schermo_) schermo_->removeSelf();
    schermo_.reset();
    acqua_.reset();
    credits_.reset();
    cerchio_.reset();
    etichetta_.reset();
    velo_.reset();
    logoStudio_.reset();
    logoLicenza_.reset();
    testoApertura_.reset();
    tasti_ = {};
}

} // namespace

std::unique_ptr<Schermata> creaHome() {
    return std::make_unique<Home>();
}

} // namespace velmi
