#pragma once
// The state of one level of `gioco`, shared by the files of the screen: set-up, pieces, chain, specials,
// objects, scoring and pause. One instance lives in the screen module for the whole run; `creaPage` resets it
// and `rimuoviTutto` empties it again.
#include <memory>
#include <vector>

#include "core/globali.h"
#include "core/uno.h"
#include "engine/display.h"
#include "engine/physics.h"
#include "engine/runtime.h"
#include "toolkit/ambito.h"

namespace velmi::gioco {

// Kinds of piece (`tipo`), which are also the frames of a piece's picture.
enum TipoPezzo : int {
    kNormale = 1,
    kFisso = 2,
    kGhiacciato = 3,
    kBomba1 = 4,
    kBomba2 = 5,
    kBomba3 = 6,
    kBombaColore = 7,
    kMulticolore = 8,
    kPallaMagica = 9,
    kRoccia = 10,
    kTesoro = 11,
    kMarcato = 12,
};

// Shape codes (`lati`): 0 circle, 3..6 the polygons, and two codes that are not shapes.
inline constexpr int kJolly = 10;            // links with every shape
inline constexpr int kNonSelezionabile = 11; // never joins a chain

// One piece on the field. The group sits in the pieces layer and carries the body; its position is the
// piece's centre.
struct Pezzo {
    std::shared_ptr<engine::Group> gruppo;
    engine::BodyPtr corpo;
    std::shared_ptr<engine::Image> oggetto;  // the twelve-frame picture, held at frame `tipo`
    std::shared_ptr<engine::Image> bagliore; // the glow, visible only while selected
    int lati = 0;
    int tipo = kNormale;
    int latiCreazione = 0; // the shape code the picture was made with (frames 1-7 and 12 show it)
    bool selezionato = false;
    double oldy = -1000; // overflow watch
    int tFine = 0;

    double x() const { return gruppo ? gruppo->x : 0; }
    double y() const { return gruppo ? gruppo->y : 0; }
    // Off the field: taken off by a chain or an explosion, or torn down with the level.
    bool rimosso() const { return !gruppo || gruppo->isRemoved(); }
};
using PezzoPtr = std::shared_ptr<Pezzo>;

// A chain link between chain pieces k and k + 1.
struct Fulmine {
    std::shared_ptr<engine::Image> immagine;
    PezzoPtr da, a;
};

// What the world and level decide before anything is built.
struct ParametriMondo {
    int intervalloCaduta = 1600; // ms between spawn ticks
    double moltiplicatore = 3;   // applied to every score gain
    int forme = 2;               // the first `forme` entries of 0, 3, 4, 5, 6 are in play
    int layoutFissi = 0;         // a fixed-piece layout is drawn from 1..layoutFissi (0: none)
};

struct StatoLivello {
    // World and look.
    ParametriMondo parametri;
    std::vector<int> formeInGioco; // shape codes a new piece is drawn from
    int look = 1;                  // 1..6 of an ordinary level; level 20 uses 7 for its frames
    bool livelloBoss = false;      // level 20

    // The container: the walls' x (a, b), the floor and walls, the physics world.
    double a = 0, b = 1190;
    std::unique_ptr<engine::PhysicsWorld> fisica;
    engine::BodyPtr pavimento, muroSx, muroDx;

    // The field.
    std::vector<PezzoPtr> pezzi;  // oldest first
    std::vector<PezzoPtr> catena; // in the order they joined
    std::vector<Fulmine> fulmini; // link k joins catena[k] and catena[k + 1]
    int latiCatena = kJolly;
    int forzaSpinta = 0; // links of the last released chain, at most 10
    int contaCadute = 0; // spawn ticks that ran

    // Object effects that count down on the effect clock.
    int secondiStopCaduta = 0;
    int secondiMulticolore = 0;

    // Score, clock and level end (the score itself is G.punteggio).
    int tempoRimasto = 120;
    int statoVideo = 0;       // 1 once the 1000-point moment came
    int stelleMostrate = -1;  // stars the HUD shows now
    bool campoPieno = false;  // the overflow end started
    bool finito = false;      // vaiAlFinale ran
    bool inDrenaggio = false; // floor moved away, waiting for the end

    // Pause and help.
    int paginaHelp = 1;
    bool pausaAperta = false; // the level stands still under the pause pop-up or help, even after a yes
                              // has cleared inpausa for the switch: the field, the slots and an armed
                              // object ignore the player

    // Objects and slots: the armed object (0 none) and the slot it came from.
    int oggettoArmato = 0;
    int slotArmato = 0;
    engine::TimerId timerPlin = 0; // the sparkles of the armed object

    // Timers and handlers (0: none), all started through the scope, which the teardown closes.
    engine::TimerId timerCaduta = 0, timerRovescia = 0, timerCadutaGuidata = 0, timerDrenaggio = 0;
    engine::ListenerId ascoltoTocco = 0, ascoltoFrame = 0;
    Ambito ambito;

    // Display, bottom to top: backdrop, pieces layer, HUD, vignette, flash layers and pop-ups.
    std::shared_ptr<engine::Group> schermo; // the screen's root group, under core's layers
    std::shared_ptr<engine::Image> sfondo;
    std::shared_ptr<engine::Group> campo; // pieces, explosions and chain links; stays at the origin
    std::shared_ptr<engine::Group> hud;
    std::shared_ptr<engine::Image> corniceSx, corniceDx, bambolina, boxLivello, etichettaPunti, tastoPausa;
    std::shared_ptr<engine::Group> numeroLivello, numeroPunti, orologio;
    Uno<std::shared_ptr<engine::Image>, 3> stelle;
    Uno<std::shared_ptr<engine::Image>, kSlot> slot; // slot frames
    Uno<engine::ObjectPtr, kSlot> iconeSlot;         // the object shown in each slot
    std::shared_ptr<engine::Image> vignetta;
    std::shared_ptr<engine::Image> fulmineFuori;     // parked off screen so its pictures are loaded
    std::shared_ptr<engine::Image> rossoFadeAttacco; // the boss attack's red glow at the edges
    std::shared_ptr<engine::Rect> biancoFadeFine;
    std::shared_ptr<engine::Group> popUp; // pause pop-up, confirmations and help

    // Where the HUD column stands (centre x) and the positions the other files place things at.
    double xHud = 0;
    double yPunti = 0, yOrologio = 0;
};

} // namespace velmi::gioco
