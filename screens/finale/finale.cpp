#include "screens/finale/finale.h"

#include <cstdio>
#include <functional>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "core/globali.h"
#include "core/metriche.h"
#include "core/nomi_schermate.h"
#include "core/numeri.h"
#include "core/regole.h"
#include "core/schermate.h"
#include "core/servizi.h"
#include "core/suono.h"
#include "engine/runtime.h"
#include "screens/finale/festa.h"
#include "toolkit/ambito.h"
#include "toolkit/base/ctrans.h"
#include "toolkit/base/gruppi.h"
#include "toolkit/base/testi.h"
#include "toolkit/lumo_util.h"

namespace velmi {

namespace finale {

namespace {

constexpr int kTipoBonus = 9;
constexpr int kTipoBoss = 10;

int stelleNormali(int punteggio, int p) {
    if (punteggio >= 3000 || p == 3) return 3;
    if (punteggio >= 2000 || p == 2) return 2;
    if (punteggio >= 1000 || p == 1) return 1;
    return 0;
}

int stelleBonus(int punteggio, int p) {
    if (punteggio >= 2000 || p == 3) return 3;
    if (punteggio >= 1000 || p == 2) return 2;
    return 1;
}

int livelliATreStelle() {
    int n = 0;
    for (int w = 1; w <= kMondi; ++w)
        for (int l = 1; l <= kLivelli; ++l)
            n += G.livelliStelle[w][l] == 3;
    return n;
}

std::string quattroCifre(int n) {
    char testo[16];
    std::snprintf(testo, sizeof testo, "%04d", n);
    return testo;
}

} // namespace

Esito calcolaEsito(int punteggio, int stelleSalvate, int tipo) {
    Esito e;
    if (tipo == kTipoBonus) {
        e.stelle = stelleBonus(punteggio, stelleSalvate);
        e.superato = true;
        e.layout = Layout::Bonus;
        return e;
    }
    e.stelle = stelleNormali(punteggio, stelleSalvate);
    e.superato = e.stelle > 0;
    if (tipo == kTipoBoss)
        e.layout = e.superato ? Layout::BossVinto : Layout::BossPerso;
    else
        e.layout = e.superato ? Layout::Superato : Layout::Fallito;
    return e;
}

std::string prossimaSchermata(bool layoutBonus) {
    if (G.partitaVeloce) return schermate::kMyhome;
    if (++G.livelloAttivo == kLivelli + 1) {
        G.livelloAttivo = 1;
        ++G.mondoAttivo;
    }
    if (G.mondoAttivo == kMondi + 1) return schermate::kTheend;
    if (G.mondoAttivo < 1 || G.mondoAttivo > kMondi) return schermate::kMondi; // a state no level leads to
    if (layoutBonus && !mondoAttivoFC(G.mondoAttivo)) return schermate::kMondi;
    return G.livelliTipo[G.mondoAttivo][G.livelloAttivo] == kTipoBonus ? schermate::kMinigame
                                                                       : schermate::kGioco;
}

namespace {

class Finale : public Schermata {
  public:
    void creaPage() override {
        const int w = G.mondoAttivo, l = G.livelloAttivo;
        // A world or level no level has (the screen opened out of turn) stores and counts nothing.
        const bool valido = w >= 1 && w <= kMondi && l >= 1 && l <= kLivelli;
        const int punteggio = G.punteggio;
        // The score a failed level reached before it handed 0 on; read once, so no later visit shows it.
        const int raggiunto = std::exchange(G.punteggioRaggiunto, 0);
        const int magiaPrima = G.puntiMagia;
        tipo_ = valido ? G.livelliTipo[w][l] : 1;

        if (valido) {
            if (l == kLivelli) avviaVideo("video" + std::to_string(w) + ".mp4");
            analyticsFC("BRINELLE/GAME/ENDLEVEL/" + std::to_string(w) + "/" + std::to_string(l));
            const int salvate = G.livelliStelle[w][l];
            if (tipo_ == kTipoBonus && salvate > 0) aggiornaBadge(2, 1);
            esito_ = calcolaEsito(punteggio, salvate, tipo_);
            if (tipo_ == kTipoBonus) aggiornaPuntiMagia(punteggio);
            if (livelliATreStelle() >= 50) aggiornaBadge(24, 1);
            aggiornaBadge(2, 1);
            if (esito_.stelle == 3) {
                aggiornaBadge(3, 1);
                aggiornaBadge(24, 1);
            }
            if (l == kLivelli) aggiornaBadge(4, 1);
            salvaDatiFineGioco(w, l, punteggio, esito_.stelle);
        } else {
            esito_ = Esito{};
        }
        if (esito_.layout == Layout::Superato || esito_.layout == Layout::BossVinto ||
            esito_.layout == Layout::Bonus)
            playAudio(Suono::PassaLivello);
        if (tipo_ == kTipoBonus && punteggio >= 1000) aggiornaBadge(14, 1);

        schermo_ = engine::newGroup();
        schermo_->toBack(); // under core's pop-up, curtain and bubble layers
        scena_.reset();
        creaCornice(valido ? w : 1, l);
        // On a screen narrower than 16:9 the portraits, the box and the buttons shrink together, standing on
        // the bottom edge and centred, so they keep apart as on 16:9 and whole: the 16:9 layout lets Korvak's
        // shoulder pass the left edge, a narrow screen fits him in.
        scena_ = engine::newGroup(schermo_.get());
        const double k = scalaSotto169();
        if (k < 1) {
            const bool boss = esito_.layout == Layout::BossVinto || esito_.layout == Layout::BossPerso;
            const double sinistra = G.middleX + (boss ? kXKorvak : kXRitratto) - kMezzoRitratto;
            const double destra = G.middleX + kXBox + kMezzoFumetto;
            scena_->xScale = scena_->yScale = k;
            scena_->x = G.middleX - (sinistra + destra) / 2 * k;
            scena_->y = 640 * (1 - k);
        }
        switch (esito_.layout) {
        case Layout::Superato:
            creaSuperato(punteggio);
            break;
        case Layout::Fallito:
            creaFallito();
            festa_.distanza(&contenitore(), G.middleX + kXBox, kYBox + 92, raggiunto);
            break;
        case Layout::BossVinto:
            creaBossVinto(punteggio);
            break;
        case Layout::BossPerso:
            creaBossPerso();
            festa_.distanza(&contenitore(), G.middleX + kXBox, kYBox + 92, raggiunto);
            break;
        case Layout::Bonus:
            creaBonus(punteggio, magiaPrima);
            break;
        }
    }

