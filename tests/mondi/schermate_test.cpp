// Pictures of the world map to look at, written beside the build under screenshots/: a world in its Tidora
// state, a locked world and its pop-up, world 7 locked with its pop-up and open, and a pack half way down, in
// the four languages on a 16:9 and a 4:3 screen. The world in the middle stands inside the screen, the pop-up
// texts inside their pop-up and clear of the stars picture, and the download figures on the loading picture.
#include <filesystem>
#include <fstream>
#include <sstream>

#include "tests/harness/foto.h"
#include "tests/mondi/mondi.h"
#include "tests/mondi/server.h"

namespace velmi::test::mondi {
namespace {

struct Scatola {
    double x0, y0, x1, y1;
    bool dentro(const Scatola& s, double margine = 0) const {
        return x0 >= s.x0 + margine - 0.5 && x1 <= s.x1 - margine + 0.5 && y0 >= s.y0 + margine - 0.5 &&
               y1 <= s.y1 - margine + 0.5;
    }
};

std::ostream& operator<<(std::ostream& o, const Scatola& s) {
    return o << "(" << s.x0 << ", " << s.y0 << ")-(" << s.x1 << ", " << s.y1 << ")";
}

Scatola scatola(const nlohmann::json& o) {
    const double w = o["width"].get<double>() * std::abs(o["xScale"].get<double>());
    const double h = o["height"].get<double>() * std::abs(o["yScale"].get<double>());
    const double x = o["x"], y = o["y"];
    return {x - w / 2, y - h / 2, x + w / 2, y + h / 2};
}

class MappaFoto : public Mappa, public ::testing::WithParamInterface<Foto> {
  protected:
    MappaFoto() : Mappa(lingua(GetParam().lingua, GetParam().larghezza, GetParam().altezza)) {
        indirizzoServer("http://127.0.0.1:1"); // no network but for the download
    }

    void foto(const std::string& cosa) {
        const auto cartella = fs::path(VELMI_BINARY_DIR) / "screenshots";
        fs::create_directories(cartella);
        const auto& f = GetParam();
        const std::string nome = "mondi_" + f.lingua + "_" + std::to_string(f.larghezza) + "x" +
                                 std::to_string(f.altezza) + "_" + cosa + ".png";
        EXPECT_TRUE(h.screenshot(cartella / nome));
        EXPECT_GT(colori(h.runtime()), 50u) << cosa;
    }

    // Brings world w to the middle with slow drags of one world each.
    void vaiA(int w) {
        while (offset() > -(w - 1) * velmi::mondi::passoMondi() + 1) {
            trascina(G.middleX + 350, G.middleX - 350, 5, true);
            h.advance(600);
        }
        ASSERT_NEAR(offset(), -(w - 1) * velmi::mondi::passoMondi(), 0.01);
    }

    // Every picture of the world in the middle lies on the screen.
    void inVista(const std::string& cosa) {
        const Scatola schermo{G.leftX, 0, G.rightX, 640};
        int viste = 0;
        for (const auto& o : h.objects()) {
            const std::string img = o["image"];
            const bool mappa = img.starts_with(kCartella) || img.starts_with("image/numeri/");
            if (!mappa || !o["visible"].get<bool>() || std::abs(o["x"].get<double>() - G.middleX) > 350)
                continue;
            ++viste;
            EXPECT_TRUE(scatola(o).dentro(schermo)) << cosa << ": " << img << " at " << scatola(o);
        }
        EXPECT_GT(viste, 3) << cosa;
    }

