// What start-up does with every mix of good, damaged, missing, oversized and orphaned save files: the stars
// and points of every profile are never below those of its last good file, and every file start-up replaces
// after damage has its copy beside it.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <sstream>

#include "core/archivio.h"
#include "core/formati.h"
#include "core/globali.h"
#include "tests/harness/game_harness.h"

#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

namespace velmi {
namespace {

namespace fs = std::filesystem;
using test::GameHarness;
using test::HarnessOptions;

// Reads in binary so that line ends such as "\r\n" come back byte for byte. A file that is missing
// or cannot be opened gives an empty string, which both readers treat as absent, so the checks
// below fail on it instead of passing unnoticed.
std::string leggi(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

// A file of `dimensione` bytes that takes no room on the disk.
void scriviVuotoGrande(const fs::path& file, std::uintmax_t dimensione) {
    // The byte creates the file, since resize_file needs one that exists, and the temporary stream
    // closes at the end of this statement, before the size is changed.
    std::ofstream(file, std::ios::binary) << "1";
    fs::resize_file(file, dimensione);
}

// Builds the text with the game's own writer, so a good file here is good by the same rules
// start-up reads with. progresso(3, 2, 777) gives levels 1 and 2 of world 1 three and two stars
// with 3100 and 2500 points, 777 magic points and 5 star points; a level without stars gets no
// points.
std::string progresso(int stelle1, int stelle2, int magia) {
    Progresso p;
    p.oggettiShop = slotIniziali();
    p.livelliStelle[1][1] = stelle1;
    p.livelliStelle[1][2] = stelle2;
    p.livelliPunti[1][1] = stelle1 ? 3100 : 0;
    p.livelliPunti[1][2] = stelle2 ? 2500 : 0;
    p.puntiMagia = magia;
    p.puntiStella = stelle1 + stelle2;
    return scriviProgresso(p);
}

// The two magic totals differ from each other and from the 500 of a new profile, so the number
// shown after start-up tells which file was loaded, or that none was.
const std::string kAnn = progresso(3, 2, 777);
const std::string kBo = progresso(1, 0, 1111);
// The byte between two records of the list. It is joined on as a string of its own because in a
// literal the B of "Bo" would be read as one more digit of the hex escape.
const std::string kS = "\xA7";
// The ull suffix keeps the product in 64 bits: the 3 GB case is 3221225472 bytes, more than a
// 32-bit int holds.
constexpr std::uintmax_t kGiga = 1024ull * 1024 * 1024;

// A file as a case lays it down: its bytes, or a size for an empty sparse file too large for any save.
struct File {
    std::string contenuto;
    // Zero means the file is written from contenuto; any other value is the size in bytes, and
    // contenuto is then ignored.
    std::uintmax_t enorme = 0;
};

struct Caso {
    const char* nome;
    std::map<std::string, File> file;
    // Left empty, it skips the check of the name.
    std::string attivo; // the name the active profile shows after start-up
    int magia;          // and its magic points
};

// Gives each test a folder of its own under the system's temporary one, so cases do not see a
// player's saves or each other's.
class TabellaSalvataggi : public ::testing::Test {
  protected:
    void SetUp() override {
        std::string modello = (fs::temp_directory_path() / "velmi-tabella-XXXXXX").string();
        // mkdtemp replaces the X's in place and creates the folder, hence the writable buffer. A
        // failure here keeps the test body from running without a folder.
        ASSERT_NE(mkdtemp(modello.data()), nullptr);
        cartella_ = modello;
    }
    void TearDown() override {
        // With an error code, a failed removal does not throw out of the clean-up.
        std::error_code e;
        fs::remove_all(cartella_, e);
    }
    fs::path cartella_;
};

// Every file in the folder but the one named: where a copy may have gone.
std::vector<fs::path> altri(const fs::path& cartella, const std::string& nome) {
    std::vector<fs::path> out;
    for (const auto& e : fs::directory_iterator(cartella))
        if (e.path().filename() != nome) out.push_back(e.path());
    return out;
}

TEST_F(TabellaSalvataggi, StartUpNeverLosesAGoodFileAndKeepsACopyOfEveryFileItReplaces) {
    // The expected magic points follow from which profile ends up active: 777 when Ann's file is
    // loaded, 1111 when only Bo's can be, 500 when the active slot starts afresh. The orphan
    // beside an empty list gives 500 too: the list is good and calls that slot empty, so the file
    // stays but is not loaded.
    const Caso casi[] = {
        {"both good",
         {{"datiblocchiapp.txt", {"Ann|3" + kS + "Bo|2" + kS + "|1"}},
          {"datiapp_1.txt", {kAnn}},
          {"datiapp_2.txt", {kBo}}},
         "Ann",
         777},
        {"list cut by its last byte",
         {{"datiblocchiapp.txt", {"Ann|3" + kS + "Bo|2" + kS + "|"}},
          {"datiapp_1.txt", {kAnn}},
          {"datiapp_2.txt", {kBo}}},
         "Ann",
         777},
        {"list with state 4",
         {{"datiblocchiapp.txt", {"Ann|4" + kS + "Bo|2" + kS + "|1"}},
          {"datiapp_1.txt", {kAnn}},
          {"datiapp_2.txt", {kBo}}},
         "Ann",
         777},
        {"list that lost a separator",
         {{"datiblocchiapp.txt", {"Ann|3Bo|2" + kS + "|1"}},
          {"datiapp_1.txt", {kAnn}},
          {"datiapp_2.txt", {kBo}}},
         "Ann",
         777},
        {"list ending in CR LF",
         {{"datiblocchiapp.txt", {"Ann|3" + kS + "Bo|2" + kS + "|1\r\n"}}, {"datiapp_1.txt", {kAnn}}},
         "Ann",
         777},
        {"list truncated",
         {{"datiblocchiapp.txt", {"Ann|3" + kS + "B"}}, {"datiapp_1.txt", {kAnn}}, {"datiapp_2.txt", {kBo}}},
         "Ann",
         777},
        {"no list at all", {{"datiapp_1.txt", {kAnn}}, {"datiapp_2.txt", {kBo}}}, "", 777},
        {"list of 1 GB", {{"datiblocchiapp.txt", {"", kGiga}}, {"datiapp_1.txt", {kAnn}}}, "", 777},
        {"list with no active slot",
         {{"datiblocchiapp.txt", {"Ann|2" + kS + "Bo|2" + kS + "|1"}},
          {"datiapp_1.txt", {kAnn}},
          {"datiapp_2.txt", {kBo}}},
         "Ann",
         777},
        {"progress damaged",
         {{"datiblocchiapp.txt", {"Ann|3" + kS + "Bo|2" + kS + "|1"}},
          {"datiapp_1.txt", {"0-0-0@0"}},
          {"datiapp_2.txt", {kBo}}},
         "Ann",
         500},
        {"progress ending in a line end",
         {{"datiblocchiapp.txt", {"Ann|3" + kS + "|1" + kS + "|1"}}, {"datiapp_1.txt", {kAnn + "\r\n"}}},
         "Ann",
         777},
        {"progress of 3 GB",
         {{"datiblocchiapp.txt", {"Ann|3" + kS + "Bo|2" + kS + "|1"}},
          {"datiapp_1.txt", {"", 3 * kGiga}},
          {"datiapp_2.txt", {kBo}}},
         "Ann",
         500},
        {"both damaged",
         {{"datiblocchiapp.txt", {"Ann|9" + kS}}, {"datiapp_1.txt", {"@@@"}}, {"datiapp_2.txt", {kBo}}},
         "",
         1111},
        {"an orphaned progress file",
         {{"datiblocchiapp.txt", {"Ann|3" + kS + "|1" + kS + "|1"}},
          {"datiapp_1.txt", {kAnn}},
          {"datiapp_3.txt", {kBo}}},
         "Ann",
         777},
        {"an orphan beside an empty list",
         {{"datiblocchiapp.txt", {"|1" + kS + "|1" + kS + "|1"}}, {"datiapp_1.txt", {kAnn}}},
         "",
         500},
        {"names of invalid UTF-8",
         {{"datiblocchiapp.txt", {"\xFF\xFE|3" + kS + "\xC3|2" + kS + "|1"}},
          {"datiapp_1.txt", {kAnn}},
          {"datiapp_2.txt", {kBo}}},
         "\xFF\xFE",
         777},
    };
    for (const Caso& c : casi) {
        SCOPED_TRACE(c.nome);
        // Emptied for every case, because a copy left by an earlier one could satisfy the search
        // for copies below.
        fs::remove_all(cartella_);
        fs::create_directories(cartella_);
        for (const auto& [nome, f] : c.file) {
            if (f.enorme)
                scriviVuotoGrande(cartella_ / nome, f.enorme);
            else
                std::ofstream(cartella_ / nome, std::ios::binary) << f.contenuto;
        }
        // Start-up runs inside the harness's constructor, so the clock has to start before it.
        const auto inizio = std::chrono::steady_clock::now();
        HarnessOptions o;
        o.documents = cartella_;
        GameHarness gioco(o);
        const double secondi =
            std::chrono::duration<double>(std::chrono::steady_clock::now() - inizio).count();
        EXPECT_LT(secondi, 10) << "start-up read a file it should only have looked at";
        const auto g = gioco.state()["globals"];
        if (!c.attivo.empty()) {
            EXPECT_EQ(g["nome"].get<std::string>(), c.attivo);
        }
        // Checked even where the name is not, so every case pins down which progress was loaded.
        EXPECT_EQ(g["puntiMagia"], c.magia);

        // The files start-up leaves read whole.
        const auto lista = leggiTestoBlocchi(leggi(cartella_ / kFileBlocchi));
        // Whatever the list looked like before, start-up must leave one that parses. The check is
        // fatal because the list is dereferenced further down.
        ASSERT_TRUE(lista);
        for (int n = 1; n <= kProfili; ++n) {
            // A profile may have no progress file, but one that exists must be readable.
            if (fs::exists(cartella_ / nomeFileDati(n))) {
                EXPECT_TRUE(leggiTestoProgresso(leggi(cartella_ / nomeFileDati(n)))) << nomeFileDati(n);
            }
        }

        // The second pass goes back to what the case laid down and compares each file with what is
        // on the disk now.
        for (const auto& [nome, f] : c.file) {
            SCOPED_TRACE(nome);
            // Empty for a damaged or huge file, which sends it on to the search for a copy; the
            // contents of a huge one were not kept in memory.
            const auto prima = f.enorme ? std::nullopt : leggiTestoProgresso(f.contenuto);
            if (nome != kFileBlocchi && prima) {
                // A good progress file keeps at least its stars, scores and magic points, in place.
                const auto dopo = leggiTestoProgresso(leggi(cartella_ / nome));
                // A file that was deleted or moved reads as empty text and fails here.
                ASSERT_TRUE(dopo);
                for (std::size_t w = 0; w < prima->righeStelle.size(); ++w)
                    for (int l = 1; l <= kLivelli; ++l) {
                        // At least, not equal: start-up may rewrite the file with more in it, but
                        // not with less. Levels count from 1, so index 0 is not compared.
                        EXPECT_GE(dopo->righeStelle[w][l], prima->righeStelle[w][l]);
                        EXPECT_GE(dopo->righePunti[w][l], prima->righePunti[w][l]);
                    }
                EXPECT_GE(dopo->puntiMagia, prima->puntiMagia);
                // And a good file whose slot was a profile still is one.
                const int slot = nome[8] - '0';
                // The slot number is the ninth character of the name: "datiapp_1.txt" gives 1. The
                // list as it was before start-up is looked up next, and counts as absent when
                // missing, huge or damaged.
                const auto l = c.file.find(kFileBlocchi);
                const auto listaPrima = l == c.file.end() || l->second.enorme
                                            ? std::nullopt
                                            : leggiTestoBlocchi(l->second.contenuto);
                // State 1 marks an empty slot. Without a readable list every good progress file
                // must have become a profile again; with one, only the slots it did not call empty
                // must still be in use.
                if (!listaPrima || (*listaPrima)[slot].stato != 1) {
                    EXPECT_NE((*lista)[slot].stato, 1);
                }
                continue;
            }
            const bool listaBuona = nome == kFileBlocchi && !f.enorme && leggiTestoBlocchi(f.contenuto);
            // A good list may be rewritten without a copy, as when no slot in it is active and
            // start-up has to choose one.
            if (listaBuona) continue;
            // A damaged file that is not there as it was has its copy: the same bytes, or for a file too
            // large to copy the same file moved aside.
            const bool uguale =
                fs::exists(cartella_ / nome) && !f.enorme && leggi(cartella_ / nome) == f.contenuto;
            // Untouched damage needs no copy. A huge file does not count as untouched, since
            // comparing it would mean reading it, so it must have been moved aside.
            if (uguale) continue;
            bool copia = false;
            for (const auto& p : altri(cartella_, nome)) {
                // A copy carries the full original name, then a dot and a suffix, so other saves
                // in the folder are not mistaken for it.
                if (p.filename().string().rfind(nome + ".", 0) != 0) continue;
                // For a huge file the size alone identifies the moved one.
                copia = copia || (f.enorme ? fs::file_size(p) == f.enorme : leggi(p) == f.contenuto);
            }
            EXPECT_TRUE(copia) << "no copy of the damaged file";
        }
        EXPECT_EQ(gioco.contractErrors(), 0);
    }
}

// Something in a progress file's place that no save can read: it is kept aside as it was, under a name of its
// own, and what is played on that profile reaches the file the next start reads. A FIFO must not hold the
// start-up.
TEST_F(TabellaSalvataggi, AProgressFileThatCannotBeReadIsKeptAsideAndWhatIsPlayedReachesTheNextStart) {
    // crea puts the obstacle at the path it is given, and tipo is the kind of file that must be
    // found aside afterwards.
    struct Caso {
        const char* cosa;
        std::function<void(const fs::path&)> crea;
        fs::file_type tipo;
    };
    const Caso casi[] = {
        {"a folder",
         [](const fs::path& p) {
             // The file inside shows later that the folder was moved whole and not emptied or made
             // anew.
             fs::create_directory(p);
             std::ofstream(p / "inside") << "kept";
         },
         fs::file_type::directory},
        {"a FIFO", [](const fs::path& p) { ASSERT_EQ(::mkfifo(p.c_str(), 0644), 0); }, fs::file_type::fifo},
        {"a socket",
         [](const fs::path& p) {
             // Binding a Unix socket creates an entry at the path that outlives the close, which
             // leaves a socket file nobody listens on.
             const int s = ::socket(AF_UNIX, SOCK_STREAM, 0);
             sockaddr_un a{};
             a.sun_family = AF_UNIX;
             // sun_path is a fixed array: a longer path would be cut and the socket bound under
             // another name, so the temporary folder's path must be short enough to fit.
             std::snprintf(a.sun_path, sizeof a.sun_path, "%s", p.c_str());
             ASSERT_EQ(::bind(s, reinterpret_cast<sockaddr*>(&a), sizeof a), 0);
             ::close(s);
         },
         fs::file_type::socket},
        {"a link in a loop", [](const fs::path& p) { fs::create_symlink(p.filename(), p); },
         fs::file_type::symlink},
        {"a file without read permission",
         [](const fs::path& p) {
             std::ofstream(p, std::ios::binary) << kAnn;
             // Replaces the whole set of permissions, leaving only the owner's write bit.
             fs::permissions(p, fs::perms::owner_write);
         },
         fs::file_type::regular},
    };
    for (const Caso& c : casi) {
        SCOPED_TRACE(c.cosa);
        // Root ignores permission bits, so the file would simply be read and nothing would be put
        // aside.
        if (c.tipo == fs::file_type::regular && ::geteuid() == 0) {
            std::printf("[ skipped ] %s: root reads any file\n", c.cosa);
            continue;
        }
        fs::remove_all(cartella_);
        fs::create_directories(cartella_);
        // Slot 1 is active, so start-up has to try the progress file the obstacle stands in for.
        std::ofstream(cartella_ / kFileBlocchi, std::ios::binary) << "Ada|3" + kS + "|1" + kS + "|1";
        const fs::path file = cartella_ / nomeFileDati(1);
        c.crea(file);
        HarnessOptions o;
        o.documents = cartella_;
        {
            // The block ends this game before the folder is inspected and before a second one
            // starts on it.
            const auto inizio = std::chrono::steady_clock::now();
            GameHarness gioco(o);
            EXPECT_LT(std::chrono::duration<double>(std::chrono::steady_clock::now() - inizio).count(), 10);
            EXPECT_EQ(G.nome, "Ada");
            // A purchase and a level played.
            G.puntiMagia = 321;
            G.livelliStelle[1][1] = 3;
            // The save must land in a regular file at the usual name, which is possible only once
            // the obstacle is out of the way.
            salvaDatiSuDisco(G.bloccoAttuale);
            EXPECT_EQ(gioco.contractErrors(), 0);
        }
        const fs::path daParte = cartella_ / (nomeFileDati(1) + ".unreadable");
        // symlink_status looks at the entry itself; following the looping link would give an error
        // instead of its type.
        EXPECT_EQ(fs::symlink_status(daParte).type(), c.tipo) << "kept aside as it was";
        if (c.tipo == fs::file_type::directory) {
            EXPECT_EQ(leggi(daParte / "inside"), "kept");
        }
        if (c.tipo == fs::file_type::regular) {
            // Read permission comes back only now, so that the bytes can be compared with what was
            // written.
            fs::permissions(daParte, fs::perms::owner_read | fs::perms::owner_write);
            EXPECT_EQ(leggi(daParte), kAnn);
        }
        // A second start on the same folder. 321 is not the default of 500, so it can only have
        // come from the save above.
        GameHarness ancora(o);
        EXPECT_EQ(G.nome, "Ada");
        EXPECT_EQ(G.puntiMagia, 321);
        EXPECT_EQ(G.livelliStelle[1][1], 3);
    }
}

} // namespace
} // namespace velmi
