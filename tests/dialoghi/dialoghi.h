#pragma once
// A headless game with the dialogue screen registered and stand-ins for the screens a dialogue leads to, and
// what a player sees of a line: the two portraits, the name tag, the words in the box.
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "core/globali.h"
#include "core/schermate.h"
#include "screens/dialoghi.h"
#include "tests/harness/game_harness.h"

namespace velmi::test {

inline constexpr const char* kBox = "image/dialogo/dialogo_box0001.png";
inline constexpr const char* kFreccia = "image/dialogo/dialogo_continua.png";
inline constexpr double kCambio = 1400; // a switch replaces the screen 1300 ms after it is asked for

// What a screen after the dialogue saw when it opened.
struct Arrivo {
    std::string schermata;
    int mondo = 0, livello = 0, punteggio = 0;
};

class SchermataProva : public Schermata {
  public:
    SchermataProva(std::string nome, std::vector<Arrivo>* arrivi) : nome_(std::move(nome)), arrivi_(arrivi) {}
    void creaPage() override { arrivi_->push_back({nome_, G.mondoAttivo, G.livelloAttivo, G.punteggio}); }
    void destroyAll() override {}

  private:
    std::string nome_;
    std::vector<Arrivo>* arrivi_;
};

// What is on screen of one step.
struct Scena {
    int sinistra = 0, destra = 0;           // portrait numbers, 0 for none
    std::string voltoSinistra, voltoDestra; // the face each shows ("_felice", ...), "" for the everyday one
    bool chiusiSinistra = false, chiusiDestra = false; // eyes shut in a blink
    bool destraSpecchiata = false;
    int targhetta = 0; // the name tag's number, 0 for none
    std::string testo; // the lines of the box joined by spaces
    bool freccia = false;
    bool nuvolaADestra = false;
};

class Dialogo {
  public:
    // With `standIn`, the level and the results are stand-ins that note their arrival.
    explicit Dialogo(HarnessOptions opzioni = {}, bool standIn = true);
    ~Dialogo();

    GameHarness h;
    std::vector<Arrivo> arrivi;

    // Opens dialogue `n` of world `w` before (or after) level `livello` and waits for the curtain to lift.
    void apri(int w, int n, int livello);
    Scena scena();
    // Taps the middle of the text box.
    void toccaBox();
    // The alpha of the left portrait, or nullopt when there is none.
    std::optional<double> alfaSinistra();
    // Sounds played since the last call.
    std::vector<int> suoni();
};

} // namespace velmi::test
