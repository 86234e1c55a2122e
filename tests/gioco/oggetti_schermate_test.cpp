// Pictures of the objects and specials to look at, written beside the build under screenshots/: an armed
// object with its sparkles, the explosion it sets off, a treasure's balloon, and the villain's red flash. The
// test checks what each picture must show.
#include <cmath>
#include <filesystem>
#include <set>

#include <gtest/gtest.h>

#include "core/globali.h"
#include "screens/gioco/oggetti.h"
#include "tests/gioco/livello.h"

namespace velmi::test {
namespace {

using namespace velmi::gioco;

struct Conta {
    std::size_t colori = 0;
    double rossi = 0; // share of the sampled pixels that are pure red
};

Conta guarda(engine::Runtime& rt) {
    const auto foto = rt.capture();
    std::set<std::uint32_t> visti;
    std::size_t campioni = 0, rossi = 0;
    for (int y = 0; y < foto.height; y += 7)
        for (int x = 0; x < foto.width; x += 7) {
            const std::uint32_t c = foto.argb[static_cast<std::size_t>(y * foto.width + x)] & 0xffffff;
            visti.insert(c);
            ++campioni;
            if (((c >> 16) & 0xff) > 200 && ((c >> 8) & 0xff) < 60 && (c & 0xff) < 60) ++rossi;
        }
    return {visti.size(), campioni ? static_cast<double>(rossi) / static_cast<double>(campioni) : 0};
}

// How much redder than grey the picture is, on average, at its edges and in its middle.
struct Rossore {
    double bordo = 0, centro = 0;
};

Rossore rossore(engine::Runtime& rt) {
    const auto foto = rt.capture();
    double bordo = 0, centro = 0;
    std::size_t nb = 0, nc = 0;
    for (int y = 0; y < foto.height; y += 5)
        for (int x = 0; x < foto.width; x += 5) {
            const std::uint32_t c = foto.argb[static_cast<std::size_t>(y * foto.width + x)];
            const double eccesso =
                ((c >> 16) & 0xff) - (((c >> 8) & 0xff) + (c & 0xff)) / 2.0; // red over the other two
            const double dx = std::abs(x - foto.width / 2.0) / foto.width,
                         dy = std::abs(y - foto.height / 2.0) / foto.height;
            if (dx > 0.45 || dy > 0.45) {
                bordo += eccesso;
                ++nb;
            } else if (dx < 0.15 && dy < 0.15) {
                centro += eccesso;
                ++nc;
            }
        }
    return {nb ? bordo / static_cast<double>(nb) : 0, nc ? centro / static_cast<double>(nc) : 0};
}

TEST(SchermateOggetti, ArmedObjectExplosionTreasureAndTheRedFlash) {
    const auto cartella = std::filesystem::path(VELMI_BINARY_DIR) / "screenshots";
    std::filesystem::create_directories(cartella);
    {
        Livello l(3, 16);
        l.h.advance(6000); // pieces settle
        auto& s = l.s();
        G.oggettiShop = Uno<int, kSlot>{{8, 3, 0, 13, -1, -1}};
        disegnaSlot(s);
        l.h.tap(s.slot[1]->x, s.slot[1]->y);
        l.h.advance(300);
        EXPECT_GE(l.h.findImages("image/gioco/plin.png").size(), 10u);
        EXPECT_TRUE(l.h.screenshot(cartella / "gioco_oggetto_armato.png"));
        EXPECT_GT(guarda(l.rt()).colori, 50u);

        const std::size_t prima = s.pezzi.size();
        l.h.tap((s.a + s.b) / 2, 520);
        l.h.advance(150);
        EXPECT_LT(s.pezzi.size(), prima);
        int esplosioni = 0;
        for (const auto& o : l.h.objects())
            if (o["image"].get<std::string>().rfind("image/oggetti/exploina_", 0) == 0) ++esplosioni;
        EXPECT_GE(esplosioni, 3);
        EXPECT_TRUE(l.h.screenshot(cartella / "gioco_esplosione.png"));

        l.h.advance(1000);
        G.oggettiShop[3] = 0;
        premioTesoro(s, 800, 300);
        l.h.advance(400);
        EXPECT_TRUE(l.h.findImage("image/gioco/gioco_ballon0001.png").has_value());
        EXPECT_TRUE(l.h.screenshot(cartella / "gioco_tesoro.png"));
        EXPECT_EQ(l.h.contractErrors(), 0);
    }
    {
        Livello l(4, 20);
        l.h.advance(5000);
        l.s().contaCadute = 29;
        nuovaCaduta(l.s());
        const Rossore prima = rossore(l.rt());
        l.h.advance(90);
        EXPECT_TRUE(l.h.screenshot(cartella / "gioco_attacco.png"));
        // A red glow at the edges, the field still seen in the middle: no full-screen red flash.
        const Rossore attacco = rossore(l.rt());
        EXPECT_GT(attacco.bordo, prima.bordo + 40) << "the edges glow red";
        EXPECT_LT(attacco.centro, prima.centro + 25) << "the middle stays clear";
        EXPECT_LT(guarda(l.rt()).rossi, 0.05) << "no pure red over the screen";
        l.h.advance(1500);
        EXPECT_LT(rossore(l.rt()).bordo, prima.bordo + 5) << "and goes";
        EXPECT_TRUE(l.h.screenshot(cartella / "gioco_attacco_rocce.png"));
        EXPECT_EQ(l.h.contractErrors(), 0);
    }
}

} // namespace
} // namespace velmi::test
