#pragma once
// Sound effects by name and the three music loops (1 menu, 2 game, 3 boss) on channels 9, 10 and 11, of
// which one is audible at a time. The loops play for the whole run; only their volumes change.
#include <string>

#include "core/suoni.h"

namespace velmi {

// The file of effect n under the assets folder ("audio/click.mp3" for 3), "" for a number no one plays.
std::string fileEffetto(int n);
inline constexpr int kCanaleMusica[4] = {0, 9, 10, 11}; // by track 1..3

// Plays the effect once, on any free channel, when effects are on.
void playAudio(Suono effetto);

// Fades the current track out and track k in (when music is on), 300 ms each.
void cambiaMusica(int k);

// The two switches: exactly "false" in "datiAudioFX.txt" / "datiAudioM.txt" turns them off.
void readAudioDati();
// Writes both switches and applies the music switch at once: the current track up within 1 ms, or all three
// tracks faded to silence (they keep playing).
void saveAudioDati();

// Loads every effect and the three tracks, starts the tracks looping at volume 0 and fades the menu track in.
void avviaAudio();

// Around the level's short video: every sound stops, then the three loops start again from their beginnings
// and the current track fades back in.
void fermaTuttoAudio();
void riavviaMusica();

} // namespace velmi