    // Every line of the pop-up stands inside its picture, clear of its scalloped rim, and clear of the stars
    // picture between the lines.
    void testiNelPop(const std::string& cosa, const std::string& stelle) {
        const auto pop = h.findImage(kPop);
        ASSERT_TRUE(pop) << cosa;
        const Scatola riquadro = scatola(*pop);
        std::optional<Scatola> figura;
        if (!stelle.empty()) {
            const auto s = h.findImage(kCartella + stelle);
            ASSERT_TRUE(s) << cosa;
            figura = scatola(*s);
        }
        int righe = 0;
        for (const auto& o : h.objects()) {
            if (o["kind"] != "text" || !o["visible"].get<bool>()) continue;
            ++righe;
            const Scatola t = scatola(o);
            EXPECT_TRUE(t.dentro(riquadro, 40))
                << cosa << ": \"" << o["text"].get<std::string>() << "\" " << t;
            if (figura) {
                EXPECT_TRUE(t.y1 <= figura->y0 || t.y0 >= figura->y1)
                    << cosa << ": \"" << o["text"].get<std::string>() << "\" over the stars";
            }
        }
        EXPECT_GE(righe, stelle.empty() ? 1 : 2) << cosa;
    }
};

TEST_P(MappaFoto, WorldsPopUpsWorldSevenAndADownload) {
    // World 1 in its Tidora state (40 %), world 2 open (17 %), world 3 locked at 34 of 40 stars.
    semina({24, 10, 0, 0, 0, 0, 0});
    apri();
    h.advance(1500); // the switch's bubbles are gone
    inVista("world 1");
    foto("mondo1");
    vaiA(3);
    inVista("world 3");
    foto("bloccato3");
    h.tap(G.middleX, kYMondo);
    testiNelPop("pop-up of world 3", "mondi_40stella.png");
    foto("pop3");
    h.tap(G.middleX, G.middleY);
    h.advance(200);
    vaiA(7);
    inVista("world 7 locked");
    foto("bloccato7");
    h.tap(G.middleX, kYMondo);
    testiNelPop("pop-up of world 7", "");
    foto("pop7");
    h.tap(G.middleX, G.middleY);
    h.advance(200);

    // Every world in its Tidora state: world 7 opens.
    semina({60, 45, 30, 22, 40, 20, 5});
    apri();
    h.advance(1500);
    vaiA(7);
    inVista("world 7 open");
    foto("aperto7");

    // World 1's pack a third of the way down.
    const fs::path pacchetto = fs::path(VELMI_TEST_CONTENT_DIR) / "velmi_brinelle" / "video1.tar";
    if (!fs::exists(pacchetto)) GTEST_SKIP() << "the packs are built with the game's assets";
    std::ostringstream letto;
    letto << std::ifstream(pacchetto, std::ios::binary).rdbuf();
    const std::string buono = letto.str();
    ServerLento server(buono, buono.size() * 37 / 100 + 10, true);
    reteInTempoReale();
    ASSERT_FALSE(server.base().empty());
    indirizzoServer(server.base());
    apri();
    h.advance(1500);
    h.tap(G.middleX, kYMondo);
    // The figures pass 7, 17 and 27 on the way: wait for the 37 the server stops at.
    ASSERT_TRUE(aspetta(
        [&] {
            return h.findImages(cifra("bianchi", '3')).size() == 1 &&
                   h.findImages(cifra("bianchi", '7')).size() == 1;
        },
        5000));
    std::optional<nlohmann::json>
        loading; // world 1's, in the middle (each open world has one under its picture)
    for (const auto& o : h.findImages(kCartella + GetParam().lingua + "/menu_loading.png"))
        if (std::abs(o["x"].get<double>() - G.middleX) < 1) loading = o;
    ASSERT_TRUE(loading);
    const Scatola sotto{scatola(*loading).x0, (*loading)["y"].get<double>(), scatola(*loading).x1,
                        scatola(*loading).y1};
    for (const char c : {'3', '7'}) {
        const auto cifraVista = h.findImage(cifra("bianchi", c));
        ASSERT_TRUE(cifraVista) << c;
        EXPECT_TRUE(scatola(*cifraVista).dentro(sotto, 20))
            << c << " at " << scatola(*cifraVista) << " in " << sotto;
    }
    inVista("download");
    foto("download");
    server.continua();
    ASSERT_TRUE(aspetta([&] { return !arrivi.empty(); }));
}

INSTANTIATE_TEST_SUITE_P(Lingue, MappaFoto, lingueEFormati(), nomeFoto);

} // namespace
} // namespace velmi::test::mondi
