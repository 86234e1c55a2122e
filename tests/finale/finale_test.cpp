// The results screen: the stars of a score, the badges it counts, the result stored in the progress file,
// the layout shown, and where its buttons lead.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "core/archivio.h"
#include "core/globali.h"
#include "core/regole.h"
#include "core/schermate.h"
#include "engine/files.h"
#include "screens/finale/finale.h"
#include "tests/engine/video_clips.h"
#include "tests/harness/game_harness.h"
#include "toolkit/base/testi.h"

namespace velmi::test {
namespace {

// The tests find the buttons and the stars by the path of their picture, so each path has to match
// the one the results screen draws.
constexpr const char* kMappa = "image/finale/finale_tast0001.png";
constexpr const char* kRipeti = "image/finale/finale_tast0002.png";
constexpr const char* kAvanti = "image/finale/finale_tast0003.png";
constexpr const char* kStella = "image/finale/finale_stella0002.png";
constexpr const char* kStellaVuota = "image/finale/finale_stella0001.png";

// Where a button led: the screen and the world and level it was opened for.
struct Arrivo {
    // Filled while the screen led to is being built, so it holds the world and level that screen
    // would start from, not those set later.
    std::string schermata;
    int mondo = 0, livello = 0;
};

// Takes the place of a real screen in the registry. It writes through a pointer to the fixture's
// list and does so in creaPage alone, so tearing it down never touches the list.
class SchermataProva : public Schermata {
  public:
    SchermataProva(std::string nome, std::vector<Arrivo>* arrivi) : nome_(std::move(nome)), arrivi_(arrivi) {}
    void creaPage() override { arrivi_->push_back({nome_, G.mondoAttivo, G.livelloAttivo}); }
    void destroyAll() override {}

  private:
    std::string nome_;
    std::vector<Arrivo>* arrivi_;
};

struct Risultati : ::testing::Test {
    GameHarness h;
    std::vector<Arrivo> arrivi;

    Risultati() {
        // The screens the buttons lead to are stand-ins that note their arrival.
        for (const char* nome : {"livelli", "gioco", "minigame", "myhome", "theend", "mondi", "dialoghi"})
            registraSchermata(
                nome, [this, n = std::string(nome)] { return std::make_unique<SchermataProva>(n, &arrivi); });
        h.advance(100);
    }
    // Runs after every test of the fixture, so a contract error fails a test whose own checks all
    // passed.
    ~Risultati() override { EXPECT_EQ(h.contractErrors(), 0); }