    void destroyAll() override {
        ctrans::cancelGroup(kGruppoAnim);
        festa_.rimuovi();
        togliAscolto();
        removeTextureEnter();
        if (schermo_) schermo_->removeSelf();
        schermo_.reset();
        scena_.reset();
        primoStadio_.clear();
        secondoStadio_.clear();
        tasti_.clear();
    }

  private:
    std::shared_ptr<engine::Image> img(const std::string& percorso, double x, double y) {
        auto i = creaImg(percorso, x, y);
        contenitore().insert(i);
        return i;
    }
    engine::Group& contenitore() { return scena_ ? *scena_ : *schermo_; }
    std::string perLingua(const std::string& nome) const { return "image/finale/" + G.lingua + "/" + nome; }

    void creaCornice(int w, int l) {
        creaSfondo(schermo_.get(), G.coloreSfondoVelmi[w], "pallini", 100, 0.5);
        img("image/finale/finale_nuvola.png", G.middleX, 70);
        img("image/finale/finale_boxtitolo.png", G.middleX, 66);
        img("image/livelli/" + G.lingua + "/livelli_titolo_testo000" + std::to_string(w) + ".png", G.middleX,
            66);
        img("image/finale/finale_boxlivello.png", G.middleX, 160);
        schermo_->insert(testoSingolaRiga(testi["testo0043"] + " " + std::to_string(l), G.font, G.middleX,
                                          165, {255, 255, 255}, "center", 35));
    }

    // The box on the right of the portrait holds the heading, the score and the stars.
    static constexpr double kXBox = 150, kYBox = 355, kYTasti = 572;
    // The portraits left of it, from the middle, and the half widths of a portrait and of the speech box.
    static constexpr double kXRitratto = -330, kXKorvak = -470, kXSirena = -250;
    static constexpr double kMezzoRitratto = 160, kMezzoFumetto = 260;

