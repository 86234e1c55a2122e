// The seams of every screen: at every 100 ms of a screen's entrance (and of the opening of its pop-ups) the
// player presses back and answers No, or the app is suspended and resumed, or two ways out are tapped one
// after the other. Whatever comes, the screen finishes what it was doing: its buttons answer, the screen they
// lead to follows, the level or world the game then plays exists, and no engine rule is broken.
#include <algorithm>
#include <functional>
#include <ostream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "core/globali.h"
#include "core/profili.h"
#include "core/schermate.h"
#include "tests/harness/game_harness.h"

namespace velmi::test {
namespace {

using Tocco = engine::TouchEvent;

constexpr double kPasso = 100;
constexpr double kCambio = 1400;       // a switch lands 1300 ms after it is asked for
constexpr double kAssestamento = 1500; // after the window: the screen's last step has ended by then

const std::string kIndietro = "image/navigazione/navigazione_indietro.png";
const std::string kNegozio = "image/navigazione/navigazione_shop.png";
const std::string kNo = "image/uscita/uscita_tasti0002.png";
const std::string kPausaGioco = "image/gioco/gioco_pausa.png";
const std::string kPausaMinigame = "image/minigame/minigame_barraico0013.png";
const std::string kEsci = "image/gioco/gioco_pausa_tasti0002.png";
const std::string kSiEsci = "image/gioco/gioco_pausa_tasti_conf0001.png";
const std::string kMappa = "image/finale/finale_tast0001.png";
const std::string kRipeti = "image/finale/finale_tast0002.png";
const std::string kAvanti = "image/finale/finale_tast0003.png";
const std::string kBox = "image/dialogo/dialogo_box0001.png";
const std::string kFreccia = "image/dialogo/dialogo_continua.png";
const std::string kPlay = "image/home/home_play.png";
const std::string kImpostazioniHome = "image/home/home_impostazioni.png";

enum class Disturbo { IndietroENo, SospendiERiprendi, DueUscite };

// One seam: how a screen is reached, the window of its animations, and its way on.
struct Cucitura {
    const char* nome;
    const char* schermo; // the screen on show
    // Sets the game up and asks for the screen; the moment it lands is time 0 of the window.
    std::function<void(GameHarness&)> prepara;
    double finestra = 4000;
    // Taps the way on, perhaps in several steps; the screen it leads to is `dopo`.
    std::function<void(GameHarness&)> prosegui;
    std::string dopo;
    // Two ways out tapped 200 ms apart, and where each leads: whichever answered first is the one taken.
    std::string primo = {}, dopoPrimo = {}, secondo = {}, dopoSecondo = {};
    // What shows that the screen's own step has finished (nothing when its buttons tell).
    std::function<void(GameHarness&)> verifica = {};
};

// The table jumps between screens where no player could (out of the minigame's help, say): a pop-up left
// open there does not hold the next screen.
void apri(GameHarness& h, const std::string& nome) {
    sbloccaInput();
    cambioSchermata(nome);
    h.advance(1300);
}

void tocca(GameHarness& h, const std::string& immagine) {
    if (!h.tapImage(immagine)) ADD_FAILURE() << "nothing shows " << immagine;
}

// The level on show is one the game has: a chain level on `gioco`, a bonus level on the minigame.
void coerente() {
    const std::string s = schermataAttuale();
    if (s != "gioco" && s != "minigame" && s != "finale" && s != "livelli" && s != "dialoghi") return;
    ASSERT_GE(G.mondoAttivo, 1) << s;
    ASSERT_LE(G.mondoAttivo, kMondi) << s;
    ASSERT_GE(G.livelloAttivo, 1) << s;
    ASSERT_LE(G.livelloAttivo, kLivelli) << s;
    const int tipo = G.livelliTipo[G.mondoAttivo][G.livelloAttivo];
    if (s == "gioco") {
        EXPECT_NE(tipo, 9) << "a bonus level played as a chain level";
    } else if (s == "minigame") {
        EXPECT_EQ(tipo, 9) << "a chain level played as the minigame";
    }
}

// Leaves a level or the minigame through its pause pop-up, which a suspension may already have opened.
void esciDalLivello(GameHarness& h, const std::string& pausa) {
    if (!h.findImage(kEsci)) tocca(h, pausa);
    tocca(h, kEsci);
    tocca(h, kSiEsci);
    h.advance(kCambio);
}

// Taps the box until the dialogue hands over, waiting out any transformation.
void finisciDialogo(GameHarness& h) {
    for (int i = 0; i < 30 && schermataAttuale() == "dialoghi"; ++i) {
        tocca(h, kBox);
        h.advance(1100);
    }
    h.advance(kCambio);
}

void finisciTheend(GameHarness& h) {
    for (int i = 0; i < 3; ++i) {
        tocca(h, kFreccia);
        h.advance(100);
    }
    h.advance(kCambio);
}

void tappaEAttendi(GameHarness& h, const std::string& immagine) {
    tocca(h, immagine);
    h.advance(kCambio);
}

std::function<void(GameHarness&)> via(const std::string& immagine) {
    return [immagine](GameHarness& h) { tappaEAttendi(h, immagine); };
}

void livello(int mondo, int numero) {
    G.partitaVeloce = false;
    G.mondoAttivo = mondo;
    G.livelloAttivo = numero;
}

// A menu whose back button leads to `dopo`; `secondo` is tapped 200 ms after it, as a second way out.
Cucitura menu(
    const char* nome, const char* dopo, const std::string& secondo, const char* dopoSecondo,
    std::function<void()> stato = [] {}) {
    return {.nome = nome,
            .schermo = nome,
            .prepara =
                [nome, stato](GameHarness& h) {
                    stato();
                    apri(h, nome);
                },
            .prosegui = via(kIndietro),
            .dopo = dopo,
            .primo = kIndietro,
            .dopoPrimo = dopo,
            .secondo = secondo,
            .dopoSecondo = dopoSecondo};
}

const std::vector<Cucitura>& cuciture() {
    static const std::vector<Cucitura> tabella = {
        {.nome = "home",
         .schermo = "home",
         .prepara =
             [](GameHarness& h) {
                 G.inizializzato = false; // the opening of the first visit, logos and all
                 apri(h, "home");
             },
         .prosegui = via(kPlay),
         .dopo = "myhome",
         .primo = kPlay,
         .dopoPrimo = "myhome",
         .secondo = kImpostazioniHome,
         .dopoSecondo = "impostazioni",
         .verifica =
             [](GameHarness& h) {
                 // Risen and bobbing: a button stays within 20 of its rest height.
                 const auto play = h.findImage(kPlay);
                 ASSERT_TRUE(play);
                 EXPECT_NEAR((*play)["y"].get<double>(), 500, 21);
             }},
        {.nome = "home_credits",
         .schermo = "home",
         .prepara =
             [](GameHarness& h) {
                 apri(h, "home");
                 h.advance(2500);
                 tocca(h, "image/home/en/home_credits.png");
             },
         .finestra = 1000,
         .prosegui =
             [](GameHarness& h) {
                 tocca(h, kIndietro);
                 h.advance(600);
                 tappaEAttendi(h, kPlay);
             },
         .dopo = "myhome"},
        {.nome = "home_credits_closing",
         .schermo = "home",
         .prepara =
             [](GameHarness& h) {
                 apri(h, "home");
                 h.advance(2500);
                 tocca(h, "image/home/en/home_credits.png");
                 h.advance(700);
                 tocca(h, kIndietro); // the credits fold back
             },
         .finestra = 1000,
         .prosegui =
             [](GameHarness& h) {
                 // The folded panel listens again, and opens and folds once more.
                 tocca(h, "image/home/en/home_credits.png");
                 h.advance(700);
                 tocca(h, kIndietro);
                 h.advance(700);
                 tappaEAttendi(h, kPlay);
             },
         .dopo = "myhome"},
        {.nome = "myhome",
         .schermo = "myhome",
         .prepara = [](GameHarness& h) { apri(h, "myhome"); },
         .prosegui = via("image/navigazione/en/navigazione_storia.png"),
         .dopo = "mondi",
         .primo = "image/navigazione/en/navigazione_storia.png",
         .dopoPrimo = "mondi",
         .secondo = kIndietro,
         .dopoSecondo = "home"},
        menu("impostazioni", "myhome", kIndietro, "myhome"),
        menu("mondi", "myhome", kNegozio, "shop"),
        menu("livelli", "mondi", kNegozio, "shop", [] { livello(1, 1); }),
        menu("badge", "myhome", kIndietro, "myhome"),
        {.nome = "shop",
         .schermo = "shop",
         .prepara =
             [](GameHarness& h) {
                 apri(h, "shop");
                 // The intro bubble goes and the slots grow in; then an empty slot slides to the catalogue.
                 h.tap(595, 600);
                 h.advance(900);
                 tocca(h, "image/shop/shop_slot0001.png");
             },
         .finestra = 1000,
         .prosegui =
             [](GameHarness& h) {
                 tocca(h, kIndietro); // back to the slots
                 h.advance(700);
                 tappaEAttendi(h, kIndietro);
             },
         .dopo = "myhome",
         .verifica =
             [](GameHarness& h) {
                 // The page slid all the way: the slots stand one screen width to the left, grown in full.
                 const auto slot = h.findImages("image/shop/shop_slot0001.png");
                 ASSERT_FALSE(slot.empty());
                 for (const auto& s : slot) {
                     EXPECT_NEAR(s["x"].get<double>() + 1190, 595, 400);
                 }
             }},
        {.nome = "shop_compra",
         .schermo = "shop",
         .prepara =
             [](GameHarness& h) {
                 apri(h, "shop");
                 h.tap(595, 600);
                 h.advance(900);
                 tocca(h, "image/shop/shop_slot0003.png"); // a locked slot: its buy pop-up opens
             },
         .finestra = 1000,
         .prosegui =
             [](GameHarness& h) {
                 tocca(h, "image/shop/shop_tasti0001.png"); // cancel
                 h.advance(300);
                 tappaEAttendi(h, kIndietro);
             },
         .dopo = "myhome"},
        {.nome = "dialoghi",
         .schermo = "dialoghi",
         .prepara =
             [](GameHarness& h) {
                 // The closing dialogue of world 6 after a won boss: its third step is a transformation.
                 livello(6, 20);
                 G.dialogo = 3;
                 G.punteggio = 1500;
                 apri(h, "dialoghi");
                 tocca(h, kBox);
                 tocca(h, kBox);
             },
         .finestra = 1200,
         .prosegui = finisciDialogo,
         .dopo = "finale"},
        {.nome = "gioco",
         .schermo = "gioco",
         .prepara =
             [](GameHarness& h) {
                 livello(1, 2);
                 apri(h, "gioco");
             },
         .prosegui = [](GameHarness& h) { esciDalLivello(h, kPausaGioco); },
         .dopo = "myhome"},
        {.nome = "gioco_pausa",
         .schermo = "gioco",
         .prepara =
             [](GameHarness& h) {
                 livello(1, 2);
                 apri(h, "gioco");
                 h.advance(500);
                 tocca(h, kPausaGioco);
             },
         .finestra = 1000,
         .prosegui = [](GameHarness& h) { esciDalLivello(h, kPausaGioco); },
         .dopo = "myhome"},
        {.nome = "minigame",
         .schermo = "minigame",
         .prepara =
             [](GameHarness& h) {
                 livello(2, 7); // the first bonus level opens its help: this one starts at once
                 apri(h, "minigame");
             },
         .prosegui = [](GameHarness& h) { esciDalLivello(h, kPausaMinigame); },
         .dopo = "myhome"},
        {.nome = "finale",
         .schermo = "finale",
         .prepara =
             [](GameHarness& h) {
                 // Level 6 passed: Next leads to the bonus level 7, replay to level 6 again.
                 livello(1, 6);
                 G.punteggio = 1500;
                 apri(h, "finale");
             },
         .prosegui = via(kMappa),
         .dopo = "livelli",
         .primo = kAvanti,
         .dopoPrimo = "minigame",
         .secondo = kRipeti,
         .dopoSecondo = "gioco"},
        {.nome = "theend",
         .schermo = "theend",
         .prepara = [](GameHarness& h) { apri(h, "theend"); },
         .prosegui = finisciTheend,
         .dopo = "myhome",
         .verifica =
             [](GameHarness& h) {
                 const auto freccia = h.findImage(kFreccia);
                 ASSERT_TRUE(freccia);
                 EXPECT_NEAR((*freccia)["alpha"].get<double>(), 1, 0.01);
             }},
    };
    return tabella;
}

bool switchStarted(GameHarness& h) {
    const auto suoni = h.state()["events"]["sounds"];
    return std::find(suoni.begin(), suoni.end(), 17) != suoni.end(); // the bubbles' sound
}

// Answers whether the first of two ways out answered.
bool disturba(GameHarness& h, const Cucitura& c, Disturbo d) {
    switch (d) {
    case Disturbo::IndietroENo:
        h.key(engine::Key::Back);
        h.tapImage(kNo); // asked unless another pop-up holds the lock

        break;
    case Disturbo::SospendiERiprendi:
        h.system(engine::SystemEvent::Suspend);
        h.advance(300);
        h.system(engine::SystemEvent::Resume);
        break;
    case Disturbo::DueUscite: {
        h.state();
        h.tapImage(c.primo); // it may not answer yet
        const bool risposto = switchStarted(h);
        h.advance(200);
        h.tapImage(c.secondo);
        return risposto;
    }
    }
    return false;
}

struct Caso {
    std::size_t riga;
    Disturbo disturbo;
};

void PrintTo(const Caso& c, std::ostream* os);

class Cuciture : public ::testing::TestWithParam<Caso> {};

TEST_P(Cuciture, EveryMomentOfTheScreenHoldsItsSeams) {
    const Cucitura& c = cuciture()[GetParam().riga];
    const Disturbo d = GetParam().disturbo;
    HarnessOptions o;
    o.lang = "en";
    GameHarness h(o);
    creaPrimoProfilo("Ada");

    for (double t = 0; t <= c.finestra; t += kPasso) {
        SCOPED_TRACE(std::string(c.nome) + " at " + std::to_string(static_cast<int>(t)) + " ms");
        c.prepara(h);
        ASSERT_EQ(schermataAttuale(), c.schermo);
        const double inizio = h.runtime().now();
        h.advance(t);
        const bool primoRisposto = disturba(h, c, d);
        const double resto = inizio + c.finestra + kAssestamento - h.runtime().now();
        if (resto > 0) h.advance(resto);
        coerente();
        ASSERT_EQ(h.contractErrors(), 0);

        const std::string ora = schermataAttuale();
        if (d == Disturbo::DueUscite && ora != c.schermo) {
            // One of the two ways out was taken: the first, unless it did not answer yet.
            EXPECT_EQ(ora, primoRisposto ? c.dopoPrimo : c.dopoSecondo);
            continue;
        }
        if (c.verifica) c.verifica(h);
        c.prosegui(h);
        EXPECT_EQ(schermataAttuale(), c.dopo);
        coerente();
        ASSERT_EQ(h.contractErrors(), 0);
    }
}

std::vector<Caso> casi() {
    std::vector<Caso> v;
    for (std::size_t r = 0; r < cuciture().size(); ++r)
        for (const auto d : {Disturbo::IndietroENo, Disturbo::SospendiERiprendi, Disturbo::DueUscite})
            if (d != Disturbo::DueUscite || !cuciture()[r].primo.empty()) v.push_back({r, d});
    return v;
}

std::string nomeCaso(const ::testing::TestParamInfo<Caso>& info) {
    const char* disturbi[] = {"BackAndNo", "SuspendAndResume", "TwoWaysOut"};
    return std::string(cuciture()[info.param.riga].nome) + "_" +
           disturbi[static_cast<int>(info.param.disturbo)];
}

void PrintTo(const Caso& c, std::ostream* os) {
    *os << nomeCaso({c, 0});
}

INSTANTIATE_TEST_SUITE_P(Schermate, Cuciture, ::testing::ValuesIn(casi()), nomeCaso);

} // namespace
} // namespace velmi::test
