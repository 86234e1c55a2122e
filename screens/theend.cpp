#include "screens/theend.h"

#include <algorithm>
#include <string>
#include <vector>

#include "core/globali.h"
#include "core/metriche.h"
#include "core/nomi_schermate.h"
#include "core/regole.h"
#include "core/schermate.h"
#include "core/suono.h"
#include "engine/runtime.h"
#include "toolkit/ambito.h"
#include "toolkit/base/ctrans.h"
#include "toolkit/base/gruppi.h"
#include "toolkit/base/testi.h"
#include "toolkit/lumo_util.h"

namespace velmi {

namespace {

using Tocco = engine::TouchEvent;

constexpr int kBadgeFine = 29; // the ending has been reached
constexpr int kTesti = 3;
constexpr double kAltezzaBanda = 640;
constexpr double kSalitaBanda = 4;    // units a frame
constexpr double kGiroRaggi = 0.2;    // degrees a frame
constexpr double kSopraBande = -1000; // a band whose centre is above this goes to the back of the row
constexpr double kYTesto = 225, kLarghezzaTesto = 500, kSizeTesto = 40;
constexpr double kXFreccia = 290, kYFreccia = -118; // from the box's resting centre
constexpr double kYBoxFermo = 180;

class Theend : public Schermata {
  public:
    void creaPage() override;
    void destroyAll() override;

  private:
    std::shared_ptr<engine::Image> img(const std::string& percorso, double x, double y);
    void ogniFrame();
    void posaSfumature();
    void entrata();
    void mostraTesto(double alpha);
    void toccaFreccia(const Tocco& e);

