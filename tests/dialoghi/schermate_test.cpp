// Pictures of the dialogues to look at, in every language on a wide and a narrow screen, written beside the
// build as screenshots/dialoghi_<lingua>_<size>_*.png: the opening line of each world, a transformation, and
// the line that needs the most room. The test checks that everything stays on screen and that the longest
// line of each language fits its box.
#include <gtest/gtest.h>

#include <filesystem>

#include "tests/dialoghi/dialoghi.h"
#include "tests/harness/foto.h"
#include "toolkit/base/testi.h"
#include "toolkit/lumo_util.h"

namespace velmi::test {
namespace {

constexpr double kBolle = 1500; // the last bubbles of the switch drift off the picture

struct Riquadro {
    double sinistra, destra, alto, basso;
};

Riquadro riquadro(const nlohmann::json& o) {
    const double x = o["x"], y = o["y"], w = o["width"], h = o["height"];
    return {x - w / 2, x + w / 2, y - h / 2, y + h / 2};
}

// The line of all dialogues whose words take the most room in the box: the most lines, then the widest.
struct PiuLunga {
    int mondo = 0, dialogo = 0, passo = 0;
    double altezza = 0, larghezza = 0;
};

PiuLunga rigaPiuLunga() {
    PiuLunga p;
    for (int w = 1; w <= kMondi; ++w)
        for (int n = 1; n <= 3; ++n) {
            const auto passi = testi.dialogo(w, n);
            for (std::size_t i = 0; i < passi.size(); ++i) {
                if (passi[i].tipo != "testo") continue;
                auto blocco = testoMultiriga(testi.rigaDialogo(w, n, passi[i].numero)->testo, G.font, 0, 0,
                                             500, G.coloreTesto, "center", "middle", 35, 35);
                const double h = blocco->height(), l = blocco->width();
                blocco->removeSelf();
                if (h > p.altezza + 1 || (h > p.altezza - 1 && l > p.larghezza))
                    p = {w, n, static_cast<int>(i) + 1, h, l};
            }
        }
    return p;
}

// Everything of the dialogue lies on the visible screen, the words inside the box, and the name cloud keeps
// off the faces: it stays above the top fifth of every portrait, where the heads begin.
void controllaScena(Dialogo& d) {
    const auto& m = d.h.runtime().metrics();
    const auto box = riquadro(*d.h.findImage(kBox));
    const auto nuvola = riquadro(*d.h.findImage("image/dialogo/dialogo_nuvola.png"));
    for (const auto& o : d.h.objects())
        if (o["visible"].get<bool>() &&
            o["image"].get<std::string>().starts_with("image/dialogo/dialogo_personaggi")) {
            const auto r = riquadro(o);
            EXPECT_LE(nuvola.basso, r.alto + (r.basso - r.alto) / 5) << o["image"];
        }
    for (const auto& o : d.h.objects()) {
        if (!o["visible"].get<bool>()) continue;
        const std::string img = o["image"];
        const auto r = riquadro(o);
        if (img.starts_with("image/dialogo/dialogo_personaggi") ||
            img.starts_with("image/dialogo/dialogo_n") || img.starts_with("image/dialogo/" + G.lingua)) {
            EXPECT_GE(r.sinistra, m.leftX - 0.5) << img;
            EXPECT_LE(r.destra, m.rightX + 0.5) << img;
            EXPECT_GE(r.alto, -0.5) << img;
            EXPECT_LE(r.basso, 640.5) << img;
        }
        if (o["kind"] == "text" && !o["text"].get<std::string>().empty()) {
            // The box's corners are rounded: the words keep 20 units from its sides and 12 from its edges.
            EXPECT_GE(r.sinistra, box.sinistra + 20) << o["text"];
            EXPECT_LE(r.destra, box.destra - 20) << o["text"];
            EXPECT_GE(r.alto, box.alto + 12) << o["text"];
            EXPECT_LE(r.basso, box.basso - 12) << o["text"];
        }
    }
}

TEST(Schermate, DialoguesInEveryLanguageOnWideAndNarrowScreens) {
    const auto cartella = std::filesystem::path(VELMI_BINARY_DIR) / "screenshots";
    std::filesystem::create_directories(cartella);
    for (const Foto& f : kFoto) {
        const std::string nome = "dialoghi_" + formatoFoto(f);
        SCOPED_TRACE(nome);
        Dialogo d(opzioniFoto(f));
        for (int mondo = 1; mondo <= kMondi; ++mondo) {
            SCOPED_TRACE(mondo);
            d.apri(mondo, 1, 1);
            d.h.advance(kBolle);
            controllaScena(d);
            EXPECT_TRUE(d.h.screenshot(cartella / (nome + "_mondo" + std::to_string(mondo) + ".png")));
        }

        // Halfway through a transformation: the light of Tidora has taken the girl's place.
        d.apri(1, 3, 20);
        for (int k = 0; k < 4; ++k)
            d.toccaBox();
        d.h.advance(800);
        controllaScena(d);
        EXPECT_TRUE(d.h.screenshot(cartella / (nome + "_trasformazione.png")));

        const PiuLunga p = rigaPiuLunga();
        d.apri(p.mondo, p.dialogo, 1);
        d.h.advance(kBolle);
        const auto passi = testi.dialogo(p.mondo, p.dialogo);
        for (int k = 1; k < p.passo; ++k) {
            if (passi[static_cast<std::size_t>(k - 1)].tipo == "trans")
                d.h.advance(1100); // it moves on by itself
            else
                d.toccaBox();
        }
        SCOPED_TRACE("the longest line, world " + std::to_string(p.mondo) + " dialogue " +
                     std::to_string(p.dialogo) + " step " + std::to_string(p.passo));
        const int riga = passi[static_cast<std::size_t>(p.passo - 1)].numero;
        EXPECT_EQ(d.scena().testo, CodificaUTF8(testi.rigaDialogo(p.mondo, p.dialogo, riga)->testo));
        controllaScena(d);
        EXPECT_TRUE(d.h.screenshot(cartella / (nome + "_piu_lunga.png")));
    }
}

} // namespace
} // namespace velmi::test
