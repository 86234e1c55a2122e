// The minigame screen: what it shows, the order it starts in, and its teardown.
#include <cstdio>
#include <string>

#include "core/globali.h"
#include "screens/minigame/minigame.h"
#include "screens/minigame/partita.h"
#include "toolkit/base/ctrans.h"
#include "toolkit/base/gruppi.h"
#include "toolkit/lumo_util.h"

namespace velmi {
namespace minigame {

namespace {

constexpr double kYHud = 48;

StatoMinigame& statoUnico() {
    static StatoMinigame s;
    return s;
}

std::shared_ptr<engine::Image> aggiungi(engine::Group& gruppo, const std::string& percorso, double x,
                                        double y) {
    auto img = creaImg(percorso, x, y);
    gruppo.insert(img);
    return img;
}

// The side walls keep the falling things on screen; each is 5 wide and 1640 tall from y -1000, the left one
// starting at the visible left edge, the right one at the visible right edge.
engine::BodyPtr creaMuro(StatoMinigame& s, double sinistra) {
    auto muro = s.fisica->addBody(sinistra + 2.5, -1000 + 820, engine::BodyType::Static,
                                  {engine::Fixture::rectangle(5, 1640).material(1, 0.3, 0)});
    muro->tag = std::string("muro");
    return muro;
}

void creaCesto(StatoMinigame& s) {
    s.cestoRetro = aggiungi(*s.campo, "image/minigame/boxminigame2.png", G.middleX, kYCesto);
    const auto parte = [](std::vector<engine::Vec2> v, double attrito) {
        return engine::Fixture::polygon(std::move(v)).material(1, attrito, 0.2);
    };
    s.cesto = s.fisica->addBody(s.cestoRetro, engine::BodyType::Kinematic,
                                {parte({{-170, -30}, {-160, -30}, {-120, 30}, {-130, 30}}, 1),
                                 parte({{-120, 30}, {120, 30}, {120, 40}, {-120, 40}}, 0.5),
                                 parte({{120, 30}, {160, -30}, {170, -30}, {130, 30}}, 0.5)});
    s.cesto->tag = std::string("cesto");
    s.cestoFronte = aggiungi(*s.campo, "image/minigame/boxminigame1.png", G.middleX, kYCesto);
}

void creaHud(StatoMinigame& s) {
    auto& hud = *s.hud;
    const double sx = G.leftX, dx = G.rightX;
    s.tastoPausa = aggiungi(hud, "image/minigame/minigame_barraico0013.png", sx + 55, kYHud);
    s.boxTempo = aggiungi(hud, "image/minigame/minigame_oropunti0001.png", sx + 235, kYHud);
    s.boxPunti = aggiungi(hud, "image/minigame/minigame_oropunti0002.png", dx - 235, kYHud);
    char icona[64];
    std::snprintf(icona, sizeof icona, "image/minigame/minigame_barraico%04d.png",
                  numeroIconaMondo(G.mondoAttivo));
    s.iconaMondo = aggiungi(hud, icona, dx - 55, kYHud);
}

class Minigame : public Schermata {
  public:
    void creaPage() override { allestisciPartita(partita()); }
    void destroyAll() override { rimuoviTutto(partita()); }
};

} // namespace

StatoMinigame& partita() {
    return statoUnico();
}

int numeroIconaMondo(int mondo) {
    if (mondo < 1 || mondo > 6) return 1;
    return G.tidora[static_cast<std::size_t>(mondo)] ? mondo + 6 : mondo;
}

void allestisciPartita(StatoMinigame& s) {
    s = StatoMinigame{};
    sbloccaInput();

    s.schermo = engine::newGroup(nullptr);
    s.schermo->toBack(); // under the switch curtain and the app's pop-ups
    s.sfondo = aggiungi(*s.schermo, "image/minigame/minigame_sfondo.jpg", G.middleX, G.middleY);
    copriLarghezza(*s.sfondo);
    s.conchiglia = aggiungi(*s.schermo, "image/minigame/minigame_conchiglia.png", G.middleX, 640);
    s.campo = engine::newGroup(s.schermo.get());
    s.punteggi = engine::newGroup(s.schermo.get());
    s.hud = engine::newGroup(s.schermo.get());
    s.popUp = engine::newGroup(s.schermo.get());

    s.fisica = std::make_unique<engine::PhysicsWorld>(
        engine::PhysicsSettings{.gravity = {0, 9.81}, .pixelsPerMetre = 60, .positionIterations = 50});
    creaCesto(s);
    // Registered after the world's own step, so it runs once the step has moved the basket.
    s.ambito.fase(engine::Phase::Physics, [&s](double) { seguiCesto(s); });
    s.muroSx = creaMuro(s, G.leftX);
    s.muroDx = creaMuro(s, G.rightX);
    creaHud(s);
    disegnaPunti(s);
    visualTempo(s);

    s.timerTempo = s.ambito.timer(
        1000, [&s] { aggiornaTempo(s); }, 0);
    s.timerCaduta = s.ambito.timer(
        1000, [&s] { nuovaCaduta(s); }, 0);
    // The engine gives the sideways pull as x, positive towards the right of the screen (the arrow keys give
    // -0.25 and 0.25): the landscape device's y gravity with its sign turned.
    s.ambito.accelerometro([&s](engine::Vec2 g) { s.tilt = -g.x; });
    avviaFrame(s);
    s.ambito.tocco([&s](const engine::TouchEvent& e) {
        toccoSchermo(s, e);
        return false;
    });
    s.ambito.sistema([&s](engine::SystemEvent e) {
        if (e == engine::SystemEvent::Suspend) apriPopUpPausa(s);
    });
    armaTastoPausa(s);

    // The first bonus level explains itself before it starts.
    if (G.mondoAttivo == 1 && G.livelloAttivo == 7) apriPaginaHelp(s, 1);
}

void rimuoviTutto(StatoMinigame& s) {
    G.punteggio = s.punti;
    for (const char* gruppo : {kGruppoMove, kGruppoMoveConf})
        ctrans::cancelGroup(gruppo);
    // The floating points run in no group; nothing of the screen may be left moving.
    if (s.schermo) {
        const engine::DisplayObject* radice = s.schermo.get();
        ctrans::performActionOnAll([](const ctrans::Tween& t) { ctrans::cancel(t); },
                                   [radice](const ctrans::Tween& t) {
                                       for (const engine::DisplayObject* o = t->target.get(); o;
                                            o = o->parent())
                                           if (o == radice) return true;
                                       return false;
                                   });
    }
    s.ambito.chiudi();
    fermaFrame(s);
    if (s.tastoPausa) s.tastoPausa->clearTouchListener();
    rimuoviPausa(s);

    for (const OggettoPtr& o : s.oggetti)
        if (o->immagine) o->immagine->removeSelf();
    s.oggetti.clear();
    if (s.schermo) s.schermo->removeSelf();
    // The world goes last: removing the pictures above already took their bodies with them.
    s.cesto.reset();
    s.muroSx.reset();
    s.muroDx.reset();
    s.fisica.reset();
    s = StatoMinigame{};
}

} // namespace minigame

std::unique_ptr<Schermata> creaMinigame() {
    return std::make_unique<minigame::Minigame>();
}

} // namespace velmi
