// Set-up of a level: the world's difficulty, the physics world and the container, the look, the HUD column,
// the fixed pieces and the first pieces, in the order the level is built.
#include <cstdio>
#include <string>

#include "core/globali.h"
#include "core/numeri.h"
#include "core/regole.h"
#include "core/servizi.h"
#include "engine/random.h"
#include "screens/gioco/festa.h"
#include "screens/gioco/gioco.h"
#include "toolkit/lumo_util.h"

namespace velmi::gioco {

namespace {

constexpr int kFormeTutte[5] = {0, 3, 4, 5, 6};
constexpr double kSpessore = 400; // outer thickness added to the container's bodies

std::string quattroCifre(int n) {
    char buf[16];
    std::snprintf(buf, sizeof buf, "%04d", n);
    return buf;
}

std::shared_ptr<engine::Image> immagine(engine::Group* in, const std::string& percorso, double x, double y) {
    auto img = engine::newImage(in, percorso);
    img->x = x;
    img->y = y;
    return img;
}

// Backdrop, frames and portrait. The frames' widths fix the container's walls.
void creaAspetto(StatoLivello& s) {
    const int w = G.mondoAttivo;
    const int l = G.livelloAttivo;
    int sfondo = 1, cornici = 1, ritratto = 1;
    if (s.livelloBoss) {
        sfondo = engine::random().integer(1, 6);
        cornici = 7;
        ritratto = 13;
    } else {
        const int tipo = G.livelliTipo[w][l];
        s.look = (tipo >= 1 && tipo <= 6) ? tipo : 1;
        sfondo = cornici = s.look;
        ritratto = G.tidora[s.look] ? s.look + 6 : s.look;
    }
    if (s.livelloBoss) s.look = 7;
    s.sfondo = immagine(s.schermo.get(), "image/dialogo/dialogo_sfondi000" + std::to_string(sfondo) + ".jpg",
                        G.middleX, G.middleY);
    copriLarghezza(*s.sfondo);
    s.corniceSx =
        immagine(s.hud.get(), "image/gioco/cornice_dx_000" + std::to_string(cornici) + ".png", 0, 320);
    s.corniceSx->x = G.leftX + s.corniceSx->width() / 2;
    s.corniceDx =
        immagine(s.hud.get(), "image/gioco/cornice_sx_000" + std::to_string(cornici) + ".png", 0, 320);
    s.corniceDx->x = G.rightX - s.corniceDx->width() / 2;
    s.a = G.leftX + (s.corniceSx->width() - 20);
    s.b = G.rightX - (s.corniceDx->width() - 20);
    s.bambolina =
        immagine(s.hud.get(), "image/gioco/gioco_bambolina" + quattroCifre(ritratto) + ".png", s.xHud, 285);
}

// The level box: level number, dash and world number on the box of the level's kind.
void creaBoxLivello(StatoLivello& s) {
    const int w = G.mondoAttivo;
    const int l = G.livelloAttivo;
    bool flag = false;
    if (w >= 1 && w <= 6) flag = G.tidora[w];
    if (w == 7) flag = G.tidora[engine::random().integer(1, 6)]; // world 7 borrows a random world's flag
    const int box = s.livelloBoss ? 3 : (flag ? 2 : 1);
    const double y = 440;
    s.boxLivello =
        immagine(s.hud.get(), "image/gioco/gioco_boxlivello" + quattroCifre(box) + ".png", s.xHud, y);

    // The level number, then the dash (pushed right by a second digit), then the world number ending at the
    // box's right.
    s.numeroLivello = engine::newGroup(s.hud.get());
    auto livello = creaNumero(std::to_string(l), "bianchi_blu", 0, 26);
    s.numeroLivello->insert(livello);
    livello->xScale = livello->yScale = 0.65;
    livello->x = s.xHud - 40;
    livello->y = y;
    auto trattino = engine::newImage(s.numeroLivello.get(), "image/gioco/gioco_trattino.png");
    trattino->x = s.xHud - 8 + (l >= 10 ? 5 : 0);
    trattino->y = y;
    auto mondo = creaNumero(std::to_string(w), "bianchi_fuxia", -1, 20);
    s.numeroLivello->insert(mondo);
    mondo->xScale = mondo->yScale = 0.8;
    mondo->x = s.xHud + 40;
    mondo->y = y;
}

void creaStelle(StatoLivello& s) {
    for (int i = 1; i <= 3; ++i) {
        s.stelle[i] = engine::newImageFrames(
            s.hud.get(), {"image/livelli/livelli_stella0001.png", "image/livelli/livelli_stella0002.png"});
        s.stelle[i]->x = s.xHud + (i - 2) * 44;
        s.stelle[i]->y = 178;
    }
}

void creaSlotCornici(StatoLivello& s) {
    for (int i = 1; i <= kSlot; ++i) {
        s.slot[i] = engine::newImageFrames(
            s.hud.get(), {"image/gioco/gioco_slot0001.png", "image/gioco/gioco_slot0002.png"});
        s.slot[i]->x = s.xHud + ((i - 1) % 3 - 1) * 78;
        s.slot[i]->y = 520 + ((i - 1) / 3) * 78;
        s.slot[i]->setFrame(G.oggettiShop[i] < 0 ? 1 : 2);
    }
}

void creaContenitore(StatoLivello& s) {
    auto parete = [&s](double sinistra, double alto, double larghezza, double altezza) {
        engine::Fixture f = engine::Fixture::rectangle(larghezza, altezza);
        f.material(1, 0.2, 0);
        auto corpo =
            s.fisica->addBody(sinistra + larghezza / 2, alto + altezza / 2, engine::BodyType::Static, {f});
        corpo->tag = std::string("parete");
        return corpo;
    };
    // The inner faces are those of the 5-unit boxes of the container (floor top at 640, walls at a + 5 and
    // b). Each body is thicker on its outer side: with 50 position iterations Box2D can move a deeply
    // overlapping piece (the pieces of a burst start on top of one another) far in one step, and a 5-unit
    // wall would let it through.
    s.pavimento = parete(-500, 640, 2190, 5 + kSpessore);
    s.muroSx = parete(s.a - kSpessore, -1000, 5 + kSpessore, 1640);
    s.muroDx = parete(s.b, -1000, 5 + kSpessore, 1640);
}

} // namespace

ParametriMondo parametriMondo(int mondo, int livello) {
    ParametriMondo p;
    switch (mondo) {
    case 1:
        p = livello <= 6 ? ParametriMondo{1600, 3, 2, 0} : ParametriMondo{2200, 3, 3, 0};
        break;
    case 2:
        p = {2000, 2.5, 3, 0};
        break;
    case 3:
        p = {1800, 2.2, 4, 0};
        break;
    case 4:
        p = {1600, 2, 5, 4};
        break;
    case 5:
        p = {1400, 1.5, 5, 8};
        break;
    case 6:
        p = {1200, 1.2, 5, 8};
        break;
    default:
        p = {1000, 1, 5, 12};
        break;
    }
    return p;
}

std::vector<engine::Vec2> posizioniFisse(int layout, double a, double b) {
    const double x1 = a, x2 = b, m = (a + b) / 2;
    switch (layout) {
    case 1:
        return {{x1 + 150, 500}, {x2 - 150, 500}};
    case 2:
        return {{x1 + 150, 300}, {x2 - 150, 300}};
    case 3:
        return {{m, 300}, {x1 + 150, 500}, {x2 - 150, 500}};
    case 4:
        return {{m, 500}, {x1 + 150, 300}, {x2 - 150, 300}};
    case 5:
        return {{x1 + 150, 500}, {x2 - 150, 500}, {x1 + 150, 300}, {x2 - 150, 300}};
    case 6:
        return {{m, 500}, {x2 - 150, 350}, {x1 + 150, 350}, {m, 200}};
    case 7:
        return {{x1 + 150, 500}, {x2 - 150, 500}, {x1 + 150, 400},
                {x2 - 150, 400}, {x1 + 150, 300}, {x2 - 150, 300}};
    case 8:
        return {{m - 90, 600}, {m + 90, 600}, {m, 600}, {m, 510}, {m, 420}};
    case 9:
        return {{x1 + 150, 500}, {x2 - 150, 500}, {m, 400}, {x1 + 150, 300}, {x2 - 150, 300}};
    case 10:
        return {{x1 + 150, 500}, {x2 - 150, 500}, {x1 + 150, 400}, {x2 - 150, 400},
                {x1 + 150, 300}, {x2 - 150, 300}, {x1 + 150, 200}, {x2 - 150, 200}};
    case 11:
        return {{m - 90, 400}, {m + 90, 400}, {m, 310}, {m, 490}, {m, 400}};
    case 12:
        return {{x1 + 50, 310}, {x1 + 50, 400}, {x1 + 50, 490},  {x2 - 50, 310},
                {x2 - 50, 400}, {x2 - 50, 490}, {x1 + 140, 400}, {x2 - 140, 400}};
    default:
        return {};
    }
}

PezzoPtr creaFissa(StatoLivello& s, int lati, double x, double y) {
    PezzoPtr p = creaPezzo(s, lati, kFisso);
    p->gruppo->x = x;
    p->gruppo->y = y;
    p->corpo->setPosition(x, y);
    return p;
}

void creaFissi(StatoLivello& s, int layout) {
    for (const engine::Vec2& pos : posizioniFisse(layout, s.a, s.b))
        creaFissa(s, kFormeTutte[engine::random().integer(0, 4)], pos.x, pos.y);
}

void allestisciLivello(StatoLivello& s) {
    const int w = G.mondoAttivo;
    const int l = G.livelloAttivo;
    if (s.schermo) rimuoviTutto(s); // a level still on show is torn down first
    s = StatoLivello{};
    s.livelloBoss = l == 20;
    s.parametri = parametriMondo(w, l);
    s.formeInGioco.assign(kFormeTutte, kFormeTutte + s.parametri.forme);
    controllaAbilitazioni();
    if (G.partitaVeloce) analyticsFC("BRINELLE/GAME/SINGLEGAME");
    s.tempoRimasto = 120;
    G.punteggio = 0;

    engine::PhysicsSettings fisica;
    fisica.gravity = {0, 5};
    fisica.pixelsPerMetre = 60;
    fisica.positionIterations = 50;
    s.fisica = std::make_unique<engine::PhysicsWorld>(fisica);

    s.timerRovescia = s.ambito.timer(
        1000, [&s] { tickOrologio(s); }, 0);
    s.timerCadutaGuidata = s.ambito.timer(
        1000, [&s] { tickCadutaGuidata(s); }, 0);

    // The screen's root stays under core's pop-up, curtain and bubble layers.
    s.schermo = engine::newGroup();
    s.schermo->toBack();
    s.hud = engine::newGroup();
    s.xHud = G.leftX + 130;
    creaAspetto(s);
    creaBoxLivello(s);
    s.etichettaPunti = immagine(s.hud.get(), "image/gioco/" + G.lingua + "/gioco_punti.png", s.xHud, 105);
    creaSlotCornici(s);
    s.tastoPausa = immagine(s.hud.get(), "image/gioco/gioco_pausa.png", s.xHud, 50);
    armaTastoPausa(s);

    s.campo = engine::newGroup(s.schermo.get());
    // One link parked off screen, so the link pictures are loaded before the first chain.
    s.fulmineFuori = creaAnimazioneFulmine(s);
    s.fulmineFuori->x = -1000;
    s.fulmineFuori->y = -1000;
    festa::prepara();
    s.vignetta = creaAlone(nullptr);
    creaStelle(s);

    s.yPunti = 140;
    s.yOrologio = 385;
    aggiungiPunti(s, 0);

    s.schermo->insert(s.sfondo);
    s.schermo->insert(s.campo);
    s.schermo->insert(s.hud);
    s.schermo->insert(s.vignetta);

    disegnaSlot(s);

    int layout = 0;
    if (w > 3) layout += 4;
    if (w > 4) layout += 4;
    if (w > 6) layout += 4;
    if (layout > 0) creaFissi(s, engine::random().integer(1, layout));

    s.timerCaduta = s.ambito.timer(
        s.parametri.intervalloCaduta, [&s] { nuovaCaduta(s); }, 0);
    creaContenitore(s);

    creaGruppoPalle(s, 15, kNormale);
    disegnaPunteggio(s);
    disegnaOrologio(s);

    s.ascoltoTocco = s.ambito.tocco([&s](const engine::TouchEvent& e) { return toccoCampo(s, e); });
    avviaFrame(s);
}

} // namespace velmi::gioco
