// The results screen's heading stands inside the pink box that carries it, in every language: no accent, dot
// or ascender reaches the box's border. What the heading really covers is found by drawing the screen with
// and without it.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>

#include "core/globali.h"
#include "core/profili.h"
#include "core/schermate.h"
#include "engine/display.h"
#include "tests/harness/game_harness.h"

namespace velmi::test {
namespace {

struct Riquadro {
    double sinistra = 1e9, destra = -1e9, alto = 1e9, basso = -1e9;
};

// The content-space box of the pixels that change when the object is hidden.
Riquadro coperto(GameHarness& h, engine::DisplayObject& ob) {
    auto& rt = h.runtime();
    const auto m = rt.metrics();
    const auto con = rt.capture();
    ob.isVisible = false;
    const auto senza = rt.capture();
    ob.isVisible = true;
    Riquadro r;
    for (int y = 0; y < con.height; ++y) {
        for (int x = 0; x < con.width; ++x) {
            const auto a = con.at(x, y), s = senza.at(x, y);
            if (std::max({std::abs(a.r - s.r), std::abs(a.g - s.g), std::abs(a.b - s.b)}) < 24) continue;
            const double cx = m.leftX + x / m.scale, cy = m.topY + y / m.scale;
            r.sinistra = std::min(r.sinistra, cx), r.destra = std::max(r.destra, cx);
            r.alto = std::min(r.alto, cy), r.basso = std::max(r.basso, cy);
        }
    }
    return r;
}

engine::DisplayObject* immagine(GameHarness& h, const std::string& percorso) {
    for (const auto& ob : h.runtime().displayList())
        if (auto* im = dynamic_cast<engine::Image*>(ob.get()); im && im->path() == percorso) return im;
    return nullptr;
}

class Intestazione : public ::testing::TestWithParam<const char*> {};

TEST_P(Intestazione, TheResultsHeadingStandsInsideThePinkBox) {
    HarnessOptions o;
    o.lang = GetParam();
    GameHarness h(o);
    h.advance(4000);
    creaPrimoProfilo("Ann");
    G.mondoAttivo = 1, G.livelloAttivo = 2, G.punteggio = 1500;
    cambioSchermata("finale");
    h.advance(4000);
    auto* box = immagine(h, "image/finale/finale_boxRosa.png");
    auto* titolo = immagine(h, "image/finale/" + std::string(GetParam()) + "/finale_testi0002.png");
    ASSERT_TRUE(box && titolo);
    const auto b = box->contentBounds();
    const double bordo = 8; // the box's rim and a breath of space inside it
    const auto r = coperto(h, *titolo);
    ASSERT_LT(r.sinistra, r.destra) << "the heading draws nothing";
    EXPECT_GE(r.alto, b.y - b.height / 2 + bordo);
    EXPECT_GE(r.sinistra, b.x - b.width / 2 + bordo);
    EXPECT_LE(r.destra, b.x + b.width / 2 - bordo);
    EXPECT_EQ(h.contractErrors(), 0);
}

INSTANTIATE_TEST_SUITE_P(Lingue, Intestazione, ::testing::Values("it", "en", "ru", "tr"),
                         [](const auto& info) { return std::string(info.param); });

} // namespace
} // namespace velmi::test
