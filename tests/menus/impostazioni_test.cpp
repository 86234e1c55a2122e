#include <gtest/gtest.h>

#include "core/archivio.h"
#include "core/globali.h"
#include "tests/menus/menus.h"

namespace velmi::test {
namespace {

const std::string kSlot = "image/impostazioni/impostazioni_account";
const std::string kElimina = "image/impostazioni/impostazioni_elimina.png";
const std::string kStella = "image/impostazioni/impostazioni_stella.png";
const std::string kOk = "image/impostazioni/impostazioni_tastipopup0001.png";
const std::string kKo = "image/impostazioni/impostazioni_tastipopup0002.png";
const std::string kPopUpElimina = "image/impostazioni/impostazioni_popup.png";

// The colour a text is drawn in, read from the display tree itself.
engine::Color coloreTesto(GameHarness& g, const std::string& testo) {
    for (const auto& o : g.runtime().displayList())
        if (o->kind() == engine::Kind::Text && static_cast<engine::Text&>(*o).text() == testo)
            return o->fill();
    ADD_FAILURE() << "no text " << testo;
    return {};
}

bool uguale(engine::Color a, engine::Color b) {
    return a.r == b.r && a.g == b.g && a.b == b.b;
}
// The active profile's deep magenta and a stored one's blue.
const engine::Color kRosa{146, 30, 102}, kBlu{2, 96, 160};

// Profile 1 ("Uno") with some progress of its own, then the settings screen.
class Impostazioni : public ::testing::Test {
  protected:
    void SetUp() override {
        creaPrimoProfiloDaHome(g, "Uno");
        G.livelliStelle[1][1] = 3;
        G.livelliPunti[1][1] = 4321;
        G.puntiMagia = 777;
        salvaDati(1);
        vaiA(g, kImpostazioniHome, "impostazioni");
        g.state();
    }

    nlohmann::json slot(int k) {
        const auto slots = visibiliPerAltezza(g, kSlot);
        EXPECT_EQ(slots.size(), 3u);
        return slots.at(k - 1);
    }
    void tocca(const nlohmann::json& o) { g.tap(o["x"], o["y"]); }
    // The star or delete button shown on slot k, if any.
    std::optional<nlohmann::json> su(int k, const std::string& immagine) {
        const double y = slot(k)["y"];
        for (const auto& o : visibiliPerAltezza(g, immagine))
            if (std::abs(o["y"].get<double>() - y) < 60) return o;
        return std::nullopt;
    }
    std::optional<nlohmann::json> etichetta(const std::string& testo) { return g.findText(testo); }
    void creaInSlot(int k, const std::string& nome) {
        tocca(slot(k));
        ASSERT_TRUE(textFieldAperto(g));
        g.type(nome);
        ASSERT_TRUE(g.tapImage(kConferma));
        g.advance(150);
    }
    std::string blocchi() { return leggiFile(g, "datiblocchiapp.txt"); }

