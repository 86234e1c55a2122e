// The world map without the network: what each world shows for a seeded progress, the strip and how it
// settles, what counts as a tap, the lock pop-ups and the buttons.
#include <cmath>

#include "tests/mondi/mondi.h"
#include "toolkit/base/testi.h"

namespace velmi::test::mondi {
namespace {

using Fase = engine::TouchEvent::Phase;

// Nothing answers on this port: the online check fails at once and the map goes straight to the level map.
constexpr const char* kServerSpento = "http://127.0.0.1:1";

class MappaSenzaRete : public Mappa {
  protected:
    MappaSenzaRete() { indirizzoServer(kServerSpento); }
};

TEST_F(MappaSenzaRete, WorldsShowTheirStateFromTheStars) {
    // World 1 in its Tidora state (20 stars, 33 %), world 2 open with 10 stars (17 %), world 3 locked at
    // 30 of 40 stars, worlds 4-7 locked.
    semina({20, 10, 0, 0, 0, 0, 0});
    G.partitaVeloce = true;
    apri();
    EXPECT_FALSE(G.partitaVeloce) << "the story map ends a quick game";

    EXPECT_TRUE(visibile(immagineMondo(1)));
    EXPECT_TRUE(visibile(kCartella + "mondi_bambole_on_tidora_0001.png"));
    EXPECT_TRUE(visibile(kCartella + "mondi_ico_mondi_tidora.png"));
    EXPECT_TRUE(visibile(kCartella + "en/mondi_titoli0001.png"));
    EXPECT_EQ(quanti(cifra("bianchi_verdi", '3')), 2);
    const auto video = h.findImage(kVideo);
    ASSERT_TRUE(video);
    EXPECT_EQ(quanti(kVideo), 1) << "only a Tidora world has the video button";
    EXPECT_DOUBLE_EQ((*video)["x"].get<double>(), xMondo(1) - 310);

    EXPECT_TRUE(h.findImage(immagineMondo(2)));
    EXPECT_TRUE(h.findImage(kCartella + "mondi_bambole_on_0002.png"));
    EXPECT_EQ(h.findImages(cifra("bianchi", '1')).size(), 1u); // 17
    EXPECT_EQ(h.findImages(cifra("bianchi", '7')).size(), 1u);
    // Each completion reads as a percentage, and so do the download figures waiting under the two pictures.
    EXPECT_EQ(quanti(cifra("bianchi_verdi", '%')), 1);
    EXPECT_EQ(quanti(cifra("bianchi", '%')), 3);

    // Four locked worlds 3-6, each with the sad characters and a counter of collected over needed stars.
    EXPECT_EQ(h.findImages(kLucchetto).size(), 4u);
    EXPECT_FALSE(h.findImage(immagineMondo(3)));
    EXPECT_TRUE(h.findImage(kCartella + "mondi_bambole_off_0003.png"));
    // 30/40, 30/60, 30/80, 30/100: the collected stars in the blue set, the needed ones in the small set.
    EXPECT_EQ(h.findImages(cifra("bianchi_blu", '3')).size(), 4u);
    EXPECT_EQ(h.findImages(cifra("blu_micro", '4')).size(), 1u);
    EXPECT_EQ(h.findImages(cifra("blu_micro", '1')).size(), 1u);
    EXPECT_EQ(h.findImages(kCartella + "mondi_barra.png").size(), 4u);
    // World 3's counter reads left to right: star, 3, 0, slash, 4, 0, centred under the world.
    std::vector<std::pair<double, std::string>> conta;
    for (const auto& o : h.objects()) {
        const double x = o["x"];
        const std::string img = o["image"];
        const bool mappa = img.starts_with(kCartella) || img.starts_with("image/numeri/");
        if (mappa && std::abs(x - xMondo(3)) < 150 && o["y"].get<double>() > 440) conta.push_back({x, img});
    }
    std::sort(conta.begin(), conta.end());
    ASSERT_EQ(conta.size(), 6u);
    const std::vector<std::string> attese = {kCartella + "mondi_stella.png", cifra("bianchi_blu", '3'),
                                             cifra("bianchi_blu", '0'),      kCartella + "mondi_barra.png",
                                             cifra("blu_micro", '4'),        cifra("blu_micro", '0')};
    for (std::size_t k = 0; k < attese.size(); ++k)
        EXPECT_EQ(conta[k].second, attese[k]) << k;
    EXPECT_NEAR((conta.front().first + conta.back().first) / 2, xMondo(3), 15);
}

TEST_F(MappaSenzaRete, LastWorldRingLightsTidoraWorldsAndLinksBetweenOpenNeighbours) {
    struct Caso {
        Stelle stelle;
        std::vector<bool> accesi; // badge j lit
        std::vector<bool> legami; // the link after badge j shown (after 6: back to 1)
        bool aperto;
    };
    const Caso casi[] = {
        // Worlds 1-3 open (40 stars before world 3), worlds 1 and 2 Tidora.
        {{20, 20, 0, 0, 0, 0, 0}, {1, 1, 0, 0, 0, 0}, {1, 1, 0, 0, 0, 0}, false},
        // Every world 1-6 Tidora: world 7 opens, the ring closes.
        {{20, 20, 20, 20, 20, 20, 0}, {1, 1, 1, 1, 1, 1}, {1, 1, 1, 1, 1, 1}, true},
        // All of 1-6 open but world 4 short of Tidora: world 7 stays locked.
        {{40, 40, 30, 10, 20, 20, 0}, {1, 1, 1, 0, 1, 1}, {1, 1, 1, 1, 1, 1}, false},
    };
    for (const auto& caso : casi) {
        semina(caso.stelle);
        apri();
        const double cx = xMondo(7), cy = G.middleY - 50;
        for (int j = 1; j <= 6; ++j) {
            const std::string acceso = kCartella + "mondi_icone_ultimo_on_000" + std::to_string(j) + ".png";
            const std::string spento = kCartella + "mondi_icone_ultimo_off_000" + std::to_string(j) + ".png";
            const bool lit = caso.accesi[static_cast<std::size_t>(j - 1)];
            const auto badge = h.findImage(lit ? acceso : spento);
            ASSERT_TRUE(badge) << j;
            EXPECT_FALSE(h.findImage(lit ? spento : acceso)) << j;
            // Clockwise from up and to the right, 180 px out.
            const double a = (-60 + (j - 1) * 60) * M_PI / 180;
            EXPECT_NEAR((*badge)["x"].get<double>(), cx + 180 * std::cos(a), 0.01) << j;
            EXPECT_NEAR((*badge)["y"].get<double>(), cy + 180 * std::sin(a), 0.01) << j;
        }
        const auto legami = h.findImages(kCartella + "mondi_ico_collegamento.png");
        ASSERT_EQ(legami.size(), 6u);
        for (int j = 1; j <= 6; ++j) {
            const auto& l = legami[static_cast<std::size_t>(j - 1)];
            EXPECT_EQ(l["visible"].get<bool>(), caso.legami[static_cast<std::size_t>(j - 1)]) << j;
            EXPECT_DOUBLE_EQ(l["rotation"].get<double>(), j * 60.0);
        }
        EXPECT_EQ(h.findImage(kCartella + "mondi_icona_ultimo0001.png").has_value(), caso.aperto);
        EXPECT_EQ(h.findImage(kCartella + "mondi_icona_ultimo0002.png").has_value(), !caso.aperto);
        EXPECT_EQ(h.findImage(kCartella + "en/mondi_titoli0007.png").has_value(), caso.aperto);
    }
}

TEST_F(MappaSenzaRete, ReleasedStripSettlesOnTheNearerWorld) {
    semina({0, 0, 0, 0, 0, 0, 0});
    apri();
    EXPECT_DOUBLE_EQ(offset(), 0);
    // Slow drags that rest before they lift, so each settles from where the finger left the strip.
    struct Caso {
        double da, a;
        double offsetFinale;
    };
    const Caso casi[] = {
        {900, 560, -700},  // 340 px left of world 2: short of half a world, back to world 2
        {900, 550, -700},  // exactly half way: halves round up, toward world 1's side
        {900, 540, -1400}, // 360 px: past half way, on to world 3
        {300, 1000, -700}, // 700 px right: one world back
        {300, 1100, 0},    // never past world 1
    };
    // The strip starts each case where the previous one left it: first move it to world 2.
    trascina(945, 245, 5, true);
    h.advance(700);
    ASSERT_DOUBLE_EQ(offset(), -700);
    for (const auto& c : casi) {
        const double prima = offset();
        trascina(c.da, c.a, 5, true);
        const double rilascio = offset();
        EXPECT_DOUBLE_EQ(rilascio, std::clamp(prima + c.a - c.da, -4200.0, 0.0));
        h.advance(250); // half way through the 500 ms settle
        if (rilascio != c.offsetFinale) {
            EXPECT_NE(offset(), rilascio);
            EXPECT_NE(offset(), c.offsetFinale);
        }
        h.advance(300);
        EXPECT_DOUBLE_EQ(offset(), c.offsetFinale) << c.da << " -> " << c.a;
    }
    // A fling glides on and still settles on a world, never past world 7.
    for (int k = 0; k < 4; ++k) {
        trascina(1000, 200, 80);
        h.advance(2000);
    }
    EXPECT_DOUBLE_EQ(offset(), -4200);
    trascina(1000, 800, 40);
    h.advance(2000);
    EXPECT_EQ(std::fmod(offset(), 700), 0);
    EXPECT_LT(offset(), -2100);

    // The next visit starts again on world 1.
    apri();
    EXPECT_DOUBLE_EQ(offset(), 0);
}

TEST_F(MappaSenzaRete, OnlyAShortTouchBelowTheButtonsTapsAWorld) {
    semina({0, 0, 0, 0, 0, 0, 0});
    struct Caso {
        const char* cosa;
        double x0, y0, x1, y1;
        double passo; // move step per frame
        bool tap;
    };
    const double x = 595;
    const Caso casi[] = {
        {"a still tap", x, 300, x, 300, 1, true},
        {"a slow slide of 9 px", x, 300, x + 9, 300, 1, true},
        {"a slow slide of 10 px", x, 300, x + 10, 300, 1, false},
        {"a quick 8 px step", x, 300, x + 8, 300, 8, false},
        {"ending at y 150 (on the world's top edge)", x, 150, x, 150, 1, false},
        {"ending just below y 150", x, 151, x, 151, 1, true},
    };
    for (const auto& c : casi) {
        apri();
        G.mondoAttivo = 0;
        h.touch(Fase::Began, c.x0, c.y0);
        double px = c.x0;
        while (px < c.x1) {
            px = std::min(c.x1, px + c.passo);
            h.touch(Fase::Moved, px, c.y1);
        }
        h.touch(Fase::Ended, c.x1, c.y1);
        EXPECT_EQ(G.mondoAttivo, c.tap ? 1 : 0) << c.cosa;
        // A tap checks whether the device is online first: with no server the level map opens.
        if (c.tap) {
            ASSERT_TRUE(aspetta([&] { return !arrivi.empty(); }));
        } else {
            h.advance(1500);
        }
        EXPECT_EQ(arrivi, c.tap ? std::vector<std::string>{"livelli"} : std::vector<std::string>{}) << c.cosa;
        EXPECT_FALSE(G.online);
    }
}

// A touch that began on a world and ended off it leaves nothing behind: the next touch, begun off every
// world, is no tap when it ends on the world, even where the first one began.
TEST_F(MappaSenzaRete, ATouchBegunOffTheWorldIsNoTapWhereAnEarlierOneBegan) {
    semina({0, 0, 0, 0, 0, 0, 0});
    apri();
    G.mondoAttivo = 0;
    const double x = G.middleX, suMondo = 300, fuori = 620; // below the title, beside world 1's video place
    auto scorri = [&](double y0, double y1) {
        h.touch(Fase::Began, x, y0);
        for (double y = y0; std::abs(y - y1) > 1e-9;) {
            y += y1 > y0 ? std::min(10.0, y1 - y) : std::max(-10.0, y1 - y);
            h.touch(Fase::Moved, x, y);
        }
        h.touch(Fase::Ended, x, y1);
    };
    scorri(suMondo, fuori);
    scorri(fuori, suMondo);
    h.advance(1500);
    EXPECT_EQ(G.mondoAttivo, 0);
    EXPECT_TRUE(arrivi.empty());
    // A touch that both begins and ends on it still taps it.
    scorri(suMondo, suMondo + 40);
    EXPECT_EQ(G.mondoAttivo, 1);
}

TEST_F(MappaSenzaRete, LockPopUpsTellWhatOpensTheWorldAndHoldInputUntilTapped) {
    semina({10, 0, 0, 0, 0, 0, 0});
    struct Caso {
        int mondo;
        std::string stelle; // the picture of the stars needed, none for world 7
        std::vector<std::string> chiavi;
    };
    const Caso casi[] = {
        {2, "mondi_20stella.png", {"testo0047", "testo0048"}},
        {3, "mondi_40stella.png", {"testo0047", "testo0048"}},
        {6, "mondi_100stella.png", {"testo0047", "testo0048"}},
        {7, "", {"testo0049"}},
    };
    for (const auto& c : casi) {
        apri();
        // Bring the world to the middle with slow drags, 700 px each.
        for (int k = 1; k < c.mondo; ++k) {
            trascina(945, 245, 5, true);
            h.advance(600);
        }
        ASSERT_DOUBLE_EQ(offset(), -(c.mondo - 1) * 700.0);
        h.tap(595, 280);
        ASSERT_TRUE(visibile(kPop)) << c.mondo;
        EXPECT_TRUE(G.inpausa);
        if (!c.stelle.empty()) {
            EXPECT_TRUE(visibile(kCartella + c.stelle));
        }
        for (const char* altra : {"mondi_20stella.png", "mondi_40stella.png", "mondi_100stella.png"}) {
            if (c.stelle != altra) {
                EXPECT_FALSE(visibile(kCartella + altra));
            }
        }
        // Each text stands in full, in the text blue, on the pop-up (the first word begins it).
        for (const auto& chiave : c.chiavi) {
            const std::string testo = testi[chiave];
            const std::string primaParola = testo.substr(0, testo.find(' '));
            bool trovato = false;
            for (const auto& o : h.objects())
                if (o["kind"] == "text" && o["text"].get<std::string>().starts_with(primaParola))
                    trovato = true;
            EXPECT_TRUE(trovato) << chiave;
        }

        // While it is open: no drag beside it, no buttons, no other world.
        trascina(900, 300, 30, false, 600);
        h.advance(700);
        EXPECT_DOUBLE_EQ(offset(), -(c.mondo - 1) * 700.0);
        ASSERT_TRUE(h.tapImage(kIndietro));
        h.advance(1500);
        EXPECT_TRUE(arrivi.empty());
        EXPECT_EQ(schermataAttuale(), "mondi");

        // The map is dimmed behind it, and its close button or any touch that ends on it closes it at once;
        // input comes back 100 ms later.
        EXPECT_TRUE(visibile(kCartella + "mondi_pop_sfondo.png"));
        if (c.mondo % 2 == 0)
            ASSERT_TRUE(h.tapImage(kCartella + "mondi_pop_chiudi.png"));
        else
            h.tap(G.middleX + 200, G.middleY + 150);
        EXPECT_FALSE(visibile(kPop));
        EXPECT_FALSE(visibile(kCartella + "mondi_pop_sfondo.png"));
        EXPECT_TRUE(G.inpausa);
        h.advance(120);
        EXPECT_FALSE(G.inpausa);
    }
}

TEST_F(MappaSenzaRete, BackLeadsToTheStoryHubAndShopToTheShop) {
    semina({0, 0, 0, 0, 0, 0, 0});
    G.mondoAttivo = 0;
    for (const auto& [tasto, meta] : {std::pair{kIndietro, "myhome"}, std::pair{kShop, "shop"}}) {
        apri();
        ASSERT_TRUE(h.tapImage(tasto));
        h.advance(1400);
        EXPECT_EQ(arrivi, std::vector<std::string>{meta});
        // A button tap is not a world tap.
        EXPECT_EQ(G.mondoAttivo, 0);
    }
}

TEST_F(MappaSenzaRete, VideoButtonWithoutThePackPlaysNothingAndIsNoWorldTap) {
    semina({20, 0, 0, 0, 0, 0, 0});
    apri();
    G.mondoAttivo = 0;
    ASSERT_TRUE(h.tapImage(kVideo));
    h.advance(1500);
    const auto s = h.state();
    EXPECT_TRUE(s["events"]["videos"].empty());
    EXPECT_EQ(G.mondoAttivo, 0);
    EXPECT_TRUE(arrivi.empty());
}

} // namespace
} // namespace velmi::test::mondi
