#pragma once
// The small notice that tells the player progress is not being kept: once a run when the documents folder
// cannot be written, once a run when a save fails (a full disk), and once a run when a profile's file can be
// neither read nor replaced. It sits at the bottom of the screen for a few seconds, takes no touch and stops
// nothing.
#include <functional>
#include <string>

namespace velmi {

// Who draws the notice: the screens register it (core draws no screen of its own). It is given the text key.
void impostaAvvisoSalvataggio(std::function<void(const std::string& chiave)> mostra);

// The documents folder cannot keep anything this run: said once, shortly after start-up.
void segnalaCartellaNonScrivibile();
// A save did not reach its file: said once a run, unless the folder notice already said it.
void segnalaSalvataggioFallito();
// The active profile's file can be neither read nor replaced (something no save reads holds its place and
// cannot be moved aside): said at once, once a run, unless the folder notice already said it.
void segnalaProfiloNonSalvabile();
// A new run: both may be said again.
void azzeraAvvisiSalvataggio();

} // namespace velmi
