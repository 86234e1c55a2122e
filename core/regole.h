#pragma once
// Progression: world totals and opening by stars, the Tidora state, the unlock flags, storing a level result,
// magic points, and the thirty badges with their counters. Every change of stored progress is saved at once.

namespace velmi {

// Counter i earns badge i once it reaches this (i = 1..30).
int sogliaBadge(int i);

int calcolaStelleMondo(int w);  // stars of world w's 20 levels
int calcolaMancanti(int w);     // stars of worlds 1..w-1
int calcolaPercentule(int w);   // world w's stars out of 60, in whole percent
int calcolaLivelliMondo(int w); // levels of world w holding a star
bool controllaTidora(int w);    // world w holds 20 stars or more

// World 1-6 opens once the worlds before it hold (w-1) x 20 stars; world 7 once every world 1-6 is Tidora.
// Finding world 2-6 open counts counter 8 and world 7 counter 23, at every evaluation, and saves.
bool mondoAttivoFC(int w);

// Recomputes `tidora`, `mondiAttivi`, `livelliFiniti` and `puntiStella` from the stars.
void aggiornaMondi();

// Recomputes the eight unlock flags from the stars of the levels that introduce them.
void controllaAbilitazioni();

// Keeps a level result only when it brings more stars and a higher score than the stored one, counts a world
// newly reaching Tidora, recomputes the worlds and saves.
void salvaDatiFineGioco(int w, int l, int punti, int stelle);

void aggiornaPuntiMagia(int k);

// Adds k to counter i (0 only re-evaluates), marks badge i earned at its threshold, saves.
void aggiornaBadge(int i, int k);

// Marks object o as bought once; the whole collection of sixteen counts for badge 13 on every later purchase.
void controlla16Shop(int o);

} // namespace velmi
