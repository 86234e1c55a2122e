// The magic objects in a level: the six slots of the HUD, using an object, the ten objects that wait for a
// tap with their sparkles, the six that act at once, the two timed effects, and the treasure's gift.
#include "screens/gioco/oggetti.h"

#include <algorithm>
#include <cstdio>
#include <string>

#include "core/archivio.h"
#include "core/globali.h"
#include "core/regole.h"
#include "core/suono.h"
#include "engine/random.h"
#include "screens/gioco/festa.h"
#include "screens/gioco/gioco.h"
#include "screens/gioco/particolari.h"
#include "toolkit/base/ctrans.h"
#include "toolkit/base/gruppi.h"
#include "toolkit/lumo_util.h"

namespace velmi::gioco {

namespace {

std::string iconaOggetto(int oggetto) {
    char nome[48];
    std::snprintf(nome, sizeof nome, "image/shop/shop_oggetti%04d.png", oggetto);
    return nome;
}

bool slotValido(int slot) {
    return slot >= 1 && slot <= kSlot;
}

// A release on a slot that holds an object belongs to that slot, and one on the pause button to the pause:
// neither applies the armed object, which stays armed through the pause and is replaced by the slot's.
bool suUnTasto(const StatoLivello& s, double x, double y) {
    for (int i = 1; i <= kSlot; ++i)
        if (s.iconeSlot[i] && !s.iconeSlot[i]->isRemoved() && s.iconeSlot[i]->containsPoint(x, y))
            return true;
    return s.tastoPausa && s.tastoPausa->hasTouchListener() && s.tastoPausa->containsPoint(x, y);
}

void aggiungiScintilla(StatoLivello& s) {
    if (!s.campo || G.inpausa) return;
    auto& caso = engine::random();
    auto plin = engine::newImage(s.campo.get(), "image/gioco/plin.png");
    plin->x = s.a + caso.integer(1, std::max(1, static_cast<int>(s.b - s.a - 150))) + 75;
    plin->y = caso.integer(1, 640);
    plin->xScale = plin->yScale = 0.01;
    const double grande = caso.integer(1, 5) / 5.0 + 0.5;
    ctrans::to(plin, {{"xScale", grande}, {"yScale", grande}},
               {.time = 300, .transition = "inOutQuad", .group = kGruppoPlin});
    std::weak_ptr<engine::Image> debole = plin;
    ctrans::to(
        plin, {{"xScale", 0.1}, {"yScale", 0.1}},
        {.time = 300, .delay = 300, .transition = "inOutQuad", .group = kGruppoPlin, .onComplete = [debole] {
             if (auto p = debole.lock()) p->removeSelf();
         }});
}

void fermaScintille(StatoLivello& s) {
    s.ambito.ferma(s.timerPlin);
}

void disarma(StatoLivello& s) {
    s.oggettoArmato = 0;
    s.slotArmato = 0;
    fermaScintille(s);
    if (s.vignetta) s.vignetta->clearTouchListener();
    festa::oggettoDisarmato(s, false, 0, 0);
}

// The vignette over the whole screen catches the tap of an armed object. It never consumes the touch: the
// field and any button under the finger get it too.
bool toccoArmato(StatoLivello& s, const engine::TouchEvent& e) {
    if (e.phase != engine::TouchEvent::Ended || G.inpausa || s.pausaAperta || s.finito) return false;
    if (suUnTasto(s, e.x, e.y)) return false;
    const int oggetto = s.oggettoArmato;
    festa::oggettoDisarmato(s, true, e.x, e.y);
    disarma(s);
    applicaOggetto(s, oggetto, e.x, e.y);
    return false;
}

void applicaSubito(StatoLivello& s, int oggetto) {
    switch (oggetto) {
    case 11:
        s.tempoRimasto += 30;
        break;
    case 12:
        s.tempoRimasto += 60;
        break;
    case 13:
        s.secondiMulticolore = 10;
        break;
    case 14:
        s.secondiMulticolore = 20;
        break;
    case 15:
        s.secondiStopCaduta = 30;
        break;
    case 16:
        aggiornaBadge(30, 1);
        // The level counts as passed: a lower score rises to 1000, a higher one is the player's own.
        G.punteggio = std::max(G.punteggio, 1000);
        vaiAlFinale(s, true);
        break;
    default:
        break;
    }
}

// Objects 1-3, newest first: destroys rocks until `quanti` are gone.
void suRocce(StatoLivello& s, int quanti) {
    const std::vector<PezzoPtr> campo(s.pezzi.rbegin(), s.pezzi.rend());
    int fatti = 0;
    for (const PezzoPtr& p : campo) {
        if (fatti == quanti) break;
        if (p->rimosso() || p->tipo != kRoccia) continue;
        distruggi(s, *p);
        ++fatti;
    }
}

// Objects 4-6, newest first: thaws frozen pieces until `quanti` have thawed. A thaw by an object counts
// nothing.
void suGhiacciati(StatoLivello& s, int quanti) {
    int fatti = 0;
    for (auto it = s.pezzi.rbegin(); it != s.pezzi.rend() && fatti < quanti; ++it)
        if ((*it)->tipo == kGhiacciato) {
            disgela(**it);
            ++fatti;
        }
}

// Object 10: every piece a colour bomb could take under the point, as the field was at the tap, sets one off
// for its own shape when its turn comes, if it is still there.
void bombaColoreSulPunto(StatoLivello& s, double x, double y) {
    std::vector<PezzoPtr> sotto;
    for (auto it = s.pezzi.rbegin(); it != s.pezzi.rend(); ++it) {
        const Pezzo& p = **it;
        if (hitTestPoint(p.x(), p.y(), x, y, 30) && (p.tipo < kMulticolore || p.tipo == kMarcato))
            sotto.push_back(*it);
    }
    for (const PezzoPtr& p : sotto)
        if (!p->rimosso()) exploBomba(s, p->x(), p->y(), 4, p->lati);
}

} // namespace

void mostraSlot(StatoLivello& s, int slot, int valore) {
    if (!slotValido(slot) || !s.slot[slot]) return;
    s.slot[slot]->setFrame(valore < 0 ? 1 : 2);
    if (s.iconeSlot[slot]) {
        s.iconeSlot[slot]->removeSelf();
        s.iconeSlot[slot].reset();
    }
    if (valore < 1 || valore > kOggetti || !s.hud) return;
    auto icona = engine::newImage(s.hud.get(), iconaOggetto(valore));
    icona->x = s.slot[slot]->x;
    icona->y = s.slot[slot]->y;
    icona->xScale = icona->yScale = 0.5;
    StatoLivello* stato = &s;
    std::weak_ptr<engine::Image> debole = icona;
    icona->setTouchListener([stato, debole, slot, valore](const engine::TouchEvent& e) {
        auto io = debole.lock(); // the use removes the icon; keep it for the rest of the call
        if (!io || e.phase != engine::TouchEvent::Ended) return true;
        // Acts on the release of a touch that began on the icon too.
        if (io->containsPoint(e.xStart, e.yStart)) usaOggetto(*stato, slot, valore);
        return true;
    });
    s.iconeSlot[slot] = icona;
}

void disegnaSlot(StatoLivello& s) {
    for (int i = 1; i <= kSlot; ++i)
        mostraSlot(s, i, G.oggettiShop[i]);
}

void usaOggetto(StatoLivello& s, int slot, int oggetto) {
    if (G.inpausa || s.pausaAperta || s.finito || !slotValido(slot)) return;
    if (oggetto < 1 || oggetto > kOggetti || G.oggettiShop[slot] != oggetto) return;
    playAudio(Suono::OggettoUsato);
    G.oggettiShop[slot] = 0;
    mostraSlot(s, slot, 0);
    if (oggetto <= 10) {
        armaOggetto(s, oggetto);
        s.slotArmato = slot;
        festa::oggettoArmato(s, oggetto, slot);
    } else {
        festa::oggettoSubito(s, oggetto, slot);
        applicaSubito(s, oggetto);
    }
    salvaDati(G.bloccoAttuale);
}

void armaOggetto(StatoLivello& s, int oggetto) {
    if (oggetto < 1 || oggetto > 10) return;
    // An object still armed is spent without effect.
    s.oggettoArmato = oggetto;
    if (s.timerPlin == 0)
        s.timerPlin = s.ambito.timer(
            20, [&s] { aggiungiScintilla(s); }, 0);
    if (s.vignetta)
        s.vignetta->setTouchListener([&s](const engine::TouchEvent& e) { return toccoArmato(s, e); });
}

void applicaOggetto(StatoLivello& s, int oggetto, double x, double y) {
    switch (oggetto) {
    case 1:
    case 2:
    case 3:
        playAudio(Suono::RocceDistrutte);
        suRocce(s, oggetto == 1 ? 1 : (oggetto == 2 ? 5 : static_cast<int>(s.pezzi.size())));
        break;
    case 4:
    case 5:
    case 6:
        playAudio(Suono::Sciolta1 + (oggetto - 4));
        suGhiacciati(s, oggetto == 4 ? 1 : (oggetto == 5 ? 5 : static_cast<int>(s.pezzi.size())));
        break;
    case 7:
    case 8:
    case 9:
        exploBomba(s, x, y, oggetto - 6, 0);
        break;
    case 10:
        bombaColoreSulPunto(s, x, y);
        break;
    default:
        break;
    }
}

void tickCadutaGuidata(StatoLivello& s) {
    if (s.secondiStopCaduta > 0) --s.secondiStopCaduta;
    if (s.secondiMulticolore > 0) --s.secondiMulticolore;
}

std::vector<int> candidatiTesoro() {
    std::vector<int> c;
    if (G.palleRoccia) c.insert(c.end(), {1, 2, 3});
    if (G.palleGhiacciate) c.insert(c.end(), {4, 5, 6});
    if (G.bomba1) c.push_back(7);
    if (G.bomba2) c.push_back(8);
    if (G.bomba3) c.push_back(9);
    if (G.bombaColore) c.push_back(10);
    if (G.pallaMulticolore) c.insert(c.end(), {13, 14});
    c.insert(c.end(), {11, 12, 15, 16});
    return c;
}

void premioTesoro(StatoLivello& s, double x, double y) {
    int vuoto = 0;
    for (int i = 1; i <= kSlot && vuoto == 0; ++i)
        if (G.oggettiShop[i] == 0) vuoto = i;
    if (vuoto == 0) {
        mostraBallon(s, engine::newImage(nullptr, "image/gioco/gioco_ballon0003.png"), x, y);
        aggiungiPunti(s, 300);
        return;
    }
    controllaAbilitazioni();
    const std::vector<int> c = candidatiTesoro();
    const int oggetto =
        c[static_cast<std::size_t>(engine::random().integer(0, static_cast<int>(c.size()) - 1))];
    G.oggettiShop[vuoto] = oggetto;
    mostraSlot(s, vuoto, oggetto);
    salvaDati(G.bloccoAttuale);

    auto ballon = engine::newGroup(nullptr);
    engine::newImage(ballon.get(), "image/gioco/gioco_ballon0001.png");
    auto icona = engine::newImage(ballon.get(), iconaOggetto(oggetto));
    icona->xScale = icona->yScale = 0.5;
    icona->y = -10;
    mostraBallon(s, ballon, x, y);
}

void rimuoviOggetti(StatoLivello& s) {
    disarma(s);
    ctrans::cancelGroup(kGruppoPlin);
}

} // namespace velmi::gioco
