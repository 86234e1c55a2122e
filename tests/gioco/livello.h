#pragma once
// A headless game with a level of `gioco` on show, and the few helpers the level tests share: laying out
// pieces by hand on a still field, and a stand-in results screen and closing dialogue that note what they
// were handed.
#include <memory>
#include <string>
#include <vector>

#include "core/globali.h"
#include "core/schermate.h"
#include "engine/runtime.h"
#include "screens/gioco/gioco.h"
#include "tests/harness/game_harness.h"

namespace velmi::test {

// What the screens after the level saw when they opened.
struct Arrivo {
    std::string schermata;
    int punteggio = -1;
    int dialogo = 0;
    double ora = 0;
};

class Livello {
  public:
    // With `schermiVeri` the game's own results screen and dialogue follow the level; otherwise stand-ins
    // that only note what they were handed (into `arrivi`).
    explicit Livello(int mondo = 1, int livello = 1, HarnessOptions opzioni = {}, bool schermiVeri = false);

    GameHarness h;
    std::vector<Arrivo> arrivi;

    gioco::StatoLivello& s() { return gioco::livello(); }
    engine::Runtime& rt() { return h.runtime(); }

    // Stops falling, spawning and the clock, and takes every piece off, so a test lays out its own field.
    void campoFermo();
    // A piece of kind `tipo` and shape `lati` standing still at (x, y).
    gioco::PezzoPtr metti(int lati, int tipo, double x, double y);
    // One finger drawn through the points (began on the first, moved over the others, ended on the last).
    void trascina(const std::vector<engine::Vec2>& punti, bool rilascia = true);
    // Sounds played since the last call.
    std::vector<int> suoni();
    // Bodies tagged "circle" (push sensors) in the world now.
    int sensori();
};

} // namespace velmi::test
