/*
 * Schedules the results screen's timed effects in two ways. Stars, sparkles and flying points are
 * delayed tweens in kGruppoAnim, set up once and then left to run, so cancelling that group ends
 * them. Counting digits are Conta records in conte_, which passo redraws from the clock on each
 * frame while avvia's listener runs. Delays are measured from the moment of the call, so stelle,
 * contaSu and magia stay in step only when called together while the screen is being built.
 */
#include "screens/finale/festa.h"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <string>

#include "core/globali.h"
#include "core/numeri.h"
#include "core/suono.h"
#include "toolkit/base/ctrans.h"
#include "toolkit/base/gruppi.h"
#include "toolkit/base/testi.h"
#include "toolkit/lumo_util.h"

namespace velmi::finale {

namespace {

// Eight images start at the same point with alpha 0 and fly 70 units outwards. The half step in
// the angle puts them at 22.5, 67.5, 112.5 degrees and so on, so none leaves exactly along an
// axis.
void scintille(engine::Group* dove, double x, double y, double ritardo) {
    constexpr int quante = 8;
    for (int i = 0; i < quante; ++i) {
        const double a = 2 * std::numbers::pi * (i + 0.5) / quante;
        auto p = engine::newImage(dove, "image/finale/finale_scintilla.png");
        p->x = x;
        p->y = y;
        p->alpha = 0;
        p->xScale = p->yScale = 0.3;
        // The callback holds a weak pointer, so a pending tween's callback does not keep the image
        // alive.
        std::weak_ptr<engine::Image> debole = p;
        const auto via = [debole] {
            if (auto o = debole.lock()) o->removeSelf();
        };
        // A 1 ms tween works as a delayed switch: the spark stays invisible until its star's turn.
        ctrans::to(p, {{"alpha", 1}}, {.time = 1, .delay = ritardo, .group = kGruppoAnim});
        ctrans::to(p,
                   {{"x", x + std::cos(a) * 70},
                    {"y", y + std::sin(a) * 70},
                    {"xScale", 0.8},
                    {"yScale", 0.8},
                    {"rotation", 120}},
                   {.time = 550, .delay = ritardo, .transition = "outQuad", .group = kGruppoAnim});
        // The fade ends at ritardo + 600, after the 550 ms flight, so it is the one that removes
        // the spark. Cancelling removes it too, otherwise an interrupted spark would stay in the
        // group.
        ctrans::to(
            p, {{"alpha", 0}},
            {.time = 300, .delay = ritardo + 300, .group = kGruppoAnim, .onComplete = via, .onCancel = via});
    }
}

// Replaces the first occurrence only; a text without the mark comes back unchanged.
std::string sostituisci(std::string testo, const std::string& segno, const std::string& valore) {
    if (const auto k = testo.find(segno); k != std::string::npos) testo.replace(k, segno.size(), valore);
    return testo;
}

} // namespace

void Festa::stelle(engine::Group* dove, const std::vector<engine::ObjectPtr>& stelle, int piene) {
    for (std::size_t i = 0; i < stelle.size(); ++i) {
        const engine::ObjectPtr& s = stelle[i];
        // Three stars start at 1600, 2050 and 2500 ms.
        const double ritardo = kPrimaStella + kTraStelle * static_cast<double>(i);
        const bool piena = static_cast<int>(i) < piene;
        // Still visible, only too small to see until its turn.
        s->xScale = s->yScale = 0.01;
        ctrans::Params cresce{.time = 220, .delay = ritardo, .transition = "outQuad", .group = kGruppoAnim};
        if (piena) {
            // Relies on the star sounds being consecutive values from Stella1, one for each earned
            // star.
            const Suono suono = Suono::Stella1 + static_cast<int>(i);
            std::weak_ptr<engine::DisplayObject> debole = s;
            // A star already hidden (the boss layout's second stage) pops in silence.
            cresce.onStart = [suono, debole] {
                if (auto o = debole.lock(); o && o->effectiveVisible()) playAudio(suono);
            };
        }
        // An earned star overshoots to 1.35 and the next tween, starting as this one ends, settles
        // it at 1. An unearned one grows straight to 1, with no sound or sparks.
        ctrans::to(s, {{"xScale", piena ? 1.35 : 1.0}, {"yScale", piena ? 1.35 : 1.0}}, cresce);
        if (!piena) continue;
        ctrans::to(s, {{"xScale", 1}, {"yScale", 1}},
                   {.time = 180, .delay = ritardo + 220, .transition = "inOutQuad", .group = kGruppoAnim});
        // The sparks take the star's own coordinates, so `dove` has to be the group the stars
        // stand in.
        if (dove) scintille(dove, s->x, s->y, ritardo + 120);
    }
}

void Festa::contaSu(std::shared_ptr<engine::Group> numero, int valore, const char* set, int allineamento,
                    double spaziatura) {
    // A score of 0 or less keeps the digits it was built with.
    if (!numero || valore <= 0) return;
    // Shown from 0 on the next step.
    Conta c{
        numero, valore, -1, 0, set, allineamento, spaziatura, engine::runtime().now(), kPrimaStella - 300};
    conte_.push_back(std::move(c));
    // Draws at once: mostrato starts at -1, so the 0 computed now counts as a change and replaces
    // the full score before the first frame.
    passo(engine::runtime().now());
    avvia();
}

void Festa::magia(engine::Group* dove, double x, double y, double xc, double yc, int prima, int dopo) {
    if (!dove) return;
    auto totale = engine::newGroup(dove);
    totale->x = xc;
    totale->y = yc;
    auto fondo = engine::newCircle(totale.get(), 0, 0, 40);
    fondo->setFill({193, 62, 139});
    fondo->alpha = 0.9;
    auto cifre = creaNumero(std::to_string(prima), "bianchi_fuxia", 0, 22);
    cifre->xScale = cifre->yScale = 0.7;
    totale->insert(cifre);
    // With nothing gained the counter just shows `prima`, so the caller must read that total
    // before adding the new points.
    if (dopo <= prima) return;
    // Points fly in a stream from the score to the total, which counts up as they land.
    const double volo = 600;
    for (int i = 0; i < 8; ++i) {
        auto p = engine::newImage(dove, "image/finale/finale_scintilla.png");
        p->x = x;
        p->y = y;
        p->alpha = 0;
        p->xScale = p->yScale = 0.5;
        std::weak_ptr<engine::Image> debole = p;
        const auto via = [debole] {
            if (auto o = debole.lock()) o->removeSelf();
        };
        // The first point leaves at 1600 + 3 * 450 = 2950 ms, after the last star's turn, and the
        // others follow 90 ms apart.
        const double ritardo = kPrimaStella + 3 * kTraStelle + 90.0 * i;
        ctrans::to(p, {{"alpha", 1}}, {.time = 1, .delay = ritardo, .group = kGruppoAnim});
        ctrans::to(p, {{"x", xc}, {"y", yc}, {"rotation", 180}},
                   {.time = volo,
                    .delay = ritardo,
                    .transition = "inOutQuad",
                    .group = kGruppoAnim,
                    .onComplete = via,
                    .onCancel = via});
    }
    // mostrato and da both start at `prima`, which is already drawn. The delay of 3550 ms is when
    // the first point lands; the last lands at 4180, before the count ends at 4450.
    Conta c{cifre,
            dopo,
            prima,
            prima,
            "bianchi_fuxia",
            0,
            22,
            engine::runtime().now(),
            kPrimaStella + 3 * kTraStelle + volo};
    conte_.push_back(std::move(c));
    avvia();
}

void Festa::distanza(engine::Group* dove, double x, double y, int raggiunto) {
    if (!dove) return;
    // A score of 640 gives 360 missing; the floor keeps a score above 1000 from showing a negative
    // number.
    const int mancano = std::max(0, 1000 - raggiunto);
    auto riga = [&](const std::string& testo, double yy, double size, engine::Color colore) {
        auto t = testoSingolaRiga(testo, G.font, x, yy, colore, "center", size);
        // A long line in a long language shrinks to the bubble's width.
        if (t->width() > 420) t->xScale = t->yScale = 420 / t->width();
        dove->insert(t);
        return t;
    };
    riga(sostituisci(testi["testo_festa_0006"], "{punti}", std::to_string(raggiunto)), y, 32, G.coloreTesto);
    // Fuchsia dark enough to read on the white bubble (over 4.5:1).
    riga(sostituisci(testi["testo_festa_0007"], "{mancano}", std::to_string(mancano)), y + 36, 28,
         {170, 45, 122});
}

void Festa::passo(double ora) {
    for (Conta& c : conte_) {
        if (!c.numero || c.numero->isRemoved() || c.mostrato == c.valore) continue;
        // Clamping holds t at 0 during the delay and at 1 after the end, however late a frame
        // comes.
        const double t = std::clamp((ora - c.inizio - c.ritardo) / kDurataConta, 0.0, 1.0);
        // Quick at first, then slowing: halfway through, e is 0.75, so a count from 0 to 2000
        // shows 1500.
        const double e = 1 - (1 - t) * (1 - t);
        // The last step takes valore itself, since the cast truncates and the stop test in avvia
        // needs an exact match.
        const int v = t >= 1 ? c.valore : c.da + static_cast<int>((c.valore - c.da) * e);
        if (v == c.mostrato) continue;
        c.mostrato = v;
        // The digits change inside the same group, so whoever holds it (the boss layout hides it) still does.
        c.numero->removeAll();
        auto nuovo = creaNumero(std::to_string(v), c.set, c.allineamento, c.spaziatura);
        // Inserting a digit takes it out of `nuovo`, so child 0 is the next one each time and the
        // loop ends when none is left.
        while (nuovo->numChildren() > 0)
            c.numero->insert(nuovo->child(0));
    }
}

void Festa::avvia() {
    // One listener serves all counts, so a second call while it runs adds nothing.
    if (frame_ != 0) return;
    frame_ = ambito_.frame([this](double ora) {
        passo(ora);
        if (std::all_of(conte_.begin(), conte_.end(), [](const Conta& c) { return c.mostrato == c.valore; }))
            ferma();
    });
}

void Festa::ferma() {
    ambito_.ferma(frame_);
}

// Clearing the records also releases their shared hold on the digit groups.
void Festa::rimuovi() {
    ferma();
    conte_.clear();
}

} // namespace velmi::finale
