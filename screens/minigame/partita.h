#pragma once
// One game of the bonus minigame, shared by the files of the screen: set-up and teardown, the falling things
// and the basket, the score and the clock, the pause. One state lives for the run (`minigame::partita()`):
// `creaPage` fills it and `destroyAll` empties it, so a late callback of a torn-down game finds nothing to
// do.
#include <memory>
#include <vector>

#include "engine/display.h"
#include "engine/physics.h"
#include "engine/runtime.h"
#include "toolkit/ambito.h"

namespace velmi::minigame {

enum TipoOggetto : int { kBolla = 1, kSporco = 2 };

inline constexpr int kSecondi = 120;
inline constexpr double kYCesto = 520;
// Consecutive frames a dirt may spend in the basket's zone before it blows up the field (2.5 s).
inline constexpr int kLimiteSporco = 150;
// From this many frames in the zone (1 s) a dirt warns of its blast.
inline constexpr int kInizioAvviso = 60;
inline constexpr int kPagineHelp = 3;

// One falling bubble or dirt: its picture carries its body.
struct Oggetto {
    std::shared_ptr<engine::Image> immagine;
    engine::BodyPtr corpo;
    int tipo = kBolla;
    bool usato = false;  // scored by a release
    bool xPunti = false; // was in the basket's zone at a release
    int cHit = 0;        // consecutive frames of a dirt in the zone

    double x() const { return immagine ? immagine->x : 0; }
    double y() const { return immagine ? immagine->y : 0; }
};
using OggettoPtr = std::shared_ptr<Oggetto>;

struct StatoMinigame {
    int secondi = kSecondi; // left on the clock
    int punti = 0;
    std::vector<OggettoPtr> oggetti; // oldest first
    double tilt = 0;                 // the last y gravity reading of the device held in landscape
    bool finito = false;             // the time is up
    bool sospeso = false;            // paused by a pop-up, also once its yes has cleared G.inpausa
    int paginaHelp = 1;

    std::unique_ptr<engine::PhysicsWorld> fisica;
    engine::BodyPtr cesto, muroSx, muroDx;

    // Display, bottom to top: backdrop and shell, the field (basket, falling things, basket front,
    // explosions), floating points, the HUD, the pop-ups.
    std::shared_ptr<engine::Group> schermo, campo, punteggi, hud, popUp;
    std::shared_ptr<engine::Image> sfondo, conchiglia, cestoRetro, cestoFronte;
    std::shared_ptr<engine::Image> boxTempo, boxPunti, tastoPausa, iconaMondo;
    std::shared_ptr<engine::Group> orologio, numeroPunti;

    // Timers and handlers (0: none), all started through the scope, which the teardown closes.
    engine::TimerId timerTempo = 0, timerCaduta = 0;
    engine::ListenerId ascoltoFrame = 0;
    Ambito ambito;
};

// The game on show (or the last one, once torn down).
StatoMinigame& partita();

// allestimento.cpp: the screen, its set-up and teardown.
void allestisciPartita(StatoMinigame& s);
void rimuoviTutto(StatoMinigame& s);
// The world icon of the top right corner for world w: 1..6, 7..12 once the world is Tidora, 1 in world 7.
int numeroIconaMondo(int mondo);

// caduta.cpp: the falling things and the basket.
// The spawn tick: a dirt one time in four, else a bubble, above the screen at a random x.
OggettoPtr nuovaCaduta(StatoMinigame& s);
OggettoPtr creaOggetto(StatoMinigame& s, int tipo, double x, double y);
// The per-frame step: the basket within the screen and moving with the tilt, dirt counted in the zone and
// blowing up, things below the screen taken off.
void passoFrame(StatoMinigame& s);
void avviaFrame(StatoMinigame& s);
void fermaFrame(StatoMinigame& s);
void setVelocity(StatoMinigame& s, double vx);
// avviso.cpp: dirt nearing its blast blushes and throbs; run every frame after the counts.
void avvisaSporco(StatoMinigame& s);
// Puts the basket's front on the basket: every frame, and again after the physics step has moved it.
void seguiCesto(StatoMinigame& s);
// Whether (x, y) lies in the basket's zone: under 200 across and 300 up or down from its centre.
bool nellaZona(const StatoMinigame& s, double x, double y);
void rimuoviOggetto(StatoMinigame& s, OggettoPtr o);
void esplosioneCancella(StatoMinigame& s, double x, double y);

// punteggio.cpp: the release, the points, the clock and the end.
// The screen-wide touch: a began touch away from the top left corner empties the basket.
void toccoSchermo(StatoMinigame& s, const engine::TouchEvent& e);
// Empties the basket and scores the bubbles caught; the points given (0 when none).
int svuotaCesto(StatoMinigame& s);
// 10 for one bubble, 30 for two, 60 for three: 10 x (1 + ... + n).
int puntiBolle(int n);
void creaPunti(StatoMinigame& s, int punti, double x, double y);
void disegnaPunti(StatoMinigame& s);
void visualTempo(StatoMinigame& s);
void aggiornaTempo(StatoMinigame& s);

// pausa.cpp: the pause button, the pause pop-up and help, the app's suspension.
void armaTastoPausa(StatoMinigame& s);
void sospendiGioco(StatoMinigame& s);
void riprendiGioco(StatoMinigame& s);
void creaPopUpPausa(StatoMinigame& s);
void cancellaPopUpPausa(StatoMinigame& s);
void vuoiuscire(StatoMinigame& s);
void vuoiricominciare(StatoMinigame& s);
void cancellaMiniPopConferma(StatoMinigame& s);
void restartLivello(StatoMinigame& s);
void continua(StatoMinigame& s);
void apriHelp(StatoMinigame& s);
void apriPaginaHelp(StatoMinigame& s, int n);
// The suspend hook: opens the pause pop-up unless a pop-up is already up or the game is over.
void apriPopUpPausa(StatoMinigame& s);
bool popUpPausaAperto();
bool helpAperto();
int confermaAperta();
void rimuoviPausa(StatoMinigame& s);

} // namespace velmi::minigame
