// Pictures of the laboratory to look at, written beside the build under screenshots/: the bubble, both pages
// and each pop-up, on the shared list of languages and sizes. The test checks they were drawn.
#include "tests/harness/foto.h"
#include "tests/shop/laboratorio.h"

namespace velmi::test {
namespace {

TEST_F(Laboratorio, Screenshots) {
    const auto cartella = std::filesystem::path(VELMI_BINARY_DIR) / "screenshots";
    std::filesystem::create_directories(cartella);
    // Some of everything: an object in a slot, an empty and a locked one, objects on sale and locked ones,
    // points that pay for object 8 but not for slot 4.
    conProgresso([] {
        G.oggettiShop = Uno<int, kSlot>{{8, 0, 14, -1, -1, -1}};
        G.puntiMagia = 700;
        G.livelliStelle[1][8] = G.livelliStelle[3][16] = G.livelliStelle[4][8] = 1;
    });
    for (const Foto& f : kFoto) {
        h_.reset();
        avvia(false, f.lingua, f.larghezza, f.altezza);
        const std::string nome = "shop_" + formatoFoto(f) + "_";
        const auto scatta = [&](const std::string& cosa) {
            g().advance(700);
            EXPECT_TRUE(g().screenshot(cartella / (nome + cosa + ".png"))) << nome << cosa;
        };
        entra();
        g().advance(1000); // the curtain's last bubbles rise away
        scatta("1_bolla");
        togliIntro();
        scatta("2_slot");
        toccaSlot(1); // sell: slot 1 holds object 8
        scatta("3_vendi");
        ASSERT_TRUE(g().tapImage(kAnnullaVendita));
        g().advance(100);
        toccaSlot(4); // a locked slot the points do not pay for
        scatta("4_compra_slot");
        ASSERT_TRUE(g().tapImage(kAnnulla));
        g().advance(100);
        toccaSlot(2);
        scatta("5_catalogo");
        toccaOggetto(8);
        scatta("6_compra_oggetto");
        ASSERT_TRUE(g().tapImage(kAnnulla));
        g().advance(100);
        toccaOggetto(16);
        scatta("7_non_disponibile");
    }
}

} // namespace
} // namespace velmi::test
