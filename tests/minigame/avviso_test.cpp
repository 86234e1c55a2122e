// The minigame warns and stands out: a dirt in the basket throbs red as its blast nears and calms when it
// leaves, and the bubbles to catch wear a golden rim no bubble of the backdrop has. Pictures go beside the
// build under screenshots/.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <filesystem>

#include "tests/minigame/fixture.h"

namespace velmi::test {
namespace {

using namespace minigame;

TEST_F(Minigioco, DirtNearingItsBlastThrobsRedAndCalmsWhenItLeaves) {
    niente();
    h.advance(3000); // the switch's bubbles float away
    auto sporco = nelCesto(kSporco, 0);
    auto bolla = nelCesto(kBolla, -90);
    // The first second in the basket is quiet.
    frames(kInizioAvviso - 1);
    EXPECT_DOUBLE_EQ(sporco->immagine->xScale, 1);
    EXPECT_DOUBLE_EQ(sporco->immagine->fill().g, 255);
    // Then it throbs, more the nearer the blast: the largest swell and the reddest tint grow.
    double gonfio1 = 1, rosso1 = 255, gonfio2 = 1, rosso2 = 255;
    for (int f = 0; f < 40; ++f) {
        frames(1);
        gonfio1 = std::max(gonfio1, sporco->immagine->xScale);
        rosso1 = std::min(rosso1, sporco->immagine->fill().g);
    }
    for (int f = 0; f < 40; ++f) {
        frames(1);
        gonfio2 = std::max(gonfio2, sporco->immagine->xScale);
        rosso2 = std::min(rosso2, sporco->immagine->fill().g);
    }
    EXPECT_GT(gonfio1, 1.05);
    EXPECT_GT(gonfio2, gonfio1);
    EXPECT_LT(rosso2, rosso1);
    EXPECT_DOUBLE_EQ(bolla->immagine->xScale, 1) << "a bubble never warns";
    const auto cartella = std::filesystem::path(VELMI_BINARY_DIR) / "screenshots";
    std::filesystem::create_directories(cartella);
    EXPECT_TRUE(h.screenshot(cartella / "festa_minigame_sporco.png"));
    // Out of the basket, the warning goes with the count.
    sporco->immagine->x = s().cestoRetro->x + 260;
    frames(1);
    EXPECT_EQ(sporco->cHit, 0);
    EXPECT_DOUBLE_EQ(sporco->immagine->xScale, 1);
    EXPECT_DOUBLE_EQ(sporco->immagine->fill().g, 255);
}

// Golden pixels where a bubble to catch falls, none on the backdrop: the rim sets it apart.
TEST_F(Minigioco, TheBubblesToCatchWearAGoldenRimTheBackdropHasNot) {
    niente();
    h.advance(3000);
    auto oro = [this](double cx, double cy, double r) {
        const auto foto = rt().capture();
        const double scala = foto.width / G.displayWidth;
        int n = 0;
        for (int y = static_cast<int>((cy - r) * scala); y < (cy + r) * scala; ++y)
            for (int x = static_cast<int>((cx - r - G.leftX) * scala); x < (cx + r - G.leftX) * scala; ++x) {
                if (x < 0 || y < 0 || x >= foto.width || y >= foto.height) continue;
                const std::uint32_t c = foto.argb[static_cast<std::size_t>(y * foto.width + x)];
                const int rr = (c >> 16) & 0xff, g = (c >> 8) & 0xff, b = c & 0xff;
                n += rr > 200 && g > 140 && b < 110;
            }
        return n;
    };
    const double x = G.middleX, y = 250;
    const int prima = oro(x, y, 40);
    auto bolla = creaOggetto(s(), kBolla, x, y);
    s().fisica->pause();
    frames(1);
    EXPECT_LT(prima, 5) << "the backdrop there has no gold";
    EXPECT_GT(oro(bolla->x(), bolla->y() + 4, 40), 40);
    const auto cartella = std::filesystem::path(VELMI_BINARY_DIR) / "screenshots";
    EXPECT_TRUE(h.screenshot(cartella / "festa_minigame_bolla.png"));
}

// The three help pages of the minigame show the diagrams of catching, emptying the basket and the dirt.
TEST_F(Minigioco, TheHelpPagesShowTheirDiagrams) {
    h.advance(3000);
    for (int n = 1; n <= kPagineHelp; ++n) {
        apriPaginaHelp(s(), n);
        char nome[64];
        std::snprintf(nome, sizeof nome, "image/gioco/gioco_help_schema%04d.png", 13 + n);
        const auto schema = h.findImage(nome);
        ASSERT_TRUE(schema) << n;
        EXPECT_TRUE((*schema)["visible"].get<bool>());
        EXPECT_GT((*schema)["y"].get<double>(), G.middleY) << "in the lower half of the box";
    }
    const auto cartella = std::filesystem::path(VELMI_BINARY_DIR) / "screenshots";
    EXPECT_TRUE(h.screenshot(cartella / "festa_minigame_help3.png"));
}

// The same pictures in a second language: the help page's words change, the warning and the rim do not.
struct MinigiocoRusso : Minigioco {
    static HarnessOptions russo() {
        HarnessOptions o;
        o.lang = "ru";
        o.width = 1024;
        o.height = 768;
        return o;
    }
    MinigiocoRusso() : Minigioco(2, 7, russo()) {}
};

TEST_F(MinigiocoRusso, PicturesOfTheWarningTheRimAndTheHelpDiagram) {
    niente();
    h.advance(3000);
    auto sporco = nelCesto(kSporco, 40);
    nelCesto(kBolla, -90);
    frames(kInizioAvviso + 60);
    EXPECT_GT(sporco->immagine->xScale, 1);
    const auto cartella = std::filesystem::path(VELMI_BINARY_DIR) / "screenshots";
    std::filesystem::create_directories(cartella);
    EXPECT_TRUE(h.screenshot(cartella / "festa_minigame_ru_1024x768_sporco.png"));
    apriPaginaHelp(s(), 1);
    EXPECT_TRUE(h.findImage("image/gioco/gioco_help_schema0014.png"));
    EXPECT_TRUE(h.screenshot(cartella / "festa_minigame_ru_1024x768_help1.png"));
}

} // namespace
} // namespace velmi::test
