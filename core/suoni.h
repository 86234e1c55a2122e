#pragma once
// The sound effects by name. Each keeps its number: the number names the effect in the automation's report of
// what was played, and the effects of one kind in a row (the thaws, the praise, the stars) are numbered in a
// row.
namespace velmi {

enum class Suono : int {
    Acquisto = 2,      // OK in the shop's buy pop-up
    Click = 3,         // the standard button click
    DialogoAvanti = 4, // the next line of a dialogue or of the ending
    Bomba1 = 6,        // the explosions of bomb 1, bomb 2 and the colour bomb, bomb 3
    Bomba2 = 7,
    Bomba3 = 8,
    OggettoUsato = 10,   // an object used from a slot; the minigame's dirt blast
    RocceDistrutte = 11, // objects 1 to 3
    PassaLivello = 12,   // the results of a passed level
    Sciolta1 = 13,       // objects 4, 5 and 6 thaw
    Sciolta2 = 14,
    Sciolta3 = 15,
    Selezione = 16,          // the minigame's tap
    Bolle = 17,              // the bubbles of a screen switch
    Crediti = 18,            // the credits panel unfolds
    UscitaAcqua = 20,        // the title screen's opening
    CambioPagina = 22,       // the shop slides between its pages
    Vendita = 23,            // OK in the shop's sell pop-up
    ApparizioneOggetti = 24, // the shop's opening speech balloon
    PlinCorto = 30,          // a released chain of 3 to 5, 6 to 10, more than 10 pieces
    PlinMedio = 31,
    PlinLungo = 32,
    Lode1 = 41, // the level's praise at 6, 10 and 15, each chime higher
    Lode2 = 42,
    Lode3 = 43,
    Mille = 44,   // the 1000-point banner
    Stella1 = 45, // the results' stars one by one, each a step higher
    Stella2 = 46,
    Stella3 = 47,
};

// The effect k places after `primo` in its row (Lode1 + 2 is Lode3).
constexpr Suono operator+(Suono primo, int k) {
    return static_cast<Suono>(static_cast<int>(primo) + k);
}

constexpr int numero(Suono s) {
    return static_cast<int>(s);
}

} // namespace velmi
