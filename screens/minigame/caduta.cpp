// The falling bubbles and dirt, the basket that catches them, and the per-frame step that moves the basket,
// counts dirt in the basket and blows up the field.
#include <algorithm>
#include <cmath>
#include <string>

#include "core/globali.h"
#include "core/suono.h"
#include "engine/random.h"
#include "screens/minigame/partita.h"

namespace velmi::minigame {

namespace {

// Basket speed per unit of sideways tilt, in content units per second.
constexpr double kFattoreTilt = 4000;

engine::Fixture formaOggetto(int tipo) {
    // Both hulls are the same octagon below; a bubble's reaches further up, over its trail of glints.
    const double alto = tipo == kBolla ? -60 : -30;
    return engine::Fixture::polygon(
               {{-15, alto}, {15, alto}, {30, -15}, {30, 15}, {15, 30}, {-15, 30}, {-30, 15}, {-30, -15}})
        .material(100, 1, 0);
}

} // namespace

OggettoPtr creaOggetto(StatoMinigame& s, int tipo, double x, double y) {
    auto o = std::make_shared<Oggetto>();
    o->tipo = tipo;
    o->immagine = engine::newImage(s.campo.get(), tipo == kBolla ? "image/minigame/minigame_bolla.png"
                                                                 : "image/minigame/minigame_sporco.png");
    o->immagine->x = x;
    o->immagine->y = y;
    o->corpo = s.fisica->addBody(o->immagine, engine::BodyType::Dynamic, {formaOggetto(tipo)});
    o->corpo->tag = tipo;
    o->corpo->setBullet(true);
    o->corpo->setAngularVelocity(engine::random().integer(-99, 0));
    s.oggetti.push_back(o);
    // Drawn between the basket's back and front, oldest first: the newest goes just under the front.
    if (s.cestoFronte) s.cestoFronte->toFront();
    return o;
}

OggettoPtr nuovaCaduta(StatoMinigame& s) {
    if (!s.campo || !s.fisica) return nullptr;
    const int tipo = engine::random().integer(1, 4) == 1 ? kSporco : kBolla;
    const int sinistra = static_cast<int>(std::ceil(G.leftX + 76));
    const int destra = std::max(sinistra, static_cast<int>(std::floor(G.rightX - 75)));
    return creaOggetto(s, tipo, engine::random().integer(sinistra, destra), -100);
}

bool nellaZona(const StatoMinigame& s, double x, double y) {
    if (!s.cestoRetro) return false;
    return std::abs(x - s.cestoRetro->x) < 200 && std::abs(y - s.cestoRetro->y) < 300;
}

void setVelocity(StatoMinigame& s, double vx) {
    if (s.cesto) s.cesto->setLinearVelocity(vx, 0);
}

void passoFrame(StatoMinigame& s) {
    if (!s.cestoRetro || !s.cesto) return;

    // 1. The basket stays whole on the visible screen, upright, its front on it.
    auto& cesto = *s.cestoRetro;
    const double meta = cesto.width() / 2;
    const double minimo = G.leftX + meta, massimo = G.rightX - meta;
    cesto.x = std::clamp(cesto.x, minimo, massimo);
    cesto.y = kYCesto;
    cesto.rotation = 0;

    // 2. The tilt sets its speed. The engine's reading already follows the screen, whichever way round the
    // device is held, so it is not turned again by the orientation. The physics step comes after this
    // frame's clamp, so a speed that would carry the basket past an edge is cut to reach the edge exactly:
    // the basket never shows beyond it.
    double vx = -s.tilt * kFattoreTilt;
    const double passo = engine::PhysicsWorld::stepSeconds;
    vx = std::clamp(vx, (minimo - cesto.x) / passo, (massimo - cesto.x) / passo);
    setVelocity(s, vx);
    seguiCesto(s);

    // 3. Dirt in the zone counts its frames there; leaving the zone, even for one frame, starts it again.
    bool scoppio = false;
    for (const OggettoPtr& o : s.oggetti) {
        if (o->tipo == kSporco && nellaZona(s, o->x(), o->y())) {
            if (++o->cHit == kLimiteSporco) scoppio = true;
        } else {
            o->cHit = 0;
        }
    }

    avvisaSporco(s);

    // 4. Dirt kept too long blows up the whole field; the score stays.
    if (scoppio) {
        playAudio(Suono::OggettoUsato);
        const auto tutti = std::move(s.oggetti);
        s.oggetti.clear();
        for (const OggettoPtr& o : tutti) {
            esplosioneCancella(s, o->x(), o->y());
            if (o->immagine) o->immagine->removeSelf();
        }
    }

    // 5. Whatever fell below the screen goes.
    std::vector<OggettoPtr> sotto;
    for (const OggettoPtr& o : s.oggetti)
        if (o->y() > 700) sotto.push_back(o);
    for (const OggettoPtr& o : sotto)
        rimuoviOggetto(s, o);
}

void seguiCesto(StatoMinigame& s) {
    if (!s.cestoRetro || !s.cestoFronte) return;
    s.cestoFronte->x = s.cestoRetro->x;
    s.cestoFronte->y = s.cestoRetro->y;
}

void avviaFrame(StatoMinigame& s) {
    if (s.ascoltoFrame != 0 || !engine::hasRuntime()) return;
    s.ascoltoFrame = s.ambito.frame([&s](double) { passoFrame(s); });
}

void fermaFrame(StatoMinigame& s) {
    s.ambito.ferma(s.ascoltoFrame);
}

void rimuoviOggetto(StatoMinigame& s, OggettoPtr o) {
    // Held by value: the caller's pointer may be the list's own element, which the erase destroys.
    std::erase(s.oggetti, o);
    // Removing the picture takes its body with it.
    if (o->immagine) o->immagine->removeSelf();
}

void esplosioneCancella(StatoMinigame& s, double x, double y) {
    if (!s.campo) return;
    // Five pictures, each held for three frames.
    std::vector<std::string> fotogrammi;
    for (int i = 1; i <= 5; ++i)
        for (int k = 0; k < 3; ++k)
            fotogrammi.push_back("image/oggetti/explo_000" + std::to_string(i) + ".png");
    auto anim = engine::newImageFrames(s.campo.get(), std::move(fotogrammi));
    anim->x = x;
    anim->y = y;
    std::weak_ptr<engine::Image> debole = anim;
    anim->play(1, 15, engine::Runtime::frameMs, false, [debole] {
        if (auto a = debole.lock()) a->removeSelf();
    });
}

} // namespace velmi::minigame
