// Score, stars, the two-minute clock, the 1000-point moment and the three ways a level ends.
#include <cmath>
#include <cstdio>
#include <string>

#include "core/globali.h"
#include "core/nomi_schermate.h"
#include "core/numeri.h"
#include "core/schermate.h"
#include "core/suono.h"
#include "engine/files.h"
#include "engine/video.h"
#include "screens/gioco/festa.h"
#include "screens/gioco/gioco.h"
#include "toolkit/base/ctrans.h"
#include "toolkit/base/gruppi.h"

namespace velmi::gioco {

namespace {

int stelleSalvate() {
    const int w = G.mondoAttivo, l = G.livelloAttivo;
    if (w < 1 || w > kMondi || l < 1 || l > kLivelli) return 0;
    return G.livelliStelle[w][l];
}

bool dispositivoCheFermaAudio() {
    return G.model == "iPhone" || G.model == "iPad";
}

void sostituisci(StatoLivello& s, std::shared_ptr<engine::Group>& vecchio,
                 std::shared_ptr<engine::Group> nuovo, double x, double y, double scala) {
    if (vecchio) vecchio->removeSelf();
    vecchio = std::move(nuovo);
    vecchio->x = x;
    vecchio->y = y;
    vecchio->xScale = vecchio->yScale = scala;
    if (s.hud) s.hud->insert(vecchio);
}

void momento1000Punti(StatoLivello& s) {
    s.statoVideo = 1;
    const std::string file = "video" + std::to_string(G.mondoAttivo) + "_small.mp4";
    if (engine::Files::isPlainName(file) && engine::files().exists(file)) avviaVideo1000Punti(s, file);
    if (!s.livelloBoss) trasformaBambola(s);
    festa::momento1000(s);
}

void fadeBianco(const std::shared_ptr<engine::Rect>& strato, double alpha, double ritardo, bool ultimo) {
    ctrans::Params p{.time = 100, .delay = ritardo, .transition = "inOutQuad", .group = kGruppoMove};
    if (ultimo) {
        std::weak_ptr<engine::Rect> debole = strato;
        const auto via = [debole] {
            if (auto r = debole.lock()) r->removeSelf();
        };
        // Flashes cut short by a pause (its close cancels their group) go at once rather than stay over the
        // field at whatever whiteness they had.
        p.onComplete = via;
        p.onCancel = via;
    }
    ctrans::to(strato, {{"alpha", alpha}}, p);
}

} // namespace

int puntiConMoltiplicatore(int n, double moltiplicatore) {
    return static_cast<int>(std::ceil(static_cast<double>(n) * moltiplicatore));
}

int stelleInGioco(int punteggio, int salvate) {
    if (punteggio > 3000 || salvate >= 3) return 3;
    if (punteggio > 2000 || salvate == 2) return 2;
    if (punteggio > 1000 || salvate == 1) return 1;
    return 0;
}

void aggiungiPunti(StatoLivello& s, int n) {
    G.punteggio += puntiConMoltiplicatore(n, s.parametri.moltiplicatore);
    aggiornaStelle(s, stelleInGioco(G.punteggio, stelleSalvate()));
    disegnaPunteggio(s);
    if (G.punteggio >= 1000 && s.statoVideo == 0) momento1000Punti(s);
}

void aggiornaStelle(StatoLivello& s, int k) {
    s.stelleMostrate = k;
    for (int i = 1; i <= 3; ++i)
        if (s.stelle[i]) s.stelle[i]->setFrame(i <= k ? 2 : 1);
}

void disegnaPunteggio(StatoLivello& s) {
    if (!s.hud) return;
    sostituisci(s, s.numeroPunti,
                creaNumero(std::to_string(festa::punteggioMostrato()), "bianchi_rosa", 0, 27), s.xHud,
                s.yPunti, 1);
}

void disegnaOrologio(StatoLivello& s) {
    if (!s.hud) return;
    const int t = std::max(0, s.tempoRimasto);
    char testo[16];
    std::snprintf(testo, sizeof testo, "%02d_%02d", t / 60, t % 60);
    sostituisci(s, s.orologio, creaNumero(testo, "bianchi_verdi", 0, 35), s.xHud, s.yOrologio, 0.65);
}

void tickOrologio(StatoLivello& s) {
    --s.tempoRimasto;
    if (s.tempoRimasto == 4) lampeggioFinale(s);
    if (s.tempoRimasto < 0) {
        vaiAlFinale(s, true);
        return;
    }
    disegnaOrologio(s);
}

void lampeggioFinale(StatoLivello& s) {
    if (!s.schermo) return;
    auto strato = engine::newRect(s.schermo.get(), G.middleX, G.middleY, G.displayWidth, G.displayHeight);
    strato->setFill({255, 255, 255});
    strato->alpha = 0;
    if (s.biancoFadeFine && !s.biancoFadeFine->isRemoved()) s.biancoFadeFine->toFront();
    s.biancoFadeFine = strato;
    for (int i = 0; i < 3; ++i) {
        fadeBianco(strato, 1, 1000 + 1000.0 * i, false);
        fadeBianco(strato, 0, 1100 + 1000.0 * i, i == 2);
    }
    hudInCima(s);
}

void controlloTroppoPieno(StatoLivello& s) {
    if (s.campoPieno) return;
    for (const PezzoPtr& p : s.pezzi) {
        const double y = p->y();
        if (!(y > -100 && y < 30)) continue;
        if (std::abs(p->oldy - y) < 2) {
            if (++p->tFine > 120) {
                fineCampoPieno(s);
                return;
            }
        } else {
            p->tFine = 0;
        }
        p->oldy = y;
    }
}

void fineCampoPieno(StatoLivello& s) {
    if (s.campoPieno) return;
    s.campoPieno = true;
    s.inDrenaggio = true;
    auto& rt = engine::runtime();
    s.ambito.ferma(s.ascoltoTocco);
    fermaFrame(s);
    s.timerDrenaggio = s.ambito.timer(3000, [&s] { vaiFinaleFalse(s); });
    if (s.pavimento) s.pavimento->setPosition(3000, s.pavimento->position().y);
    if (s.timerRovescia != 0) rt.pauseTimer(s.timerRovescia);
    svuotaCatena(s);
}

void vaiFinaleFalse(StatoLivello& s) {
    s.timerDrenaggio = 0;
    vaiAlFinale(s, false);
}

void vaiAlFinale(StatoLivello& s, bool) {
    if (s.finito || !s.schermo) return; // once, and never for a level already torn down
    s.finito = true;
    stopTutto(s);
    sbloccaInput();
    G.punteggioRaggiunto = G.punteggio; // the results say how far a failed level was from 1000
    if (G.punteggio >= 1000) {
        if (G.livelloAttivo == 20) {
            G.dialogo = 3; // the closing dialogue, which then opens the results
            cambioSchermata(schermate::kDialoghi);
        } else {
            cambioSchermata(schermate::kFinale);
        }
    } else {
        G.punteggio = 0;
        cambioSchermata(schermate::kFinale);
    }
}

// The video covers the level and no touch reaches it, so on every device the level waits under it: clock,
// spawning and physics. An iPhone and an iPad also stop every sound for it.
void avviaVideo1000Punti(StatoLivello& s, const std::string& file) {
    const bool silenzio = dispositivoCheFermaAudio();
    if (silenzio) fermaTuttoAudio();
    sospendiGioco(s);
    StatoLivello* stato = &s;
    engine::playVideo(file, [stato, silenzio] {
        // The music comes back even when the level ended under the video: the next screen needs it.
        if (silenzio) riavviaMusica();
        if (stato->finito || !stato->schermo) return;
        riprendiGioco(*stato);
    });
}

void trasformaBambola(StatoLivello& s) {
    if (!s.hud || !s.bambolina) return;
    char nome[64];
    std::snprintf(nome, sizeof nome, "image/gioco/gioco_bambolina%04d.png", s.look + 6);
    // The items above the old portrait stay above the new one.
    std::vector<engine::ObjectPtr> sopra;
    bool trovato = false;
    for (const engine::ObjectPtr& c : s.hud->children()) {
        if (trovato) sopra.push_back(c);
        if (c == s.bambolina) trovato = true;
    }
    auto nuovo = engine::newImage(s.hud.get(), nome);
    nuovo->x = s.bambolina->x;
    nuovo->y = s.bambolina->y;
    s.bambolina->removeSelf();
    s.bambolina = nuovo;
    for (const engine::ObjectPtr& c : sopra)
        c->toFront();
    aggiungiPunti(s, 0);
}

} // namespace velmi::gioco
