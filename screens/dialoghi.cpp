#include "screens/dialoghi.h"

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/globali.h"
#include "core/nomi_schermate.h"
#include "core/schermate.h"
#include "core/suono.h"
#include "engine/runtime.h"
#include "toolkit/ambito.h"
#include "toolkit/base/ctrans.h"
#include "toolkit/base/gruppi.h"
#include "toolkit/base/testi.h"
#include "toolkit/battito.h"
#include "toolkit/lumo_util.h"

namespace velmi {

namespace dialoghi {

namespace {

constexpr int kPrimaTidora = 6;  // girls 1..6 become 7..12
constexpr int kAscoltatore = 17; // the darker picture of a character who listens
constexpr int kLuceTidora = 16;  // the whirl of light a girl turns into
constexpr int kLillaTidora = 9;  // the one girl who turns straight into her Tidora form

int conTidora(int personaggio) {
    if (personaggio >= 1 && personaggio <= kPrimaTidora && G.tidora[personaggio])
        return personaggio + kPrimaTidora;
    return personaggio;
}

// An empty side stays empty whoever speaks.
int ascolta(int personaggio) {
    return personaggio == 0 ? 0 : personaggio + kAscoltatore;
}

} // namespace

Ritratti ritrattiDellaRiga(int parlante, int sinistra, int destra, Ritratti precedenti) {
    const int s = conTidora(sinistra), d = conTidora(destra);
    if (parlante == sinistra) return {s, ascolta(d)};
    if (parlante == destra) return {ascolta(s), d};
    return precedenti;
}

std::string espressione(const std::string& testo) {
    // The last mark counts, past spaces and closing quotes.
    std::string_view t = testo;
    for (bool tolto = true; tolto;) {
        tolto = false;
        for (std::string_view coda : {" ", "\n", "\"", "'", "\u00BB", "\u201D"})
            if (t.ends_with(coda)) {
                t.remove_suffix(coda.size());
                tolto = true;
            }
    }
    const bool esclama = t.ends_with('!');
    if (t.find('?') != std::string_view::npos) return "_sorpresa";
    if (!esclama && (t.find("\u2026") != std::string_view::npos || t.find("...") != std::string_view::npos))
        return "_preoccupata";
    return esclama ? "_felice" : "";
}

namespace {

using Tocco = engine::TouchEvent;

std::string ritratto(int n) {
    return "image/dialogo/dialogo_personaggi" + to5Num(n, 4) + ".png";
}
std::string targhetta(int n) {
    return "image/dialogo/" + G.lingua + "/dialogo_testo" + to5Num(n, 4) + ".png";
}

// The layout: portraits standing on the bottom edge against the visible sides, the text box low in the
// middle, the cloud with the speaker's name over the speaker's head, where on a narrow screen it still
// leaves the face free.
constexpr double kYBox = 522;
constexpr double kXFreccia = 272, kYFreccia = 62; // from the box's centre
constexpr double kXNuvola = 190, kYNuvola = 90;   // from the visible edge on the speaker's side
constexpr double kLarghezzaTesto = 500, kSizeTesto = 35;
constexpr double kBlink = 100, kMezzaTrasformazione = 500;
constexpr int kUltimaRagazza = 12; // the girls 1..6 and their Tidora forms have faces that change

class Dialoghi : public Schermata {
  public:
    void creaPage() override;
    void destroyAll() override;

    void aggiornaTesto(int passo);
    void trasforma(int personaggio);
    void avanza();

  private:
    std::shared_ptr<engine::Image> img(const std::string& percorso, double x, double y);
    std::shared_ptr<engine::Image> creaRitratto(int immagine, bool destra,
                                                std::optional<std::string> volto = std::nullopt);
    void mostraRiga(int riga);
    void mostraTrasformazione(int numero);
    void toccaBox(const Tocco& e);
    void nuvolaVerso(bool destra);
    void inPrimoPiano();
    void togliTestoETarghetta();
    void bobFreccia();
    // Calls `fatto` `ms` from now on a one-shot timer: the steps of a transformation hang on no tween, so
    // nothing that stops the blinks can leave the dialogue waiting.
    void dopo(double ms, std::function<void()> fatto);

