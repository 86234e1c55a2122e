// Pictures of the badge gallery to look at, written beside the build under screenshots/: both ends of the
// strip and a pop-up, in the four languages on a 16:9 and a 4:3 screen. In every language and on both
// screens each badge's title and description lie inside the pop-up's panel.
#include <filesystem>

#include "tests/badge/galleria.h"
#include "tests/harness/foto.h"

namespace velmi::test {
namespace {

class GalleriaFoto : public Galleria, public ::testing::WithParamInterface<Foto> {
  protected:
    GalleriaFoto() : Galleria(opzioniGalleria(GetParam().lingua, GetParam().larghezza, GetParam().altezza)) {}
};

TEST_P(GalleriaFoto, BothEndsAndThePopUps) {
    const auto cartella = std::filesystem::path(VELMI_BINARY_DIR) / "screenshots";
    std::filesystem::create_directories(cartella);
    const auto& f = GetParam();
    const std::string nome =
        "badge_" + f.lingua + "_" + std::to_string(f.larghezza) + "x" + std::to_string(f.altezza);
    for (int k : {1, 2, 3, 6, 8, 12, 17, 18, 21, 25, 27, 29})
        guadagna(k);
    apri();
    h.advance(1500); // the switch's bubbles are gone
    EXPECT_TRUE(h.findImage("image/badge/" + f.lingua + "/badge_titolo.png"));
    EXPECT_TRUE(h.screenshot(cartella / (nome + "_inizio.png")));

    // Every badge's texts inside the panel, the secrets' too.
    for (int k = 25; k <= 30; ++k)
        G.badge[k] = true;
    apri();
    for (int k = 1; k <= 30; ++k) {
        SCOPED_TRACE(k);
        tocca(k);
        const auto pannello = h.findImage(kPannello);
        ASSERT_TRUE(pannello);
        const double px = (*pannello)["x"], py = (*pannello)["y"];
        const double pw = (*pannello)["width"], ph = (*pannello)["height"];
        int righe = 0;
        for (const auto& o : h.objects()) {
            if (o["kind"] != "text" || !o["visible"].get<bool>()) continue;
            ++righe;
            const double x = o["x"], y = o["y"], w = o["width"], hh = o["height"];
            EXPECT_GE(x - w / 2, px - pw / 2 + 20) << o["text"];
            EXPECT_LE(x + w / 2, px + pw / 2 - 20) << o["text"];
            EXPECT_GE(y - hh / 2, py - ph / 2 + 10) << o["text"];
            EXPECT_LE(y + hh / 2, py + ph / 2 - 10) << o["text"];
        }
        EXPECT_GE(righe, 2);
        if (k == 21) {
            EXPECT_TRUE(h.screenshot(cartella / (nome + "_popup.png")));
        }
        h.tap(leftX() + 120, kSottoIBadge);
    }
    h.advance(500);
    EXPECT_TRUE(h.screenshot(cartella / (nome + "_fine.png")));
    // And the grey pop-up of a badge not earned.
    tocca(5);
    EXPECT_TRUE(h.screenshot(cartella / (nome + "_popup_grigio.png")));
}

INSTANTIATE_TEST_SUITE_P(Lingue, GalleriaFoto, lingueEFormati(), nomeFoto);

} // namespace
} // namespace velmi::test
