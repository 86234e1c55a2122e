// Drawing a chain with the finger: selection, the lightning links, stepping back, the release that clears
// three or more pieces, and the short push a cleared piece gives its neighbours.
#include <algorithm>
#include <cmath>
#include <numbers>
#include <unordered_set>

#include "core/globali.h"
#include "core/regole.h"
#include "core/suono.h"
#include "screens/gioco/festa.h"
#include "screens/gioco/gioco.h"
#include "toolkit/lumo_util.h"

namespace velmi::gioco {

namespace {

// The tolerance grows with G.zoomOggetti, so enlarged pieces are as easy to hit as small ones.
bool vicino(const Pezzo& p, double x, double y) {
    return hitTestPoint(p.x(), p.y(), x, y, 30 * G.zoomOggetti);
}

double distanza(const Pezzo& p, const Pezzo& q) {
    return std::hypot(p.x() - q.x(), p.y() - q.y());
}

// A joker fits on either side. Since latiCatena starts as kJolly, a chain holding nothing but
// jokers accepts every shape.
bool formeCompatibili(int a, int b) {
    return a == b || a == kJolly || b == kJolly;
}

// Adds the piece at the tail but draws no link; movimento adds that itself, because it needs the
// previous tail.
void seleziona(StatoLivello& s, const PezzoPtr& p) {
    p->selezionato = true;
    if (p->bagliore) p->bagliore->isVisible = true;
    s.catena.push_back(p);
}

// Clears only the piece's own marks. Taking it out of s.catena is up to the caller.
void deseleziona(Pezzo& p) {
    p.selezionato = false;
    if (p.bagliore) p.bagliore->isVisible = false;
}

// Lays the picture between the two pieces: centred on their midpoint, turned along the line and
// stretched so that 150 units of distance give xScale 1 (a gap of 75 gives 0.5). yScale is left
// alone because festa sets it from the chain's length.
void adatta(Fulmine& f) {
    if (!f.immagine || !f.da || !f.a) return;
    const double dx = f.da->x() - f.a->x();
    const double dy = f.da->y() - f.a->y();
    f.immagine->x = (f.da->x() + f.a->x()) / 2;
    f.immagine->y = (f.da->y() + f.a->y()) / 2;
    f.immagine->xScale = std::hypot(dx, dy) / 150;
    f.immagine->rotation = std::atan2(dy, dx) * 180 / std::numbers::pi;
}

void aggiungiFulmine(StatoLivello& s, const PezzoPtr& da, const PezzoPtr& a) {
    Fulmine f{creaAnimazioneFulmine(s), da, a};
    adatta(f);
    s.fulmini.push_back(std::move(f));
}

// The first piece that is not a joker decides the shape. An empty or all-joker chain falls back to
// kJolly, which leaves the next shape free.
void ricalcolaLatiCatena(StatoLivello& s) {
    s.latiCatena = kJolly;
    for (const PezzoPtr& p : s.catena)
        if (p->lati != kJolly) {
            s.latiCatena = p->lati;
            return;
        }
}

// Drops from the chain any piece that left the field while the chain was being drawn, with its links.
void togliRimossiDallaCatena(StatoLivello& s) {
    if (std::none_of(s.catena.begin(), s.catena.end(), [](const PezzoPtr& p) { return p->rimosso(); }))
        return;
    std::erase_if(s.catena, [](const PezzoPtr& p) { return p->rimosso(); });
    // Links are rebuilt from nothing because losing a middle piece breaks two of them and makes
    // new neighbours: A-B-C without B needs the single link A-C.
    for (Fulmine& f : s.fulmini)
        if (f.immagine) f.immagine->removeSelf();
    s.fulmini.clear();
    for (std::size_t k = 1; k < s.catena.size(); ++k)
        aggiungiFulmine(s, s.catena[k - 1], s.catena[k]);
    ricalcolaLatiCatena(s);
}

void inizio(StatoLivello& s, double x, double y) {
    // Clears what an earlier touch may have left, for instance when its release came during a
    // pause and toccoCampo ignored it.
    svuotaCatena(s);
    for (auto it = s.pezzi.rbegin(); it != s.pezzi.rend(); ++it) {
        const PezzoPtr& p = *it;
        if (!vicino(*p, x, y) || p->selezionato || p->lati == kNonSelezionabile) continue;
        seleziona(s, p);
        s.latiCatena = p->lati;
    }
}

void movimento(StatoLivello& s, double x, double y) {
    togliRimossiDallaCatena(s);
    // A touch that began away from any piece has no chain, so moving over pieces later does not
    // start one.
    if (s.catena.empty()) return;
    // Measured from the centre of the chain's last piece, not from the finger, and scaled like the
    // pieces.
    const double limite = 120 * G.zoomOggetti;
    // Walk a copy: nothing here changes `pezzi`, but the chain grows and shrinks under the walk.
    for (auto it = s.pezzi.rbegin(); it != s.pezzi.rend(); ++it) {
        const PezzoPtr& p = *it;
        if (!vicino(*p, x, y) || p->lati == kNonSelezionabile) continue;
        // Extend.
        if (!p->selezionato && formeCompatibili(p->lati, s.latiCatena) &&
            distanza(*p, *s.catena.back()) < limite) {
            // Taken before seleziona, which makes p the new back of the chain; read afterwards,
            // the link would join p to itself.
            PezzoPtr ultimo = s.catena.back();
            if (s.latiCatena == kJolly) s.latiCatena = p->lati;
            seleziona(s, p);
            aggiungiFulmine(s, ultimo, p);
        }
        // Step back to this piece.
        if (!formeCompatibili(p->lati, s.catena.front()->lati)) continue;
        auto pos = std::find(s.catena.begin(), s.catena.end(), p);
        if (pos == s.catena.end()) continue;
        const std::size_t k = static_cast<std::size_t>(pos - s.catena.begin());
        // The finger is on the tail, which includes a piece added just above, so there is nothing
        // to undo.
        if (k + 1 == s.catena.size()) continue;
        // With A-B-C-D and the finger back on B, k is 1: D and C go, each with its link, leaving
        // two pieces and one link.
        while (s.catena.size() > k + 1) {
            deseleziona(*s.catena.back());
            s.catena.pop_back();
            if (!s.fulmini.empty()) {
                if (s.fulmini.back().immagine) s.fulmini.back().immagine->removeSelf();
                s.fulmini.pop_back();
            }
        }
        // The pieces dropped may include the only one that was not a joker, and then the chain
        // must accept any shape again.
        ricalcolaLatiCatena(s);
    }
}

void rilascio(StatoLivello& s) {
    togliRimossiDallaCatena(s);
    const std::vector<PezzoPtr> catena = s.catena; // explosions may change the field while we walk it
    const int n = static_cast<int>(catena.size());
    const int collegamenti = static_cast<int>(s.fulmini.size());
    for (Fulmine& f : s.fulmini)
        if (f.immagine) f.immagine->removeSelf();
    s.fulmini.clear();
    s.catena.clear();
    s.latiCatena = kJolly;
    // The factor is set before the physics world reports the new sensors' contacts.
    s.forzaSpinta = std::min(collegamenti, 10);

    // Too short to clear: the pieces stay in the field unmarked, with no points or badges.
    if (n < 3) {
        for (const PezzoPtr& p : catena)
            deseleziona(*p);
        return;
    }
    if (n >= 5) aggiornaBadge(28, 1);
    playAudio(n <= 5 ? Suono::PlinCorto : (n <= 10 ? Suono::PlinMedio : Suono::PlinLungo));
    const int prima = G.punteggio;
    // The base grows faster than the length: 3 pieces give 30, 5 give 75, 10 give 275. The next
    // line passes on the measured difference in G.punteggio, so the "+N" matches what was really
    // added.
    aggiungiPunti(s, 5 * n * (n + 1) / 2);
    festa::catenaRilasciata(s, catena, G.punteggio - prima, prima);
    for (auto it = catena.rbegin(); it != catena.rend(); ++it) {
        const PezzoPtr& p = *it;
        deseleziona(*p);
        // A bomb an earlier explosion already took off does not go off itself: explosions never set each
        // other off.
        if (p->tipo >= kBomba1 && p->tipo <= kBombaColore && !p->rimosso())
            exploBomba(s, p->x(), p->y(), p->tipo - kBomba1 + 1, p->lati);
        // A frozen piece goes to scongela instead of rimuoviPezzo, so this release neither counts
        // it for badge 12 nor makes a push at its place.
        if (p->tipo == kGhiacciato) {
            scongela(s, *p);
        } else {
            if (!p->rimosso()) esplosioneCancella(s, p->x(), p->y());
            rimuoviPezzo(s, p);
        }
    }
}

} // namespace

// The link is created inside s.campo, so the field group must exist first. Each of the six
// pictures is listed twice in a row.
std::shared_ptr<engine::Image> creaAnimazioneFulmine(StatoLivello& s) {
    std::vector<std::string> f;
    for (int i = 1; i <= 6; ++i)
        for (int k = 0; k < 2; ++k)
            f.push_back("image/fulmine/fulmine000" + std::to_string(i) + ".png");
    auto img = engine::newImageFrames(s.campo.get(), std::move(f));
    img->play(1, 6, 1000.0 / 30, true);
    return img;
}

// Drops the chain without scoring. The closing call to festa sees an empty chain, so it removes
// the counter and lets praise start over.
void svuotaCatena(StatoLivello& s) {
    for (const PezzoPtr& p : s.catena)
        deseleziona(*p);
    for (Fulmine& f : s.fulmini)
        if (f.immagine) f.immagine->removeSelf();
    s.catena.clear();
    s.fulmini.clear();
    s.latiCatena = kJolly;
    festa::catenaCambiata(s);
}

// Runs one drag from Began to Ended or Cancelled. It returns false on every path, so it never
// claims the touch.
bool toccoCampo(StatoLivello& s, const engine::TouchEvent& e) {
    if (G.inpausa || s.pausaAperta || !s.campo) return false;
    switch (e.phase) {
    case engine::TouchEvent::Began:
        inizio(s, e.x, e.y);
        break;
    case engine::TouchEvent::Moved:
        movimento(s, e.x, e.y);
        break;
    case engine::TouchEvent::Ended:
        rilascio(s);
        break;
    case engine::TouchEvent::Cancelled:
        svuotaCatena(s);
        break;
    }
    festa::catenaCambiata(s);
    return false;
}

// The caller must pass a pointer of its own, not a reference into s.pezzi: the erase below would
// invalidate it while p is still in use. rilascio passes elements of its local copy.
void rimuoviPezzo(StatoLivello& s, const PezzoPtr& p) {
    // Every cleared piece counts, and every count is saved at once: a chain of n saves n times.
    aggiornaBadge(12, 1);
    if (p->tipo == kPallaMagica) premioMagia(s, p->x(), p->y());
    if (p->tipo == kTesoro) {
        aggiornaBadge(27, 1);
        premioTesoro(s, p->x(), p->y());
    }
    auto it = std::find(s.pezzi.begin(), s.pezzi.end(), p);
    // Only a piece still listed in the field pushes its neighbours; one taken off earlier makes no
    // second push.
    if (it != s.pezzi.end()) {
        s.pezzi.erase(it);
        creaSpinta(s, p->x(), p->y());
    }
    if (p->corpo) p->corpo->removeSelf();
    if (p->gruppo) p->gruppo->removeSelf();
}

// The sideways force is strongest near the centre and fades with distance, while the vertical one
// is simply the offset. An offset of (30, 20) gives (62, 20), and (-30, 20) gives (-62, 20).
engine::Vec2 forzaSensore(double x, double y, double ox, double oy) {
    const double dx = ox - x;
    const double dy = oy - y;
    const double fx = dx < 0 ? -(92 + dx) : 92 - dx;
    return {fx, dy};
}

void creaSpinta(StatoLivello& s, double x, double y) {
    if (!s.fisica) return;
    engine::Fixture f = engine::Fixture::circle(80);
    f.asSensor();
    auto sensore = s.fisica->addBody(x, y, engine::BodyType::Static, {f});
    sensore->tag = std::string("circle");
    // Remembers the bodies already pushed, so repeated contacts with one sensor push a piece once.
    auto spinti = std::make_shared<std::unordered_set<const engine::Body*>>();
    StatoLivello* stato = &s;
    sensore->setContactListener([stato, spinti, x, y](engine::Body&, engine::Body& altro, bool) {
        if (altro.type() != engine::BodyType::Dynamic || !spinti->insert(&altro).second) return;
        const engine::Vec2 pos = altro.position();
        const engine::Vec2 f = forzaSensore(x, y, pos.x, pos.y);
        // forzaSpinta is read at the moment of contact, not when the sensor is made. The force
        // acts at the sensor's centre rather than the piece's, so it can also spin the piece.
        altro.applyForce(f.x * stato->forzaSpinta, f.y * stato->forzaSpinta, x, y);
    });
    // The timer holds only a weak reference, so it does not keep the sensor alive and does nothing
    // if the body has already gone.
    std::weak_ptr<engine::Body> debole = sensore;
    s.ambito.timer(100, [debole] {
        if (auto b = debole.lock()) b->removeSelf();
    });
}

// Pieces keep moving while they are chained, so every link has to be fitted again to its two ends
// and raised above the rest of the field.
void aggiornaFulmini(StatoLivello& s) {
    for (Fulmine& f : s.fulmini) {
        adatta(f);
        if (f.immagine) f.immagine->toFront();
    }
}

} // namespace velmi::gioco