    GameHarness g{opzioni()};
};

TEST_F(Impostazioni, TheOnlyProfileIsActiveAndCannotBeDeleted) {
    EXPECT_EQ(slot(1)["image"], kSlot + "0001.png");
    EXPECT_EQ(slot(2)["image"], kSlot + "0003.png");
    EXPECT_TRUE(su(1, kStella));
    EXPECT_FALSE(su(1, kElimina));
    EXPECT_EQ(g.findTexts("New").size(), 2u);
    ASSERT_TRUE(etichetta("Uno"));
    EXPECT_EQ((*etichetta("Uno"))["kind"], "text");
    tocca(slot(1));
    g.advance(200);
    EXPECT_FALSE(textFieldAperto(g));
    EXPECT_EQ(blocchi(), "Uno|3" + kSep + "|1" + kSep + "|1");
}

// A second profile: the first turns saved, the new one active with a new game's progress, its file written;
// choosing the first again brings its progress back.
TEST_F(Impostazioni, CreatingAndSwitchingProfiles) {
    const int badge1 = globali(g)["badgeDati"][0], badge25 = globali(g)["badgeDati"][24];
    creaInSlot(2, "Due");
    auto s = g.state();
    EXPECT_EQ(blocchi(), "Uno|2" + kSep + "Due|3" + kSep + "|1");
    EXPECT_TRUE(esisteFile(g, "datiapp_2.txt"));
    EXPECT_TRUE(contiene(s["events"]["analytics"], "BRINELLE/APP/SECONDUSER"));
    EXPECT_EQ(s["globals"]["nome"], "Due");
    EXPECT_EQ(s["globals"]["puntiMagia"], 500);
    EXPECT_EQ(s["globals"]["puntiStella"], 0);
    EXPECT_EQ(s["globals"]["badgeDati"][0], badge1 + 1);
    EXPECT_EQ(s["globals"]["badgeDati"][24], badge25 + 1);
    // The saved one in blue with its delete button, the active one in pink with the star.
    EXPECT_EQ(slot(1)["image"], kSlot + "0002.png");
    EXPECT_EQ(slot(2)["image"], kSlot + "0001.png");
    EXPECT_TRUE(su(1, kElimina));
    EXPECT_TRUE(su(2, kStella));
    EXPECT_FALSE(su(1, kStella));
    EXPECT_TRUE(uguale(coloreTesto(g, "Uno"), kBlu));
    EXPECT_TRUE(uguale(coloreTesto(g, "Due"), kRosa));

    tocca(slot(1));
    s = g.state();
    EXPECT_EQ(blocchi(), "Uno|3" + kSep + "Due|2" + kSep + "|1");
    EXPECT_EQ(s["globals"]["nome"], "Uno");
    EXPECT_EQ(s["globals"]["puntiMagia"], 777);
    EXPECT_EQ(s["globals"]["livelliStelle"][0][0], 3);
    EXPECT_EQ(s["globals"]["livelliPunti"][0][0], 4321);
    EXPECT_TRUE(su(2, kElimina));

    // The story hub shows the active profile.
    vaiA(g, "image/navigazione/navigazione_indietro.png", "myhome");
    EXPECT_TRUE(g.findText("Uno"));
}

// A tap on delete only asks; cancel keeps the profile, OK removes its file and leaves the active one loaded.
TEST_F(Impostazioni, DeletingASavedProfile) {
    creaInSlot(2, "Due");
    tocca(slot(1));
    g.advance(150);
    ASSERT_EQ(globali(g)["nome"], "Uno");

    tocca(*su(2, kElimina));
    ASSERT_TRUE(g.findImage(kPopUpElimina));
    EXPECT_TRUE(g.findText("Do you want to delete your profile?"));
    EXPECT_EQ(globali(g)["blocco"][1]["stato"], 2) << "the delete button does not make the profile active";
    ASSERT_TRUE(g.tapImage(kKo));
    EXPECT_FALSE(g.findImage(kPopUpElimina));
    EXPECT_TRUE(esisteFile(g, "datiapp_2.txt"));
    g.advance(150);

    tocca(*su(2, kElimina));
    ASSERT_TRUE(g.tapImage(kOk));
    const auto G = globali(g);
    EXPECT_FALSE(esisteFile(g, "datiapp_2.txt"));
    EXPECT_TRUE(esisteFile(g, "datiapp_1.txt"));
    EXPECT_EQ(G["blocco"][1]["stato"], 1);
    EXPECT_EQ(G["nome"], "Uno");
    EXPECT_EQ(G["puntiMagia"], 777);
    const auto lista = blocchi();
    EXPECT_EQ(lista.substr(0, 6), "Uno|3" + kSep);
    EXPECT_EQ(lista.substr(lista.size() - 5), "|1" + kSep + "|1");
    EXPECT_EQ(slot(2)["image"], kSlot + "0003.png");
    EXPECT_EQ(g.findTexts("New").size(), 2u);
}

TEST_F(Impostazioni, NothingReactsWhileAPopUpIsOpenAndAgain100msAfter) {
    creaInSlot(2, "Due");
    tocca(*su(1, kElimina));
    ASSERT_TRUE(g.findImage(kPopUpElimina));
    const auto prima = g.state()["globals"];
    // Back, the music switch and a slot lie under the pop-up's dimmer, clear of its own buttons.
    g.tap(g.runtime().metrics().leftX + 70, 70);
    tocca(visibiliPerAltezza(g, "image/impostazioni/impostazioni_onoff").at(0));
    tocca(slot(3));
    g.advance(kCambio);
    auto s = g.state();
    EXPECT_EQ(s["screen"], "impostazioni");
    EXPECT_EQ(s["globals"]["audioMusica"], prima["audioMusica"]);
    EXPECT_FALSE(textFieldAperto(g));
    ASSERT_TRUE(g.tapImage(kKo));
    // Straight after closing the controls still rest.
    const auto musica = visibiliPerAltezza(g, "image/impostazioni/impostazioni_onoff").at(0);
    tocca(musica);
    EXPECT_EQ(globali(g)["audioMusica"], prima["audioMusica"]);
    g.advance(150);
    tocca(musica);
    EXPECT_NE(globali(g)["audioMusica"], prima["audioMusica"]);
}

// Each switch flips its setting, its picture and its file at once.
TEST_F(Impostazioni, SoundSwitchesAreStoredAtOnce) {
    struct Caso {
        int riga; // 0 music, 1 effects
        std::string campo, file;
    };
    for (const Caso& c :
         {Caso{0, "audioMusica", "datiAudioM.txt"}, Caso{1, "audioEffetti", "datiAudioFX.txt"}}) {
        auto tasto = visibiliPerAltezza(g, "image/impostazioni/impostazioni_onoff").at(c.riga);
        EXPECT_EQ(tasto["frame"], 2);
        tocca(tasto);
        EXPECT_EQ(globali(g)[c.campo], false);
        EXPECT_EQ(leggiFile(g, c.file), "false");
        EXPECT_EQ(visibiliPerAltezza(g, "image/impostazioni/impostazioni_onoff").at(c.riga)["frame"], 1);
        g.advance(400);
        tocca(tasto);
        EXPECT_EQ(globali(g)[c.campo], true);
        EXPECT_EQ(leggiFile(g, c.file), "true");
    }
    // Music off fades every track to silence.
    tocca(visibiliPerAltezza(g, "image/impostazioni/impostazioni_onoff").at(0));
    g.advance(1000);
    const auto s = g.state();
    ASSERT_FALSE(s["events"]["music"].empty());
    for (const auto& [canale, volume] : s["events"]["music"].items())
        EXPECT_EQ(volume, 0) << "channel " << canale;
}

TEST_F(Impostazioni, BackKeyOpensTheExitPopUpAndHoldsTheControls) {
    g.key(engine::Key::Back);
    ASSERT_TRUE(g.findImage(kPopUpUscita));
    tocca(slot(2));
    EXPECT_FALSE(textFieldAperto(g));
}

TEST(Uscita, BackKeyOpensTheExitPopUpOnTheTitleScreen) {
    GameHarness g(opzioni());
    aspettaHome(g);
    g.key(engine::Key::Back);
    ASSERT_TRUE(g.findImage(kPopUpUscita));
    EXPECT_TRUE(globali(g)["inpausa"].get<bool>());
    g.tap(g.runtime().metrics().middleX, 500);
    EXPECT_FALSE(textFieldAperto(g));
}

} // namespace
} // namespace velmi::test
