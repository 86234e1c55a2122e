#pragma once
// The dialogue screen `dialoghi`: one story dialogue of the world on show, chosen by G.dialogo (1 before
// level 1, 2 before the boss of level 20, 3 after the boss is beaten). Two characters stand at the screen's
// edges, the one who speaks in full colour and the listener darker; a touch on the text box moves the story
// on, and a girl's transformation plays by itself. After the last line the level opens (dialogues 1 and 2) or
// the boss's results (dialogue 3), with G.punteggio left as the level set it.
#include <memory>
#include <string>

#include "core/schermate.h"

namespace velmi {

// The screen module, registered as "dialoghi".
std::unique_ptr<Schermata> creaDialoghi();

namespace dialoghi {

// The pictures of the two sides for one line, 0 for an empty side. A girl 1..6 whose world is already Tidora
// stands in her Tidora form (+ 6), and the side that does not speak shows its listener picture (+ 17). A
// speaker who stands on neither side keeps the pictures of the line before.
struct Ritratti {
    int sinistra = 0;
    int destra = 0;
    friend bool operator==(const Ritratti&, const Ritratti&) = default;
};
Ritratti ritrattiDellaRiga(int parlante, int sinistra, int destra, Ritratti precedenti);

// The face a speaking girl makes, read from the punctuation of her line, the same in every language: a
// question anywhere is surprised ("_sorpresa"), words that trail off ("…" or "...") are worried
// ("_preoccupata") unless the line ends in "!", a line ending in "!" is glad ("_felice"), any other line
// keeps her everyday face (""). The suffix goes before ".png" of her portrait.
std::string espressione(const std::string& testo);

} // namespace dialoghi
} // namespace velmi
