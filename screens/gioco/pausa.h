#pragma once
// The level's pause pop-up, its two confirmations and the help panel. The pop-ups are built in the level's
// `popUp` group, above the vignette; the level is paused underneath them (sospendiGioco, in gioco.h).
#include "screens/gioco/stato.h"

namespace velmi::gioco {

inline constexpr int kPagineHelp = 13;

// Counts badge 26, pauses the level and opens the pause pop-up with the switches showing the sound settings.
void creaPopUpPausa(StatoLivello& s);
// Resumes the level and closes the pause pop-up with any confirmation; a balloon or flash still moving stops
// where it stands.
void cancellaPopUpPausa(StatoLivello& s);
void continua(StatoLivello& s);
// Show the leave or the restart question under its button, replacing the other one.
void vuoiuscire(StatoLivello& s);
void vuoiricominciare(StatoLivello& s);
void cancellaMiniPopConferma(StatoLivello& s);
// Opens the level again from the start.
void restartLivello(StatoLivello& s);
// Closes the pause pop-up and opens help at page 1 with the level still paused; apriPaginaHelp shows page n
// (1..13), building the panel when it is not open.
void apriHelp(StatoLivello& s);
void apriPaginaHelp(StatoLivello& s, int n);
// Closes help; the level runs on at once.
void chiudiHelp(StatoLivello& s);

// What the player sees of the pop-ups: which is open, and the page shown.
bool popUpPausaAperto(const StatoLivello& s);
bool helpAperto(const StatoLivello& s);
// 0 none, 1 the leave question, 2 the restart question.
int confermaAperta(const StatoLivello& s);

// The picture of help page n under the assets folder, "" for a page without one.
const char* immagineHelp(int n);

} // namespace velmi::gioco