    std::shared_ptr<engine::Group> schermo_;
    std::shared_ptr<engine::Image> nuvola_, box_, freccia_, targhetta_;
    std::shared_ptr<engine::Image> sinistra_, destra_; // the portraits on screen
    std::shared_ptr<engine::Group> testo_;
    std::vector<PassoDialogo> passi_;
    Ritratti ritratti_;
    int mondo_ = 1, numero_ = 1;
    int passo_ = 1;
    bool reagisce_ = false;
    Ambito ambito_;
};

// Removes a display object after cancelling the tweens that still move it, so none runs on a removed object.
void togli(std::shared_ptr<engine::Image>& o) {
    if (!o) return;
    const engine::ObjectPtr bersaglio = o;
    ctrans::performActionOnAll([](const ctrans::Tween& t) { ctrans::cancel(t); },
                               [&](const ctrans::Tween& t) { return t->target == bersaglio; });
    o->removeSelf();
    o.reset();
}

std::shared_ptr<engine::Image> Dialoghi::img(const std::string& percorso, double x, double y) {
    auto i = creaImg(percorso, x, y);
    schermo_->insert(i);
    return i;
}

void Dialoghi::creaPage() {
    mondo_ = G.mondoAttivo;
    numero_ = G.dialogo;
    passi_ = testi.dialogo(mondo_, numero_);
    ritratti_ = {};
    passo_ = 1;
    reagisce_ = true;

    schermo_ = engine::newGroup();
    schermo_->toBack(); // under core's pop-up, curtain and bubble layers
    copriLarghezza(*img("image/dialogo/dialogo_sfondi0001.jpg", G.middleX, G.middleY));
    creaAlone(schermo_.get());
    nuvola_ = img("image/dialogo/dialogo_nuvola.png", G.leftX + kXNuvola, kYNuvola);
    box_ = img("image/dialogo/dialogo_box0001.png", G.middleX, kYBox);
    freccia_ = img("image/dialogo/dialogo_continua.png", G.middleX + kXFreccia, kYBox + kYFreccia);
    box_->setTouchListener([this](const Tocco& e) {
        toccaBox(e);
        return true;
    });
    bobFreccia();
    aggiornaTesto(passo_);
}

void Dialoghi::destroyAll() {
    ctrans::cancelGroup(kGruppoAnim);
    ambito_.chiudi();
    if (box_) box_->clearTouchListener();
    if (schermo_) schermo_->removeSelf();
    schermo_.reset();
    nuvola_.reset();
    box_.reset();
    freccia_.reset();
    targhetta_.reset();
    sinistra_.reset();
    destra_.reset();
    testo_.reset();
    reagisce_ = false;
}

// Down in 150 ms, straight back up in the next 150 ms, and again.
void Dialoghi::bobFreccia() {
    const engine::ObjectPtr f = freccia_;
    const double y = freccia_->y;
    ctrans::to(f, {{"y", y + 10}}, {.time = 150, .transition = "inOutQuad", .group = kGruppoAnim});
    ctrans::to(
        f, {{"y", y}},
        {.time = 150, .delay = 150, .transition = "inOutQuad", .group = kGruppoAnim, .onComplete = [this] {
             bobFreccia();
         }});
}

void Dialoghi::dopo(double ms, std::function<void()> fatto) {
    ambito_.timer(ms, std::move(fatto));
}

void Dialoghi::aggiornaTesto(int passo) {
    if (!schermo_ || passo < 1 || passo > static_cast<int>(passi_.size())) return;
    const PassoDialogo& p = passi_[passo - 1];
    if (p.tipo == "trans")
        mostraTrasformazione(p.numero);
    else
        mostraRiga(p.numero);
}

void Dialoghi::togliTestoETarghetta() {
    togli(targhetta_);
    if (testo_) testo_->removeSelf();
    testo_.reset();
}

void Dialoghi::nuvolaVerso(bool destra) {
    nuvola_->x = destra ? G.rightX - kXNuvola : G.leftX + kXNuvola;
}

// A portrait stands on the bottom edge with its outer side on the edge of the visible display. A speaking
// girl shows the face of her line (`volto`, the suffix of `espressione`) and blinks: her picture is a frame
// image, eyes open, then shut.
std::shared_ptr<engine::Image> Dialoghi::creaRitratto(int immagine, bool destra,
                                                      std::optional<std::string> volto) {
    if (immagine == 0) return nullptr;
    const bool parla = volto && immagine <= kUltimaRagazza;
    std::shared_ptr<engine::Image> r;
    if (parla) {
        const std::string base = "image/dialogo/dialogo_personaggi" + to5Num(immagine, 4) + *volto;
        r = engine::newImageFrames(schermo_.get(), {base + ".png", base + "_chiusi.png"});
    } else {
        r = img(ritratto(immagine), 0, 0);
    }
    const double mezzo = r->width() / 2;
    r->x = destra ? G.rightX - mezzo : G.leftX + mezzo;
    r->y = 640 - r->height() / 2;
    if (destra) r->xScale = -1;         // the portraits face right
    if (parla) battito(r, kGruppoAnim); // the speaking girl blinks a while after her line appears
    return r;
}

void Dialoghi::mostraRiga(int numeroRiga) {
    togliTestoETarghetta();
    const auto riga = testi.rigaDialogo(mondo_, numero_, numeroRiga);
    if (!riga) return;
    ritratti_ = ritrattiDellaRiga(riga->parlante, riga->sinistra, riga->destra, ritratti_);
    if (riga->parlante == riga->sinistra)
        nuvolaVerso(false);
    else if (riga->parlante == riga->destra)
        nuvolaVerso(true);

    togli(sinistra_);
    togli(destra_);
    // Only the one who speaks shows what she feels; "" is every face's everyday picture.
    const std::optional<std::string> volto = espressione(riga->testo);
    sinistra_ =
        creaRitratto(ritratti_.sinistra, false, riga->parlante == riga->sinistra ? volto : std::nullopt);
    destra_ = creaRitratto(ritratti_.destra, true, riga->parlante == riga->destra ? volto : std::nullopt);

    if (riga->parlante > 0) targhetta_ = img(targhetta(riga->parlante), nuvola_->x, nuvola_->y);
    testo_ = testoMultiriga(riga->testo, G.font, box_->x, box_->y, kLarghezzaTesto, G.coloreTesto, "center",
                            "middle", kSizeTesto, kSizeTesto);
    schermo_->insert(testo_);
    inPrimoPiano();
}

// The portraits are made anew for every line: the cloud, the box and its arrow stay in front of them, and the
// text and the name tag in front of those.
void Dialoghi::inPrimoPiano() {
    nuvola_->toFront();
    box_->toFront();
    freccia_->toFront();
    if (testo_) testo_->toFront();
    if (targhetta_) targhetta_->toFront();
}

void Dialoghi::mostraTrasformazione(int numero) {
    freccia_->isVisible = false;
    reagisce_ = false;
    trasforma(numero == 2 ? kLillaTidora : kLuceTidora);
}

void Dialoghi::trasforma(int personaggio) {
    togliTestoETarghetta();
    nuvolaVerso(false);
    targhetta_ = img(targhetta(personaggio), nuvola_->x, nuvola_->y);
    inPrimoPiano();

    // Each blink is one change of alpha in 100 ms, one every 100 ms.
    auto lampeggia = [](const engine::ObjectPtr& o, std::initializer_list<double> alfa) {
        double ritardo = 0;
        for (const double a : alfa) {
            ctrans::to(o, {{"alpha", a}},
                       {.time = kBlink, .delay = ritardo, .transition = "inOutQuad", .group = kGruppoAnim});
            ritardo += kBlink;
        }
    };
    if (sinistra_) lampeggia(sinistra_, {0, 1, 0, 1, 0});
    dopo(kMezzaTrasformazione, [this, personaggio, lampeggia] {
        togli(sinistra_);
        sinistra_ = creaRitratto(personaggio, false);
        sinistra_->alpha = 0;
        lampeggia(sinistra_, {1, 0, 1, 0, 1});
        inPrimoPiano();
        dopo(kMezzaTrasformazione, [this] { avanza(); });
    });
}

void Dialoghi::avanza() {
    ++passo_;
    aggiornaTesto(passo_);
    // A dialogue whose next step is another transformation keeps waiting for it.
    if (passo_ <= static_cast<int>(passi_.size()) && passi_[passo_ - 1].tipo == "trans") return;
    freccia_->isVisible = true;
    reagisce_ = true;
}

// A finger lifted over the box moves the story on, wherever it was put down, like every button of the game.
void Dialoghi::toccaBox(const Tocco& e) {
    if (e.phase != Tocco::Ended || !reagisce_ || G.inpausa) return;
    if (passo_ < static_cast<int>(passi_.size())) {
        playAudio(Suono::DialogoAvanti);
        ++passo_;
        aggiornaTesto(passo_);
        return;
    }
    playAudio(Suono::Click);
    reagisce_ = false;
    cambioSchermata(numero_ == 3 ? schermate::kFinale : schermate::kGioco);
}

} // namespace
} // namespace dialoghi

std::unique_ptr<Schermata> creaDialoghi() {
    return std::make_unique<dialoghi::Dialoghi>();
}

} // namespace velmi
