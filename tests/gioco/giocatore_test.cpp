// A greedy player plays whole levels headless: it reads the pieces from the display list, links the longest
// run of touching pieces of one shape it can find, and checks every score step against 5n(n+1)/2 times the
// world's multiplier, then the level's end and what the results screen is handed.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "core/archivio.h"
#include "core/globali.h"
#include "core/schermate.h"
#include "tests/gioco/livello.h"

namespace velmi::test {
namespace {

struct Visto {
    double x, y;
    int lati;
};

// The pieces on screen, from their pictures: "image/oggetti/oggetti<K>_<L>.png" is a piece of kind K + 1 and
// shape L.
std::vector<Visto> pezziVisti(GameHarness& h, double a, double b) {
    std::vector<Visto> out;
    for (const auto& o : h.objects()) {
        const std::string img = o.value("image", "");
        if (img.rfind("image/oggetti/oggetti", 0) != 0 || !o.value("visible", false)) continue;
        const double x = o["x"].get<double>(), y = o["y"].get<double>();
        if (y < 40 || y > 640 || x < a || x > b) continue;
        // Only normal and fixed pieces: bombs and rewards would add points of their own to the step.
        const bool semplice =
            img.rfind("image/oggetti/oggetti0_", 0) == 0 || img.rfind("image/oggetti/oggetti1_", 0) == 0;
        if (!semplice) continue;
        out.push_back({x, y, std::stoi(img.substr(img.find('_') + 1))});
    }
    return out;
}

// The longest simple path of neighbours of one shape, by depth-first search from every piece (bounded).
std::vector<int> catenaMigliore(const std::vector<Visto>& v, double raggio) {
    const int n = static_cast<int>(v.size());
    std::vector<std::vector<int>> vicini(n);
    for (int i = 0; i < n; ++i)
        for (int j = 0; j < n; ++j)
            if (i != j && v[i].lati == v[j].lati && std::hypot(v[i].x - v[j].x, v[i].y - v[j].y) < raggio)
                vicini[i].push_back(j);
    std::vector<int> migliore, corrente;
    std::vector<bool> usato(n, false);
    int passi = 0;
    std::function<void(int)> cerca = [&](int i) {
        if (++passi > 20000) return;
        usato[i] = true;
        corrente.push_back(i);
        if (corrente.size() > migliore.size()) migliore = corrente;
        for (int j : vicini[i])
            if (!usato[j]) cerca(j);
        corrente.pop_back();
        usato[i] = false;
    };
    for (int i = 0; i < n; ++i) {
        passi = 0;
        cerca(i);
    }
    return migliore;
}

struct Partita {
    int rilasci = 0, catenaPiuLunga = 0;
    int punteggioFinale = 0;
    bool momento1000 = false; // the 1000-point moment came with the release that reached 1000
};

Partita gioca(Livello& lv, double moltiplicatore) {
    Partita p;
    auto& s = lv.s();
    const double z = G.zoomOggetti;
    while (lv.arrivi.empty() && schermataAttuale() == "gioco" && lv.rt().now() < 200000) {
        if (s.finito || s.campoPieno) {
            lv.h.advance(500);
            continue;
        }
        const auto visti = pezziVisti(lv.h, s.a, s.b);
        const auto catena = catenaMigliore(visti, 100 * z);
        if (catena.size() < 3) {
            lv.h.advance(300);
            continue;
        }
        lv.h.touch(engine::TouchEvent::Began, visti[catena[0]].x, visti[catena[0]].y);
        for (std::size_t k = 1; k < catena.size(); ++k)
            lv.h.touch(engine::TouchEvent::Moved, visti[catena[k]].x, visti[catena[k]].y);
        const int n = static_cast<int>(s.catena.size());
        const int prima = G.punteggio;
        lv.h.touch(engine::TouchEvent::Ended, visti[catena.back()].x, visti[catena.back()].y);
        if (s.finito) break; // the clock ran out on this very frame
        const int atteso = n >= 3 ? static_cast<int>(std::ceil(5.0 * n * (n + 1) / 2 * moltiplicatore)) : 0;
        EXPECT_EQ(G.punteggio - prima, atteso) << "a chain of " << n;
        if (n >= 3) ++p.rilasci;
        if (prima < 1000 && G.punteggio >= 1000) p.momento1000 = s.statoVideo == 1;
        p.catenaPiuLunga = std::max(p.catenaPiuLunga, n);
        p.punteggioFinale = G.punteggio;
        lv.h.advance(250);
    }
    return p;
}

TEST(Giocatore, PlaysWorldOneLevelOneToItsEnd) {
    Livello lv(1, 1);
    const Partita p = gioca(lv, 3);
    ASSERT_EQ(lv.arrivi.size(), 1u);
    EXPECT_EQ(lv.arrivi[0].schermata, "finale");
    EXPECT_GT(p.rilasci, 10);
    EXPECT_GE(p.catenaPiuLunga, 4);
    // What the results screen is handed: the score, or 0 for a failed level.
    EXPECT_EQ(lv.arrivi[0].punteggio, p.punteggioFinale >= 1000 ? p.punteggioFinale : 0);
    EXPECT_EQ(p.momento1000, p.punteggioFinale >= 1000);
    EXPECT_EQ(lv.h.contractErrors(), 0);
    std::printf("bot: %d chains, longest %d, score %d, level ended at %.0f ms\n", p.rilasci, p.catenaPiuLunga,
                p.punteggioFinale, lv.arrivi[0].ora);
}

TEST(Giocatore, TheResultsScreenStoresTheLevelsStars) {
    Livello lv(1, 1, {}, true);
    const Partita p = gioca(lv, 3);
    lv.h.advance(3000);
    ASSERT_EQ(schermataAttuale(), "finale");
    ASSERT_GE(p.punteggioFinale, 1000) << "the player should pass world 1's first level";
    const int attese = p.punteggioFinale >= 3000 ? 3 : (p.punteggioFinale >= 2000 ? 2 : 1);
    EXPECT_EQ(G.livelliStelle[1][1], attese);
    EXPECT_EQ(G.livelliPunti[1][1], p.punteggioFinale);
    // Stored in the profile's progress file: reading it back gives the same result.
    G.livelliStelle[1][1] = 0;
    leggiDati(G.bloccoAttuale);
    EXPECT_EQ(G.livelliStelle[1][1], attese);
    EXPECT_EQ(lv.h.contractErrors(), 0);
}

TEST(Giocatore, PlaysAWorldThreeLevel) {
    // Four shapes and a multiplier of 2.2: rounding up after the multiplier is checked on every release.
    Livello lv(3, 4);
    const Partita p = gioca(lv, 2.2);
    ASSERT_EQ(lv.arrivi.size(), 1u);
    EXPECT_EQ(lv.arrivi[0].punteggio, p.punteggioFinale >= 1000 ? p.punteggioFinale : 0);
    EXPECT_EQ(lv.h.contractErrors(), 0);
}

} // namespace
} // namespace velmi::test
