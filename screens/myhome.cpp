#include "screens/myhome.h"

#include <algorithm>

#include "core/globali.h"
#include "core/nomi_schermate.h"
#include "core/numeri.h"
#include "core/regole.h"
#include "core/servizi.h"
#include "core/suono.h"
#include "engine/random.h"
#include "toolkit/base/ctrans.h"
#include "toolkit/base/gruppi.h"
#include "toolkit/battito.h"
#include "toolkit/lumo_util.h"

namespace velmi {

namespace {

using Tocco = engine::TouchEvent;

class Myhome : public Schermata {
  public:
    void creaPage() override;
    void destroyAll() override;

  private:
    std::shared_ptr<engine::Image> aggiungi(const std::string& percorso, double x, double y);
    void aggiungiTotale(engine::Image& etichetta, int valore, double xDestro, double y);
    void creaAmica();
    void galleggia(bool giu);

    std::shared_ptr<engine::Group> schermo_;
    std::shared_ptr<engine::Image> amica_;
};

constexpr double kGalleggio = 6; // how far she bobs up and down

std::shared_ptr<engine::Image> Myhome::aggiungi(const std::string& percorso, double x, double y) {
    auto img = creaImg(percorso, x, y);
    schermo_->insert(img);
    return img;
}

// Right-aligned on its anchor, so a longer number grows to the left, and its label stands just before it.
void Myhome::aggiungiTotale(engine::Image& etichetta, int valore, double xDestro, double y) {
    constexpr double kPasso = 27, kStacco = 12;
    const std::string cifre = std::to_string(valore);
    auto numero = creaNumero(cifre, "bianchi_fuxia", -1, kPasso);
    numero->x = xDestro;
    numero->y = y;
    schermo_->insert(numero);
    const double primaCifra = xDestro - static_cast<double>(cifre.size()) * kPasso;
    // The label's words end at its picture's right edge: it stands just before the first digit.
    etichetta.x = primaCifra - kStacco - etichetta.width() / 2;
}

void Myhome::creaPage() {
    G.partitaVeloce = true;
    estraiPartitaVeloce();

    schermo_ = engine::newGroup();
    creaSfondo(schermo_.get(), G.coloreSfondo, "pallini", 100, 0.5);

    const std::string L = G.lingua;
    auto logo = aggiungi("image/myhome/" + L + "/myhome_logo.png", G.middleX, 150);
    tastizza(logo, schermate::kImpostazioni);
    // A deep magenta: the plate is light pink, and the name must read at 4.5:1 on it.
    auto nome = testoSingolaRiga(G.nome, G.font, G.middleX, 175, {146, 30, 102}, "center", 64);
    // Ten wide letters would run over the plate's edges: such a name shrinks to fit.
    if (nome->width() > 480) nome->xScale = nome->yScale = 480 / nome->width();
    schermo_->insert(nome);

    // The two totals under the plate, each label with its number ending at the label's right.
    const double yTotali = 300;
    aggiungiTotale(*aggiungi("image/myhome/" + L + "/myhome_puntistella.png", G.middleX - 250, yTotali),
                   G.puntiStella, G.middleX - 250 + 250, yTotali);
    aggiungiTotale(*aggiungi("image/myhome/" + L + "/myhome_puntimagia.png", G.middleX + 150, yTotali),
                   G.puntiMagia, G.middleX + 150 + 250, yTotali);

    tastizza(aggiungi("image/navigazione/navigazione_indietro.png", G.leftX + 70, 70), schermate::kHome);
    creaAmica();

    auto storia = aggiungi("image/navigazione/" + L + "/navigazione_storia.png", G.middleX - 200, 430);
    std::weak_ptr<engine::Image> debole = storia;
    // It stays attached; like every way out of the hub it does nothing once a way out was taken.
    storia->setTouchListener([debole](const Tocco& e) {
        const auto t = debole.lock();
        if (!t || G.inpausa || cambioInCorso()) return true;
        if (e.phase == Tocco::Began) {
            playAudio(Suono::Click);
            animaPressione(t, kGruppoAnim);
        } else if (e.phase == Tocco::Ended) {
            analyticsFC("BRINELLE/GAME/STORY");
            cambioSchermata(schermate::kMondi);
        }
        return true;
    });
    tastizza(aggiungi("image/navigazione/" + L + "/navigazione_giocaveloce.png", G.middleX + 200, 430),
             schermate::kGioco);

    const double yPiccoli = 570;
    tastizza(aggiungi("image/navigazione/navigazione_small_impostazioni.png", G.middleX - 150, yPiccoli),
             schermate::kImpostazioni);
    tastizza(aggiungi("image/navigazione/navigazione_small_achievement.png", G.middleX, yPiccoli),
             schermate::kBadge);
    tastizza(aggiungi("image/navigazione/navigazione_small_shop.png", G.middleX + 150, yPiccoli),
             schermate::kShop);
}

// The girl of the furthest world the player has opened keeps them company, bobbing gently as if afloat and
// blinking now and then, as she does in a dialogue.
void Myhome::creaAmica() {
    int mondo = 1;
    for (int w = 1; w <= 6; ++w)
        if (G.mondiAttivi[w]) mondo = w;
    const std::string base = "image/myhome/myhome_amica000" + std::to_string(mondo);
    amica_ = engine::newImageFrames(schermo_.get(), {base + ".png", base + "_chiusi.png"});
    amica_->x = G.leftX + 78, amica_->y = 228;
    galleggia(true);
    battito(amica_, kGruppoAmica);
}

void Myhome::galleggia(bool giu) {
    if (!amica_) return;
    const double y = amica_->y + (giu ? kGalleggio : -kGalleggio);
    ctrans::to(amica_, {{"y", y}},
               {.time = 1400, .transition = "inOutQuad", .group = kGruppoAmica, .onComplete = [this, giu] {
                    galleggia(!giu);
                }});
}

void Myhome::destroyAll() {
    ctrans::cancelGroup(kGruppoAmica);
    amica_.reset();
    ctrans::cancelGroup(kGruppoAnim);
    removeTextureEnter();
    if (schermo_) schermo_->removeSelf();
    schermo_.reset();
}

} // namespace

void estraiPartitaVeloce() {
    int m = 1;
    for (int w = 1; w <= kMondi; ++w)
        if (G.mondiAttivi[w]) m = w;
    auto& caso = engine::random();
    // Level 1 of every world is an ordinary level, so a draw always comes up.
    do {
        G.mondoAttivo = caso.integer(1, m);
        const int n = std::min(calcolaLivelliMondo(G.mondoAttivo) + 1, kLivelli);
        G.livelloAttivo = caso.integer(1, n);
    } while (G.livelliTipo[G.mondoAttivo][G.livelloAttivo] > 6);
}

std::unique_ptr<Schermata> creaMyhome() {
    return std::make_unique<Myhome>();
}

} // namespace velmi
