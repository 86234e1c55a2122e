// The dialogue screen: every dialogue of every world plays its lines in order with the right pictures, the
// transformations play by themselves, each dialogue leads where the story goes on, and no touch skips a line
// or opens the next screen twice.
#include <gtest/gtest.h>

#include <algorithm>
#include <optional>
#include <string>
#include <vector>

#include "core/regole.h"
#include "screens/gioco/gioco.h"
#include "tests/dialoghi/dialoghi.h"
#include "toolkit/base/stringhe.h"
#include "toolkit/base/testi.h"

namespace velmi::test {
namespace {

using dialoghi::Ritratti;
using dialoghi::ritrattiDellaRiga;

int conteggio(const std::vector<int>& suoni, int n) {
    return static_cast<int>(std::count(suoni.begin(), suoni.end(), n));
}

// What a line shows when no world is Tidora yet: the speaker in full colour, the listener's darker picture
// (17 higher), nobody on a side numbered 0.
Scena attesa(const RigaDialogo& r) {
    Scena s;
    const bool aSinistra = r.parlante == r.sinistra;
    s.sinistra = r.sinistra == 0 ? 0 : r.sinistra + (aSinistra ? 0 : 17);
    s.destra = r.destra == 0 ? 0 : r.destra + (aSinistra ? 17 : 0);
    s.destraSpecchiata = r.destra != 0;
    // A speaking girl shows the face of her line.
    const int parla = aSinistra ? s.sinistra : s.destra;
    if ((r.parlante == r.sinistra || r.parlante == r.destra) && parla >= 1 && parla <= 12)
        (aSinistra ? s.voltoSinistra : s.voltoDestra) = dialoghi::espressione(r.testo);
    s.targhetta = r.parlante;
    s.testo = CodificaUTF8(r.testo);
    s.freccia = true;
    s.nuvolaADestra = !aSinistra;
    return s;
}

void confronta(const Scena& vista, const Scena& attesa) {
    EXPECT_EQ(vista.sinistra, attesa.sinistra);
    EXPECT_EQ(vista.destra, attesa.destra);
    EXPECT_EQ(vista.destraSpecchiata, attesa.destraSpecchiata);
    EXPECT_EQ(vista.voltoSinistra, attesa.voltoSinistra);
    EXPECT_EQ(vista.voltoDestra, attesa.voltoDestra);
    EXPECT_EQ(vista.targhetta, attesa.targhetta);
    EXPECT_EQ(vista.testo, attesa.testo);
    EXPECT_EQ(vista.freccia, attesa.freccia);
    EXPECT_EQ(vista.nuvolaADestra, attesa.nuvolaADestra);
}

struct Dialoghi : ::testing::Test {
    Dialogo d;
};

TEST(Ritratti, SpeakerListenerTidoraAndEmptySides) {
    G = Globali{};
    G.tidora[3] = true;
    const Ritratti prima{5, 22};
    struct Caso {
        int parlante, sinistra, destra;
        Ritratti atteso;
    };
    const Caso casi[] = {
        {1, 1, 14, {1, 31}},   // the girl speaks, Granny listens
        {14, 1, 14, {18, 14}}, // and the other way round
        {13, 3, 13, {26, 13}}, // a Tidora girl listening: 3 + 6 + 17
        {3, 3, 13, {9, 30}},   // the same girl speaking, compared by the number in the line
        {9, 9, 0, {9, 0}},     // nobody on the right
        {13, 0, 13, {0, 13}},  // nobody on the left
        {15, 1, 14, prima},    // a speaker on neither side keeps the pictures before
        {7, 7, 13, {7, 30}},   // a girl already in her Tidora form is not raised again
    };
    for (const Caso& c : casi) {
        SCOPED_TRACE(std::to_string(c.parlante) + " between " + std::to_string(c.sinistra) + " and " +
                     std::to_string(c.destra));
        EXPECT_EQ(ritrattiDellaRiga(c.parlante, c.sinistra, c.destra, prima), c.atteso);
    }
}

// Every dialogue of every world, tapped through to its end: each line with its pictures and words, each
// transformation on its own, then the screen the story goes on with.
TEST_F(Dialoghi, EveryDialogueOfEveryWorldPlaysInOrderAndLeadsOn) {
    for (int w = 1; w <= kMondi; ++w)
        for (int n = 1; n <= 3; ++n) {
            SCOPED_TRACE("world " + std::to_string(w) + " dialogue " + std::to_string(n));
            const auto passi = testi.dialogo(w, n);
            ASSERT_FALSE(passi.empty());
            const int livello = n == 1 ? 1 : 20;
            G.punteggio = n == 3 ? 2345 : 0;
            d.arrivi.clear();
            d.apri(w, n, livello);
            for (std::size_t i = 0; i < passi.size(); ++i) {
                SCOPED_TRACE("step " + std::to_string(i + 1));
                if (passi[i].tipo == "trans") {
                    // The transformation was started by the tap before; it ends with the next line by itself.
                    d.h.advance(520);
                    const int nuova = passi[i].numero == 2 ? 9 : 16;
                    EXPECT_EQ(d.scena().sinistra, nuova);
                    EXPECT_EQ(d.scena().targhetta, nuova);
                    EXPECT_EQ(d.scena().testo, "");
                    EXPECT_FALSE(d.scena().freccia);
                    d.h.advance(500);
                    continue;
                }
                const auto riga = testi.rigaDialogo(w, n, passi[i].numero);
                ASSERT_TRUE(riga);
                confronta(d.scena(), attesa(*riga));
                d.toccaBox();
                const auto suoni = d.suoni();
                const bool ultimo = i + 1 == passi.size();
                EXPECT_EQ(conteggio(suoni, 4), ultimo ? 0 : 1);
                EXPECT_EQ(conteggio(suoni, 3), ultimo ? 1 : 0);
            }
            d.h.advance(kCambio);
            ASSERT_EQ(d.arrivi.size(), 1u);
            EXPECT_EQ(d.arrivi[0].schermata, n == 3 ? "finale" : "gioco");
            EXPECT_EQ(d.arrivi[0].mondo, w);
            EXPECT_EQ(d.arrivi[0].livello, livello);
            EXPECT_EQ(d.arrivi[0].punteggio, n == 3 ? 2345 : 0);
        }
}

// The last mark of a line, past spaces and closing quotes, and any question or trailing off in it, say which
// face the speaker makes; the rule reads the same in every language.
TEST(Espressioni, ThePunctuationOfALinePicksTheFace) {
    const std::pair<const char*, const char*> casi[] = {
        {"Then we’ll just link them even faster!", "_felice"},
        {"I’m glowing! A crown of shells… I’m a Tidora!", "_felice"}, // wonder that ends in joy
        {"Evet, başardık!  ", "_felice"},
        {"«Ура!»", "_felice"},
        {"Oh yes? And who’s going to stop me? A tiny pufferfish?", "_sorpresa"},
        {"You’ll help me, won’t you? Together we can do it!", "_sorpresa"},
        {"Bollo? Почему ты мне это говоришь?", "_sorpresa"},
        {"The anemones have stopped dancing… they look so sad.", "_preoccupata"},
        {"P-please, Korvak... let the shells sing.", "_preoccupata"},
        {"Gli anemoni non danzano più…", "_preoccupata"},
        {"Then we’ll set them free, one chain at a time.", ""},
        {"", ""},
    };
    for (const auto& [testo, volto] : casi)
        EXPECT_EQ(dialoghi::espressione(testo), volto) << testo;
}

// The girl who speaks blinks now and then, her eyes shut for a moment in the face of her line; nobody else
// blinks, and a new line of hers starts the blink again.
TEST_F(Dialoghi, TheSpeakingGirlBlinksNowAndThen) {
    d.apri(1, 1, 1);
    // Per frame over six seconds: when each side's eyes were shut.
    auto osserva = [&](std::vector<double>& chiusiSinistra, std::vector<double>& chiusiDestra) {
        const double inizio = d.h.runtime().now();
        for (int f = 0; f < 360; ++f) {
            d.h.advance(1000.0 / 60);
            const Scena s = d.scena();
            if (s.chiusiSinistra) chiusiSinistra.push_back(d.h.runtime().now() - inizio);
            if (s.chiusiDestra) chiusiDestra.push_back(d.h.runtime().now() - inizio);
        }
    };
    // Perla: "Granny Marea, look! ... lagoon!" - glad, and blinking with the same face.
    Scena s = d.scena();
    ASSERT_EQ(s.sinistra, 1);
    EXPECT_EQ(s.voltoSinistra, "_felice");
    std::vector<double> sinistra, destra;
    osserva(sinistra, destra);
    ASSERT_FALSE(sinistra.empty());
    EXPECT_TRUE(destra.empty());
    // Shut for about 150 ms at a time, then open for 3400 ms until the next blink.
    const double primo = sinistra.front();
    const auto chiuso =
        std::count_if(sinistra.begin(), sinistra.end(), [&](double t) { return t < primo + 1000; });
    EXPECT_NEAR(chiuso * 1000.0 / 60, 150, 20);
    const auto secondo =
        std::find_if(sinistra.begin(), sinistra.end(), [&](double t) { return t > primo + 1000; });
    ASSERT_NE(secondo, sinistra.end());
    EXPECT_NEAR(*secondo - primo, 3550, 20);
    // Granny Marea answers: she has no blink, and Perla listening keeps her eyes open.
    d.toccaBox();
    sinistra.clear();
    osserva(sinistra, destra);
    EXPECT_TRUE(sinistra.empty());
    EXPECT_TRUE(destra.empty());
    EXPECT_EQ(d.scena().sinistra, 18);
    // Perla speaks again: a blink 1800 ms after her new line.
    d.toccaBox();
    EXPECT_EQ(d.scena().sinistra, 1);
    osserva(sinistra, destra);
    ASSERT_FALSE(sinistra.empty());
    EXPECT_NEAR(sinistra.front(), 1800, 20);
    EXPECT_EQ(d.h.contractErrors(), 0);
}

TEST_F(Dialoghi, ATidoraWorldShowsItsGirlTransformed) {
    G.tidora[3] = true;
    d.apri(3, 2, 20);
    // Korvak speaks to Lilla, who is already a Tidora: her darker Tidora picture, his own picture mirrored.
    Scena s = d.scena();
    EXPECT_EQ(s.sinistra, 26);
    EXPECT_EQ(s.destra, 13);
    EXPECT_TRUE(s.destraSpecchiata);
    EXPECT_EQ(s.targhetta, 13);
    d.toccaBox();
    // Her own line: the Tidora picture in full colour, with the name tag of the line's speaker.
    s = d.scena();
    EXPECT_EQ(s.sinistra, 9);
    EXPECT_EQ(s.destra, 30);
    EXPECT_EQ(s.targhetta, 3);
    EXPECT_FALSE(s.nuvolaADestra);
}

TEST_F(Dialoghi, ATransformationBlinksOutAndInAndGoesOnByItself) {
    d.apri(3, 3, 20); // three lines, then Lilla turns straight into her Tidora form
    d.toccaBox();
    d.toccaBox();
    ASSERT_EQ(d.scena().sinistra, 20); // Lilla listening to Korvak
    d.suoni();
    d.toccaBox(); // the tap that starts the transformation (80 ms)

    // Over 1000 ms the left portrait blinks 1-0-1-0-1-0, turns into picture 9, blinks 0-1-0-1-0-1, and line 4
    // follows with Lilla as she now is. A touch in the middle of it is ignored.
    std::vector<int> immagini;
    int passaggi = 0;
    double alfa = *d.alfaSinistra();
    const auto box = *d.h.findImage(kBox);
    for (int frame = 0; frame < 66; ++frame) {
        if (frame == 40)
            d.h.touch(engine::TouchEvent::Began, box["x"], box["y"]);
        else if (frame == 41)
            d.h.touch(engine::TouchEvent::Ended, box["x"], box["y"]);
        else
            d.h.advance(1000.0 / 60);
        const int ora = d.scena().sinistra;
        if (immagini.empty() || immagini.back() != ora) immagini.push_back(ora);
        const double a = *d.alfaSinistra();
        passaggi += (alfa < 0.5) != (a < 0.5);
        alfa = a;
        if (frame == 58) { // 980 ms: still transforming
            EXPECT_EQ(d.scena().testo, "");
            EXPECT_FALSE(d.scena().freccia);
        }
    }
    EXPECT_EQ(immagini, (std::vector<int>{20, 9}));
    EXPECT_EQ(passaggi, 10);
    EXPECT_EQ(conteggio(d.suoni(), 4), 1); // the tap that started it, none for the touch during it

    const auto riga4 = testi.rigaDialogo(3, 3, 4);
    confronta(d.scena(), attesa(*riga4));
    EXPECT_EQ(*d.alfaSinistra(), 1);
    d.toccaBox();
    EXPECT_EQ(d.scena().testo, CodificaUTF8(testi.rigaDialogo(3, 3, 5)->testo));
}

TEST_F(Dialoghi, FastTapsMoveOneLineEachAndOpenTheNextScreenOnce) {
    d.apri(1, 1, 1); // five lines
    for (int k = 1; k <= 5; ++k) {
        EXPECT_EQ(d.scena().testo, CodificaUTF8(testi.rigaDialogo(1, 1, k)->testo));
        d.toccaBox();
    }
    for (int k = 0; k < 6; ++k)
        d.toccaBox(); // the curtain is falling: nothing more happens
    d.h.advance(kCambio);
    EXPECT_EQ(d.arrivi.size(), 1u);
    const auto suoni = d.suoni();
    EXPECT_EQ(conteggio(suoni, 3), 1);
    EXPECT_EQ(conteggio(suoni, 4), 4);
}

// The box acts when a finger is lifted over it, wherever the finger came down, as every button of the game
// does; a finger that is put down on it and lifted elsewhere, or cancelled, leaves the line.
TEST_F(Dialoghi, AFingerLiftedOverTheBoxMovesOnWhereverItCameDown) {
    d.apri(1, 3, 20);
    const auto box = *d.h.findImage(kBox);
    const double x = box["x"], y = box["y"];
    const std::string riga1 = d.scena().testo;
    // Put down on the box, lifted over the backdrop.
    d.h.touch(engine::TouchEvent::Began, x, y);
    d.h.touch(engine::TouchEvent::Ended, x, 100);
    // Put down on the box and cancelled by the system.
    d.h.touch(engine::TouchEvent::Began, x, y);
    d.h.touch(engine::TouchEvent::Cancelled, x, y);
    EXPECT_EQ(d.scena().testo, riga1);
    EXPECT_TRUE(d.suoni().empty());

    // Put down on the backdrop, slid onto the box and lifted there.
    d.h.touch(engine::TouchEvent::Began, x, 100);
    d.h.touch(engine::TouchEvent::Moved, x, y);
    d.h.touch(engine::TouchEvent::Ended, x, y);
    EXPECT_EQ(d.scena().testo, CodificaUTF8(testi.rigaDialogo(1, 3, 2)->testo));
    EXPECT_EQ(d.suoni(), std::vector<int>{4});
}

// The arrow bobs without a rest: 10 units down in 150 ms and straight back up in the next 150 ms.
TEST_F(Dialoghi, TheArrowBobsDownAndUpEvery300Ms) {
    d.apri(1, 1, 1);
    double alto = 1e9, basso = -1e9;
    std::vector<double> discese; // when the arrow passes the middle of its way down
    double prima = (*d.h.findImage(kFreccia))["y"];
    for (int frame = 0; frame < 120; ++frame) {
        d.h.advance(1000.0 / 60);
        const double y = (*d.h.findImage(kFreccia))["y"];
        alto = std::min(alto, y);
        basso = std::max(basso, y);
        if (frame > 0 && prima < alto + 5 && y >= alto + 5 && basso - alto > 9)
            discese.push_back(d.h.runtime().now());
        prima = y;
    }
    EXPECT_NEAR(basso - alto, 10, 0.5);
    ASSERT_GE(discese.size(), 4u);
    for (std::size_t i = 1; i < discese.size(); ++i)
        EXPECT_NEAR(discese[i] - discese[i - 1], 300, 1000.0 / 60 + 0.5);
}

TEST_F(Dialoghi, TheExitPopUpHoldsTheBoxAndLetsItGoWhenClosed) {
    d.apri(2, 1, 1);
    const std::string riga1 = d.scena().testo;
    d.h.key(engine::Key::Back);
    ASSERT_TRUE(G.inpausa);
    ASSERT_TRUE(d.h.findImage("image/uscita/uscita_popup.png"));
    // The pop-up's backdrop covers the box; the lock holds a touch that reaches the box all the same. (The
    // pop-up's question shows beside the line.)
    d.toccaBox();
    EXPECT_TRUE(d.scena().testo.starts_with(riga1 + " "));
    ASSERT_TRUE(d.h.tapImage("image/uscita/uscita_tasti0002.png")); // "no"
    d.h.advance(50); // the lock lasts 100 ms after the pop-up closes
    const auto box = *d.h.findImage(kBox);
    d.h.touch(engine::TouchEvent::Began, box["x"], box["y"]);
    d.h.touch(engine::TouchEvent::Ended, box["x"], box["y"]);
    EXPECT_EQ(d.scena().testo, riga1);
    d.h.advance(100);
    // Any pop-up's lock holds the box, even one that leaves the box uncovered.
    bloccaInput();
    d.toccaBox();
    EXPECT_EQ(d.scena().testo, riga1);
    sbloccaInput();
    d.suoni();
    d.toccaBox();
    EXPECT_EQ(d.scena().testo, CodificaUTF8(testi.rigaDialogo(2, 1, 2)->testo));
    EXPECT_EQ(conteggio(d.suoni(), 4), 1);
    EXPECT_EQ(schermataAttuale(), "dialoghi");
}

// The dialogue on the road of the story: a won boss level opens it, and it hands the score to the results,
// which store the boss's stars; a dialogue before level 1 opens the level itself.
TEST(DialoghiNellaStoria, BossWonDialogueThenResultsThenLevelOne) {
    Dialogo d({}, false);
    G.mondoAttivo = 2;
    G.livelloAttivo = 20;
    G.partitaVeloce = false;
    cambioSchermata("gioco");
    d.h.advance(kCambio + 600);
    ASSERT_EQ(schermataAttuale(), "gioco");
    G.punteggio = 1500;
    gioco::vaiAlFinale(gioco::livello(), true);
    d.h.advance(kCambio + 600);
    ASSERT_EQ(schermataAttuale(), "dialoghi");
    EXPECT_EQ(G.dialogo, 3);
    const auto passi = testi.dialogo(2, 3);
    for (std::size_t i = 0; i < passi.size(); ++i) {
        if (passi[i].tipo == "trans") {
            d.h.advance(1100);
            continue;
        }
        EXPECT_EQ(d.scena().testo, CodificaUTF8(testi.rigaDialogo(2, 3, passi[i].numero)->testo));
        d.toccaBox();
    }
    d.h.advance(kCambio);
    ASSERT_EQ(schermataAttuale(), "finale");
    EXPECT_EQ(G.livelliStelle[2][20], 1);
    EXPECT_EQ(G.livelliPunti[2][20], 1500);

    // Dialogue 1 of world 4 opens level 1 of world 4.
    d.apri(4, 1, 1);
    for (std::size_t i = 0; i < testi.dialogo(4, 1).size(); ++i)
        d.toccaBox();
    d.h.advance(kCambio);
    EXPECT_EQ(schermataAttuale(), "gioco");
    EXPECT_EQ(G.mondoAttivo, 4);
    EXPECT_EQ(G.livelloAttivo, 1);
}

// Where level 1 stands on the level map: its icon is the leftmost open level picture.
std::optional<nlohmann::json> iconaLivello1(GameHarness& h) {
    std::optional<nlohmann::json> prima;
    for (const auto& o : h.objects())
        if (o["image"].get<std::string>().starts_with("image/livelli/livelli_attivo") &&
            (!prima || o["x"].get<double>() < (*prima)["x"].get<double>()))
            prima = o;
    return prima;
}

// The opening dialogue on the road from the level map: a flick that ends on level 1 starts nothing, a slow
// drag that ends there counts as a tap and opens the world's opening dialogue, which then opens the level.
TEST(DialoghiNellaStoria, TheLevelMapOpensTheOpeningDialogueThenTheLevel) {
    Dialogo d({}, false);
    G.mondoAttivo = 4;
    cambioSchermata("livelli");
    d.h.advance(kCambio + 600);
    ASSERT_EQ(schermataAttuale(), "livelli");

    // A flick: one move step of 20 px, lifted over the icon (the strip already stands at its right bound).
    auto icona = *iconaLivello1(d.h);
    double x = icona["x"], y = icona["y"];
    d.h.touch(engine::TouchEvent::Began, x, y);
    d.h.touch(engine::TouchEvent::Moved, x + 20, y);
    d.h.touch(engine::TouchEvent::Ended, x + 20, y);
    d.h.advance(kCambio + 600);
    ASSERT_EQ(schermataAttuale(), "livelli");

    // A slow drag of 3 px steps, lifted over the icon.
    icona = *iconaLivello1(d.h);
    x = icona["x"];
    y = icona["y"];
    d.h.touch(engine::TouchEvent::Began, x, y);
    for (int k = 1; k <= 4; ++k) {
        d.h.advance(1000.0 / 60);
        d.h.touch(engine::TouchEvent::Moved, x + 3 * k, y);
    }
    d.h.touch(engine::TouchEvent::Ended, x + 12, y);
    d.h.advance(kCambio + 600);
    ASSERT_EQ(schermataAttuale(), "dialoghi");
    EXPECT_EQ(G.dialogo, 1);
    const auto passi = testi.dialogo(4, 1);
    EXPECT_EQ(d.scena().testo, CodificaUTF8(testi.rigaDialogo(4, 1, passi[0].numero)->testo));
    for (std::size_t i = 0; i < passi.size(); ++i)
        d.toccaBox();
    d.h.advance(kCambio);
    EXPECT_EQ(schermataAttuale(), "gioco");
    EXPECT_EQ(G.mondoAttivo, 4);
    EXPECT_EQ(G.livelloAttivo, 1);
}

} // namespace
} // namespace velmi::test
