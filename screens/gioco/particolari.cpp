// Special pieces: which special a new piece gets, the four explosions, the thaw, the magic ball's reward, and
// the boss attacks of level 20 with their red flash and the villain's shake.
#include "screens/gioco/particolari.h"

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "core/globali.h"
#include "core/regole.h"
#include "core/suono.h"
#include "engine/random.h"
#include "screens/gioco/festa.h"
#include "screens/gioco/gioco.h"
#include "toolkit/base/ctrans.h"
#include "toolkit/base/gruppi.h"
#include "toolkit/lumo_util.h"

namespace velmi::gioco {

namespace {

// The red attack glow's strongest opacity.
constexpr double kAlfaAttacco = 0.5;

// The sound of each explosion kind 1..4.
Suono suonoEsplosione(int tipoEsplosione) {
    switch (tipoEsplosione) {
    case 1:
        return Suono::Bomba1;
    case 3:
        return Suono::Bomba3;
    default:
        return Suono::Bomba2;
    }
}

// A piece turned into a rock while in the chain being drawn leaves it, with every piece joined after it.
void tagliaCatenaA(StatoLivello& s, const Pezzo& p) {
    auto pos =
        std::find_if(s.catena.begin(), s.catena.end(), [&p](const PezzoPtr& q) { return q.get() == &p; });
    if (pos == s.catena.end()) return;
    const std::size_t k = static_cast<std::size_t>(pos - s.catena.begin());
    while (s.catena.size() > k) {
        Pezzo& q = *s.catena.back();
        q.selezionato = false;
        if (q.bagliore) q.bagliore->isVisible = false;
        s.catena.pop_back();
    }
    const std::size_t collegamenti = s.catena.empty() ? 0 : s.catena.size() - 1;
    while (s.fulmini.size() > collegamenti) {
        if (s.fulmini.back().immagine) s.fulmini.back().immagine->removeSelf();
        s.fulmini.pop_back();
    }
    s.latiCatena = kJolly;
    for (const PezzoPtr& q : s.catena)
        if (q->lati != kJolly) {
            s.latiCatena = q->lati;
            break;
        }
}

// World 3: the ten oldest normal pieces are marked.
void marcaPezzi(StatoLivello& s) {
    int fatti = 0;
    for (const PezzoPtr& p : s.pezzi) {
        if (fatti == 10) break;
        if (p->tipo != kNormale) continue;
        cambiaTipo(*p, kMarcato);
        ++fatti;
    }
}

// World 4: the five oldest circle pieces that a colour bomb could take turn to rock.
void pietrificaCerchi(StatoLivello& s) {
    std::vector<PezzoPtr> scelti;
    for (const PezzoPtr& p : s.pezzi) {
        if (scelti.size() == 5) break;
        if (p->lati == 0 && (p->tipo < kMulticolore || p->tipo == kMarcato)) scelti.push_back(p);
    }
    for (const PezzoPtr& p : scelti) {
        if (p->selezionato) tagliaCatenaA(s, *p);
        cambiaTipo(*p, kRoccia, kNonSelezionabile);
    }
}

// World 6: ten extra spawn ticks, 500 ms apart. A beat that falls while the level is paused is skipped and
// does not count, so the ten ticks all come in play time; none come once the level has ended.
void cadutaExtra(StatoLivello& s) {
    auto rimaste = std::make_shared<int>(10);
    auto id = std::make_shared<engine::TimerId>(0);
    StatoLivello* stato = &s;
    *id = s.ambito.timer(
        500,
        [stato, rimaste, id] {
            if (stato->finito) {
                engine::runtime().cancelTimer(*id);
                return;
            }
            if (G.inpausa || stato->pausaAperta) return;
            nuovaCaduta(*stato);
            if (--*rimaste == 0) engine::runtime().cancelTimer(*id);
        },
        0);
}

void effettoBoss(StatoLivello& s, int effetto) {
    switch (effetto) {
    case 2:
        creaGruppoPalle(s, 10, kNormale);
        break;
    case 3:
        marcaPezzi(s);
        break;
    case 4:
        pietrificaCerchi(s);
        break;
    case 5:
        creaGruppoPalle(s, 10, kGhiacciato);
        break;
    case 6:
        cadutaExtra(s);
        break;
    default:
        break;
    }
}

} // namespace

int valoreMassimoSpeciale(int mondo, int livello) {
    // Levels 1-7, 8-15 and 16-20 of each world.
    static constexpr int scala[7][3] = {
        {1, 2, 3},   // world 1: no specials before level 8
        {4, 4, 5},   // world 2
        {5, 5, 6},   // world 3
        {6, 7, 8},   // world 4
        {8, 9, 9},   // world 5
        {9, 10, 10}, // world 6
        {9, 10, 10}, // world 7
    };
    if (mondo < 1 || mondo > 7 || livello < 1 || livello > 20) return 1;
    const int fascia = livello <= 7 ? 0 : (livello <= 15 ? 1 : 2);
    return scala[mondo - 1][fascia];
}

int tipoDelValore(int valore) {
    switch (valore) {
    case 2:
        return kBomba1;
    case 3:
        return kPallaMagica;
    case 4:
        return kRoccia;
    case 5:
        return kTesoro;
    case 6:
        return kBomba2;
    case 7:
        return kMulticolore;
    case 8:
        return kBombaColore;
    case 9:
        return kGhiacciato;
    case 10:
        return kBomba3;
    default:
        return kNormale;
    }
}

int regolaSpeciale(const StatoLivello&) {
    auto& caso = engine::random();
    const int w = G.mondoAttivo;
    const int l = G.livelloAttivo;
    if (caso.integer(1, 5) != 1) return kNormale;
    const bool ammessi = (w == 1 && l >= 8) || (w >= 2 && w <= 7);
    if (!ammessi) return kNormale;
    const int t = valoreMassimoSpeciale(w, l);
    if (t <= 1) return kNormale;
    return tipoDelValore(caso.integer(1, t));
}

bool colpito(const Pezzo& p, double x, double y, int tipoEsplosione, int lati) {
    const double dx = p.x() - x;
    const double dy = p.y() - y;
    switch (tipoEsplosione) {
    case 1:
        return std::hypot(dx, dy) < 150;
    case 2:
        return std::hypot(dx, dy) < 300;
    case 3:
        return (std::abs(dx) < 50 && std::abs(dy) < 300) || (std::abs(dx) < 300 && std::abs(dy) < 50);
    case 4:
        return p.lati == lati && (p.tipo < kMulticolore || p.tipo == kMarcato);
    default:
        return false;
    }
}

void esplosione(StatoLivello& s, double x, double y) {
    if (!s.campo) return;
    std::vector<std::string> fotogrammi;
    for (int i = 1; i <= 15; ++i) {
        const std::string file =
            "image/oggetti/exploina_" + std::string(i < 10 ? "000" : "00") + std::to_string(i) + ".png";
        fotogrammi.push_back(file);
        fotogrammi.push_back(file);
    }
    auto anim = engine::newImageFrames(s.campo.get(), std::move(fotogrammi));
    anim->x = x;
    anim->y = y;
    std::weak_ptr<engine::Image> debole = anim;
    anim->play(1, 30, 1000.0 / 30, false, [debole] {
        if (auto a = debole.lock()) a->removeSelf();
    });
}

void distruggi(StatoLivello& s, Pezzo& p) {
    const double x = p.x();
    const double y = p.y();
    if (!togliPezzo(s, p)) return;
    esplosione(s, x, y);
    aggiungiPunti(s, 5);
}

void exploBomba(StatoLivello& s, double x, double y, int tipoEsplosione, int lati) {
    playAudio(suonoEsplosione(tipoEsplosione));
    // The field as it is now, newest first. Points may bring the 1000-point moment along the way, so each
    // piece is looked at again when its turn comes.
    const std::vector<PezzoPtr> campo(s.pezzi.rbegin(), s.pezzi.rend());
    const int prima = G.punteggio;
    for (const PezzoPtr& p : campo)
        if (!p->rimosso() && colpito(*p, x, y, tipoEsplosione, lati)) distruggi(s, *p);
    festa::esplosionePunti(s, x, y, G.punteggio - prima, prima);
}

void disgela(Pezzo& p) {
    cambiaTipo(p, kNormale);
    p.selezionato = false;
    if (p.bagliore) p.bagliore->isVisible = false;
}

void scongela(StatoLivello&, Pezzo& p) {
    disgela(p);
    aggiornaBadge(13, 1);
}

void mostraBallon(StatoLivello& s, const engine::ObjectPtr& contenuto, double x, double y) {
    if (!s.campo || !contenuto) return;
    s.campo->insert(contenuto);
    contenuto->x = x;
    contenuto->y = y;
    const double alto = contenuto->height();
    contenuto->xScale = contenuto->yScale = 0.01;
    ctrans::to(contenuto, {{"xScale", 1}, {"yScale", 1}, {"y", y - alto / 2}},
               {.time = 200, .transition = "inOutQuad", .group = kGruppoMove});
    std::weak_ptr<engine::DisplayObject> debole = contenuto;
    const auto via = [debole] {
        if (auto o = debole.lock()) o->removeSelf();
    };
    // Closing the pause pop-up cancels the moving tweens: a balloon cut short stops where it stands, and
    // goes with the level.
    ctrans::to(
        contenuto, {{"alpha", 0}, {"y", y - 100}},
        {.time = 500, .delay = 1000, .transition = "inOutQuad", .group = kGruppoMove, .onComplete = via});
}

void premioMagia(StatoLivello& s, double x, double y) {
    // Kept in memory; the next save of the profile stores it.
    G.puntiMagia += 50;
    mostraBallon(s, engine::newImage(nullptr, "image/gioco/gioco_ballon0002.png"), x, y);
}

void attaccoBoss(StatoLivello& s) {
    const int w = G.mondoAttivo;
    if (G.livelloAttivo != 20 || w < 2 || w > 7) return;
    scossaKorvak(s);
    effettoBoss(s, w == 7 ? engine::random().integer(2, 6) : w);
}

namespace {

// A gentle shake of the whole level with the attack: a few units up and left while it swells by 1 %, so no
// edge of the screen group ever shows, then back in place at its end (also when the pause cuts it short).
void scuotiSchermo(StatoLivello& s) {
    if (!s.schermo) return;
    static constexpr double passi[5][3] = {
        {-4, -1, 1.01}, {-1, -4, 1.01}, {-3, 0, 1.01}, {0, -3, 1.01}, {0, 0, 1}};
    std::weak_ptr<engine::Group> debole = s.schermo;
    const auto aPosto = [debole] {
        if (auto g = debole.lock()) {
            g->x = g->y = 0;
            g->xScale = g->yScale = 1;
        }
    };
    for (int i = 0; i < 5; ++i) {
        ctrans::Params p{.time = 100,
                         .delay = i == 0 ? 1.0 : 100.0 * i,
                         .transition = "inOutQuad",
                         .group = kGruppoMove,
                         .onCancel = aPosto};
        if (i == 4) p.onComplete = aPosto;
        ctrans::to(s.schermo,
                   {{"x", passi[i][0]}, {"y", passi[i][1]}, {"xScale", passi[i][2]}, {"yScale", passi[i][2]}},
                   p);
    }
}

} // namespace

void scossaKorvak(StatoLivello& s) {
    if (!s.schermo) return;
    if (s.rossoFadeAttacco && !s.rossoFadeAttacco->isRemoved()) {
        // A flash still running gives way to the new one; cancelling its last fade takes it off.
        const std::shared_ptr<engine::Image> vecchio = s.rossoFadeAttacco;
        ctrans::performActionOnAll([](const ctrans::Tween& t) { ctrans::cancel(t); },
                                   [&vecchio](const ctrans::Tween& t) { return t->target == vecchio; });
        vecchio->removeSelf();
        s.rossoFadeAttacco.reset();
    }
    // A red glow at the edges of the visible screen, never above half opacity: three full-screen
    // saturated red flashes in a second are what photosensitive players must be spared.
    auto rosso = engine::newImage(s.schermo.get(), "image/gioco/gioco_vignetta_rossa.png");
    rosso->x = G.middleX;
    rosso->y = G.middleY;
    rosso->setSize(G.displayWidth, G.displayHeight);
    rosso->alpha = 0;
    s.rossoFadeAttacco = rosso;
    const ctrans::Params base{.time = 100, .transition = "inOutQuad", .group = kGruppoMove};
    for (int i = 0; i < 3; ++i) {
        ctrans::Params su = base;
        su.delay = i == 0 ? 1 : 400 * i;
        ctrans::to(rosso, {{"alpha", kAlfaAttacco}}, su);
        ctrans::Params giu = base;
        giu.delay = 100 + 400 * i;
        if (i == 2) {
            StatoLivello* stato = &s;
            std::weak_ptr<engine::Image> debole = rosso;
            const auto via = [stato, debole] {
                auto r = debole.lock();
                if (!r) return;
                r->removeSelf();
                if (stato->rossoFadeAttacco == r) stato->rossoFadeAttacco.reset();
            };
            // A flash cut short by a cancelled tween group goes at once rather than stay over the field.
            giu.onComplete = via;
            giu.onCancel = via;
        }
        ctrans::to(rosso, {{"alpha", 0}}, giu);
    }
    hudInCima(s);
    scuotiSchermo(s);

    if (!s.bambolina) return;
    const double x0 = s.bambolina->x;
    const double y0 = s.bambolina->y;
    auto& caso = engine::random();
    for (int i = 0; i < 5; ++i) {
        ctrans::Params p = base;
        p.delay = i == 0 ? 1 : 100 * i;
        const double dx = caso.integer(-9, 10);
        const double dy = caso.integer(-9, 10);
        ctrans::to(s.bambolina, {{"x", x0 + dx}, {"y", y0 + dy}}, p);
    }
}

} // namespace velmi::gioco
