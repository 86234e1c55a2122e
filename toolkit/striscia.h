#pragma once
// The scrolling strip of the map screens: a group of icons that follows the finger sideways and, once
// released, glides on at the speed of the last move, losing 1 unit a frame, never past its bounds. The
// screen's full-screen background hands it every touch; the icons above let the touches through, read the
// tap flag at their touch end and so tell a tap from a drag.
#include <functional>
#include <memory>

#include "engine/display.h"
#include "engine/runtime.h"

namespace velmi {

class Striscia {
  public:
    Striscia() = default;
    ~Striscia() { ferma(); }
    Striscia(const Striscia&) = delete;
    Striscia& operator=(const Striscia&) = delete;

    struct Figure {
        // The offset stays between this (zero or less) and 0.
        double limiteInferiore = 0;
        // Called each time a glide comes to rest (a screen that snaps starts its tween here).
        std::function<void()> alFermo;
    };

    // Takes over `gruppo` at offset 0 with the speed and the tap flag cleared.
    void avvia(std::shared_ptr<engine::Group> gruppo, Figure figure);
    // The background's touch listener. Ignores every event while G.inpausa is set, and the moves and end of
    // a touch whose start it did not see (one that began on a button or during a pop-up), so the strip never
    // jumps to an offset of an older touch. Always consumes the event.
    bool tocco(const engine::TouchEvent& e);
    // Stops the glide (the per-frame step onEnterMenu) and lets the group go; destroyAll calls it.
    void ferma();

    // True during a touch the strip follows while no move step has gone over 5 units: an icon that sees
    // this at the touch's end was tapped.
    bool tocca() const;
    bool toccoInCorso() const { return inCorso_; }
    bool scivola() const { return glide_ != 0; }
    double offset() const;

  private:
    void onEnterMenu();
    void fermaScivolata();
    double limita(double offset) const;

    std::weak_ptr<engine::Group> gruppo_;
    double limiteInferiore_ = 0;
    // The touch state: the tap flag, the speed of the last move step (the glide's speed after the release),
    // and the x of the previous touch event.
    bool tastoAttivo_ = false;
    double velocitaRilascio_ = 0;
    double xOld_ = 0;
    std::function<void()> alFermo_;
    bool inCorso_ = false;
    double offsetInizio_ = 0;
    engine::ListenerId glide_ = 0;
};

} // namespace velmi
