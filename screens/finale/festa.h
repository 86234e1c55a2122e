#pragma once
// The results screen's celebration: the stars pop in one by one with rising chimes and a sparkle, the score
// counts up, a bonus level's magic points fly into the player's total, and a failed level says how far it
// was from 1000. Nothing here changes what the screen stores or counts.
#include <memory>
#include <vector>

#include "engine/display.h"
#include "engine/runtime.h"
#include "toolkit/ambito.h"

namespace velmi::finale {

class Festa {
  public:
    // The first star pops this long after the screen is built, once the switch's bubbles have mostly
    // floated away, the others one after another.
    static constexpr double kPrimaStella = 1600, kTraStelle = 450;
    // How long a score counts up.
    static constexpr double kDurataConta = 900;

    // The three star images, filled from the left with `piene` earned stars.
    void stelle(engine::Group* dove, const std::vector<engine::ObjectPtr>& stelle, int piene);
    // The digits of `numero` (made by creaNumero in `set`, `allineamento`, `spaziatura`) count from 0 to
    // `valore`.
    void contaSu(std::shared_ptr<engine::Group> numero, int valore, const char* set, int allineamento,
                 double spaziatura);
    // The magic points of a bonus level fly from (x, y) into a counter of the player's total at (xc, yc),
    // which counts from `prima` to `dopo`.
    void magia(engine::Group* dove, double x, double y, double xc, double yc, int prima, int dopo);
    // Under a failed level's bubble: the score it reached and how far that was from 1000.
    void distanza(engine::Group* dove, double x, double y, int raggiunto);
    // Stops every count and listener; the screen cancels the tweens and removes the objects.
    void rimuovi();

    // What tests look at: the counts on their way and the total of magic points.
    struct Conta {
        std::shared_ptr<engine::Group> numero;
        int valore = 0, mostrato = 0, da = 0;
        const char* set = "";
        int allineamento = 0;
        double spaziatura = 0, inizio = 0, ritardo = 0;
    };
    const std::vector<Conta>& conte() const { return conte_; }

  private:
    void passo(double ora);
    void avvia();
    void ferma();
    std::vector<Conta> conte_;
    engine::ListenerId frame_ = 0;
    Ambito ambito_;
};

} // namespace velmi::finale
