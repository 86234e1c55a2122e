// The ending's layout in every language on a wide and a narrow screen, for each closing text once the
// entrance is over: the box, its heading and arrow stay on screen and every line of each text keeps inside
// the box's sides, in three lines at the most. The pictures are written beside the build as
// screenshots/theend_<language>_<size>_<text>.png.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "core/globali.h"
#include "core/schermate.h"
#include "tests/harness/foto.h"
#include "tests/harness/game_harness.h"

namespace velmi::test {
namespace {

struct Riquadro {
    double sinistra, destra, alto, basso;
};

Riquadro riquadro(const nlohmann::json& o) {
    const double x = o["x"], y = o["y"], w = o["width"], h = o["height"];
    return {x - w / 2, x + w / 2, y - h / 2, y + h / 2};
}

void controllaFine(GameHarness& h) {
    const auto& m = h.runtime().metrics();
    const auto box = riquadro(*h.findImage("image/finale/finale_box.png"));
    for (const std::string& img :
         {std::string("image/finale/finale_box.png"), "image/finale/" + G.lingua + "/finale_testi0001.png",
          std::string("image/dialogo/dialogo_continua.png")}) {
        const auto r = riquadro(*h.findImage(img));
        EXPECT_GE(r.sinistra, m.leftX - 0.5) << img;
        EXPECT_LE(r.destra, m.rightX + 0.5) << img;
        EXPECT_GE(r.alto, -0.5) << img;
    }
    int righe = 0;
    for (const auto& o : h.objects())
        if (o["kind"] == "text" && o["visible"].get<bool>() && !o["text"].get<std::string>().empty()) {
            ++righe;
            // The box's cloud edge is wavy: the words keep 30 units from its sides.
            const auto r = riquadro(o);
            EXPECT_GE(r.sinistra, box.sinistra + 30) << o["text"];
            EXPECT_LE(r.destra, box.destra - 30) << o["text"];
        }
    // Three lines at the most: a fourth would reach down into the group portrait.
    EXPECT_LE(righe, 3);
}

TEST(Schermate, TheEndingInEveryLanguageOnWideAndNarrowScreens) {
    for (const Foto& f : kFoto) {
        const std::string nome = "theend_" + formatoFoto(f);
        SCOPED_TRACE(nome);
        GameHarness h(opzioniFoto(f));
        h.advance(100);
        cambioSchermata("theend");
        h.advance(1400 + 3600); // the switch, then the whole entrance
        ASSERT_EQ(schermataAttuale(), "theend");
        for (int k = 1; k <= 3; ++k) {
            SCOPED_TRACE(k);
            controllaFine(h);
            EXPECT_TRUE(h.screenshot(std::filesystem::path(VELMI_BINARY_DIR) / "screenshots" /
                                     (nome + "_" + std::to_string(k) + ".png")));
            if (k < 3) {
                ASSERT_TRUE(h.tapImage("image/dialogo/dialogo_continua.png"));
                h.advance(400);
            }
        }
        EXPECT_EQ(h.contractErrors(), 0);
    }
}

} // namespace
} // namespace velmi::test
