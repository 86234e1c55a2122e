#pragma once
// The screen switch. Screens are opened by name through a registry, so core never includes a screen; each
// screen module is created the first time it is shown and kept for the run, its members surviving between
// visits.
#include <functional>
#include <memory>
#include <string>

namespace velmi {

class Schermata {
  public:
    virtual ~Schermata() = default;
    // Builds the screen and starts everything it runs.
    virtual void creaPage() = 0;
    // Cancels its tween groups, then stops its handlers and timers, then removes its objects.
    virtual void destroyAll() = 0;
    // True when the screen can be built again this moment, in place, for a window of another shape, losing
    // nothing the player sees or did (no pop-up open, nothing under way). Screens that never can (a level
    // under way) keep the default: they keep their layout until the next switch.
    virtual bool ricostruibile() const { return false; }
};

using FabbricaSchermata = std::function<std::unique_ptr<Schermata>()>;

// Registers a screen module under its name ("home", "gioco", ...). A later registration replaces an earlier
// one.
void registraSchermata(const std::string& nome, FabbricaSchermata fabbrica);

// Switches to the named screen with the bubble curtain: the music changes at once, the bubbles and sound 17
// start, the curtain darkens, and 1300 ms after the call the current screen is destroyed and the named one
// built. The old screen stays live until then; the switch sets no input lock.
void cambioSchermata(const std::string& nome);

// True from a switch's call until its screen is built: a button that leads to another screen does nothing
// meanwhile, so the first way out a player takes is the one taken.
bool cambioInCorso();

// Builds the screen on show again, in place and without the curtain, for the window's present shape, when it
// can be (`ricostruibile`) and no switch or input lock is under way. True when it was rebuilt.
bool ricostruisciSchermata();

// The name of the screen on show ("" before the first one).
const std::string& schermataAttuale();

} // namespace velmi
