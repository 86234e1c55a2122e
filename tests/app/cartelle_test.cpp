// The real executable on a documents folder that cannot be written, on a full disk (and one freed again), on
// a progress file that can be neither read nor moved, and with profile names that are not UTF-8: the
// player's progress stays readable and untouched, the player is told in a notice (pictures in
// build/screenshots), and the automation interface keeps answering.
//
// The read-only folder and the full disk are small memory file systems mounted in a namespace of the test's
// own (unshare); where the machine allows no such namespace those tests are skipped. The test reaches the
// files inside that namespace through the game's /proc/<pid>/root.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "core/archivio.h"
#include "core/formati.h"
#include "tests/app/processo.h"

namespace velmi::test {
namespace {

namespace fs = std::filesystem;
using nlohmann::json;

std::string leggi(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

const std::string kSep = "\xA7";

class Cartelle : public ::testing::Test {
  protected:
    void SetUp() override {
        std::string modello = (fs::temp_directory_path() / "velmi-cartelle-XXXXXX").string();
        ASSERT_NE(mkdtemp(modello.data()), nullptr);
        radice_ = modello;
        for (const char* c : {"origine", "montata", "uscita"})
            fs::create_directories(radice_ / c);
        foto_ = fs::path(VELMI_BINARY_DIR) / "screenshots";
        fs::create_directories(foto_);
    }
    void TearDown() override {
        std::error_code e;
        fs::remove_all(radice_, e);
    }

    void scriviOrigine(const std::string& nome, const std::string& contenuto) {
        std::ofstream(radice_ / "origine" / nome, std::ios::binary) << contenuto;
    }

    // The game on a memory file system laid out from origine/ by `prepara` (shell lines with $D the folder),
    // its files copied to uscita/ when it ends.
    std::unique_ptr<Processo> avviaMontata(const std::string& prepara, const std::string& lingua) {
        const std::string script =
            "set -e; D=\"$1\"; O=\"$2\"; U=\"$3\"; shift 3; " + prepara + "; \"$@\"; cp -a \"$D\"/. \"$U\"/";
        return std::make_unique<Processo>(
            std::vector<std::string>{"/usr/bin/unshare", "-rm", "/bin/sh", "-c", script, "sh",
                                     (radice_ / "montata").string(), (radice_ / "origine").string(),
                                     (radice_ / "uscita").string(), eseguibileVelmi(), "--headless",
                                     "--control", "--documents", (radice_ / "montata").string(), "--assets",
                                     cartellaAssets(), "--lang", lingua},
            (radice_ / "errori.txt").string());
    }

    static bool namespaceDisponibile() {
        return std::system("/usr/bin/unshare -rm /bin/sh -c 'mount -t tmpfs -o size=64k tmpfs /mnt' "
                           ">/dev/null 2>&1") == 0;
    }

    // The notice on show, as the player reads it.
    static std::string avviso(const json& stato) {
        std::string testo;
        for (const auto& o : stato["objects"])
            if (o["kind"] == "text" && o["visible"].get<bool>()) testo += o["text"].get<std::string>() + " ";
        return testo;
    }

    // A file of the mounted folder as the running game sees it.
    fs::path dentro(const Processo& p, const std::string& nome) const {
        return fs::path("/proc") / std::to_string(p.pid()) / "root" / (radice_ / "montata").relative_path() /
               nome;
    }

    fs::path radice_, foto_;
};

Progresso progressoDi(int magia, int stelle) {
    Progresso p;
    p.oggettiShop = slotIniziali();
    for (int l = 1; l <= kLivelli; ++l)
        p.livelliStelle[1][l] = stelle;
    p.livelliPunti[1][1] = 3000;
    p.puntiMagia = magia;
    p.puntiStella = stelle * kLivelli;
    return p;
}

TEST_F(Cartelle, AReadOnlyFolderKeepsTheProfilesReadableAndTellsThePlayerOnce) {
    if (!namespaceDisponibile()) GTEST_SKIP() << "no mount namespace here";
    const std::string ada = scriviProgresso(progressoDi(4242, 2));
    scriviOrigine(kFileBlocchi, "Ada|3" + kSep + "|1" + kSep + "|1");
    scriviOrigine(nomeFileDati(1), ada);
    scriviOrigine("open.txt", "true");
    auto p = avviaMontata("mount -t tmpfs -o size=1m tmpfs \"$D\"; cp -a \"$O\"/. \"$D\"/; "
                          "mount -o remount,ro \"$D\"",
                          "it");
    ASSERT_TRUE(p->avviato());
    ASSERT_TRUE(p->comando("advance 3600"));
    const auto s = p->comando("state");
    ASSERT_TRUE(s && s->is_object()) << leggi(radice_ / "errori.txt");
    EXPECT_EQ((*s)["globals"]["nome"], "Ada");
    EXPECT_EQ((*s)["globals"]["puntiMagia"], 4242);
    EXPECT_NE(avviso(*s).find("non è scrivibile"), std::string::npos) << avviso(*s);
    ASSERT_TRUE(p->comando("screenshot " + (foto_ / "salvataggio_sola_lettura_it.png").string()));
    // Played on: the notice goes after a few seconds and does not come back at each failed save.
    ASSERT_TRUE(p->comando("advance 8000"));
    ASSERT_TRUE(p->comando("tap 595 500"));
    ASSERT_TRUE(p->comando("advance 2000"));
    const auto dopo = p->comando("state");
    ASSERT_TRUE(dopo);
    EXPECT_EQ((*dopo)["screen"], "myhome");
    EXPECT_EQ(avviso(*dopo).find("salvat"), std::string::npos) << avviso(*dopo);
    p->comando("quit");
    p->aspetta();
    EXPECT_EQ(leggi(radice_ / "uscita" / nomeFileDati(1)), ada);
    EXPECT_EQ(leggi(radice_ / "uscita" / kFileBlocchi), "Ada|3" + kSep + "|1" + kSep + "|1");
}

TEST_F(Cartelle, AFullDiskKeepsTheOldFilesAndTellsThePlayerWithoutStoppingPlay) {
    if (!namespaceDisponibile()) GTEST_SKIP() << "no mount namespace here";
    // Twenty stars open world 2, so start-up counts it (counter 8 goes from 9 to 10 and on): a save that
    // grows the file, which a full disk refuses.
    Progresso p0 = progressoDi(777, 1);
    p0.badgeDati[8] = 9;
    const std::string ada = scriviProgresso(p0);
    scriviOrigine(kFileBlocchi, "Ada|3" + kSep + "|1" + kSep + "|1");
    scriviOrigine(nomeFileDati(1), ada);
    scriviOrigine("open.txt", "true");
    auto p = avviaMontata("mount -t tmpfs -o size=64k tmpfs \"$D\"; cp -a \"$O\"/. \"$D\"/; "
                          "dd if=/dev/zero of=\"$D\"/riempimento bs=4096 2>/dev/null || true",
                          "en");
    ASSERT_TRUE(p->avviato());
    ASSERT_TRUE(p->comando("advance 3600"));
    const auto s = p->comando("state");
    ASSERT_TRUE(s && s->is_object()) << leggi(radice_ / "errori.txt");
    EXPECT_EQ((*s)["globals"]["puntiMagia"], 777);
    EXPECT_GT((*s)["globals"]["badgeDati"][7], 9);
    EXPECT_NE(avviso(*s).find("could not be saved"), std::string::npos) << avviso(*s);
    ASSERT_TRUE(p->comando("screenshot " + (foto_ / "salvataggio_disco_pieno_en.png").string()));
    // Play goes on.
    ASSERT_TRUE(p->comando("tap 595 500"));
    ASSERT_TRUE(p->comando("advance 2000"));
    const auto dopo = p->comando("state");
    ASSERT_TRUE(dopo);
    EXPECT_EQ((*dopo)["screen"], "myhome");
    p->comando("quit");
    p->aspetta();
    // The old file stays whole, and no half-written file is left.
    EXPECT_EQ(leggi(radice_ / "uscita" / nomeFileDati(1)), ada);
    for (const auto& e : fs::directory_iterator(radice_ / "uscita"))
        EXPECT_EQ(e.path().filename().string().find(".partial-"), std::string::npos) << e.path();
}

// What was played while the disk was full reaches the file once room is made, without waiting for another
// save: at a suspend, at the end of the run, at a screen switch, or within half a minute.
TEST_F(Cartelle, AFullDiskFreedGetsWhatWasPlayedMeanwhile) {
    if (!namespaceDisponibile()) GTEST_SKIP() << "no mount namespace here";
    Progresso p0 = progressoDi(777, 1);
    p0.badgeDati[8] = 9; // start-up counts world 2: a save that grows the file, which the full disk refuses
    const std::string ada = scriviProgresso(p0);
    scriviOrigine(kFileBlocchi, "Ada|3" + kSep + "|1" + kSep + "|1");
    scriviOrigine(nomeFileDati(1), ada);
    scriviOrigine("open.txt", "true");
    const struct Caso {
        const char* cosa;
        std::vector<std::string> comandi;
    } casi[] = {
        {"a suspend", {"system suspend", "advance 20"}},
        {"the end of the run", {"quit"}},
        {"a screen switch", {"tap 595 500", "advance 2000"}},
        {"half a minute", {"advance 31000"}},
    };
    for (const Caso& c : casi) {
        SCOPED_TRACE(c.cosa);
        fs::remove_all(radice_ / "uscita");
        fs::create_directories(radice_ / "uscita");
        auto p = avviaMontata("mount -t tmpfs -o size=64k tmpfs \"$D\"; cp -a \"$O\"/. \"$D\"/; "
                              "dd if=/dev/zero of=\"$D\"/riempimento bs=4096 2>/dev/null || true",
                              "en");
        ASSERT_TRUE(p->avviato());
        ASSERT_TRUE(p->comando("advance 3600"));
        const auto s = p->comando("state");
        ASSERT_TRUE(s && s->is_object()) << leggi(radice_ / "errori.txt");
        const int contatore = (*s)["globals"]["badgeDati"][7];
        ASSERT_GT(contatore, 9);
        ASSERT_EQ(leggi(dentro(*p, nomeFileDati(1))), ada) << "the disk was not full";
        // Room is made, and nothing is saved for that alone.
        ASSERT_TRUE(fs::remove(dentro(*p, "riempimento")));
        ASSERT_TRUE(p->comando("advance 100"));
        ASSERT_EQ(leggi(dentro(*p, nomeFileDati(1))), ada);
        for (const auto& comando : c.comandi)
            p->comando(comando);
        const bool finito = c.comandi.back() == "quit";
        if (finito) p->aspetta();
        const auto dopo = leggiTestoProgresso(
            leggi(finito ? radice_ / "uscita" / nomeFileDati(1) : dentro(*p, nomeFileDati(1))));
        ASSERT_TRUE(dopo);
        EXPECT_EQ(dopo->badgeDati[7], contatore);
        EXPECT_EQ(dopo->puntiMagia, 777);
        EXPECT_TRUE(
            leggiTestoBlocchi(leggi(finito ? radice_ / "uscita" / kFileBlocchi : dentro(*p, kFileBlocchi))));
    }
}

// A progress file whose place is taken by something that can be neither read nor moved aside (here a folder
// that is a mount point): the player is told at once that this profile is not being saved.
TEST_F(Cartelle, AProfileThatCannotBeSavedIsToldAtOnce) {
    if (!namespaceDisponibile()) GTEST_SKIP() << "no mount namespace here";
    scriviOrigine(kFileBlocchi, "Ada|3" + kSep + "|1" + kSep + "|1");
    scriviOrigine("open.txt", "true");
    auto p =
        avviaMontata("mount -t tmpfs -o size=1m tmpfs \"$D\"; cp -a \"$O\"/. \"$D\"/; "
                     "mkdir \"$D\"/datiapp_1.txt; mount --bind \"$D\"/datiapp_1.txt \"$D\"/datiapp_1.txt",
                     "en");
    ASSERT_TRUE(p->avviato());
    ASSERT_TRUE(p->comando("advance 600"));
    const auto s = p->comando("state");
    ASSERT_TRUE(s && s->is_object()) << leggi(radice_ / "errori.txt");
    EXPECT_EQ((*s)["globals"]["nome"], "Ada");
    EXPECT_NE(avviso(*s).find("This profile's progress cannot be saved"), std::string::npos) << avviso(*s);
    ASSERT_TRUE(p->comando("screenshot " + (foto_ / "salvataggio_profilo_bloccato_en.png").string()));
    EXPECT_TRUE(fs::is_directory(dentro(*p, nomeFileDati(1)))) << "left as it was";
    p->comando("quit");
    p->aspetta();
}

TEST_F(Cartelle, StateAnswersWhenAProfileNameIsNotUtf8) {
    const fs::path d = radice_ / "origine";
    scriviOrigine(kFileBlocchi, "\xFF\xC3(|3" + kSep + "|1" + kSep + "|1");
    scriviOrigine(nomeFileDati(1), scriviProgresso(progressoDi(4242, 1)));
    Processo p({eseguibileVelmi(), "--headless", "--control", "--documents", d.string(), "--assets",
                cartellaAssets()});
    ASSERT_TRUE(p.avviato());
    ASSERT_TRUE(p.comando("advance 100"));
    const auto s = p.comando("state");
    ASSERT_TRUE(s && s->is_object());
    EXPECT_EQ((*s)["globals"]["nome"], "\xEF\xBF\xBD\xEF\xBF\xBD(") << "each bad byte shows as U+FFFD";
    EXPECT_EQ((*s)["globals"]["puntiMagia"], 4242);
    EXPECT_TRUE(p.comando("quit"));
    EXPECT_EQ(p.aspetta(), 0);
}

} // namespace
} // namespace velmi::test
