// Pictures of the minigame to look at, in every language on a wide and a 4:3 screen: play, a full basket,
// the blast of a dirt, the pause pop-up with a question, and help. Written beside the build as
// screenshots/minigame_<language>_<size>_<moment>.png; the test checks they were drawn.
#include <algorithm>
#include <filesystem>

#include "tests/harness/foto.h"
#include "tests/minigame/fixture.h"

namespace velmi::test {
namespace {

using namespace minigame;

struct Scatti : Minigioco {
    static HarnessOptions opzioni(const std::string& lingua, int w, int h) {
        HarnessOptions o;
        o.lang = lingua;
        o.width = w;
        o.height = h;
        return o;
    }
    Scatti(const std::string& lingua, int w, int h) : Minigioco(2, 14, opzioni(lingua, w, h)) {}
    void TestBody() override {}
};

TEST(SchermateMinigame, PlayFullBasketBlastPauseAndHelp) {
    const auto cartella = std::filesystem::path(VELMI_BINARY_DIR) / "screenshots";
    std::filesystem::create_directories(cartella);
    for (const Foto& foto : kFoto) {
        SCOPED_TRACE(formatoFoto(foto));
        Scatti f(foto.lingua, foto.larghezza, foto.altezza);
        const std::string nome = "minigame_" + formatoFoto(foto) + "_";
        auto scatta = [&](const char* momento) {
            EXPECT_TRUE(f.h.screenshot(cartella / (nome + momento + ".png")));
            EXPECT_GT(colori(f.rt()), 50u);
        };

        // Play: things falling, the basket off the centre, points rising from a release.
        f.h.tilt(-0.04);
        f.h.advance(2600);
        f.h.tilt(0);
        f.s().punti = 140;
        f.nelCesto(kBolla, -40);
        f.nelCesto(kBolla, 40);
        f.h.advance(500);
        f.svuota();
        f.h.advance(500);
        scatta("gioco");

        // A full basket once it holds again: bubbles and one dirt caught, one more falling.
        f.h.advance(1600);
        f.niente();
        for (int i = 0; i < 5; ++i)
            f.nelCesto(kBolla, -120 + 60 * i);
        const auto sporco = f.nelCesto(kSporco, 30);
        f.h.advance(600);
        creaOggetto(f.s(), kBolla, f.s().cestoRetro->x + 250, 150);
        f.h.advance(100);
        scatta("cesto_pieno");

        // The dirt's blast, a few frames in.
        for (int i = 0; i < 600 && std::ranges::find(f.s().oggetti, sporco) != f.s().oggetti.end(); ++i)
            f.frames(1);
        f.frames(5);
        EXPECT_TRUE(f.h.findImage("image/oggetti/explo_0002.png"));
        scatta("esplosione");

        // The pause pop-up with the leave question, then help.
        ASSERT_TRUE(f.h.tapImage("image/minigame/minigame_barraico0013.png"));
        ASSERT_TRUE(f.h.tapImage("image/gioco/gioco_pausa_tasti0002.png"));
        scatta("pausa");
        ASSERT_TRUE(f.h.tapImage("image/gioco/gioco_pausa_tasti0001.png"));
        f.h.advance(300);
        scatta("help");
        ASSERT_TRUE(f.h.tapImage("image/gioco/gioco_help_tasti2.png"));
        ASSERT_TRUE(f.h.tapImage("image/gioco/gioco_help_tasti2.png"));
        f.h.advance(300);
        scatta("help3");
    }
}

} // namespace
} // namespace velmi::test
