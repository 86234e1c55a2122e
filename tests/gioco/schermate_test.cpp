// Pictures of the level to look at: a full container and a long chain being drawn, written beside the build
// as screenshots/gioco_pieno.png and screenshots/gioco_catena.png. The test checks they were drawn.
#include <gtest/gtest.h>

#include <filesystem>

#include "core/globali.h"
#include "tests/gioco/livello.h"
#include "tests/harness/foto.h"

namespace velmi::test {
namespace {

using namespace gioco;

TEST(Schermate, FullContainerAndALongChain) {
    const auto cartella = std::filesystem::path(VELMI_BINARY_DIR) / "screenshots";
    std::filesystem::create_directories(cartella);
    Livello lv(4, 5);
    auto& s = lv.s();
    lv.rt().pauseTimer(s.timerCaduta);
    while (s.pezzi.size() < 110) {
        creaGruppoPalle(s, 10, kNormale);
        lv.h.advance(500);
        for (const PezzoPtr& p : s.pezzi)
            p->tFine = 0;
    }
    lv.h.advance(2000);
    EXPECT_FALSE(s.campoPieno);
    EXPECT_TRUE(lv.h.screenshot(cartella / "gioco_pieno.png"));
    EXPECT_GT(colori(lv.rt()), 50u);
    // Nothing got out: every piece is between the walls.
    for (const PezzoPtr& p : s.pezzi)
        EXPECT_TRUE(p->x() > s.a && p->x() < s.b) << p->x();

    // A long chain on a still field: a row of one shape.
    lv.campoFermo();
    std::vector<engine::Vec2> punti;
    for (int i = 0; i < 16; ++i) {
        const double x = s.a + 90 + (i % 8) * 85 + (i / 8 == 1 ? 40 : 0);
        const double y = i / 8 == 0 ? 560 : 420 + std::abs(i % 8 - 4) * 10;
        lv.metti(5, kNormale, x, y);
        punti.push_back({x, y});
    }
    // Snake: left to right on the lower row, then right to left on the upper one.
    std::vector<engine::Vec2> percorso(punti.begin(), punti.begin() + 8);
    for (int i = 15; i >= 8; --i)
        percorso.push_back(punti[static_cast<std::size_t>(i)]);
    for (int i = 0; i < 12; ++i)
        lv.metti(i % 2 == 0 ? 0 : 3, kNormale, s.a + 90 + i * 60, 300 - (i % 3) * 60);
    lv.trascina(percorso, false);
    EXPECT_EQ(s.catena.size(), 16u);
    lv.h.advance(100);
    EXPECT_TRUE(lv.h.screenshot(cartella / "gioco_catena.png"));
    EXPECT_EQ(lv.h.contractErrors(), 0);
}

} // namespace
} // namespace velmi::test
