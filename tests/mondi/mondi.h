#pragma once
// The world map driven the way a player does: the game booted headless with a seeded progress, the map
// opened through the screen switch, worlds found by their pictures, and the screens it leads to standing in
// as plain stages that note their arrival.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "core/globali.h"
#include "core/regole.h"
#include "core/schermate.h"
#include "engine/files.h"
#include "engine/options.h"
#include "screens/mondi/aggancio.h"
#include "screens/mondi/mondi.h"
#include "tests/harness/game_harness.h"

namespace velmi::test::mondi {

namespace fs = std::filesystem;

inline const std::string kCartella = "image/mondi/";
inline const std::string kPop = "image/mondi/mondi_pop.png";
inline const std::string kVideo = "image/mondi/mondi_ico_video.png";
inline const std::string kLucchetto = "image/mondi/mondi_lucchetti0002.png";
inline const std::string kIndietro = "image/navigazione/navigazione_indietro.png";
inline const std::string kShop = "image/navigazione/navigazione_shop.png";

inline std::string immagineMondo(int n) {
    return kCartella + "mondi_image_000" + std::to_string(n) + ".png";
}

inline std::string cifra(const std::string& set, char c) {
    return "image/numeri/" + set + "/numero_000" + std::string(1, c) + ".png";
}

// A screen of the game that the map opens, standing in with nothing on it.
class Arrivo : public Schermata {
  public:
    Arrivo(std::string nome, std::vector<std::string>* arrivi, std::function<void()> all_arrivo)
        : nome_(std::move(nome)), arrivi_(arrivi), allArrivo_(std::move(all_arrivo)) {}
    void creaPage() override {
        arrivi_->push_back(nome_);
        if (allArrivo_) allArrivo_();
    }
    void destroyAll() override {}

  private:
    std::string nome_;
    std::vector<std::string>* arrivi_;
    std::function<void()> allArrivo_;
};

// Stars per world (20 levels each, filled from level 1 with up to 3 stars a level).
using Stelle = std::array<int, 7>;

class Mappa : public ::testing::Test {
  protected:
    explicit Mappa(HarnessOptions o = {}) : h(std::move(o)) {
        registraSchermata("mondi", creaMondi);
        for (const char* nome : {"livelli", "myhome", "shop"})
            registraSchermata(nome, [this, n = std::string(nome)] {
                return std::make_unique<Arrivo>(n, &arrivi, [this, n] {
                    if (n == "livelli" && allArrivoLivelli) allArrivoLivelli();
                });
            });
        h.advance(100);
    }
    ~Mappa() override { EXPECT_EQ(h.contractErrors(), 0); }

    static HarnessOptions lingua(const std::string& l, int w = 1280, int hh = 720) {
        HarnessOptions o;
        o.lang = l;
        o.width = w;
        o.height = hh;
        return o;
    }

    // The progress of a profile whose worlds hold these stars; the derived state follows from them.
    void semina(const Stelle& stelle) {
        for (int w = 1; w <= kMondi; ++w) {
            int resto = stelle[static_cast<std::size_t>(w - 1)];
            for (int l = 1; l <= kLivelli; ++l) {
                G.livelliStelle[w][l] = std::min(resto, 3);
                resto -= G.livelliStelle[w][l];
            }
        }
        aggiornaMondi();
    }

    // Opens the map through the switch and waits for the curtain to lift.
    void apri() {
        cambioSchermata("mondi");
        h.advance(1400);
        ASSERT_EQ(schermataAttuale(), "mondi");
        h.advance(600);
        arrivi.clear();
        h.state(); // forget the events so far
    }

    // Where world i's centre stands on screen with the strip at `offset`.
    double xMondo(int i, double offset = 0) const {
        return G.middleX + (i - 1) * velmi::mondi::passoMondi() + offset;
    }
    static constexpr double kYMondo = 280; // on the world picture

    // The strip's offset, read from world 1's picture or lock.
    double offset() {
        for (const auto& o : h.objects()) {
            const std::string img = o["image"];
            if (img == immagineMondo(1)) return o["x"].get<double>() - G.middleX;
        }
        ADD_FAILURE() << "world 1 is not on screen";
        return 0;
    }

    // A finger that moves from x0 to x1 in steps of `passo` px a frame, then lifts; a finger that rests
    // before it lifts leaves no speed to glide on.
    void trascina(double x0, double x1, double passo, bool ferma = false, double y = kYMondo) {
        h.touch(engine::TouchEvent::Began, x0, y);
        const double verso = x1 > x0 ? 1 : -1;
        double x = x0;
        while (std::abs(x1 - x) > 1e-9) {
            x += verso * std::min(passo, std::abs(x1 - x));
            h.touch(engine::TouchEvent::Moved, x, y);
        }
        if (ferma) h.touch(engine::TouchEvent::Moved, x, y);
        h.touch(engine::TouchEvent::Ended, x, y);
    }

    // Lets frames run on the simulated clock while the network answers in real time.
    template <class Fatto> bool aspetta(Fatto fatto, double maxMs = 20000) {
        const auto fine = std::chrono::steady_clock::now() + std::chrono::milliseconds(int(maxMs));
        while (!fatto()) {
            if (std::chrono::steady_clock::now() > fine) return false;
            h.advance(1000.0 / 60);
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        return true;
    }

    void indirizzoServer(const std::string& base) {
        auto o = engine::options();
        o.contentServer = base;
        engine::setOptions(o);
    }

    // Headless, a frame waits for the network to report, so a server that holds its answer would hold the
    // frame: a test that looks at the map meanwhile lets the network run in real time, as in a window.
    void reteInTempoReale() {
        auto o = engine::options();
        o.networkInRealTime = true;
        engine::setOptions(o);
    }

    bool visibile(const std::string& img) { return h.findImage(img).has_value(); }
    int quanti(const std::string& img) {
        int n = 0;
        for (const auto& o : h.findImages(img))
            n += o["visible"].get<bool>();
        return n;
    }

    GameHarness h;
    std::vector<std::string> arrivi;
    std::function<void()> allArrivoLivelli;
};

} // namespace velmi::test::mondi
