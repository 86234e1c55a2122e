// The pieces: their pictures, glows and bodies, and the spawn tick that keeps them falling.
#include <algorithm>
#include <string>

#include "core/globali.h"
#include "engine/random.h"
#include "screens/gioco/gioco.h"

namespace velmi::gioco {

namespace {

// Vertices of the polygon shapes in content units, before zoomOggetti.
const std::vector<engine::Vec2>& vertici(int lati) {
    // The shape code isn't a corner count: code 3 is a seven-cornered outline and code 4 an
    // eight-cornered one, while 5 and 6 do match.
    static const std::vector<engine::Vec2> tre{{0, -37},  {30, -22}, {37, 9},   {15, 37},
                                               {-15, 37}, {-37, 9},  {-30, -22}};
    static const std::vector<engine::Vec2> quattro{{-15, -37}, {15, -37}, {37, -15}, {37, 15},
                                                   {15, 37},   {-15, 37}, {-37, 15}, {-37, -15}};
    static const std::vector<engine::Vec2> cinque{{-38, -8}, {0, -36}, {38, -8}, {25, 36}, {-25, 36}};
    static const std::vector<engine::Vec2> sei{{22, -37}, {42, 0}, {22, 37}, {-22, 37}, {-42, 0}, {-22, -37}};
    switch (lati) {
    case 3:
        return tre;
    case 4:
        return quattro;
    case 5:
        return cinque;
    // Code 6 and every unlisted code land here, so pass a body shape, not a `lati` value: kJolly
    // would quietly give a hexagon.
    default:
        return sei;
    }
}

// The body shape of a piece: 0 is the circle, 3..6 the polygons.
engine::Fixture formaCorpo(int forma) {
    const double z = G.zoomOggetti;
    engine::Fixture f;
    if (forma == 0) {
        f = engine::Fixture::circle(40 * z);
    } else {
        // A copy, because the tables are static and shared: scaling them in place would multiply
        // the zoom again with each new piece.
        std::vector<engine::Vec2> v = vertici(forma);
        for (auto& p : v) {
            p.x *= z;
            p.y *= z;
        }
        f = engine::Fixture::polygon(std::move(v));
    }
    f.material(5, 0.2, 0.2);
    return f;
}

// Order matters, since frames count from 1 and are picked by `tipo`: file 0 becomes frame 1
// (kNormale), file 10 frame 11 (kTesoro). Files 0-6 and 11 exist per shape, 7-10 are shared by all
// shapes.
std::vector<std::string> fotogrammi(int L) {
    const std::string l = std::to_string(L);
    std::vector<std::string> f;
    for (int k = 0; k <= 6; ++k)
        f.push_back("image/oggetti/oggetti" + std::to_string(k) + "_" + l + ".png");
    for (int k = 7; k <= 10; ++k)
        f.push_back("image/oggetti/oggetti" + std::to_string(k) + ".png");
    f.push_back("image/oggetti/oggetti11_" + l + ".png");
    return f;
}

// Must agree with the body chosen in creaPezzo, or the glow would not fit the piece: circle for
// the round kinds, hexagon for the treasure.
int formaBagliore(int tipo, int L) {
    if (tipo == kMulticolore || tipo == kPallaMagica || tipo == kRoccia) return 0;
    if (tipo == kTesoro) return 6;
    return L;
}

} // namespace

PezzoPtr creaPezzo(StatoLivello& s, int L, int K) {
    auto p = std::make_shared<Pezzo>();
    const double z = G.zoomOggetti;
    p->gruppo = engine::newGroup(s.campo.get());
    p->oggetto = engine::newImageFrames(p->gruppo.get(), fotogrammi(L));
    p->oggetto->xScale = p->oggetto->yScale = z;
    p->latiCreazione = L;

    // `forma` shapes the body and `lati` is the code kept for linking; special kinds split them.
    // With L = 3 and K = kTesoro the body is a hexagon, `lati` is 10 and latiCreazione stays 3.
    int forma = L;
    p->lati = L;
    if (K == kTesoro) {
        forma = 6;
        p->lati = kJolly;
    } else if (K == kRoccia) {
        forma = 0;
        p->lati = kNonSelezionabile;
    } else if (K == kMulticolore || K == kPallaMagica) {
        forma = 0;
        p->lati = kJolly;
    }

    p->bagliore = engine::newImage(p->gruppo.get(), "image/oggetti/gioco_bagliori_" +
                                                        std::to_string(formaBagliore(K, L)) + ".png");
    p->bagliore->xScale = p->bagliore->yScale = z;
    p->bagliore->isVisible = false;

    p->gruppo->y = -300;
    // The max keeps the range valid in a narrow container. With a = 0 and b = 1190, r is 1..1040
    // and x falls in 76..1115.
    const int r = engine::random().integer(1, std::max(1, static_cast<int>(s.b - s.a - 150)));
    p->gruppo->x = s.a + r + 75;
    p->selezionato = false;
    p->tipo = K;
    // Far from any height the overflow watch looks at, so its first comparison counts as movement
    // and resets tFine.
    p->oldy = -1000;

    p->corpo = s.fisica->addBody(
        p->gruppo, K == kFisso ? engine::BodyType::Static : engine::BodyType::Dynamic, {formaCorpo(forma)});
    p->corpo->tag = std::string("pezzo");
    p->corpo->setBullet(true);
    p->corpo->setAngularVelocity(engine::random().integer(-99, 0));

    p->oggetto->setFrame(K);
    s.pezzi.push_back(p);
    hudInCima(s);
    return p;
}

int formaCasuale(const StatoLivello& s) {
    // Without this, an empty list would ask for a number in 0..-1; the circle stands in.
    if (s.formeInGioco.empty()) return 0;
    const int i = engine::random().integer(0, static_cast<int>(s.formeInGioco.size()) - 1);
    return s.formeInGioco[static_cast<std::size_t>(i)];
}

void creaGruppoPalle(StatoLivello& s, int quanti, int tipo) {
    for (int i = 0; i < quanti; ++i)
        creaPezzo(s, formaCasuale(s), tipo);
}

// A stopped tick returns before the count, so it doesn't bring the milestones below any closer.
// The 20th counted tick drops 11 pieces: its own and a group of ten, which leaves contaCadute
// alone.
void nuovaCaduta(StatoLivello& s) {
    if (s.secondiStopCaduta > 0) return;
    int tipo = regolaSpeciale(s);
    if (s.secondiMulticolore > 0) tipo = kMulticolore;
    ++s.contaCadute;
    creaPezzo(s, formaCasuale(s), tipo);
    if (s.contaCadute % 20 == 0) creaGruppoPalle(s, 10, kNormale);
    if (G.livelloAttivo == 20 && G.mondoAttivo >= 2 && G.mondoAttivo <= 7 && s.contaCadute % 30 == 0)
        attaccoBoss(s);
}

void tieniNelContenitore(StatoLivello& s) {
    // A piece squeezed by a tall pile can be pressed into a wall by the position correction; one whose
    // centre has crossed a wall's inner face goes back inside, as if the wall had held it.
    const double sinistra = s.a + 5, destra = s.b;
    // Slightly more than the circle's radius of 40. At zoom 1 with a = 0, a centre at x = 5 or
    // less is put at 47.
    const double margine = 42 * G.zoomOggetti;
    for (const PezzoPtr& p : s.pezzi) {
        if (!p->gruppo || !p->corpo || p->tipo == kFisso) continue;
        const double x = p->gruppo->x;
        if (x > sinistra && x < destra) continue;
        p->gruppo->x = x <= sinistra ? sinistra + margine : destra - margine;
        const engine::Vec2 v = p->corpo->linearVelocity();
        // Only the sideways speed is dropped, so the piece doesn't head straight back into the
        // wall but keeps falling.
        p->corpo->setLinearVelocity(0, v.y);
    }
}

// A negative `lati` keeps the current code, as 0 already means the circle. Body and glow stay as
// created, whatever the new kind.
void cambiaTipo(Pezzo& p, int tipo, int lati) {
    p.tipo = tipo;
    if (lati >= 0) p.lati = lati;
    if (p.oggetto) p.oggetto->setFrame(tipo);
}

// Returns false for a piece no longer listed, so a repeated call does nothing. The erase
// invalidates iterators: don't call it from a loop running directly over s.pezzi.
bool togliPezzo(StatoLivello& s, Pezzo& p) {
    auto it = std::find_if(s.pezzi.begin(), s.pezzi.end(), [&p](const PezzoPtr& q) { return q.get() == &p; });
    if (it == s.pezzi.end()) return false;
    const PezzoPtr tenuto = *it; // the list may hold the last reference to the piece
    s.pezzi.erase(it);
    // The body goes now, not at the next step, so a paused world holds no ghost of the piece.
    if (p.corpo) p.corpo->removeSelf();
    if (p.gruppo) p.gruppo->removeSelf();
    return true;
}

void esplosioneCancella(StatoLivello& s, double x, double y) {
    if (!s.campo) return;
    // Five pictures, three entries each, make the 15 frames played below; at 1000/30 ms a frame
    // the explosion lasts half a second.
    std::vector<std::string> f;
    for (int i = 1; i <= 5; ++i)
        for (int k = 0; k < 3; ++k)
            f.push_back("image/oggetti/explo_000" + std::to_string(i) + ".png");
    auto anim = engine::newImageFrames(s.campo.get(), std::move(f));
    anim->x = x;
    anim->y = y;
    anim->xScale = anim->yScale = G.zoomOggetti;
    // The image holds its own completion callback; a shared pointer captured there could keep it
    // alive through itself.
    std::weak_ptr<engine::Image> debole = anim;
    anim->play(1, 15, 1000.0 / 30, false, [debole] {
        if (auto a = debole.lock()) a->removeSelf();
    });
}

} // namespace velmi::gioco
