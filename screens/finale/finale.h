#pragma once
// The results screen `finale`, opened after every level, every bonus minigame and the dialogue after a won
// boss. On entry it turns G.punteggio into stars, counts the badges, stores the result and credits a bonus
// level's points as magic; then it shows the layout of the result with the buttons on: the level map, the
// level again and, when passed, the next level.
#include <memory>

#include "core/schermate.h"

namespace velmi {

// The screen module, registered as "finale".
std::unique_ptr<Schermata> creaFinale();

namespace finale {

enum class Layout { Superato, Fallito, BossVinto, BossPerso, Bonus };

struct Esito {
    int stelle = 0;
    bool superato = false;
    Layout layout = Layout::Fallito;
};

// The stars and layout of a score on a level of type `tipo` (1..6 ordinary, 9 bonus, 10 boss) that already
// held `stelleSalvate`: a level passed once stays passed and keeps its stars; a bonus level always passes.
Esito calcolaEsito(int punteggio, int stelleSalvate, int tipo);

// The advance rule of the Next button: moves G.livelloAttivo (and G.mondoAttivo after level 20) on and names
// the screen to open. A quick game goes back to the story hub and moves nothing.
std::string prossimaSchermata(bool layoutBonus);

} // namespace finale
} // namespace velmi
