/*
 * Turns touch events into a horizontal offset for one group and lets it coast after the release. A
 * touch start freezes the group and records its offset, moves place it from that offset, and the
 * end registers a frame listener that runs the glide until it is slow enough. The group is held
 * weakly, so each entry point locks it first; avvia must come before any touch has an effect.
 */
#include "toolkit/striscia.h"

#include <algorithm>
#include <cmath>

#include "core/globali.h"
#include "toolkit/base/ctrans.h"
#include "toolkit/base/gruppi.h"

namespace velmi {

namespace {

constexpr double kVelocitaMassima = 60; // units a frame
constexpr double kPassoTocco = 5;       // a move step longer than this makes the touch a drag
constexpr double kVelocitaMinima = 2;   // below this the glide ends

} // namespace

void Striscia::avvia(std::shared_ptr<engine::Group> gruppo, Figure figure) {
    ferma();
    limiteInferiore_ = std::min(figure.limiteInferiore, 0.0);
    alFermo_ = std::move(figure.alFermo);
    gruppo->x = 0;
    gruppo_ = gruppo;
    inCorso_ = false;
    offsetInizio_ = 0;
    tastoAttivo_ = false;
    velocitaRilascio_ = 0;
}

double Striscia::limita(double offset) const {
    return std::clamp(offset, limiteInferiore_, 0.0);
}

double Striscia::offset() const {
    const auto g = gruppo_.lock();
    return g ? g->x : 0;
}

bool Striscia::tocca() const {
    return inCorso_ && tastoAttivo_;
}

bool Striscia::tocco(const engine::TouchEvent& e) {
    const auto gruppo = gruppo_.lock();
    if (!gruppo || G.inpausa) return true;
    using Fase = engine::TouchEvent::Phase;
    if (e.phase == Fase::Began) {
        tastoAttivo_ = true;
        // A running tween of the group would fight the finger, so it is cancelled before the
        // starting offset is read.
        ctrans::cancelGroup(kGruppoMove);
        offsetInizio_ = gruppo->x;
        velocitaRilascio_ = 0;
        fermaScivolata();
        inCorso_ = true;
    } else if (!inCorso_) {
        return true;
    }

    gruppo->x = limita(offsetInizio_ + (e.x - e.xStart));
    if (e.phase == Fase::Moved) {
        velocitaRilascio_ = std::clamp(e.x - xOld_, -kVelocitaMassima, kVelocitaMassima);
        if (std::abs(velocitaRilascio_) > kPassoTocco) tastoAttivo_ = false;
    } else if (e.phase == Fase::Ended || e.phase == Fase::Cancelled) {
        inCorso_ = false;
        if (!glide_) glide_ = engine::runtime().addFrameListener([this](double) { onEnterMenu(); });
    }
    xOld_ = e.x;
    return true;
}

void Striscia::onEnterMenu() {
    const auto gruppo = gruppo_.lock();
    if (!gruppo) {
        fermaScivolata();
        return;
    }
    double& v = velocitaRilascio_;
    // Judged before the slowdown, so the last slow step is still taken: a release at 5 moves 5, 4,
    // 3, 2 and 1, 15 units in all, then stops.
    const bool ultimo = std::abs(v) < kVelocitaMinima;
    gruppo->x += v;
    if (v >= 1)
        v -= 1;
    else if (v <= -1)
        v += 1;
    else
        v = 0;
    gruppo->x = limita(gruppo->x);
    if (ultimo) {
        fermaScivolata();
        if (alFermo_) alFermo_();
    }
}

void Striscia::fermaScivolata() {
    if (glide_ && engine::hasRuntime()) engine::runtime().removeFrameListener(glide_);
    glide_ = 0;
}

void Striscia::ferma() {
    fermaScivolata();
    inCorso_ = false;
    gruppo_.reset();
}

} // namespace velmi