    std::vector<engine::ObjectPtr> creaStelle(double y) {
        std::vector<engine::ObjectPtr> stelle;
        for (int i = 1; i <= 3; ++i) {
            const char* f = i <= esito_.stelle ? "image/finale/finale_stella0002.png"
                                               : "image/finale/finale_stella0001.png";
            stelle.push_back(img(f, G.middleX + kXBox + (i - 2) * 90, y));
        }
        festa_.stelle(&contenitore(), stelle, esito_.stelle);
        return stelle;
    }

    std::shared_ptr<engine::Group> numero(int n, int allineamento, double x, double y) {
        auto g = creaNumero(std::to_string(n), "bianchi_fuxia", allineamento, 30);
        g->x = x;
        g->y = y;
        contenitore().insert(g);
        return g;
    }

    // The pink box with its heading, the score and the stars; returned so the boss layout can hide them.
    std::vector<engine::ObjectPtr> creaBoxRosa(int punteggio) {
        const double x = G.middleX + kXBox;
        std::vector<engine::ObjectPtr> v{
            img("image/finale/finale_boxRosa.png", x, kYBox),
            img(perLingua("finale_testi0002.png"), x, kYBox - 108),
            img(perLingua("finale_iltuopunteggioe.png"), x, kYBox - 48),
        };
        auto cifre = numero(punteggio, 1, x - 45, kYBox + 12);
        v.push_back(cifre);
        festa_.contaSu(cifre, punteggio, "bianchi_fuxia", 1, 30);
        for (auto& s : creaStelle(kYBox + 85))
            v.push_back(s);
        return v;
    }

    void creaFumetto(const std::string& fumetto, const std::string& titolo, bool specchiato,
                     std::vector<engine::ObjectPtr>* dove = nullptr, const char* chiave = "testo0044") {
        const double x = G.middleX + kXBox;
        auto f = img("image/finale/" + fumetto, x, kYBox);
        if (specchiato) f->xScale = -1;
        auto t = img(perLingua(titolo), x, kYBox - 110);
        auto testo =
            testoMultiriga(testi[chiave], G.font, x, kYBox - 60, 430, G.coloreTesto, "center", "top", 40, 40);
        contenitore().insert(testo);
        if (dove) *dove = {f, t, testo};
    }

    std::string schermataRipeti() const {
        return tipo_ == kTipoBonus ? schermate::kMinigame : schermate::kGioco;
    }

    // The buttons of the layout from the left: level map, replay and, when passed, Next. `attivi` false
    // leaves them hidden and deaf until the boss layout's second stage.
    void creaTasti(bool conAvanti, bool attivi = true) {
        const int n = conAvanti ? 3 : 2;
        const double x0 = G.middleX + kXBox - (n - 1) * 70;
        const char* immagini[] = {"image/finale/finale_tast0001.png", "image/finale/finale_tast0002.png",
                                  "image/finale/finale_tast0003.png"};
        for (int i = 0; i < n; ++i) {
            auto t = img(immagini[i], x0 + i * 140, kYTasti);
            t->isVisible = attivi;
            tasti_.push_back(t);
        }
        if (attivi) armaTasti();
    }

    // The three ways out listen together: the switch takes 1300 ms and the screen stays live meanwhile, so
    // the first one released is the one taken and the others go deaf with it. (Next moves the level on at
    // once: a replay after it would play a level the player never chose, or a world that does not exist.)
    void armaTasti() {
        uscita_ = false;
        for (auto& t : tasti_)
            t->isVisible = true;
        if (tasti_.size() > 0)
            armaUscita(tasti_[0], std::nullopt, [] { return std::string(schermate::kLivelli); });
        if (tasti_.size() > 1) {
            const std::string ripeti = schermataRipeti();
            armaUscita(tasti_[1], std::nullopt, [ripeti] { return ripeti; });
        }
        if (tasti_.size() > 2) {
            const bool bonus = esito_.layout == Layout::Bonus;
            armaUscita(tasti_[2], kGruppoAnim, [bonus] { return prossimaSchermata(bonus); });
        }
    }

    // Click and press on touch; on release the way out is taken, unless another one was taken first.
    void armaUscita(const engine::ObjectPtr& tasto, std::optional<std::string> gruppo,
                    std::function<std::string()> destinazione) {
        std::weak_ptr<engine::DisplayObject> debole = tasto;
        tasto->setTouchListener([this, debole, gruppo, destinazione](const engine::TouchEvent& e) {
            auto t = debole.lock();
            if (!t || G.inpausa || uscita_) return true;
            if (e.phase == engine::TouchEvent::Began) {
                playAudio(Suono::Click);
                animaPressione(t, gruppo);
            } else if (e.phase == engine::TouchEvent::Ended) {
                uscita_ = true;
                const std::string dove = destinazione(); // the listeners go with the next lines
                for (auto& altro : tasti_)
                    altro->clearTouchListener();
                cambioSchermata(dove);
            }
            return true;
        });
    }

