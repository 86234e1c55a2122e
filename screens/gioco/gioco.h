#pragma once
// The level screen `gioco`: one level of world G.mondoAttivo, level G.livelloAttivo. The screen is several
// files sharing the one level state of stato.h; the functions below are what they offer one another, grouped
// by the file that holds them.
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "core/schermate.h"
#include "engine/display.h"
#include "screens/gioco/stato.h"

namespace velmi {

// The screen module, registered as "gioco".
std::unique_ptr<Schermata> creaGioco();

namespace gioco {

// The state of the level on show (or of the last one, once torn down). Tests and the other files of the
// screen reach it here.
StatoLivello& livello();

// gioco.cpp: stopping and tearing down.
// Pauses the physics, the spawn timer and the clock, and removes the pause button's, the field's touch and
// the per-frame listeners.
void stopTutto(StatoLivello& s);
// Cancels the screen's tween groups, stops everything and removes every object of the level.
void rimuoviTutto(StatoLivello& s);
// The per-frame handler: chain links, HUD and vignette to the top, overflow watch. Pausing removes it.
void avviaFrame(StatoLivello& s);
void fermaFrame(StatoLivello& s);
// Brings the HUD and then the vignette back to the top.
void hudInCima(StatoLivello& s);
// Gives the pause button its touch listener: ignored while G.inpausa is set, pressed on the began phase,
// opens the pause pop-up on release. Every resume arms it again.
void armaTastoPausa(StatoLivello& s);

// allestimento.cpp: set-up and difficulty.
ParametriMondo parametriMondo(int mondo, int livello);
// The fixed pieces of a layout 1..12 for the container walls a and b.
std::vector<engine::Vec2> posizioniFisse(int layout, double a, double b);
// Builds the whole level in the order of its set-up.
void allestisciLivello(StatoLivello& s);
void creaFissi(StatoLivello& s, int layout);
PezzoPtr creaFissa(StatoLivello& s, int lati, double x, double y);

// pezzi.cpp: pieces, their bodies and the spawn tick.
// Makes one piece above the container (y = -300, a random x between the walls) and adds it to `pezzi`.
PezzoPtr creaPezzo(StatoLivello& s, int lati, int tipo);
// `quanti` pieces of one kind at once, each of a shape drawn from the shapes in play.
void creaGruppoPalle(StatoLivello& s, int quanti, int tipo);
// The spawn tick.
void nuovaCaduta(StatoLivello& s);
int formaCasuale(const StatoLivello& s);
// Puts back inside any piece the physics pressed through a wall; run on every frame.
void tieniNelContenitore(StatoLivello& s);
// Changes a piece's kind in place (thaw, marking, petrifying): frame, `tipo` and, when given, `lati`.
void cambiaTipo(Pezzo& p, int tipo, int lati = -1);
// Takes a piece off `pezzi` and the screen without any reward (explosions); false when it was already gone.
bool togliPezzo(StatoLivello& s, Pezzo& p);
// The short explosion of a cleared piece, played once at (x, y).
void esplosioneCancella(StatoLivello& s, double x, double y);

// catena.cpp: touch, chain, links, release and push.
// The field's screen-wide touch handler; ignores everything while G.inpausa is set.
bool toccoCampo(StatoLivello& s, const engine::TouchEvent& e);
// Deselects every chain piece and removes the links; the lists are emptied.
void svuotaCatena(StatoLivello& s);
// Takes a cleared chain piece off the field: its reward, its push sensor. The release counts badge counters
// 12 and 27 for the whole chain.
void rimuoviPezzo(StatoLivello& s, const PezzoPtr& p);
void creaSpinta(StatoLivello& s, double x, double y);
// The force a push sensor at (x, y) gives a body at (ox, oy), before the push factor.
engine::Vec2 forzaSensore(double x, double y, double ox, double oy);
// A looping link animation in the pieces layer (fulmine 1 to 6, each twice).
std::shared_ptr<engine::Image> creaAnimazioneFulmine(StatoLivello& s);
// Re-fits every link to where its pieces are now.
void aggiornaFulmini(StatoLivello& s);

// punteggio.cpp: score, stars, clock and the level end.
// n points before the multiplier, rounded up after it.
int puntiConMoltiplicatore(int n, double moltiplicatore);
// Stars the level shows for a score and the stars already stored (strict comparisons).
int stelleInGioco(int punteggio, int stelleSalvate);
void aggiungiPunti(StatoLivello& s, int n);
void aggiornaStelle(StatoLivello& s, int k);
void disegnaPunteggio(StatoLivello& s);
void disegnaOrologio(StatoLivello& s);
void tickOrologio(StatoLivello& s);
void lampeggioFinale(StatoLivello& s);
// Runs on every frame: a piece still in the top band for 121 frames starts the overflow end.
void controlloTroppoPieno(StatoLivello& s);
void fineCampoPieno(StatoLivello& s);
void vaiFinaleFalse(StatoLivello& s);
// Ends the level once; `tempoScaduto` (clock or object 16) does not change what happens.
void vaiAlFinale(StatoLivello& s, bool tempoScaduto);
void avviaVideo1000Punti(StatoLivello& s, const std::string& file);
void trasformaBambola(StatoLivello& s);

// particolari.cpp (special pieces, bombs and boss attacks).
// The kind a newly spawned piece gets: kNormale unless the world and level allow a special.
int regolaSpeciale(const StatoLivello& s);
// Explosion kind 1..4 at (x, y); `lati` is the shape a colour bomb clears.
void exploBomba(StatoLivello& s, double x, double y, int tipoEsplosione, int lati);
void esplosione(StatoLivello& s, double x, double y);
// A frozen piece of a released chain thaws and stays.
void scongela(StatoLivello& s, Pezzo& p);
void premioMagia(StatoLivello& s, double x, double y);
void attaccoBoss(StatoLivello& s);
void scossaKorvak(StatoLivello& s);

// oggetti.cpp (magic objects and slots).
// Draws the six slots from G.oggettiShop, with their touch handlers.
void disegnaSlot(StatoLivello& s);
// The effect clock, every second: object effects counting down.
void tickCadutaGuidata(StatoLivello& s);
void premioTesoro(StatoLivello& s, double x, double y);
// Stops the sparkles and forgets the armed object, at teardown.
void rimuoviOggetti(StatoLivello& s);

// pausa.cpp (pause pop-up, help and confirmations).
void apriPopUpPausa(StatoLivello& s);
// Pause and resume the level (physics, spawn timer, clock, per-frame handler, tweens).
void sospendiGioco(StatoLivello& s);
void riprendiGioco(StatoLivello& s);
// Removes the pop-up, confirmations and help if open, at teardown.
void rimuoviPausa(StatoLivello& s);

} // namespace gioco
} // namespace velmi
