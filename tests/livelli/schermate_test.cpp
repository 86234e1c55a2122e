// Pictures of the level map to look at, written beside the build under screenshots/: a world part played, at
// the start of the strip and at its end, in the four languages on a 16:9 and a 4:3 screen. Every language
// finds its world title, and every picture is drawn.
#include <filesystem>

#include "tests/harness/foto.h"
#include "tests/livelli/mappa.h"

namespace velmi::test {
namespace {

class MappaFoto : public Mappa, public ::testing::WithParamInterface<Foto> {
  protected:
    MappaFoto() : Mappa(opzioni()) {}
    static HarnessOptions opzioni() {
        HarnessOptions o;
        o.lang = GetParam().lingua;
        o.width = GetParam().larghezza;
        o.height = GetParam().altezza;
        return o;
    }
};

TEST_P(MappaFoto, BothEndsOfAWorld) {
    const auto cartella = std::filesystem::path(VELMI_BINARY_DIR) / "screenshots";
    std::filesystem::create_directories(cartella);
    const auto& f = GetParam();
    const std::string nome =
        "livelli_" + f.lingua + "_" + std::to_string(f.larghezza) + "x" + std::to_string(f.altezza);
    // World 3 part played: stars of every count, the bonus open, the Tidora locks beyond.
    const int stelle[] = {3, 2, 1, 3, 3, 2, 3, 1, 2, 3, 0};
    for (int l = 1; l <= 20; ++l)
        G.livelliStelle[3][l] = l <= 11 ? stelle[l - 1] : 0;
    apri(3);
    h.advance(1500); // the switch's bubbles are gone
    EXPECT_TRUE(h.findImage("image/livelli/" + f.lingua + "/livelli_titolo_testo0003.png"));
    EXPECT_TRUE(h.screenshot(cartella / (nome + "_inizio.png")));
    EXPECT_GT(colori(h.runtime()), 50u);
    portaInVista(20);
    EXPECT_TRUE(h.screenshot(cartella / (nome + "_fine.png")));
    EXPECT_GT(colori(h.runtime()), 50u);
}

INSTANTIATE_TEST_SUITE_P(Lingue, MappaFoto, lingueEFormati(), nomeFoto);

} // namespace
} // namespace velmi::test