    void creaSuperato(int punteggio) {
        img("image/finale/finale_bambole" + quattroCifre(tipo_ + 6) + ".png", G.middleX + kXRitratto, 425);
        creaBoxRosa(punteggio);
        creaTasti(true);
    }

    void creaFallito() {
        const int w = G.mondoAttivo;
        const bool tidora = w >= 1 && w < kMondi && G.tidora[w];
        img("image/finale/finale_bambole" + quattroCifre(tipo_ + (tidora ? 6 : 0)) + ".png",
            G.middleX + kXRitratto, 425);
        creaFumetto("finale_fumetto.png", "finale_testi0003.png", false);
        creaTasti(false);
    }

    void creaPersonaggiBoss() {
        img("image/finale/finale_korvak.png", G.middleX + kXKorvak, 430);
        img("image/finale/finale_sirena1.png", G.middleX + kXSirena, 430);
    }

    void creaBossVinto(int punteggio) {
        creaPersonaggiBoss();
        primoStadio_ = creaBoxRosa(punteggio);
        // A won boss hears a line of victory, not the encouragement of a lost level.
        creaFumetto("finale_fumetto2.png", "finale_testi0001.png", false, &secondoStadio_,
                    "testo_festa_0008");
        for (auto& o : secondoStadio_)
            o->isVisible = false;
        creaTasti(true, false);
        rivelato_ = false;
        // The first touch anywhere turns to the second stage; its buttons listen once that touch is over,
        // so the same finger lifting cannot press one.
        ascolto_ = ambito_.tocco([this](const engine::TouchEvent& e) {
            if (!rivelato_) {
                if (e.phase != engine::TouchEvent::Began || G.inpausa) return false;
                rivelato_ = true;
                playAudio(Suono::DialogoAvanti);
                for (auto& o : primoStadio_)
                    o->isVisible = false;
                for (auto& o : secondoStadio_)
                    o->isVisible = true;
                for (auto& t : tasti_)
                    t->isVisible = true;
                return false;
            }
            if (e.phase == engine::TouchEvent::Ended || e.phase == engine::TouchEvent::Cancelled) {
                armaTasti();
                togliAscolto();
            }
            return false;
        });
    }

    void creaBossPerso() {
        creaPersonaggiBoss();
        creaFumetto("finale_fumetto.png", "finale_testi0003.png", true);
        creaTasti(false);
    }

    void creaBonus(int punteggio, int magiaPrima) {
        const double x = G.middleX + kXBox;
        img("image/finale/finale_sirena2.png", G.middleX + kXRitratto, 425);
        auto pannello = img("image/finale/finele_blubonus.png", x, kYBox);
        img(perLingua("finale_puntimagia.png"), x, kYBox - 120);
        auto cifre = numero(punteggio, 0, x, kYBox - 55);
        festa_.contaSu(cifre, punteggio, "bianchi_fuxia", 0, 30);
        // The player's total of magic points, on the score's row at the panel's right edge, takes the points
        // in. Higher up it would cover the end of the label, which fills the panel's width in a long
        // language.
        festa_.magia(&contenitore(), x, kYBox - 55, x + pannello->width() / 2 - 48, kYBox - 50, magiaPrima,
                     G.puntiMagia);
        creaStelle(kYBox + 15);
        img("image/finale/finele_bonuspesci.png", x, kYBox + 100);
        creaTasti(true);
    }

    void togliAscolto() { ambito_.ferma(ascolto_); }

    std::shared_ptr<engine::Group> schermo_, scena_;
    Festa festa_;
    Esito esito_;
    int tipo_ = 1;
    std::vector<engine::ObjectPtr> primoStadio_, secondoStadio_, tasti_;
    engine::ListenerId ascolto_ = 0;
    Ambito ambito_;
    bool rivelato_ = false;
    bool uscita_ = false; // a way out has been taken
};

} // namespace
} // namespace finale

std::unique_ptr<Schermata> creaFinale() {
    return std::make_unique<finale::Finale>();
}

} // namespace velmi
