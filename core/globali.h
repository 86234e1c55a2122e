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

// The state comes in groups, each a struct of its own, so that a group is put back to its defaults in one
// assignment (`static_cast<Avanzamento&>(G) = {}`) and every member keeps its plain name (`G.mondoAttivo`).

// Display metrics of the visible part of the 1190 x 640 content area, and the size factor of the pieces.
struct Metriche {
    double displayWidth = 1190, displayHeight = 640;
    double middleX = 595, middleY = 320;
    double leftX = 0, rightX = 1190, topY = 0, bottomY = 640;
    double zoomOggetti = 1;
};

struct Dispositivo {
    std::string model;
    std::string lingua = "en";
    std::string font = "EB Garamond";
    int orientation = 1; // 1 landscapeRight, -1 the other landscape
};

// Where the player is on the road of the levels, and the one input lock, which only bloccaInput and
// sbloccaInput set.
struct Percorso {
    bool inpausa = false;
    int mondoAttivo = 0;
    int livelloAttivo = 0;
    int dialogo = 1; // 1 before level 1, 2 before level 20, 3 after level 20 is won
    int punteggio = 0;
    int punteggioRaggiunto = 0; // what the last level reached, also when it handed 0 on below 1000
    bool partitaVeloce = false;
    bool inizializzato = false;
    bool online = false;
};

struct Colori {
    Colore coloreTesto{2, 106, 176};
    Colore coloreSfondo{248, 182, 227};
    Uno<Colore, kMondi> coloreSfondoVelmi = tabellaColoriMondi();
};

// Profiles: the three slots and the active one.
struct Profili {
    Uno<SlotProfilo, kProfili> blocco;
    int bloccoAttuale = 1;
    std::string nome;
    // The profile whose file the progress in memory was read from, or was first written as (0: none yet). No
    // other profile's file is ever written over with it.
    int progressoDi = 0;
};

// The progress of the active profile that a new profile starts afresh: the stored part, and the world state
// derived from it (never saved).
struct Avanzamento {
    TabellaLivelli livelliStelle;
    TabellaLivelli livelliPunti;
    Uno<int, kSlot> oggettiShop = slotIniziali(); // -1 locked, 0 empty, 1..16 an object
    int puntiMagia = 500;
    int puntiStella = 0;
    Uno<bool, kMondi> mondiAttivi = mondiIniziali();
    Uno<bool, kMondi - 1> tidora;
    Uno<int, kMondi> livelliFiniti;
};

// The badges, which a new profile takes over from the one that was active: the stored counters and the
// flags derived from them.
struct Traguardi {
    Uno<int, kContatori> badgeDati; // 1..30 badge counters, 31..46 objects bought once
    Uno<bool, kBadge> badge;
};

// What the stars of the introducing levels have unlocked for the shop and the treasure.
struct Sblocchi {
    bool bomba1 = false, palleRoccia = false, tesoro = false, bomba2 = false;
    bool pallaMulticolore = false, bombaColore = false, palleGhiacciate = false, bomba3 = false;
};

// The fixed tables: each level's look, the shop's prices.
struct Tabelle {
    TabellaLivelli livelliTipo = tabellaLivelliTipo(); // 1..6 ordinary look, 9 bonus, 10 boss
    Uno<int, kSlot> prezziSlot = tabellaPrezziSlot();
    Uno<int, kOggetti> prezziOggetti = tabellaPrezziOggetti();
};

// Sound switches and the current music track (1 menu, 2 game, 3 boss).
struct Audio {
    bool audioEffetti = true;
    bool audioMusica = true;
    int doveMusica = 1;
};

struct Globali : Metriche,
                 Dispositivo,
                 Percorso,
                 Colori,
                 Profili,
                 Avanzamento,
                 Traguardi,
                 Sblocchi,
                 Tabelle,
                 Audio {};

extern Globali G;

// The input lock: while it is set, touches on the screens do nothing (a pop-up or a pause holds it).
inline void bloccaInput() {
    G.inpausa = true;
}
inline void sbloccaInput() {
    G.inpausa = false;
}

} // namespace velmi
