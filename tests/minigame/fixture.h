#pragma once
// A headless game with the bonus minigame on show, the story hub and the results as stand-ins that note
// what they were handed, and the few helpers the minigame tests share.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "core/globali.h"
#include "core/schermate.h"
#include "screens/minigame/minigame.h"
#include "screens/minigame/partita.h"
#include "tests/harness/game_harness.h"

namespace velmi::test {

// A screen opened after the minigame: its name, the score handed over, and when it opened.
struct Arrivo {
    std::string schermata;
    int punteggio = -1;
    double ora = 0;
};

struct Minigioco : ::testing::Test {
    explicit Minigioco(int mondo = 2, int livello = 7, HarnessOptions opzioni = {}, bool finaleVero = false)
        : h(std::move(opzioni)) {
        registraSchermata("minigame", creaMinigame);
        std::vector<std::string> dopo = {"myhome"};
        if (!finaleVero) dopo.push_back("finale");
        for (const std::string& nome : dopo)
            registraSchermata(nome, [this, nome] {
                struct Dopo : Schermata {
                    std::string nome;
                    std::vector<Arrivo>* arrivi;
                    void creaPage() override {
                        arrivi->push_back({nome, G.punteggio, engine::runtime().now()});
                    }
                    void destroyAll() override {}
                };
                auto d = std::make_unique<Dopo>();
                d->nome = nome;
                d->arrivi = &arrivi;
                return d;
            });
        h.advance(100);
        apri(mondo, livello);
    }
    ~Minigioco() override { EXPECT_EQ(h.contractErrors(), 0); }

    void apri(int mondo, int livello) {
        G.mondoAttivo = mondo;
        G.livelloAttivo = livello;
        cambioSchermata("minigame");
        h.advance(1400); // the switch builds the screen 1300 ms after the call
    }

    minigame::StatoMinigame& s() { return minigame::partita(); }
    engine::Runtime& rt() { return h.runtime(); }
    void frames(int n) {
        for (int i = 0; i < n; ++i)
            rt().frame();
    }

    // Nothing new falls; a test lays out its own things.
    void niente() {
        rt().pauseTimer(s().timerCaduta);
        while (!s().oggetti.empty())
            minigame::rimuoviOggetto(s(), s().oggetti.front());
    }
    // A thing resting in the basket, `dx` from its centre.
    minigame::OggettoPtr nelCesto(int tipo, double dx) {
        auto o = minigame::creaOggetto(s(), tipo, s().cestoRetro->x + dx, minigame::kYCesto - 10);
        o->corpo->setAngularVelocity(0);
        return o;
    }
    // A began touch on the field, well away from the pause corner.
    void svuota() {
        h.touch(engine::TouchEvent::Began, G.middleX, 300);
        h.touch(engine::TouchEvent::Ended, G.middleX, 300);
    }
    std::vector<int> suoni() { return h.state()["events"]["sounds"].get<std::vector<int>>(); }
    // The digits an on-screen number is drawn with, left to right ("02_00"), for one digit set.
    std::string cifre(const std::shared_ptr<engine::Group>& numero) {
        std::string testo;
        if (!numero) return testo;
        for (const auto& c : numero->children())
            if (auto img = std::dynamic_pointer_cast<engine::Image>(c)) {
                const std::string p = img->path();
                testo += p[p.size() - 5];
            }
        return testo;
    }

    GameHarness h;
    std::vector<Arrivo> arrivi;
};

} // namespace velmi::test
