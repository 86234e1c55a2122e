#pragma once
// The badge gallery booted headless with a stand-in story hub, badges earned in memory, and the strip's icons
// and the pop-up read back from the display list.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "core/globali.h"
#include "core/regole.h"
#include "core/schermate.h"
#include "screens/badge.h"
#include "tests/harness/game_harness.h"

namespace velmi::test {

inline const std::string kIndietro = "image/navigazione/navigazione_indietro.png";
inline const std::string kPannello = "image/badge/badge_popup.png";
// A height below both rows of badges: only the background is there.
inline constexpr double kSottoIBadge = 560;
inline constexpr double kTolleranza = 0.01; // the display list gives positions to a thousandth

class HubDiProva : public Schermata {
  public:
    explicit HubDiProva(int* arrivi) : arrivi_(arrivi) {}
    void creaPage() override { ++*arrivi_; }
    void destroyAll() override {}

  private:
    int* arrivi_;
};

inline HarnessOptions opzioniGalleria(const std::string& lingua = "en", int larghezza = 1280,
                                      int altezza = 720) {
    HarnessOptions o;
    o.lang = lingua;
    o.width = larghezza;
    o.height = altezza;
    return o;
}

struct Badge {
    std::string immagine;
    double x = 0, y = 0;
    bool ascolta = false;
};

class Galleria : public ::testing::Test {
  public:
    explicit Galleria(HarnessOptions o = opzioniGalleria()) : h(std::move(o)) {
        registraSchermata("myhome", [this] { return std::make_unique<HubDiProva>(&arriviHub); });
        registraSchermata("badge", creaBadge);
        h.advance(100);
    }
    ~Galleria() override { EXPECT_EQ(h.contractErrors(), 0); }

    // Earns badge i as the game does: its counter at the threshold, then the badge update.
    static void guadagna(int i) {
        G.badgeDati[i] = sogliaBadge(i);
        aggiornaBadge(i, 0);
    }

    void apri() {
        cambioSchermata("badge");
        h.advance(1400);
        ASSERT_EQ(schermataAttuale(), "badge");
        h.advance(400); // the curtain lifts
        h.state();      // forget the events so far
    }

    double leftX() { return h.runtime().metrics().leftX; }
    double rightX() { return h.runtime().metrics().rightX; }

    // The thirty icons of the strip in badge order (the pop-up's large icon is not among them).
    std::vector<Badge> icone() {
        const auto oggetti = h.objects();
        std::map<std::uint64_t, int> perGenitore;
        for (const auto& o : oggetti)
            if (o["image"].get<std::string>().starts_with("image/badge/badge_ico"))
                ++perGenitore[o["parent"]];
        std::vector<Badge> out;
        for (const auto& o : oggetti) {
            if (!o["image"].get<std::string>().starts_with("image/badge/badge_ico") ||
                perGenitore[o["parent"]] != 30)
                continue;
            out.push_back({o["image"], o["x"], o["y"], o["touch"]});
        }
        // Badge k is the k-th from the left.
        std::sort(out.begin(), out.end(), [](const Badge& a, const Badge& b) { return a.x < b.x; });
        return out;
    }
    Badge icona(int k) { return icone().at(static_cast<std::size_t>(k - 1)); }
    double offset() { return icona(1).x - (leftX() + 150); }

    // The pop-up when it shows: its large icon's picture and its texts, top to bottom.
    struct PopUp {
        std::string icona;
        std::vector<std::string> testi;
    };
    std::optional<PopUp> popUp() {
        const auto pannello = h.findImage(kPannello);
        if (!pannello) return std::nullopt;
        PopUp p;
        std::vector<std::pair<double, std::string>> righe;
        for (const auto& o : h.objects()) {
            if (!o["visible"].get<bool>()) continue;
            const std::string img = o["image"];
            if (img.starts_with("image/badge/badge_ico") && o["parent"] == (*pannello)["parent"])
                p.icona = img;
            if (o["kind"] == "text") righe.push_back({o["y"], o["text"]});
        }
        std::sort(righe.begin(), righe.end());
        for (const auto& r : righe)
            p.testi.push_back(r.second);
        return p;
    }

    using Fase = engine::TouchEvent::Phase;
    void trascina(double x, double y, double dx, int passi) {
        h.touch(Fase::Began, x, y);
        for (int k = 1; k <= passi; ++k)
            h.touch(Fase::Moved, x + k * dx, y);
        h.touch(Fase::Ended, x + passi * dx, y);
    }
    // A fling to the left that brings the last badges into view, left to glide to its end.
    void allaFine() {
        trascina(leftX() + 700, kSottoIBadge, -60, 8);
        h.advance(1500);
    }
    // Drags the strip until badge k stands in the middle (or as near as the bounds let it), ending with a
    // step of nothing so that no glide follows.
    void mostra(int k) {
        const double centro = h.runtime().metrics().middleX;
        for (int prova = 0; prova < 5; ++prova) {
            const double dx = std::clamp(centro - icona(k).x, -800.0, 800.0);
            if (std::abs(dx) < 1) return;
            const double x0 = centro - dx / 2;
            h.touch(Fase::Began, x0, kSottoIBadge);
            for (int passo = 1; passo <= 10; ++passo)
                h.touch(Fase::Moved, x0 + dx * passo / 10, kSottoIBadge);
            h.touch(Fase::Moved, x0 + dx, kSottoIBadge);
            h.touch(Fase::Ended, x0 + dx, kSottoIBadge);
            h.advance(50);
        }
    }
    // A tap on badge k (brought into view first), then the 50 ms until its pop-up.
    void tocca(int k) {
        if (icona(k).x < leftX() + 60 || icona(k).x > rightX() - 60) mostra(k);
        const auto b = icona(k);
        h.tap(b.x, b.y);
        h.advance(100);
    }

    GameHarness h;
    int arriviHub = 0;
};

} // namespace velmi::test
