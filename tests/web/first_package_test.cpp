// The browser's first package (engine/web/first_assets.txt) against the game: the title screen and the
// screens a player opens from it at once, played with that package's files alone, show every picture and
// sound they ask for. A file they need left to the second package would make them wait for it.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <set>
#include <string>
#include <vector>

#include <stdlib.h>

#include "core/suono.h"
#include "tests/menus/menus.h"

namespace fs = std::filesystem;

namespace velmi::test {
namespace {

// The files of the assets folder the rules put in the first package: the last rule that a file's path
// starts with decides, a rule starting with "!" taking it out.
std::set<std::string> primoPacchetto(const fs::path& regole, const fs::path& assets) {
    std::vector<std::string> lista;
    std::ifstream in(regole);
    for (std::string riga; std::getline(in, riga);)
        if (!riga.empty() && riga[0] != '#') lista.push_back(riga);
    std::set<std::string> primi;
    for (const auto& voce : fs::recursive_directory_iterator(assets)) {
        if (!voce.is_regular_file()) continue;
        const std::string file = fs::relative(voce.path(), assets).generic_string();
        bool primo = false;
        for (const std::string& r : lista) {
            const bool fuori = r[0] == '!';
            if (file.starts_with(fuori ? r.substr(1) : r)) primo = !fuori;
        }
        if (primo) primi.insert(file);
    }
    return primi;
}

class PrimoPacchetto : public ::testing::TestWithParam<std::string> {
  protected:
    void SetUp() override {
        std::string modello = (fs::temp_directory_path() / "velmi-first-XXXXXX").string();
        ASSERT_NE(mkdtemp(modello.data()), nullptr);
        cartella = modello;
        const fs::path tutti = VELMI_TEST_ASSETS_DIR;
        primi = primoPacchetto(fs::path(VELMI_SOURCE_DIR) / "engine/web/first_assets.txt", tutti);
        ASSERT_FALSE(primi.empty());
        for (const std::string& file : primi) {
            fs::create_directories((cartella / file).parent_path());
            fs::copy_file(tutti / file, cartella / file);
        }
    }
    void TearDown() override { fs::remove_all(cartella); }

    HarnessOptions opzioniPacchetto() {
        HarnessOptions o = opzioni(GetParam());
        o.assets = cartella.string();
        return o;
    }
    // The state now, once every effect played since the last look has been found in the package: each
    // step looks at them before anything else reads the event log.
    nlohmann::json statoConSuoni(GameHarness& g) {
        nlohmann::json stato = g.state();
        for (int n : suoni(stato))
            EXPECT_TRUE(primi.count(fileEffetto(n))) << "effect " << n << ": " << fileEffetto(n);
        return stato;
    }
    void vaiConSuoni(GameHarness& g, const std::string& immagine, const std::string& schermata) {
        ASSERT_TRUE(g.tapImage(immagine)) << immagine;
        g.advance(kCambio);
        ASSERT_EQ(statoConSuoni(g)["screen"], schermata);
        g.advance(600); // the curtain lifts
    }

    fs::path cartella;
    std::set<std::string> primi;
};

// A new player: the opening, the name entry, the settings, back to the profile's own screen.
TEST_P(PrimoPacchetto, HoldsTheTitleTheFirstProfileTheSettingsAndTheStoryHub) {
    GameHarness g(opzioniPacchetto());
    g.advance(kFineApertura);
    ASSERT_EQ(statoConSuoni(g)["screen"], "home");
    ASSERT_TRUE(g.tapImage(kPlay));
    ASSERT_TRUE(textFieldAperto(g));
    g.type("Ada");
    ASSERT_TRUE(g.tapImage(kConferma));
    g.advance(150 + kCambio);
    statoConSuoni(g);
    vaiConSuoni(g, kImpostazioniHome, "impostazioni");
    vaiConSuoni(g, "image/navigazione/navigazione_indietro.png", "myhome");
    statoConSuoni(g);
    EXPECT_EQ(g.contractErrors(), 0);
}

TEST(PrimoPacchettoRegole, LeavesTheMusicAndTheOtherScreensToTheSecond) {
    const auto primi =
        primoPacchetto(fs::path(VELMI_SOURCE_DIR) / "engine/web/first_assets.txt", VELMI_TEST_ASSETS_DIR);
    for (const std::string file : {"audio/Menu.mp3", "audio/Game.mp3", "image/dialogo/dialogo_nuvola.png"})
        EXPECT_FALSE(primi.count(file)) << file;
    for (const std::string file :
         {"audio/click.mp3", "image/home/home_play.png", "fonts/EBGaramond12-Regular.otf"})
        EXPECT_TRUE(primi.count(file)) << file;
}

INSTANTIATE_TEST_SUITE_P(Lingue, PrimoPacchetto, ::testing::Values("it", "en", "ru", "tr"));

} // namespace
} // namespace velmi::test
