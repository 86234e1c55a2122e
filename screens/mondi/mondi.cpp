#include "screens/mondi/mondi.h"

#include <cmath>
#include <optional>
#include <string>

#include "core/globali.h"
#include "core/metriche.h"
#include "core/nomi_schermate.h"
#include "core/numeri.h"
#include "core/regole.h"
#include "core/servizi.h"
#include "core/suono.h"
#include "engine/runtime.h"
#include "screens/mondi/aggancio.h"
#include "screens/mondi/pacchetto.h"
#include "screens/mondi/popup.h"
#include "toolkit/base/ctrans.h"
#include "toolkit/base/gruppi.h"
#include "toolkit/base/testi.h"
#include "toolkit/lumo_util.h"
#include "toolkit/striscia.h"
#include "toolkit/testo.h"

namespace velmi {

namespace {

using Tocco = engine::TouchEvent;

// Where the parts of an entry sit around its centre, which stands in the middle of the screen's height.
constexpr double kYImmagine = -40;
constexpr double kXIcona = 160, kYIcona = -200;
constexpr double kXBambole = -300, kYBambole = 10;
constexpr double kYTitolo = 185;
constexpr double kXVideo = -310, kYVideo = 215;
// On the plate of the loading picture: the figures end where "100" stands centred on it.
constexpr double kXNumeroLoading = 27, kYNumeroLoading = 12;
// The cancel button at the foot of the loading picture, under the percentage.
constexpr double kYAnnulla = 92, kLarghezzaAnnulla = 220, kAltezzaAnnulla = 52;
constexpr double kYMedaglione = -50, kRaggioAnello = 180, kYBoxUltimo = 240;

// A touch counts as a tap on a world when it ends below the buttons and close to where it began.
constexpr double kYMinimoTap = 150;
constexpr double kScartoTap = 10;
constexpr double kRaggioVideo = 100;

const std::string kCartella = "image/mondi/";

std::string n4(int n) {
    return "000" + std::to_string(n);
}

struct Voce {
    int mondo = 0;
    std::shared_ptr<engine::Group> gruppo;
    std::shared_ptr<engine::Image> img;            // the world picture, hidden while the pack downloads
    std::shared_ptr<engine::Image> sfondo_loading; // the loading picture under it
    std::shared_ptr<engine::Group> numero_loading; // the download percentage on the loading picture
    std::shared_ptr<engine::Group> annulla;        // the cancel button while the pack downloads
    std::shared_ptr<engine::Image> video;          // the video button of a Tidora world
    std::shared_ptr<engine::Group>
        completamento;             // the completion tag, out of the way while the pack downloads
    std::optional<double> xInizio; // where a touch on this entry began
};

class Mondi : public Schermata {
  public:
    Mondi()
        : pacchetto_({.download = [this](int n) { mostraDownload(n); },
                      .percento = [this](int p) { aggiornaNumeroPerc(p); },
                      .livelli = [this] { vaiAiLivelli(); },
                      .uscita = [this] { return inUscita(); }}) {}

    void creaPage() override;
    void destroyAll() override;

  private:
    void creaMondo(int i);
    void creaMondoAperto(Voce& v);
    void creaMondoChiuso(Voce& v);
    void creaUltimo(Voce& v);
    void creaContaStelle(Voce& v);
    void creaVideo(Voce& v);
    std::shared_ptr<engine::Image> aggiungi(engine::Group& g, const std::string& nome, double x, double y);
    void aggiungiNumero(engine::Group& g, int valore, const std::string& set, int allineamento, double passo,
                        double x, double y);

    bool toccoMondo(Voce& v, const Tocco& e);
    bool toccoFondo(const Tocco& e);
    void tapMondo(Voce& v, const Tocco& e);
    void sblocca();

    void mostraDownload(int n);
    void creaAnnulla(Voce& v);
    void annullaDownload();
    void aggiornaNumeroPerc(int p);
    void vaiAiLivelli();
    bool inUscita() const;

