#include "screens/livelli.h"

#include <algorithm>
#include <string>

#include "core/globali.h"
#include "core/metriche.h"
#include "core/nomi_schermate.h"
#include "core/numeri.h"
#include "toolkit/base/ctrans.h"
#include "toolkit/base/gruppi.h"
#include "toolkit/lumo_util.h"
#include "toolkit/striscia.h"

namespace velmi {

namespace {

using Tocco = engine::TouchEvent;
const std::string kCartella = "image/livelli/";
constexpr int kTipoBonus = 9;
constexpr int kTipoBoss = 10;
constexpr double kPasso = 100; // between two levels along the strip

class Livelli : public Schermata {
  public:
    void creaPage() override;
    void destroyAll() override;

  private:
    void creaIcoLivello(int i);
    void avviaLivello(int i, const engine::ObjectPtr& icona);
    void pulsa(const engine::ObjectPtr& cuore);

    std::shared_ptr<engine::Group> schermo_, striscia_;
    std::shared_ptr<engine::Rect> sfondo_;
    Striscia scorrimento_;
    int mondo_ = 1;
    int prossimo_ = 0;     // the level the map invites to play next, 0 for none
    bool partito_ = false; // a level has been started: the map waits for its switch
};

bool giocabile(int w, int i) {
    return i == 1 || i <= G.livelliFiniti[w] + 1;
}

bool tidoraDi(int w) {
    return w <= kMondi - 1 && G.tidora[w];
}

// The first playable level that holds no star yet: the one the map invites the player to. None once every
// playable level holds a star.
int prossimoLivello(int w) {
    for (int i = 1; i <= kLivelli && giocabile(w, i); ++i)
        if (G.livelliStelle[w][i] == 0) return i;
    return 0;
}

std::string immagineIcona(int w, int i) {
    const int tipo = G.livelliTipo[w][i];
    if (!giocabile(w, i)) {
        if (tipo == kTipoBonus) return kCartella + "livelli_bloccato0003.png";
        if (tipo == kTipoBoss) return kCartella + "livelli_finale_bloccato.png";
        return kCartella + (tidoraDi(w) ? "livelli_bloccato0002.png" : "livelli_bloccato0001.png");
    }
    if (tipo == kTipoBonus) return kCartella + "livelli_attivo_bonus.png";
    if (tipo == kTipoBoss) return kCartella + "livelli_finale_attivo.png";
    const std::string t = std::to_string(std::clamp(tipo, 1, 6));
    return kCartella + (G.livelliStelle[w][i] > 0 ? "livelli_attivo_tidora_000" : "livelli_attivo_000") + t +
           ".png";
}

void Livelli::creaPage() {
    // A map opened out of turn (no world chosen) shows, and plays, world 1.
    if (G.mondoAttivo < 1 || G.mondoAttivo > kMondi) G.mondoAttivo = 1;
    mondo_ = G.mondoAttivo;
    partito_ = false;

    schermo_ = engine::newGroup();
    sfondo_ = engine::newRect(schermo_.get(), G.middleX, G.middleY, larghezzaSfondo(), 640);
    sfondo_->setFill(G.coloreSfondoVelmi[mondo_]);
    schermo_->insert(creaTexture("pallini", "obliquo", 100, 0.5));

    striscia_ = engine::newGroup(schermo_.get());
    // The world's road through its levels lies under the icons and moves with them; its picture is drawn
    // around the zigzag, level 1 standing 200 from its left edge and the rows 100 above and below its middle.
    striscia_->insert(creaImg(kCartella + "livelli_sentiero000" + std::to_string(mondo_) + ".png",
                              G.leftX + 150 + (kLivelli - 1) * kPasso / 2, G.middleY + 50));
    prossimo_ = prossimoLivello(mondo_);
    for (int i = 1; i <= kLivelli; ++i)
        creaIcoLivello(i);
    // Level 1 can stand 150 from the left edge and level 20 150 from the right edge.
    scorrimento_.avvia(striscia_,
                       {.limiteInferiore = -(kLivelli - 1) * kPasso + G.displayWidth - 300, .alFermo = {}});
    sfondo_->setTouchListener([this](const Tocco& e) { return scorrimento_.tocco(e); });

    creaAlone(schermo_.get());
    // The title plate keeps clear of the two buttons on a narrow screen.
    auto titolo = engine::newGroup(schermo_.get());
    titolo->x = G.middleX;
    titolo->y = 70;
    titolo->xScale = titolo->yScale = std::min(1.0, (G.displayWidth - 300) / 580);
    titolo->insert(creaImg(kCartella + "livelli_titolo_box.png", 0, 0));
    titolo->insert(
        creaImg(kCartella + G.lingua + "/livelli_titolo_testo000" + std::to_string(mondo_) + ".png", 0, 0));

    auto indietro = creaImg("image/navigazione/navigazione_indietro.png", G.leftX + 70, 70);
    schermo_->insert(indietro);
    tastizza(indietro, schermate::kMondi);
    auto shop = creaImg("image/navigazione/navigazione_shop.png", G.rightX - 70, 70);
    schermo_->insert(shop);
    tastizza(shop, schermate::kShop);
}

// One level in one group, so the press animation moves it whole: its picture with its number in the middle
// (dimmed on a lock), and the stars of a playable level under it. The next level to play pulses.
void Livelli::creaIcoLivello(int i) {
    const int w = mondo_;
    auto icona = engine::newGroup(striscia_.get());
    icona->x = G.leftX + 150 + (i - 1) * kPasso;
    icona->y = i % 2 == 1 ? G.middleY - 50 : G.middleY + 150;
    auto cuore = engine::newGroup(icona.get()); // what pulses: the picture and its number
    if (i == prossimo_) cuore->insert(creaImg(kCartella + "livelli_prossimo.png", 0, 0));
    cuore->insert(creaImg(immagineIcona(w, i), 0, 0));
    auto numero = creaNumero(std::to_string(i), "bianchi_livelli", 0, 30);
    numero->y = -2;
    cuore->insert(numero);
    if (i == prossimo_) pulsa(cuore);
    if (!giocabile(w, i)) {
        numero->alpha = 0.55; // a lock: the number dimmed, no stars, no touch
        return;
    }
    for (int k = 1; k <= 3; ++k) {
        const char* stella = G.livelliStelle[w][i] >= k ? "livelli_stella0002.png" : "livelli_stella0001.png";
        icona->insert(creaImg(kCartella + stella, (k - 2) * 35, 60));
    }

    std::weak_ptr<engine::Group> debole = icona;
    // The icon never consumes a touch: the background behind it moves the strip with the same touch.
    icona->setTouchListener([this, i, debole](const Tocco& e) {
        const auto t = debole.lock();
        if (t && !G.inpausa && !partito_ && e.phase == Tocco::Ended && scorrimento_.tocca())
            avviaLivello(i, t);
        return false;
    });
}

// Swells by a tenth and back every second for as long as the map is shown. Its group is not the strip's
// "animGroupMove", which every touch of the strip cancels.
void Livelli::pulsa(const engine::ObjectPtr& cuore) {
    ctrans::to(cuore, {{"xScale", 1.1}, {"yScale", 1.1}},
               {.time = 1000, .transition = "backnforth", .loops = 0, .group = kGruppoAnim});
}

void Livelli::avviaLivello(int i, const engine::ObjectPtr& icona) {
    partito_ = true;
    G.livelloAttivo = i;
    animaPressione(icona, kGruppoAnim);
    if (i == 1) {
        G.dialogo = 1;
        cambioSchermata(schermate::kDialoghi);
    } else if (i == kLivelli) {
        G.dialogo = 2;
        cambioSchermata(schermate::kDialoghi);
    } else {
        cambioSchermata(G.livelliTipo[mondo_][i] == kTipoBonus ? schermate::kMinigame : schermate::kGioco);
    }
}

void Livelli::destroyAll() {
    ctrans::cancelGroup(kGruppoAnim);
    ctrans::cancelGroup(kGruppoMove);
    removeTextureEnter();
    scorrimento_.ferma();
    if (sfondo_) sfondo_->clearTouchListener();
    if (schermo_) schermo_->removeSelf();
    schermo_.reset();
    striscia_.reset();
    sfondo_.reset();
}

} // namespace

std::unique_ptr<Schermata> creaLivelli() {
    return std::make_unique<Livelli>();
}

} // namespace velmi
