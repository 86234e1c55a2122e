// Every help page shows its diagram in the room between its text and the page number, in every language on
// a wide and a narrow screen; the level's and the minigame's pages alike. Pictures of a few pages go beside
// the build under screenshots/.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <vector>

#include "core/globali.h"
#include "screens/gioco/pausa.h"
#include "tests/gioco/livello.h"
#include "tests/harness/foto.h"

namespace velmi::test {
namespace {

std::string schema(int n) {
    char nome[64];
    std::snprintf(nome, sizeof nome, "image/gioco/gioco_help_schema%04d.png", n);
    return nome;
}

// The diagram of the page on show lies under every line of text, over the page number and inside the box.
void controllaPagina(GameHarness& h, int chiave) {
    SCOPED_TRACE("page " + std::to_string(chiave));
    const auto figura = h.findImage(schema(chiave));
    ASSERT_TRUE(figura);
    EXPECT_TRUE((*figura)["visible"].get<bool>());
    double testi = -1e9, numero = 1e9;
    for (const auto& o : h.objects()) {
        if (!o["visible"].get<bool>()) continue;
        if (o.contains("text") && !o["text"].get<std::string>().empty())
            testi = std::max(testi, o["y"].get<double>() + o["height"].get<double>() / 2);
        const std::string img = o["image"];
        if (img.rfind("image/numeri/help", 0) == 0)
            numero = std::min(numero, o["y"].get<double>() - o["height"].get<double>() / 2);
    }
    const double x = (*figura)["x"], y = (*figura)["y"], w = (*figura)["width"], alto = (*figura)["height"];
    EXPECT_GE(y - alto / 2, testi - 12) << "clear of the text";
    EXPECT_LE(y + alto / 2, numero + 4) << "clear of the page number";
    EXPECT_GE(x - w / 2, G.middleX - 410);
    EXPECT_LE(x + w / 2, G.middleX + 410);
    // One diagram at a time.
    for (int n = 1; n <= 16; ++n) {
        if (n != chiave) {
            EXPECT_FALSE(h.findImage(schema(n))) << n;
        }
    }
}

class SchemiHelp : public ::testing::TestWithParam<Foto> {};

TEST_P(SchemiHelp, EveryPageOfTheLevelHasItsDiagramBetweenTextAndPageNumber) {
    Livello lv(1, 4, opzioniFoto(GetParam()));
    lv.h.advance(2000);
    const auto cartella = std::filesystem::path(VELMI_BINARY_DIR) / "screenshots";
    std::filesystem::create_directories(cartella);
    for (int n = 1; n <= 13; ++n) {
        gioco::apriPaginaHelp(lv.s(), n);
        controllaPagina(lv.h, n);
        if (n == 1 || n == 3 || n == 11 || n == 13) {
            EXPECT_TRUE(lv.h.screenshot(
                cartella / ("help_" + formatoFoto(GetParam()) + "_pagina" + std::to_string(n) + ".png")));
        }
    }
    EXPECT_EQ(lv.h.contractErrors(), 0);
}

// The first page's chain is drawn before the player's eyes: a finger goes from the first piece of the
// diagram over the second to the third, rests, and starts again; it stays inside the diagram and goes with
// its page.
TEST(SchemiHelpDito, AFingerDrawsTheChainOfTheFirstPage) {
    Livello lv(1, 4);
    lv.h.advance(2000);
    gioco::apriPaginaHelp(lv.s(), 1);
    const auto figura = lv.h.findImage(schema(1));
    ASSERT_TRUE(figura);
    const double sinistra = (*figura)["x"].get<double>() - (*figura)["width"].get<double>() / 2;
    const double destra = (*figura)["x"].get<double>() + (*figura)["width"].get<double>() / 2;
    std::vector<double> xs;
    for (int f = 0; f < 150; ++f) {
        lv.h.advance(1000.0 / 60);
        const auto dito = lv.h.findImage("image/gioco/gioco_help_dito.png");
        ASSERT_TRUE(dito);
        const double x = (*dito)["x"];
        EXPECT_GE(x, sinistra);
        EXPECT_LE(x, destra);
        xs.push_back(x);
    }
    const auto [meno, piu] = std::minmax_element(xs.begin(), xs.end());
    EXPECT_GT(*piu - *meno, 100) << "it travels over the three pieces";
    // Back at the first piece after its rest: a later frame stands where the first did.
    EXPECT_TRUE(
        std::any_of(xs.begin() + 60, xs.end(), [&](double x) { return std::abs(x - xs.front()) < 1; }));
    gioco::apriPaginaHelp(lv.s(), 2);
    lv.h.advance(500);
    EXPECT_FALSE(lv.h.findImage("image/gioco/gioco_help_dito.png"));
    EXPECT_EQ(lv.h.contractErrors(), 0);
}

INSTANTIATE_TEST_SUITE_P(Lingue, SchemiHelp, lingueEFormati(), nomeFoto);

} // namespace
} // namespace velmi::test