    std::shared_ptr<engine::Group> schermo_;
    std::vector<std::shared_ptr<engine::Rect>> bande_;
    std::vector<std::shared_ptr<engine::Image>> sfumature_; // band w's soft edge over band w + 1
    std::shared_ptr<engine::Image> raggi_, box_, titolo_, bianco_, freccia_;
    std::shared_ptr<engine::Group> gruppo_, testo_;
    ctrans::Tween dissolvenzaTesto_;
    Ambito ambito_;
    int numeroTesto_ = 1;
    bool attiva_ = false; // the arrow has begun to fade in
};

std::shared_ptr<engine::Image> Theend::img(const std::string& percorso, double x, double y) {
    auto i = creaImg(percorso, x, y);
    schermo_->insert(i);
    return i;
}

void Theend::creaPage() {
    aggiornaBadge(kBadgeFine, 1);
    numeroTesto_ = 1;
    attiva_ = false;

    schermo_ = engine::newGroup();
    schermo_->toBack(); // under core's pop-up, curtain and bubble layers

    // Seven bands one under the other, world 1 on top, as wide as the content area.
    bande_.clear();
    for (int w = 1; w <= kMondi; ++w) {
        auto banda = engine::newRect(schermo_.get(), G.middleX, kAltezzaBanda / 2 + (w - 1) * kAltezzaBanda,
                                     larghezzaSfondo(), kAltezzaBanda);
        banda->setFill(G.coloreSfondoVelmi[w]);
        bande_.push_back(banda);
    }
    // Each band melts into the one below it: a white fade tinted in the band's colour lies over the next
    // band's top edge and travels with it.
    sfumature_.clear();
    for (int w = 1; w <= kMondi; ++w) {
        auto sfumatura = img("image/finale/finale_sfumatura.png", G.middleX, 0);
        sfumatura->xScale = larghezzaSfondo() / sfumatura->width(); // as wide as the bands
        sfumatura->setFill(G.coloreSfondoVelmi[w]);
        sfumature_.push_back(sfumatura);
    }
    posaSfumature();
    raggi_ = img("image/finale/finale_raggi.png", G.middleX, 640);
    raggi_->xScale = raggi_->yScale = 2;
    creaAlone(schermo_.get());

    box_ = img("image/finale/finale_box.png", G.middleX, 1000);
    box_->xScale = box_->yScale = 1.2;
    titolo_ = img("image/finale/" + G.lingua + "/finale_testi0001.png", G.middleX, -200);

    // The portrait and its white copy grow together from the bottom edge: their group stands on y 640.
    gruppo_ = engine::newGroup(schermo_.get());
    gruppo_->x = G.middleX;
    gruppo_->y = 640;
    auto ritratto = creaImg("image/finale/finale_velmi.png", 0, 0);
    ritratto->y = -ritratto->height() / 2;
    gruppo_->insert(ritratto);
    bianco_ = creaImg("image/finale/finale_velmibianco.png", 0, ritratto->y);
    gruppo_->insert(bianco_);
    gruppo_->xScale = gruppo_->yScale = 0.01;

    mostraTesto(0);
    freccia_ = img("image/dialogo/dialogo_continua.png", G.middleX + kXFreccia, kYBoxFermo + kYFreccia);
    freccia_->alpha = 0;
    freccia_->setTouchListener([this](const Tocco& e) {
        toccaFreccia(e);
        return true;
    });

    ambito_.frame([this](double) { ogniFrame(); });
    entrata();
}

void Theend::destroyAll() {
    ambito_.chiudi();
    ctrans::cancelGroup(kGruppoAnim);
    if (freccia_) freccia_->clearTouchListener();
    if (schermo_) schermo_->removeSelf();
    schermo_.reset();
    bande_.clear();
    raggi_.reset();
    box_.reset();
    titolo_.reset();
    bianco_.reset();
    freccia_.reset();
    gruppo_.reset();
    testo_.reset();
    dissolvenzaTesto_.reset();
    attiva_ = false;
}

void Theend::ogniFrame() {
    if (!schermo_) return;
    raggi_->rotation += kGiroRaggi;
    for (auto& banda : bande_) {
        banda->y -= kSalitaBanda;
        if (banda->y < kSopraBande) banda->y += kMondi * kAltezzaBanda;
    }
    posaSfumature();
}

void Theend::posaSfumature() {
    for (std::size_t i = 0; i < sfumature_.size() && i < bande_.size(); ++i)
        sfumature_[i]->y = bande_[i]->y + kAltezzaBanda / 2 + sfumature_[i]->height() / 2;
}

void Theend::entrata() {
    const auto animazione = [](double inizio, double durata) {
        return ctrans::Params{
            .time = durata, .delay = inizio, .transition = "inOutQuad", .group = kGruppoAnim};
    };
    ctrans::to(bianco_, {{"alpha", 0}}, animazione(2300, 600));
    // Whole on a narrow screen: the portrait grows to the visible width at the most.
    const double scala = std::min(1.0, (G.displayWidth - 20) / gruppo_->child(0)->width());
    ctrans::to(gruppo_, {{"xScale", scala}, {"yScale", scala}}, animazione(2300, 600));
    ctrans::to(box_, {{"y", kYBoxFermo}}, animazione(2700, 400));
    ctrans::to(titolo_, {{"y", 100}}, animazione(2900, 300));
    ctrans::to(box_, {{"xScale", 1}, {"yScale", 1}}, animazione(3100, 200));
    dissolvenzaTesto_ = ctrans::to(testo_, {{"alpha", 1}}, animazione(3200, 300));
    auto freccia = animazione(3200, 300);
    freccia.onStart = [this] { attiva_ = true; };
    ctrans::to(freccia_, {{"alpha", 1}}, std::move(freccia));
}

// The current text, centred on its line in the box, in front of the portrait.
void Theend::mostraTesto(double alpha) {
    if (dissolvenzaTesto_) ctrans::cancel(dissolvenzaTesto_); // a fade still running goes with its text
    dissolvenzaTesto_.reset();
    if (testo_) testo_->removeSelf();
    testo_ = testoMultiriga(testi.numerato("testo_finale_", numeroTesto_), G.font, G.middleX, kYTesto,
                            kLarghezzaTesto, G.coloreTesto, "center", "middle", kSizeTesto, kSizeTesto);
    testo_->alpha = alpha;
    schermo_->insert(testo_);
    if (freccia_) freccia_->toFront();
}

// The arrow presses when a finger comes down on it and acts when a finger is lifted over it, wherever that
// finger was put down, like every button of the game.
void Theend::toccaFreccia(const Tocco& e) {
    if (!attiva_ || G.inpausa) return;
    if (e.phase == Tocco::Began) {
        animaPressione(freccia_, kGruppoAnim);
        return;
    }
    if (e.phase != Tocco::Ended) return;
    if (numeroTesto_ < kTesti) {
        playAudio(Suono::DialogoAvanti);
        ++numeroTesto_;
        mostraTesto(1);
        return;
    }
    attiva_ = false;
    freccia_->clearTouchListener();
    cambioSchermata(schermate::kMyhome);
}

} // namespace

std::unique_ptr<Schermata> creaTheend() {
    return std::make_unique<Theend>();
}

} // namespace velmi
