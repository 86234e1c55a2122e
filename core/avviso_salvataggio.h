#pragma once
// The small notice that tells the player progress is not being kept: once a run when the documents folder
// (or the browser's storage) cannot be written, once a run when a save fails (a full disk or storage), and
// once a run when a profile's file can be neither read nor replaced. It sits at the bottom of the screen for
// a few seconds, takes no touch and stops nothing.
#include <functional>
#include <string>

namespace velmi {

// Who draws the notice: the screens register it (core draws no screen of its own). It is given the text key.
void impostaAvvisoSalvataggio(std::function<void(const std::string& chiave)> mostra);

// The documents folder cannot keep anything this run: said once, shortly after start-up. The browser's
// storage says it in its own words (`chiave`).
void segnalaCartellaNonScrivibile(const std::string& chiave = "testo_salvataggio_0001");
// A save did not reach its file (or the browser's storage): said once a run, unless the folder notice
// already said it.
void segnalaSalvataggioFallito(const std::string& chiave = "testo_salvataggio_0002");
// The active profile's file can be neither read nor replaced (something no save reads holds its place and
// cannot be moved aside): said at once, once a run, unless the folder notice already said it.
void segnalaProfiloNonSalvabile();
// What the browser finds wrong with its storage, told as the first two notices.
void ascoltaMemoriaBrowser();
// A new run: both may be said again.
void azzeraAvvisiSalvataggio();

} // namespace velmi
