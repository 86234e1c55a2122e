#pragma once
// The level map booted headless with stand-in screens for where it leads, a world's progress seeded in
// memory, and the strip's icons read back from the display list.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <optional>
#include <string>
#include <vector>

#include "core/globali.h"
#include "core/regole.h"
#include "core/schermate.h"
#include "screens/livelli.h"
#include "tests/harness/game_harness.h"

namespace velmi::test {

inline const std::string kIndietro = "image/navigazione/navigazione_indietro.png";
inline const std::string kShop = "image/navigazione/navigazione_shop.png";
// A height between the two rows of icons (and below the upper row's stars): only the background is there.
inline constexpr double kTraIFilari = 375;

// Where the map led: the screen, the level and the dialogue it was opened with.
struct Arrivo {
    std::string schermata;
    int mondo = 0, livello = 0, dialogo = 0;
};

class Arrivi : public Schermata {
  public:
    Arrivi(std::string nome, std::vector<Arrivo>* arrivi) : nome_(std::move(nome)), arrivi_(arrivi) {}
    void creaPage() override { arrivi_->push_back({nome_, G.mondoAttivo, G.livelloAttivo, G.dialogo}); }
    void destroyAll() override {}

  private:
    std::string nome_;
    std::vector<Arrivo>* arrivi_;
};

struct Icona {
    std::string immagine;
    double x = 0, y = 0;
    bool ascolta = false;
    std::string numero;          // the digits drawn on it, "" for none
    double alfaNumero = 0;       // how strongly they show
    int stelle = -1, accese = 0; // stars shown (-1 for none) and how many are lit
};

inline HarnessOptions inglese() {
    HarnessOptions o;
    o.lang = "en";
    return o;
}

class Mappa : public ::testing::Test {
  public:
    explicit Mappa(HarnessOptions o = inglese()) : h(std::move(o)) {
        for (const char* nome : {"dialoghi", "minigame", "gioco", "mondi", "shop"})
            registraSchermata(nome,
                              [this, n = std::string(nome)] { return std::make_unique<Arrivi>(n, &arrivi); });
        registraSchermata("livelli", creaLivelli);
        h.advance(100);
    }
    ~Mappa() override { EXPECT_EQ(h.contractErrors(), 0); }

    // Levels 1..n of world w hold `stelle` stars each, the rest none.
    static void semina(int w, int n, int stelle = 1) {
        for (int l = 1; l <= kLivelli; ++l)
            G.livelliStelle[w][l] = l <= n ? stelle : 0;
    }

    void apri(int mondo) {
        aggiornaMondi();
        G.mondoAttivo = mondo;
        cambioSchermata("livelli");
        h.advance(1400);
        ASSERT_EQ(schermataAttuale(), "livelli");
        h.advance(400); // the curtain lifts
        h.state();      // forget the events so far
    }

    double leftX() { return h.runtime().metrics().leftX; }
    double rightX() { return h.runtime().metrics().rightX; }
    double larghezza() { return h.runtime().metrics().displayWidth; }

    // The twenty icons in level order, each with what is drawn on it.
    std::vector<Icona> icone() {
        const auto oggetti = h.objects();
        std::vector<Icona> out;
        for (const auto& o : oggetti) {
            const std::string img = o["image"];
            if (!img.starts_with("image/livelli/livelli_") || img.find("stella") != std::string::npos ||
                img.find("titolo") != std::string::npos || img.find("sentiero") != std::string::npos ||
                img.find("prossimo") != std::string::npos)
                continue;
            Icona i;
            i.immagine = img;
            i.x = o["x"];
            i.y = o["y"];
            // The picture sits in the part that pulses, inside the icon's group that listens.
            for (int padre = o["parent"]; padre != 0 && !i.ascolta;) {
                int nonno = 0;
                for (const auto& p : oggetti)
                    if (p["id"] == padre) {
                        i.ascolta = p["touch"];
                        nonno = p["parent"];
                    }
                padre = nonno;
            }
            out.push_back(i);
        }
        std::sort(out.begin(), out.end(), [](const Icona& a, const Icona& b) { return a.x < b.x; });
        for (auto& i : out) {
            std::vector<std::pair<double, char>> cifre;
            for (const auto& o : oggetti) {
                const std::string img = o["image"];
                const double x = o["x"], y = o["y"];
                if (img.starts_with("image/numeri/bianchi_livelli/") && std::abs(y - i.y) < 5 &&
                    std::abs(x - i.x) < 40) {
                    cifre.push_back({x, img[img.size() - 5]});
                    i.alfaNumero = o["alpha"];
                }
                if (img.find("livelli_stella") != std::string::npos && std::abs(y - (i.y + 60)) < 1 &&
                    std::abs(x - i.x) < 40) {
                    i.stelle = std::max(i.stelle, 0) + 1;
                    i.accese += img.ends_with("0002.png");
                }
            }
            std::sort(cifre.begin(), cifre.end());
            for (const auto& c : cifre)
                i.numero += c.second;
        }
        return out;
    }
    Icona icona(int i) { return icone().at(static_cast<std::size_t>(i - 1)); }
    // The strip's offset, from where level 1 stands.
    double offset() { return icona(1).x - (leftX() + 150); }
    // The strip at rest: a frame later it stands where it stood.
    bool aRiposo() {
        const double prima = offset();
        h.advance(1000.0 / 60);
        return std::abs(offset() - prima) < 1e-9;
    }

    using Fase = engine::TouchEvent::Phase;
    // A touch from (x, y) moved in `passi` equal steps of `dx` along x, then lifted where it ended.
    void trascina(double x, double y, double dx, int passi) {
        h.touch(Fase::Began, x, y);
        for (int k = 1; k <= passi; ++k)
            h.touch(Fase::Moved, x + k * dx, y);
        h.touch(Fase::Ended, x + passi * dx, y);
    }
    // A fling to the left that carries level i into view, left to glide to its end.
    void portaInVista(int i) {
        if (icona(i).x < rightX() - 60) return;
        trascina(leftX() + 700, kTraIFilari, -60, 8);
        h.advance(1500);
    }

    GameHarness h;
    std::vector<Arrivo> arrivi;
};

} // namespace velmi::test