    // Opens the results screen as if a level had just ended. The globals are set before the switch
    // because the screen takes its world, level and score from them, and 1400 ms outlasts the 1300
    // ms switch. A failed ASSERT leaves this helper alone: the calling test runs on.
    void apri(int mondo, int livello, int punteggio) {
        G.mondoAttivo = mondo;
        G.livelloAttivo = livello;
        G.punteggio = punteggio;
        h.state(); // forget the events so far
        cambioSchermata("finale");
        h.advance(1400);
        ASSERT_EQ(schermataAttuale(), "finale");
    }
    // findImage answers for shown objects, while findImages also lists hidden ones. Before the
    // first touch on a boss won, this is false for Next although findImages returns its one
    // button.
    bool visibile(const std::string& immagine) { return h.findImage(immagine).has_value(); }
    // Counts the copies that are shown, since findImages returns the hidden ones too.
    int visibili(const std::string& immagine) {
        int n = 0;
        for (const auto& o : h.findImages(immagine))
            n += o["visible"].get<bool>();
        return n;
    }
    // The stars of a level as the progress file holds them.
    int stelleSalvate(int w, int l) {
        // The -1 is a value no stored result has: if the file did not supply this entry, the
        // caller would get -1 and not the number still in memory. This one entry is put back
        // afterwards, so the test goes on with the game's own value.
        const int inMemoria = G.livelliStelle[w][l];
        G.livelliStelle[w][l] = -1;
        leggiDati(G.bloccoAttuale);
        const int salvate = G.livelliStelle[w][l];
        G.livelliStelle[w][l] = inMemoria;
        return salvate;
    }
    bool tocca(const char* immagine) { return h.tapImage(immagine); }
};

// Fallito and BossPerso share one picture, so the screen tests tell them apart by world and level;
// the Esito test compares the enum itself.
std::string immagineLayout(finale::Layout l) {
    switch (l) {
    case finale::Layout::Superato:
        return "image/finale/finale_boxRosa.png";
    case finale::Layout::Fallito:
    case finale::Layout::BossPerso:
        return "image/finale/finale_fumetto.png";
    case finale::Layout::BossVinto:
        return "image/finale/finale_korvak.png";
    case finale::Layout::Bonus:
        return "image/finale/finele_blubonus.png";
    }
    return "";
}

TEST_F(Risultati, EachResultCountsStoresAndShowsItsLayout) {
    using L = finale::Layout;
    struct Caso {
        // salvate is the number of stars stored before the screen opens.
        int mondo, livello, punteggio, salvate;
        L layout;
        // stelle is what the screen shows, stelleFile what the progress file holds afterwards.
        int stelle, stelleFile;
        // Each is the expected rise of one counter of G.badgeDati, named by its index; magia is
        // the rise of G.puntiMagia. Counter 2 rises even on a failed level, and counters 3 and 24
        // rise in the rows that reach three stars.
        int badge2, badge3, badge4, badge14, badge24, magia;
        bool suono12;
    };
    // A row reads like this: 2500 points on level 1/2 with nothing stored pass the 2000 mark but
    // not 3000, so two stars are shown and stored. On bonus level 2/7 the same 2500 give three,
    // and all 2500 go to the magic points.
    const Caso casi[] = {
        // An ordinary level (world 1, level 2).
        {1, 2, 2500, 0, L::Superato, 2, 2, 1, 0, 0, 0, 0, 0, true},
        {1, 2, 3000, 0, L::Superato, 3, 3, 1, 1, 0, 0, 1, 0, true},
        {1, 2, 1000, 0, L::Superato, 1, 1, 1, 0, 0, 0, 0, 0, true},
        {1, 2, 0, 2, L::Superato, 2, 2, 1, 0, 0, 0, 0, 0, true}, // passed once stays passed
        {1, 2, 0, 0, L::Fallito, 0, 0, 1, 0, 0, 0, 0, 0, false},
        // The boss of world 3: counter 4 won or lost.
        {3, 20, 2100, 0, L::BossVinto, 2, 2, 1, 0, 1, 0, 0, 0, true},
        {3, 20, 0, 0, L::BossPerso, 0, 0, 1, 0, 1, 0, 0, 0, false},
        // A bonus level (world 2, level 7): always passed, its points become magic. A score of 0 gets its
        // star, and a first star is kept whatever the score.
        {2, 7, 0, 0, L::Bonus, 1, 1, 1, 0, 0, 0, 0, 0, true},
        {2, 7, 2500, 0, L::Bonus, 3, 3, 1, 1, 0, 1, 1, 2500, true},
        {2, 7, 1200, 0, L::Bonus, 2, 2, 1, 0, 0, 1, 0, 1200, true},
        {2, 7, 500, 2, L::Bonus, 2, 2, 2, 0, 0, 0, 0, 500, true}, // played before: counter 2 twice
    };
    for (const Caso& c : casi) {
        SCOPED_TRACE(std::to_string(c.mondo) + "/" + std::to_string(c.livello) + " score " +
                     std::to_string(c.punteggio) + " stored " + std::to_string(c.salvate));
        // Rows reuse the same levels, so the stored result is overwritten first, in memory and
        // then in the file. Without this the three stars of the second row would still count in
        // the third, where 1000 points must give one.
        G.livelliStelle[c.mondo][c.livello] = c.salvate;
        G.livelliPunti[c.mondo][c.livello] = c.salvate * 1000;
        salvaDati(G.bloccoAttuale);
        // The counters and the magic points carry on from row to row, so the checks compare
        // differences with the values just before the screen opens.
        const auto prima = G.badgeDati;
        const int magia = G.puntiMagia;
        apri(c.mondo, c.livello, c.punteggio);
        // Reading the state also forgets its events, so it is read once and both the sounds and
        // the analytics are taken from this copy.
        const auto stato = h.state();

        EXPECT_TRUE(visibile(immagineLayout(c.layout)));
        EXPECT_EQ(visibili(kStella), c.layout == L::Fallito || c.layout == L::BossPerso ? 0 : c.stelle);
        EXPECT_EQ(stelleSalvate(c.mondo, c.livello), c.stelleFile);
        EXPECT_EQ(G.badgeDati[2] - prima[2], c.badge2);
        EXPECT_EQ(G.badgeDati[3] - prima[3], c.badge3);
        EXPECT_EQ(G.badgeDati[4] - prima[4], c.badge4);
        EXPECT_EQ(G.badgeDati[14] - prima[14], c.badge14);
        EXPECT_EQ(G.badgeDati[24] - prima[24], c.badge24);
        EXPECT_EQ(G.puntiMagia - magia, c.magia);
        const auto suoni = stato["events"]["sounds"].get<std::vector<int>>();
        // Other sounds may play as well; the check is that number 12 comes exactly once, or not at
        // all on a failed level or a lost boss.
        EXPECT_EQ(std::count(suoni.begin(), suoni.end(), 12), c.suono12 ? 1 : 0);
        const auto eventi = stato["events"]["analytics"].get<std::vector<std::string>>();
        const std::string atteso =
            "BRINELLE/GAME/ENDLEVEL/" + std::to_string(c.mondo) + "/" + std::to_string(c.livello);
        // The end of the level is logged once whether it was passed or failed.
        EXPECT_EQ(std::count(eventi.begin(), eventi.end(), atteso), 1);

        // A failed level offers no Next; a boss won shows its buttons only after the first touch.
        const bool avanti = c.layout == L::Superato || c.layout == L::Bonus;
        EXPECT_EQ(visibile(kAvanti), avanti);
        EXPECT_EQ(visibile(kRipeti), c.layout != L::BossVinto);
        EXPECT_EQ(visibile(kMappa), c.layout != L::BossVinto);
    }
}

TEST_F(Risultati, TheFrameNamesTheWorldAndTheLevel) {
    // With world 2 not transformed, the failed portrait must be the plain one. Nothing is stored
    // for level 5, so a score of 0 fails it.
    G.tidora[2] = false;
    apri(2, 5, 0);
    EXPECT_TRUE(visibile("image/livelli/" + G.lingua + "/livelli_titolo_testo0002.png"));
    EXPECT_TRUE(h.findText(testi["testo0043"] + " 5"));
    // The encouragement starts on the first line of the bubble.
    const std::string incoraggiamento = testi["testo0044"];
    ASSERT_FALSE(incoraggiamento.empty());
    // The bubble breaks the sentence into lines, so the search is for a text that the sentence
    // begins with. Empty texts are skipped because every string begins with an empty one.
    bool trovato = false;
    for (const auto& o : h.objects())
        if (o.contains("text") && !o["text"].get<std::string>().empty() &&
            incoraggiamento.rfind(o["text"].get<std::string>(), 0) == 0)
            trovato = true;
    EXPECT_TRUE(trovato);
    // The failed portrait is the level's look, the passed one its transformed look.
    EXPECT_TRUE(visibile("image/finale/finale_bambole0002.png"));
    // 1500 points give one star, so the level is passed and the other places show the empty star.
    apri(2, 5, 1500);
    EXPECT_TRUE(visibile("image/finale/finale_bambole0008.png"));
    EXPECT_TRUE(visibile(kStellaVuota));
    // A failed level of a world already transformed shows the transformed look too.
    for (int l = 1; l <= kLivelli; ++l)
        G.livelliStelle[2][l] = l == 6 ? 0 : l == 1 ? 2 : 1; // 20 stars, level 6 still to pass
    // Works the world's state out again from the stars just written; the ASSERT below makes sure
    // the world did become transformed. Level 6 keeps 0 stars because a stored star would make the
    // score of 0 a pass.
    aggiornaMondi();
    apri(2, 6, 0);
    ASSERT_TRUE(G.tidora[2]);
    EXPECT_TRUE(visibile("image/finale/finale_fumetto.png"));
    EXPECT_TRUE(visibile("image/finale/finale_bambole0008.png"));
}

TEST_F(Risultati, FiftyLevelsAtThreeStarsCountTheirBadgeAgain) {
    // Fills 19 levels of world 1, 20 of world 2 and 11 of world 3. Level 1/2 is left out because
    // it is the one about to be played.
    int n = 0;
    for (int w = 1; w <= kMondi && n < 50; ++w)
        for (int l = 1; l <= kLivelli && n < 50; ++l)
            if (!(w == 1 && l == 2)) {
                G.livelliStelle[w][l] = 3;
                ++n;
            }
    const int prima = G.badgeDati[24];
    apri(1, 2, 3500);
    // One count is for the three stars of this result, as in the table above, and the second is
    // for having fifty levels at three stars.
    EXPECT_EQ(G.badgeDati[24] - prima, 2);
}

TEST_F(Risultati, LevelTwentyStartsTheWorldsVideoWonOrLost) {
    // The clip is made on the spot and put in the game's documents folder under the name world 4
    // looks for.
    const auto clip = velmi::test::makeClip("results.mp4", "160x120", false, 1);
    ASSERT_FALSE(clip.empty()) << "ffmpeg could not make the test clip";
    std::filesystem::copy_file(clip, h.documents() / "video4.mp4");
    // The lost game has to come first: once 1500 points had stored a star, a score of 0 would
    // count as a boss won.
    for (const int punteggio : {0, 1500}) {
        apri(4, 20, punteggio);
        const auto video = h.state()["events"]["videos"];
        ASSERT_EQ(video.size(), 1u) << punteggio;
        EXPECT_NE(video[0].dump().find("video4.mp4"), std::string::npos);
    }
    // The clip is still in place, so its absence here shows that level 20 starts the video, not
    // the mere presence of the file.
    apri(4, 19, 1500);
    EXPECT_TRUE(h.state()["events"]["videos"].empty());
}

TEST_F(Risultati, NextMovesThroughTheStory) {
    struct Caso {
        int mondo, livello, punteggio;
        bool veloce;
        std::string schermata;
        int mondoDopo, livelloDopo;
        bool mondo2Aperto = true;
    };
    // Next adds one to the level, and from level 20 goes to level 1 of the next world. Level 7
    // opens the minigame instead of the game, world 7 ends in the closing screen, and a quick game
    // returns to "myhome" with its level unmoved.
    const Caso casi[] = {
        {1, 19, 1500, false, "gioco", 1, 20}, {3, 20, 1500, false, "gioco", 4, 1},
        {6, 20, 1500, false, "gioco", 7, 1}, // world 7 is still locked on the map
        {7, 20, 1500, false, "theend", 8, 1}, {2, 6, 1500, false, "minigame", 2, 7},
        {2, 7, 0, false, "gioco", 2, 8},      {1, 4, 1500, true, "myhome", 1, 4},
    };
    for (const Caso& c : casi) {
        SCOPED_TRACE(std::to_string(c.mondo) + "/" + std::to_string(c.livello));
        G.partitaVeloce = c.veloce;
        for (int l = 1; l <= kLivelli; ++l)
            G.livelliStelle[1][l] = c.mondo2Aperto ? 1 : 0;
        apri(c.mondo, c.livello, c.punteggio);
        // Drops the arrival left by the row before.
        arrivi.clear();
        // A boss won hides its buttons until the first touch, so without this tap there would be
        // no Next to press.
        if (c.livello == 20) h.tap(G.middleX, G.middleY); // the boss's second stage
        ASSERT_TRUE(tocca(kAvanti));
        // A second quick tap moves nothing further.
        const auto tasto = *h.findImage(kAvanti);
        h.tap(tasto["x"], tasto["y"]);
        h.advance(1400);
        ASSERT_EQ(arrivi.size(), 1u);
        EXPECT_EQ(arrivi[0].schermata, c.schermata);
        EXPECT_EQ(G.mondoAttivo, c.mondoDopo);
        EXPECT_EQ(G.livelloAttivo, c.livelloDopo);
    }
}

TEST_F(Risultati, ReplayAndTheMapLeadWhereTheyShould) {
    struct Caso {
        int mondo, livello, punteggio;
        bool veloce;
        const char* tasto;
        std::string schermata;
    };
    // Replay depends on the level: 7 goes back to the minigame, any other level here to the game.
    // A quick game changes neither way out, unlike Next.
    const Caso casi[] = {
        {2, 7, 100, false, kRipeti, "minigame"}, {1, 3, 0, false, kRipeti, "gioco"},
        {1, 3, 1500, true, kRipeti, "gioco"},    {1, 3, 1500, true, kMappa, "livelli"},
        {2, 7, 100, false, kMappa, "livelli"},
    };
    for (const Caso& c : casi) {
        SCOPED_TRACE(std::string(c.tasto) + " on " + std::to_string(c.mondo) + "/" +
                     std::to_string(c.livello));
        G.partitaVeloce = c.veloce;
        apri(c.mondo, c.livello, c.punteggio);
        arrivi.clear();
        ASSERT_TRUE(tocca(c.tasto));
        h.advance(1400);
        ASSERT_EQ(arrivi.size(), 1u);
        EXPECT_EQ(arrivi[0].schermata, c.schermata);
        // Both ways out must leave the world and level as they were when the next screen is built.
        EXPECT_EQ(arrivi[0].mondo, c.mondo);
        EXPECT_EQ(arrivi[0].livello, c.livello);
    }
}

// The switch takes 1300 ms: a second button pressed meanwhile takes no second way out. Next has already moved
// the level on, so a replay after it would play bonus level 7 as a chain level, or open a world 8.
TEST_F(Risultati, TheFirstWayOutWins) {
    struct Caso {
        int mondo, livello;
        const char *primo, *secondo;
        std::string schermata;
        int mondoDopo, livelloDopo;
    };
    const Caso casi[] = {
        {1, 6, kAvanti, kRipeti, "minigame", 1, 7}, {7, 20, kAvanti, kRipeti, "theend", 8, 1},
        {7, 20, kAvanti, kMappa, "theend", 8, 1},   {1, 6, kRipeti, kAvanti, "gioco", 1, 6},
        {1, 6, kMappa, kAvanti, "livelli", 1, 6},
    };
    for (const Caso& c : casi) {
        SCOPED_TRACE(std::string(c.primo) + " then " + c.secondo + " on " + std::to_string(c.mondo) + "/" +
                     std::to_string(c.livello));
        // In a quick game Next would lead to "myhome" and leave the level alone, which none of
        // these rows expects.
        G.partitaVeloce = false;
        apri(c.mondo, c.livello, 1500);
        if (c.livello == 20) h.tap(G.middleX, G.middleY); // the boss's second stage
        arrivi.clear();
        ASSERT_TRUE(tocca(c.primo));
        // 200 ms is well inside the switch, so the second button is pressed while the first way
        // out is under way.
        h.advance(200);
        const auto secondo = *h.findImage(c.secondo);
        h.tap(secondo["x"], secondo["y"]);
        // A second switch begun at 200 ms would end at 1500 ms, before the 1600 ms reached here,
        // so its arrival would be in the list too.
        h.advance(1400);
        ASSERT_EQ(arrivi.size(), 1u);
        EXPECT_EQ(arrivi[0].schermata, c.schermata);
        EXPECT_EQ(G.mondoAttivo, c.mondoDopo);
        EXPECT_EQ(G.livelloAttivo, c.livelloDopo);
    }
}

TEST_F(Risultati, TheBossWonLayoutTurnsToItsSecondStageOnTheFirstTouch) {
    apri(5, 20, 3200);
    // The first stage of a boss won shows this box as well, which is why immagineLayout knows that
    // layout by another picture.
    EXPECT_TRUE(visibile("image/finale/finale_boxRosa.png"));
    EXPECT_FALSE(visibile("image/finale/finale_fumetto2.png"));
    EXPECT_FALSE(visibile(kAvanti));
    // Forgets the sounds of the opening, so the 4 counted below belongs to the touch.
    h.state();
    // The first touch lands where Next will stand: it reveals the buttons without pressing one.
    const auto avanti = h.findImages(kAvanti);
    ASSERT_EQ(avanti.size(), 1u);
    h.tap(avanti[0]["x"], avanti[0]["y"]);
    const auto suoni = h.state()["events"]["sounds"].get<std::vector<int>>();
    EXPECT_EQ(std::count(suoni.begin(), suoni.end(), 4), 1);
    EXPECT_FALSE(visibile("image/finale/finale_boxRosa.png"));
    EXPECT_EQ(visibili(kStella), 0);
    EXPECT_TRUE(visibile("image/finale/finale_fumetto2.png"));
    EXPECT_TRUE(visibile("image/finale/" + G.lingua + "/finale_testi0001.png"));
    EXPECT_TRUE(visibile(kAvanti));
    // Long enough for a switch to finish, so an empty list means the touch pressed no button.
    h.advance(1400);
    EXPECT_TRUE(arrivi.empty());
    EXPECT_EQ(G.livelloAttivo, 20);
    // A later touch elsewhere is not a second stage again.
    h.tap(100, 100);
    // The list was emptied by the reading after the first touch, so a second turn of the stage
    // would show up here as a new sound.
    EXPECT_TRUE(h.state()["events"]["sounds"].empty());
    ASSERT_TRUE(tocca(kAvanti));
    h.advance(1400);
    ASSERT_EQ(arrivi.size(), 1u);
    EXPECT_EQ(arrivi[0].schermata, "gioco");
    EXPECT_EQ(G.mondoAttivo, 6);
}

TEST_F(Risultati, ButtonsIgnoreTouchesUnderTheExitQuestion) {
    apri(1, 5, 2000);
    h.key(); // the exit pop-up holds the input
    ASSERT_TRUE(G.inpausa);
    // The buttons are still found beneath the pop-up, so the taps land exactly on them and it is
    // the pause that has to stop them.
    const auto avanti = *h.findImage(kAvanti);
    h.tap(avanti["x"], avanti["y"]);
    const auto mappa = *h.findImage(kMappa);
    h.tap(mappa["x"], mappa["y"]);
    h.advance(1400);
    EXPECT_TRUE(arrivi.empty());
    // Next moves the level on as soon as it is pressed, so a 6 here would give away a press even
    // without a switch.
    EXPECT_EQ(G.livelloAttivo, 5);
}

// Checks the rule by itself, without a game: the outcome depends on the score, the stars already
// stored and the kind of level.
TEST(Esito, StarsOfTheScoreAndOfTheStoredResult) {
    using L = finale::Layout;
    struct Caso {
        // In these rows tipo 9 is a bonus level, 10 a boss and 3 an ordinary level.
        int punteggio, salvate, tipo, stelle;
        bool superato;
        L layout;
    };
    // The stars are the better of the score's and the stored ones, never their sum: 1500 with 3
    // stored stays at 3. An ordinary level or a boss earns a star at 1000, 2000 and 3000. A bonus
    // level starts with one, so 999 gives 1, 1000 gives 2 and 2000 gives 3, and it cannot be
    // failed.
    const Caso casi[] = {
        {999, 0, 3, 0, false, L::Fallito},    {1000, 0, 3, 1, true, L::Superato},
        {1999, 0, 3, 1, true, L::Superato},   {2000, 0, 3, 2, true, L::Superato},
        {3000, 1, 3, 3, true, L::Superato},   {0, 3, 3, 3, true, L::Superato},
        {1500, 3, 10, 3, true, L::BossVinto}, {0, 1, 10, 1, true, L::BossVinto},
        {0, 0, 10, 0, false, L::BossPerso},   {0, 0, 9, 1, true, L::Bonus},
        {999, 0, 9, 1, true, L::Bonus},       {1000, 0, 9, 2, true, L::Bonus},
        {2000, 0, 9, 3, true, L::Bonus},      {0, 3, 9, 3, true, L::Bonus},
        {0, 2, 9, 2, true, L::Bonus},         {0, 1, 9, 1, true, L::Bonus},
    };
    for (const Caso& c : casi) {
        const auto e = finale::calcolaEsito(c.punteggio, c.salvate, c.tipo);
        EXPECT_EQ(e.stelle, c.stelle) << c.punteggio << " " << c.salvate << " " << c.tipo;
        EXPECT_EQ(e.superato, c.superato) << c.punteggio << " " << c.salvate << " " << c.tipo;
        EXPECT_EQ(e.layout, c.layout) << c.punteggio << " " << c.salvate << " " << c.tipo;
    }
}

} // namespace
} // namespace velmi::test