    std::shared_ptr<engine::Group> schermo_;
    std::shared_ptr<engine::Rect> fondo_;
    std::shared_ptr<engine::Group> nastro_;
    std::shared_ptr<engine::Image> indietro_, shop_;
    Striscia striscia_;
    Uno<Voce, kMondi> voci_;
    mondi::Pacchetto pacchetto_;
    int scaricato_ = 0; // the world whose pack is downloading
    bool uscendo_ = false;
};

std::shared_ptr<engine::Image> Mondi::aggiungi(engine::Group& g, const std::string& nome, double x,
                                               double y) {
    auto img = creaImg(nome, x, y);
    g.insert(img);
    return img;
}

void Mondi::aggiungiNumero(engine::Group& g, int valore, const std::string& set, int allineamento,
                           double passo, double x, double y) {
    auto numero = creaNumero(std::to_string(valore), set, allineamento, passo);
    numero->x = x;
    numero->y = y;
    g.insert(numero);
}

void Mondi::creaPage() {
    G.partitaVeloce = false; // the story map ends a quick game
    uscendo_ = false;
    scaricato_ = 0;

    schermo_ = engine::newGroup();
    schermo_->toBack(); // under core's pop-up, curtain and bubble layers
    fondo_ = engine::newRect(schermo_.get(), G.middleX, G.middleY, larghezzaSfondo(), 640);
    fondo_->setFill(G.coloreSfondo);
    schermo_->insert(creaTexture("lineeazzurre", "verticale", 100, 0.5));

    nastro_ = engine::newGroup(schermo_.get());
    const double minimo = -(kMondi - 1) * mondi::passoMondi();
    striscia_.avvia(nastro_, {.limiteInferiore = minimo,
                              .alFermo = [this, minimo] { mondi::aggancia(nastro_, minimo); }});
    fondo_->setTouchListener([this](const Tocco& e) { return toccoFondo(e); });
    for (int i = 1; i <= kMondi; ++i)
        creaMondo(i);

    creaAlone(schermo_.get());
    indietro_ = aggiungi(*schermo_, "image/navigazione/navigazione_indietro.png", G.leftX + 70, 70);
    tastizza(indietro_, schermate::kMyhome);
    shop_ = aggiungi(*schermo_, "image/navigazione/navigazione_shop.png", G.rightX - 70, 70);
    tastizza(shop_, schermate::kShop);
}

void Mondi::creaMondo(int i) {
    Voce& v = voci_[i];
    v = Voce{};
    v.mondo = i;
    v.gruppo = engine::newGroup(nastro_.get());
    v.gruppo->x = G.middleX + (i - 1) * mondi::passoMondi();
    v.gruppo->y = G.middleY;
    if (i == kMondi)
        creaUltimo(v);
    else if (G.mondiAttivi[i])
        creaMondoAperto(v);
    else
        creaMondoChiuso(v);
    // The entry hears the touch before the background and lets it through, so a drag that starts on a world
    // still moves the strip.
    v.gruppo->setTouchListener([this, i](const Tocco& e) { return toccoMondo(voci_[i], e); });
}

void Mondi::creaMondoAperto(Voce& v) {
    auto& g = *v.gruppo;
    const int n = v.mondo;
    const bool tidora = G.tidora[n];
    v.sfondo_loading = aggiungi(g, kCartella + G.lingua + "/menu_loading.png", 0, kYImmagine);
    v.numero_loading = creaNumero("0%", "bianchi", -1, 27);
    v.numero_loading->x = kXNumeroLoading;
    v.numero_loading->y = kYNumeroLoading;
    g.insert(v.numero_loading);
    v.img = aggiungi(g, kCartella + "mondi_image_" + n4(n) + ".png", 0, kYImmagine);
    aggiungi(g, kCartella + (tidora ? "mondi_bambole_on_tidora_" : "mondi_bambole_on_") + n4(n) + ".png",
             kXBambole, kYBambole);
    v.completamento = engine::newGroup(&g);
    aggiungi(*v.completamento, kCartella + (tidora ? "mondi_ico_mondi_tidora.png" : "mondi_ico_mondi.png"),
             kXIcona, kYIcona);
    // The completion reads as a percentage, "45%"; "100%" is narrowed a little to stay on its tag.
    const std::string percentuale = std::to_string(calcolaPercentule(n)) + "%";
    auto numero = creaNumero(percentuale, tidora ? "bianchi_verdi" : "bianchi", 0, tidora ? 35 : 27);
    numero->x = kXIcona;
    numero->y = kYIcona;
    if (percentuale.size() > 3) numero->xScale = numero->yScale = tidora ? 0.85 : 0.95;
    v.completamento->insert(numero);
    aggiungi(g, kCartella + G.lingua + "/mondi_titoli" + n4(n) + ".png", 0, kYTitolo);
    if (tidora) creaVideo(v);
}

void Mondi::creaMondoChiuso(Voce& v) {
    auto& g = *v.gruppo;
    aggiungi(g, kCartella + "mondi_lucchetti0002.png", 0, kYImmagine);
    aggiungi(g, kCartella + "mondi_bambole_off_" + n4(v.mondo) + ".png", kXBambole, kYBambole);
    creaContaStelle(v);
}

// The stars of the worlds before, a slash and the stars needed ("12/40"), centred under the lock.
void Mondi::creaContaStelle(Voce& v) {
    constexpr double kStella = 56, kBarra = 26, kPassoRaccolte = 27, kPassoNecessarie = 20, kSpazio = 6;
    const std::string raccolte = std::to_string(calcolaMancanti(v.mondo));
    const std::string necessarie = std::to_string((v.mondo - 1) * 20);
    const double larghezza = kStella + kSpazio + raccolte.size() * kPassoRaccolte + kSpazio + kBarra +
                             kSpazio + necessarie.size() * kPassoNecessarie;
    auto& g = *v.gruppo;
    double x = -larghezza / 2;
    aggiungi(g, kCartella + "mondi_stella.png", x + kStella / 2, kYTitolo);
    x += kStella + kSpazio;
    aggiungiNumero(g, std::stoi(raccolte), "bianchi_blu", 1, kPassoRaccolte, x + kPassoRaccolte / 2,
                   kYTitolo);
    x += raccolte.size() * kPassoRaccolte + kSpazio;
    aggiungi(g, kCartella + "mondi_barra.png", x + kBarra / 2, kYTitolo);
    x += kBarra + kSpazio;
    // The smaller figures stand on the same line as the larger ones.
    aggiungiNumero(g, std::stoi(necessarie), "blu_micro", 1, kPassoNecessarie, x + kPassoNecessarie / 2,
                   kYTitolo + 7);
}

void Mondi::creaUltimo(Voce& v) {
    auto& g = *v.gruppo;
    const bool aperto = G.mondiAttivi[kMondi];
    aggiungi(g, kCartella + (aperto ? "mondi_icona_ultimo0001.png" : "mondi_icona_ultimo0002.png"), 0,
             kYMedaglione);
    constexpr double kRad = M_PI / 180;
    for (int j = 1; j <= kMondi - 1; ++j) {
        // Badge j from up and to the right, clockwise (y grows downward); the link after it leads to the
        // next, and badge 6 links back to badge 1.
        const double a = (-60 + (j - 1) * 60) * kRad;
        aggiungi(g,
                 kCartella + (G.tidora[j] ? "mondi_icone_ultimo_on_" : "mondi_icone_ultimo_off_") + n4(j) +
                     ".png",
                 kRaggioAnello * std::cos(a), kYMedaglione + kRaggioAnello * std::sin(a));
        const int dopo = j % (kMondi - 1) + 1;
        const double b = (-30 + (j - 1) * 60) * kRad;
        auto link = aggiungi(g, kCartella + "mondi_ico_collegamento.png", kRaggioAnello * std::cos(b),
                             kYMedaglione + kRaggioAnello * std::sin(b));
        link->rotation = j * 60;
        link->isVisible = G.mondiAttivi[j] && G.mondiAttivi[dopo];
    }
    if (!aperto) return;
    aggiungi(g, kCartella + "mondi_icona_ultimo_boxtesto.png", 0, kYBoxUltimo);
    aggiungi(g, kCartella + G.lingua + "/mondi_titoli" + n4(kMondi) + ".png", 0, kYBoxUltimo);
}

void Mondi::creaVideo(Voce& v) {
    v.video = aggiungi(*v.gruppo, kCartella + "mondi_ico_video.png", kXVideo, kYVideo);
    std::weak_ptr<engine::Image> debole = v.video;
    const std::string video = mondi::videoGrande(v.mondo);
    v.video->setTouchListener([this, debole, video](const Tocco& e) {
        auto tasto = debole.lock();
        if (!tasto || e.phase != Tocco::Ended || !striscia_.tocca()) return false;
        animaPressione(tasto, kGruppoAnim);
        avviaVideo(video); // nothing shows while the pack is not on the device
        return false;
    });
}

bool Mondi::toccoMondo(Voce& v, const Tocco& e) {
    if (G.inpausa || inUscita() || pacchetto_.scaricando()) return false;
    if (e.phase == Tocco::Began) {
        v.xInizio = e.x;
    } else if (e.phase == Tocco::Ended) {
        const auto inizio = v.xInizio;
        v.xInizio.reset();
        if (inizio && e.y > kYMinimoTap && std::abs(e.x - *inizio) < kScartoTap && striscia_.tocca())
            tapMondo(v, e);
    } else if (e.phase == Tocco::Cancelled) {
        v.xInizio.reset();
    }
    return false;
}

// Every touch ends on the background after the entries under the finger have seen it: a touch that began on
// a world and ended off it must leave no start behind for the next touch to end on.
bool Mondi::toccoFondo(const Tocco& e) {
    const bool consumato = striscia_.tocco(e);
    if (e.phase == Tocco::Ended || e.phase == Tocco::Cancelled)
        for (int i = 1; i <= kMondi; ++i)
            voci_[i].xInizio.reset();
    return consumato;
}

void Mondi::tapMondo(Voce& v, const Tocco& e) {
    const int i = v.mondo;
    if (!G.mondiAttivi[i]) {
        if (i == kMondi)
            mondi::apriPopBloccatoUltimo(*schermo_, [this] { sblocca(); });
        else
            mondi::apriPopBloccato(*schermo_, (i - 1) * 20, [this] { sblocca(); });
        return;
    }
    if (v.video) {
        const auto b = v.video->contentBounds();
        if (hitTestPoint(e.x, e.y, b.x, b.y, kRaggioVideo)) return; // the video button's own touch
    }
    G.mondoAttivo = i;
    animaPressione(v.gruppo, kGruppoAnim);
    pacchetto_.scaricaPacchetto(i);
}

// Input comes back 100 ms after a pop-up closes, unless a pack has begun to download meanwhile (its check was
// sent before the pop-up opened): that lock is the download's, and only its end gives it back. The timer is
// the runtime's, not the screen's scope: a switch away within the 100 ms still gets the lock back.
void Mondi::sblocca() {
    engine::runtime().timer(100, [this] {
        if (!pacchetto_.scaricando()) sbloccaInput();
    });
}

void Mondi::mostraDownload(int n) {
    scaricato_ = n;
    if (voci_[n].img) voci_[n].img->isVisible = false;
    // Only the download's figure shows on the loading picture, not the completion beside it too.
    if (voci_[n].completamento) voci_[n].completamento->isVisible = false;
    aggiornaNumeroPerc(0);
    creaAnnulla(voci_[n]);
}

// A slow server must not keep the player waiting: the button ends the download (what came so far is kept for
// the next try) and gives the map back. It answers while the download holds the input lock.
void Mondi::creaAnnulla(Voce& v) {
    if (v.annulla) {
        v.annulla->isVisible = true; // hidden by an earlier cancel
    } else {
        v.annulla = engine::newGroup(v.gruppo.get());
        v.annulla->y = kYAnnulla;
        auto fondo = engine::newRect(v.annulla.get(), 0, 0, kLarghezzaAnnulla, kAltezzaAnnulla);
        fondo->setFill({40, 20, 70});
        fondo->alpha = 0.85;
        v.annulla->insert(
            testoSingolaRiga(testi["testo_pacchetto_0001"], G.font, 0, 0, {255, 255, 255}, "center", 32));
    }
    std::weak_ptr<engine::Group> debole = v.annulla;
    v.annulla->setTouchListener([this, debole](const Tocco& e) {
        const auto tasto = debole.lock();
        if (!tasto || !pacchetto_.scaricando() || inUscita()) return true;
        if (e.phase == Tocco::Began) {
            playAudio(Suono::Click);
            animaPressione(tasto, kGruppoAnim);
        } else if (e.phase == Tocco::Ended) {
            annullaDownload();
        }
        return true;
    });
}

void Mondi::annullaDownload() {
    pacchetto_.annulla();
    if (scaricato_ < 1 || scaricato_ >= kMondi) return;
    Voce& v = voci_[scaricato_];
    aggiornaNumeroPerc(0);
    if (v.img) v.img->isVisible = true;
    if (v.completamento) v.completamento->isVisible = true;
    // Hidden, not removed: its press animation may still be running.
    if (v.annulla) {
        v.annulla->isVisible = false;
        v.annulla->clearTouchListener();
    }
    scaricato_ = 0;
}

void Mondi::aggiornaNumeroPerc(int p) {
    if (scaricato_ < 1 || scaricato_ >= kMondi) return;
    Voce& v = voci_[scaricato_];
    if (!v.numero_loading) return;
    const double x = v.numero_loading->x, y = v.numero_loading->y;
    v.numero_loading->removeSelf();
    v.numero_loading = creaNumero(std::to_string(p) + "%", "bianchi", -1, 27);
    v.numero_loading->x = x;
    v.numero_loading->y = y;
    v.gruppo->insert(v.numero_loading);
}

// The switch takes 1300 ms and the screen stays live meanwhile, so whichever way out is taken first is the
// one taken: the level map waits for no button, and a button pressed first leaves nothing for an online
// answer to open. A button stops listening once it fires.
bool Mondi::inUscita() const {
    return uscendo_ || (indietro_ && !indietro_->hasTouchListener()) || (shop_ && !shop_->hasTouchListener());
}

void Mondi::vaiAiLivelli() {
    if (inUscita()) return;
    uscendo_ = true;
    if (indietro_) indietro_->clearTouchListener();
    if (shop_) shop_->clearTouchListener();
    cambioSchermata(schermate::kLivelli);
}

void Mondi::destroyAll() {
    ctrans::cancelGroup(kGruppoAnim);
    ctrans::cancelGroup(kGruppoMove);
    removeTextureEnter();
    pacchetto_.annulla();
    striscia_.ferma();
    if (fondo_) fondo_->clearTouchListener();
    for (int i = 1; i <= kMondi; ++i)
        voci_[i] = Voce{};
    if (schermo_) schermo_->removeSelf();
    schermo_.reset();
    fondo_.reset();
    nastro_.reset();
    indietro_.reset();
    shop_.reset();
}

} // namespace

std::unique_ptr<Schermata> creaMondi() {
    return std::make_unique<Mondi>();
}

} // namespace velmi
