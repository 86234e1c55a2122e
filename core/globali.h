#pragma once
// The shared game state: one struct, one instance `G`, every member under the name the rest of the game uses.
// Start-up puts a fresh `Globali{}` in place, so the default member values below are the state of a new run.
#include <string>

#include "core/uno.h"
#include "engine/display.h"

namespace velmi {

// A colour as the game writes it: red, green, blue on the 0-255 scale, the same as the display's.
using Colore = engine::Color;

// One of the three profile slots: the nickname as typed ("" for none) and its state.
struct SlotProfilo {
    std::string nome;
    int stato = 1; // 1 empty, 2 stored, 3 active
    friend bool operator==(const SlotProfilo&, const SlotProfilo&) = default;
};

inline constexpr int kMondi = 7;
inline constexpr int kLivelli = 20;
inline constexpr int kSlot = 6;
inline constexpr int kContatori = 46;
inline constexpr int kBadge = 30;
inline constexpr int kOggetti = 16;
inline constexpr int kProfili = 3;

using TabellaLivelli = Uno<Uno<int, kLivelli>, kMondi>;

// The fixed tables the defaults are built from (their values live in core/globali.cpp).
TabellaLivelli tabellaLivelliTipo();
Uno<Colore, kMondi> tabellaColoriMondi();
Uno<int, kSlot> slotIniziali();
Uno<bool, kMondi> mondiIniziali(); // only world 1 open
Uno<int, kSlot> tabellaPrezziSlot();
Uno<int, kOggetti> tabellaPrezziOggetti();

struct Globali {
    // Display metrics of the visible part of the 1190 x 640 content area, and the size factor of the pieces.
    double displayWidth = 1190, displayHeight = 640;
    double middleX = 595, middleY = 320;
    double leftX = 0, rightX = 1190, topY = 0, bottomY = 640;
    double zoomOggetti = 1;

    std::string model;
    std::string lingua = "en";
    std::string font = "EB Garamond";
    int orientation = 1; // 1 landscapeRight, -1 the other landscape

    // Navigation and the one input lock.
    bool inpausa = false;
    int mondoAttivo = 0;
    int livelloAttivo = 0;
    int dialogo = 1; // 1 before level 1, 2 before level 20, 3 after level 20 is won
    int punteggio = 0;
    int punteggioRaggiunto = 0; // what the last level reached, also when it handed 0 on below 1000
    bool partitaVeloce = false;
    bool inizializzato = false;
    bool online = false;

    Colore coloreTesto{2, 106, 176};
    Colore coloreSfondo{248, 182, 227};
    Uno<Colore, kMondi> coloreSfondoVelmi = tabellaColoriMondi();

    // Profiles: the three slots and the active one.
    Uno<SlotProfilo, kProfili> blocco;
    int bloccoAttuale = 1;
    std::string nome;
    // The profile whose file the progress in memory was read from, or was first written as (0: none yet). No
    // other profile's file is ever written over with it.
    int progressoDi = 0;

    // Stored progress of the active profile.
    TabellaLivelli livelliStelle;
    TabellaLivelli livelliPunti;
    Uno<int, kSlot> oggettiShop = slotIniziali(); // -1 locked, 0 empty, 1..16 an object
    Uno<int, kContatori> badgeDati;               // 1..30 badge counters, 31..46 objects bought once
    int puntiMagia = 500;
    int puntiStella = 0;

    // Derived from the stored progress, never saved.
    Uno<bool, kBadge> badge;
    Uno<bool, kMondi> mondiAttivi = mondiIniziali();
    Uno<bool, kMondi - 1> tidora;
    Uno<int, kMondi> livelliFiniti;
    TabellaLivelli livelliTipo = tabellaLivelliTipo(); // 1..6 ordinary look, 9 bonus, 10 boss

    // What the stars of the introducing levels have unlocked for the shop and the treasure.
    bool bomba1 = false, palleRoccia = false, tesoro = false, bomba2 = false;
    bool pallaMulticolore = false, bombaColore = false, palleGhiacciate = false, bomba3 = false;

    // The shop's fixed prices.
    Uno<int, kSlot> prezziSlot = tabellaPrezziSlot();
    Uno<int, kOggetti> prezziOggetti = tabellaPrezziOggetti();

    // Sound switches and the current music track (1 menu, 2 game, 3 boss).
    bool audioEffetti = true;
    bool audioMusica = true;
    int doveMusica = 1;

    // Touch state of the scrolling strips of the level map and the badge gallery.
    bool tastoAttivo = false;
    double velocitaRilascio = 0;
    double xOld = 0;
};

extern Globali G;

} // namespace velmi
