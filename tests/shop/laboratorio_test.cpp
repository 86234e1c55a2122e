#include "tests/shop/laboratorio.h"

#include <limits>
#include <optional>

#include "core/regole.h"

namespace velmi::test {
namespace {

constexpr int kSpesi = 7, kSlotComprati = 11, kCollezione = 13, kVenduti = 16;

bool suona(const nlohmann::json& stato, int suono) {
    const auto s = suoni(stato);
    return std::find(s.begin(), s.end(), suono) != s.end();
}

int contatore(const ProgressoLetto& p, int i) {
    return p.badgeDati.at(i - 1);
}

// Every visit opens on the bubble with the slots hidden; the first touch on the background plays its sound,
// removes the bubble and its texts for good and grows the slots in.
TEST_F(Laboratorio, OpensOnTheBubbleAndTheFirstBackgroundTouchShowsTheSlots) {
    for (int visita = 1; visita <= 2; ++visita) {
        entra();
        EXPECT_TRUE(g().findImage(kFumettoGrande));
        EXPECT_TRUE(g().findText("Magic Laboratory"));
        for (int i = 1; i <= 6; ++i)
            EXPECT_LT(slot(i)["width"].get<double>(), 1) << "slot " << i << " hidden";
        // A hidden slot does not react.
        toccaSlot(1);
        g().advance(600);
        EXPECT_EQ(pagina(), 1);

        togliIntro();
        const auto s = g().state();
        EXPECT_TRUE(suona(s, 24));
        EXPECT_FALSE(g().findImage(kFumettoGrande));
        EXPECT_FALSE(g().findText("Magic Laboratory"));
        for (int i = 1; i <= 6; ++i)
            EXPECT_NEAR(slot(i)["width"].get<double>(), 140, 1) << "slot " << i;
        // The background has stopped listening: another touch plays nothing.
        togliIntro();
        EXPECT_FALSE(suona(g().state(), 24));
        vaiA(g(), kIndietro, "myhome");
    }
}

TEST_F(Laboratorio, BackWorksBeforeTheBubbleIsDismissed) {
    entra();
    vaiA(g(), kIndietro, "myhome");
}

// A new profile: two empty slots, four locked, 500 points; only objects 11, 12 and 15 are on sale.
TEST_F(Laboratorio, ANewProfile) {
    entraESfoglia();
    EXPECT_EQ(numero("bianchi_fuxia"), "500");
    for (int i = 1; i <= 6; ++i) {
        EXPECT_EQ(slot(i)["image"], i <= 2 ? kSlotVuoto : kSlotChiuso) << i;
        EXPECT_EQ(figuraSlot(i), kVuoto) << i;
    }
    std::string prezzi;
    for (int n = 1; n <= 16; ++n) {
        const bool vendita = n == 11 || n == 12 || n == 15;
        EXPECT_EQ(oggetto(n)["image"], vendita ? figuraOggetto(n) : kBloccato) << n;
    }
    EXPECT_EQ(numeri("bianchi_micro"),
              (std::vector<std::string>{"500", "750", "1000", "1500", "250", "500", "250"}))
        << "the four locked slots' prices, then the three objects', and no tag for the rest";
    int cartellini = 0;
    for (const auto& o : g().findImages("image/shop/shop_etichettaoggetti.png"))
        cartellini += o["visible"].get<bool>();
    EXPECT_EQ(cartellini, 7);
}

// Each object goes on sale with the star of the level that introduces it.
TEST_F(Laboratorio, StarsPutObjectsOnSale) {
    struct Caso {
        int mondo, livello;
        std::vector<int> oggetti;
    };
    const std::vector<Caso> casi = {{2, 1, {1, 2, 3}}, {5, 1, {4, 5, 6}}, {1, 8, {7}},      {3, 16, {8}},
                                    {6, 1, {9}},       {4, 16, {10}},     {4, 8, {13, 14}}, {2, 16, {16}}};
    conProgresso([&] {
        for (const auto& c : casi)
            G.livelliStelle[c.mondo][c.livello] = 1;
    });
    entraESfoglia();
    for (int n = 1; n <= 16; ++n)
        EXPECT_EQ(oggetto(n)["image"], figuraOggetto(n)) << n;
}

// Exactly 500 points buy slot 3 and leave none; slot 4 then shows a disabled OK that ignores touches.
TEST_F(Laboratorio, BuyingASlot) {
    const int spesiPrima = G.badgeDati[kSpesi], slotPrima = G.badgeDati[kSlotComprati];
    entraESfoglia();
    toccaSlot(3);
    ASSERT_TRUE(popUpAperto());
    EXPECT_TRUE(g().findText("Extra slot"));
    EXPECT_TRUE(mostra("Buy an extra slot for your magical objects."));
    EXPECT_TRUE(g().findImage(kSlotPieno)) << "the pop-up shows a slot";
    EXPECT_EQ(numero("bianchi_micro"), "500");
    ASSERT_TRUE(g().findImage(kOk));
    EXPECT_FALSE(g().findImage(kOkSpento));
    g().state();
    ASSERT_TRUE(g().tapImage(kOk));
    auto s = g().state();
    EXPECT_TRUE(suona(s, 2));
    EXPECT_FALSE(popUpAperto());
    EXPECT_EQ(slot(3)["image"], kSlotVuoto);
    EXPECT_EQ(figuraSlot(3), kVuoto);
    EXPECT_EQ(s["globals"]["puntiMagia"], 0);
    EXPECT_EQ(numero("bianchi_fuxia"), "0");
    auto file = salvato();
    EXPECT_EQ(file.oggettiShop, (std::vector<int>{0, 0, 0, -1, -1, -1}));
    EXPECT_EQ(file.puntiMagia, 0);
    EXPECT_EQ(contatore(file, kSpesi), spesiPrima + 500);
    EXPECT_EQ(contatore(file, kSlotComprati), slotPrima + 1);
    // The slot bought bursts with a ring of sparkles round it, gone within a moment.
    const auto scintille = g().findImages("image/shop/shop_scintilla.png");
    EXPECT_EQ(scintille.size(), 10u);
    for (const auto& p : scintille)
        EXPECT_NEAR(p["x"].get<double>(), slot(3)["x"].get<double>(), 100);
    g().advance(700);
    EXPECT_TRUE(g().findImages("image/shop/shop_scintilla.png").empty());

    g().advance(100);
    toccaSlot(4);
    ASSERT_TRUE(popUpAperto());
    ASSERT_TRUE(g().findImage(kOkSpento));
    EXPECT_EQ(numero("bianchi_micro"), "750");
    EXPECT_TRUE(g().findText("You need 750 magic points, you have 0.")) << "a grey OK says why";
    g().state();
    ASSERT_TRUE(g().tapImage(kOkSpento));
    EXPECT_EQ(g().findImage(kOkSpento).value()["width"], 110) << "no press";
    g().advance(400);
    s = g().state();
    EXPECT_TRUE(suoni(s).empty()) << "no click";
    EXPECT_TRUE(popUpAperto());
    ASSERT_TRUE(g().tapImage(kAnnulla));
    EXPECT_FALSE(popUpAperto());
    EXPECT_EQ(slot(4)["image"], kSlotChiuso);
    // The slot bought no longer shows a price; the locked ones still do (the catalogue's follow).
    EXPECT_EQ(numeri("bianchi_micro"),
              (std::vector<std::string>{"750", "1000", "1500", "250", "500", "250"}));
    EXPECT_EQ(salvato().oggettiShop, (std::vector<int>{0, 0, 0, -1, -1, -1}));

    riavvia();
    EXPECT_EQ(G.puntiMagia, 0);
    entraESfoglia();
    EXPECT_EQ(slot(3)["image"], kSlotVuoto);
    EXPECT_EQ(slot(4)["image"], kSlotChiuso);
}

// Object 7 into slot 2: the catalogue, the buy pop-up, back on page 1 with slot 2 holding the object, 50
// points spent and counted, the event logged; then sold back for 25. The file after each step, and after a
// restart.
TEST_F(Laboratorio, BuyingAndSellingAnObject) {
    conProgresso([] { G.livelliStelle[1][8] = 2; });
    const int spesiPrima = G.badgeDati[kSpesi], vendutiPrima = G.badgeDati[kVenduti];
    entraESfoglia();
    toccaSlot(2);
    g().advance(600);
    EXPECT_EQ(pagina(), 2);
    EXPECT_TRUE(suona(g().state(), 22));
    toccaOggetto(7);
    ASSERT_TRUE(popUpAperto());
    EXPECT_TRUE(g().findText(testi["testo_shop_0007"]));
    EXPECT_EQ(g().findImages(figuraOggetto(7)).size(), 2u) << "the catalogue's and the pop-up's";
    EXPECT_EQ(numero("bianchi_micro"), "50");
    ASSERT_TRUE(g().tapImage(kOk));
    g().advance(600);
    auto s = g().state();
    EXPECT_EQ(pagina(), 1);
    EXPECT_FALSE(popUpAperto());
    EXPECT_TRUE(contiene(s["events"]["analytics"], "BRINELLE/SHOP/BUY/7"));
    EXPECT_EQ(slot(2)["image"], kSlotPieno);
    EXPECT_EQ(figuraSlot(2), figuraOggetto(7));
    EXPECT_EQ(slot(1)["image"], kSlotVuoto);
    EXPECT_EQ(s["globals"]["puntiMagia"], 450);
    EXPECT_EQ(numero("bianchi_fuxia"), "450");
    auto file = salvato();
    EXPECT_EQ(file.oggettiShop, (std::vector<int>{0, 7, -1, -1, -1, -1}));
    EXPECT_EQ(file.puntiMagia, 450);
    EXPECT_EQ(contatore(file, kSpesi), spesiPrima + 50);
    EXPECT_EQ(file.badgeDati.at(30 + 7 - 1), 1) << "object 7 marked as bought once";

    riavvia();
    EXPECT_EQ(G.oggettiShop[2], 7);
    EXPECT_EQ(G.puntiMagia, 450);
    entraESfoglia();
    EXPECT_EQ(figuraSlot(2), figuraOggetto(7));

    toccaSlot(2);
    ASSERT_TRUE(popUpAperto());
    EXPECT_EQ(pagina(), 1) << "a slot holding an object never opens the catalogue";
    EXPECT_TRUE(g().findText(testi["testo_shop_0007"]));
    EXPECT_TRUE(mostra("Do you want to sell this object?"));
    EXPECT_EQ(numero("blu_micro"), "25");
    EXPECT_TRUE(g().findImage("image/shop/shop_smeraldo.png"));
    g().state();
    ASSERT_TRUE(g().tapImage(kOk));
    s = g().state();
    EXPECT_TRUE(suona(s, 23));
    EXPECT_EQ(s["globals"]["puntiMagia"], 475);
    EXPECT_EQ(slot(2)["image"], kSlotVuoto);
    EXPECT_EQ(figuraSlot(2), kVuoto);
    file = salvato();
    EXPECT_EQ(file.oggettiShop, (std::vector<int>{0, 0, -1, -1, -1, -1}));
    EXPECT_EQ(file.puntiMagia, 475);
    EXPECT_EQ(contatore(file, kVenduti), vendutiPrima + 1);
    EXPECT_EQ(contatore(file, kSpesi), spesiPrima + 50) << "a sale spends nothing";

    riavvia();
    EXPECT_EQ(G.oggettiShop[2], 0);
    EXPECT_EQ(G.puntiMagia, 475);
}

// What a sale gives back, and that the sell pop-up is titled with the object in the slot.
TEST_F(Laboratorio, SalePrices) {
    conProgresso([] { G.oggettiShop = Uno<int, kSlot>{{16, 1, 0, 12, -1, -1}}; });
    struct Caso {
        int slot, oggetto, ricavo;
    };
    int punti = 500;
    for (const Caso& c : {Caso{1, 16, 500}, Caso{2, 1, 25}, Caso{4, 12, 250}}) {
        entraESfoglia();
        toccaSlot(c.slot);
        ASSERT_TRUE(popUpAperto()) << c.slot;
        EXPECT_TRUE(g().findText(
            testi["testo_shop_" + std::string(c.oggetto < 10 ? "000" : "00") + std::to_string(c.oggetto)]))
            << c.oggetto;
        EXPECT_EQ(numero("blu_micro"), std::to_string(c.ricavo));
        ASSERT_TRUE(g().tapImage(kOk));
        punti += c.ricavo;
        EXPECT_EQ(G.puntiMagia, punti);
        EXPECT_EQ(salvato().puntiMagia, punti);
        EXPECT_EQ(G.oggettiShop[c.slot], 0);
        vaiA(g(), kIndietro, "myhome");
    }
}

// Too few points: the OK of an object is disabled as well, and cancelling leaves everything as it was.
TEST_F(Laboratorio, TooFewPointsForAnObject) {
    conProgresso([] { G.puntiMagia = 499; });
    entraESfoglia();
    toccaSlot(1);
    g().advance(600);
    toccaOggetto(12); // 500
    ASSERT_TRUE(g().findImage(kOkSpento));
    EXPECT_TRUE(g().findText("You need 500 magic points, you have 499."));
    ASSERT_TRUE(g().tapImage(kOkSpento));
    EXPECT_TRUE(popUpAperto());
    ASSERT_TRUE(g().tapImage(kAnnulla));
    g().advance(600);
    EXPECT_EQ(pagina(), 2) << "cancel stays in the catalogue";
    g().advance(100);
    toccaOggetto(11); // 250
    EXPECT_TRUE(g().findImage(kOk));
    EXPECT_FALSE(g().findText("You need 250 magic points, you have 499."))
        << "an OK that works needs no word";
    ASSERT_TRUE(g().tapImage(kOk));
    EXPECT_EQ(G.puntiMagia, 249);
    EXPECT_EQ(G.oggettiShop[1], 11);
}

// An object not yet on sale opens the not-available pop-up, which only closes.
TEST_F(Laboratorio, AnObjectNotOnSale) {
    entraESfoglia();
    toccaSlot(1);
    g().advance(600);
    toccaOggetto(16);
    ASSERT_TRUE(popUpAperto());
    EXPECT_TRUE(g().findText(testi["testo_shop_0018"]));
    EXPECT_TRUE(mostra("Continue with the story to unlock it."));
    EXPECT_FALSE(g().findImage(kOk));
    EXPECT_FALSE(g().findImage(kOkSpento));
    EXPECT_EQ(g().findImages(kBloccato).size(), 14u) << "13 in the catalogue, one on the pop-up";
    ASSERT_TRUE(g().tapImage(kAnnulla));
    EXPECT_FALSE(popUpAperto());
    EXPECT_EQ(G.puntiMagia, 500);
    EXPECT_EQ(G.oggettiShop[1], 0);
    g().advance(400);
    EXPECT_NEAR(oggetto(16)["width"].get<double>(), 120 * 0.7, 1) << "a pressed object keeps its size";
}

// While a pop-up is open nothing beneath reacts; after it closes the slots and the catalogue wait 50 ms, so
// a second tap on OK (which lies over slot 5) neither buys again nor opens slot 5.
TEST_F(Laboratorio, APopUpBlocksWhatLiesBeneathUntil50msAfterItCloses) {
    conProgresso([] { G.puntiMagia = 2000; });
    entraESfoglia();
    toccaSlot(3);
    ASSERT_TRUE(popUpAperto());
    const auto& m = g().runtime().metrics();
    g().tap(m.leftX + 70, 70); // back
    toccaSlot(1);
    toccaSlot(6);
    g().advance(kCambio);
    auto s = g().state();
    EXPECT_EQ(s["screen"], "shop");
    EXPECT_EQ(pagina(), 1);
    EXPECT_TRUE(g().findText("Extra slot"));
    EXPECT_FALSE(suona(s, 22));

    const auto ok = g().findImage(kOk).value();
    tocca(ok);
    tocca(ok);
    g().advance(200);
    EXPECT_FALSE(popUpAperto()) << "the second tap reached slot 5 within 50 ms";
    EXPECT_EQ(G.puntiMagia, 1500);
    EXPECT_EQ(G.oggettiShop[3], 0);
    EXPECT_EQ(G.oggettiShop[5], -1);

    // 50 ms after closing, a slot reacts again.
    toccaSlot(5);
    EXPECT_TRUE(popUpAperto());
    EXPECT_TRUE(g().findText("Extra slot"));
    ASSERT_TRUE(g().tapImage(kAnnulla));
    // Straight after the close a began on a slot is ignored, and so is its release.
    g().touch(engine::TouchEvent::Began, slot(5)["x"], slot(5)["y"]);
    g().advance(100);
    g().touch(engine::TouchEvent::Ended, slot(5)["x"], slot(5)["y"]);
    EXPECT_FALSE(popUpAperto());
}

// Buying an object with a double tap on OK buys it once; the filled slot is never overwritten.
TEST_F(Laboratorio, ADoubleTapBuysOnce) {
    entraESfoglia();
    toccaSlot(1);
    g().advance(600);
    toccaOggetto(11);
    const auto ok = g().findImage(kOk).value();
    tocca(ok);
    tocca(ok);
    g().advance(600);
    EXPECT_EQ(G.puntiMagia, 250);
    EXPECT_EQ(G.oggettiShop, (Uno<int, kSlot>{{11, 0, -1, -1, -1, -1}}));
    EXPECT_EQ(salvato().puntiMagia, 250);
}

// A catalogue object tapped while the page still slides back after a purchase opens its pop-up, but the
// slot it would fill is taken: OK buys nothing and the slot keeps its object.
TEST_F(Laboratorio, AFilledSlotIsNeverOverwritten) {
    entraESfoglia();
    toccaSlot(1);
    g().advance(600);
    toccaOggetto(11);
    ASSERT_TRUE(g().tapImage(kOk));
    g().advance(60);
    ASSERT_EQ(G.oggettiShop[1], 11);
    // A quick tap: the page keeps moving under the finger.
    const auto o = oggetto(15);
    g().touch(engine::TouchEvent::Began, o["x"], o["y"]);
    g().touch(engine::TouchEvent::Ended, o["x"], o["y"]);
    ASSERT_TRUE(popUpAperto());
    ASSERT_TRUE(g().tapImage(kOk));
    g().advance(600);
    EXPECT_EQ(G.oggettiShop, (Uno<int, kSlot>{{11, 0, -1, -1, -1, -1}}));
    EXPECT_EQ(G.puntiMagia, 250);
    EXPECT_EQ(figuraSlot(1), figuraOggetto(11));
    EXPECT_EQ(salvato().oggettiShop, (std::vector<int>{11, 0, -1, -1, -1, -1}));
}

// Buying the last of the sixteen counts the collection badge, and every later purchase counts again.
TEST_F(Laboratorio, TheWholeCollectionCountsItsBadge) {
    conProgresso([] {
        for (int o = 1; o <= kOggetti; ++o)
            G.badgeDati[kBadge + o] = o == 15 ? 0 : 1;
    });
    const int prima = G.badgeDati[kCollezione];
    entraESfoglia();
    for (int volta = 1; volta <= 2; ++volta) {
        toccaSlot(volta);
        g().advance(600);
        toccaOggetto(15);
        ASSERT_TRUE(g().tapImage(kOk));
        g().advance(600);
        EXPECT_EQ(contatore(salvato(), kCollezione), prima + volta);
    }
}

// The counter ends at one place and the label stands before its first digit, however many digits there
// are; a purchase that takes a digit away moves the label along.
TEST_F(Laboratorio, TheCounterNeverRunsIntoItsLabel) {
    const auto etichetta = [&] { return g().findImage("image/myhome/en/myhome_puntimagia.png").value(); };
    // The left edge of the counter's first digit, and the right edge of its last.
    const auto bordiCifre = [&] {
        double sinistra = 1e9, destra = -1e9;
        for (const auto& o : g().objects())
            if (o["visible"].get<bool>() &&
                o["image"].get<std::string>().starts_with("image/numeri/bianchi_fuxia/")) {
                sinistra = std::min(sinistra, o["x"].get<double>() - o["width"].get<double>() / 2);
                destra = std::max(destra, o["x"].get<double>() + o["width"].get<double>() / 2);
            }
        return std::pair{sinistra, destra};
    };
    std::optional<double> fine;
    for (const int punti : {5, 1250, 12345, 987654}) {
        conProgresso([&] { G.puntiMagia = punti; });
        entra();
        EXPECT_EQ(numero("bianchi_fuxia"), std::to_string(punti));
        const auto [sinistra, destra] = bordiCifre();
        const auto e = etichetta();
        const double fineEtichetta = e["x"].get<double>() + e["width"].get<double>() / 2;
        EXPECT_LE(fineEtichetta, sinistra) << punti;
        EXPECT_GT(fineEtichetta, sinistra - 20) << punti << ": the label stays close";
        if (fine) {
            EXPECT_NEAR(destra, *fine, 0.5) << punti << ": the counter ends where it always ends";
        }
        fine = destra;
        vaiA(g(), kIndietro, "myhome");
    }

    conProgresso([] { G.puntiMagia = 1000; });
    entraESfoglia();
    toccaSlot(1);
    g().advance(600);
    toccaOggetto(11); // 250
    ASSERT_TRUE(g().tapImage(kOk));
    g().advance(600);
    EXPECT_EQ(numero("bianchi_fuxia"), "750");
    const auto e = etichetta();
    EXPECT_NEAR(e["x"].get<double>() + e["width"].get<double>() / 2, bordiCifre().first, 20);
}

// Points at the very top of what a save holds: a sale keeps them there instead of running past, and the
// profile reads back after a restart.
TEST_F(Laboratorio, ASaleAtTheLargestPointsKeepsTheSaveReadable) {
    constexpr int kMassimo = std::numeric_limits<int>::max();
    conProgresso([] {
        G.puntiMagia = kMassimo - 10;
        G.oggettiShop = Uno<int, kSlot>{{16, 0, -1, -1, -1, -1}};
    });
    entraESfoglia();
    toccaSlot(1);
    ASSERT_TRUE(g().tapImage(kOk));
    EXPECT_EQ(G.puntiMagia, kMassimo);
    EXPECT_EQ(numero("bianchi_fuxia"), std::to_string(kMassimo));
    riavvia();
    EXPECT_EQ(G.puntiMagia, kMassimo);
    EXPECT_EQ(G.oggettiShop[1], 0) << "the sale was kept";
}

// A touched slot presses as one: the object shrinks with its frame and both come back to full size.
TEST_F(Laboratorio, ASlotPressesWithTheObjectInIt) {
    conProgresso([] { G.oggettiShop = Uno<int, kSlot>{{12, 0, -1, -1, -1, -1}}; });
    entraESfoglia();
    // The catalogue shows object 12 too: the one in the slot is the larger.
    const auto larghezzaOggetto = [&] {
        double w = 0;
        for (const auto& o : g().findImages(figuraOggetto(12)))
            w = std::max(w, o["width"].get<double>());
        return w;
    };
    const double intero = larghezzaOggetto();
    g().touch(engine::TouchEvent::Began, slot(1)["x"], slot(1)["y"]);
    g().advance(150);
    EXPECT_NEAR(slot(1)["width"].get<double>(), 140 * 0.9, 2);
    EXPECT_NEAR(larghezzaOggetto(), intero * 0.9, 2);
    g().advance(400);
    EXPECT_NEAR(slot(1)["width"].get<double>(), 140, 0.5);
    EXPECT_NEAR(larghezzaOggetto(), intero, 0.5);
}

TEST_F(Laboratorio, BackOnTheCataloguePageReturnsToTheSlots) {
    entraESfoglia();
    toccaSlot(1);
    g().advance(600);
    ASSERT_EQ(pagina(), 2);
    g().state();
    ASSERT_TRUE(g().tapImage(kIndietro));
    g().advance(kCambio);
    const auto s = g().state();
    EXPECT_EQ(s["screen"], "shop");
    EXPECT_TRUE(suona(s, 22));
    EXPECT_EQ(pagina(), 1);
    vaiA(g(), kIndietro, "myhome");
}

} // namespace
} // namespace velmi::test
