// Profiles and progress as they reach the documents folder.
#include "tests/core/documenti.h"

#include "core/archivio.h"
#include "core/formati.h"
#include "core/profili.h"

#include <csignal>
#include <sys/resource.h>

namespace velmi {
namespace {

using Archivio = DocumentiFreschi;

const std::string kVuota = "|1\xA7|1\xA7|1";

// State 3 marks the active profile, 2 one not in use and 1 a free slot. With two slots at 3, the
// later one ends up in G.
TEST_F(Archivio, BothSlotsOneAndThreeActiveLoadsBothAndEndsOnThree) {
    G.puntiMagia = 111;
    G.blocco[1] = {"Uno", 2};
    salvaDati(1);
    G.puntiMagia = 333;
    G.livelliStelle[1][1] = 2;
    salvaDati(3);
    scrivi(kFileBlocchi, "Uno|3\xA7|1\xA7Tre|3");

    // Clearing G leaves the files as the only source; puntiStella, which the test never sets, must
    // follow from the 2 stars saved in slot 3.
    G = Globali{};
    leggiBlocchi();
    EXPECT_EQ(G.bloccoAttuale, 3);
    EXPECT_EQ(G.nome, "Tre");
    EXPECT_EQ(G.puntiMagia, 333);
    EXPECT_EQ(G.puntiStella, 2);
}

TEST_F(Archivio, LockedSlotReadsBackAsMinusOne) {
    G.oggettiShop = {{3, 0, -1, 12, -1, -1}};
    salvaDati(1);
    G.oggettiShop = {{0, 0, 0, 0, 0, 0}};
    leggiDati(1);
    EXPECT_EQ(G.oggettiShop, (Uno<int, 6>{{3, 0, -1, 12, -1, -1}}));
}

// No file was written for slot 2, yet leggiDati still makes it the current slot and takes its name
// from G.blocco, while the 77 points stay.
TEST_F(Archivio, AMissingFileLeavesTheProgressInMemory) {
    G.blocco[2] = {"Bea", 2};
    G.puntiMagia = 77;
    leggiDati(2);
    EXPECT_EQ(G.bloccoAttuale, 2);
    EXPECT_EQ(G.nome, "Bea");
    EXPECT_EQ(G.puntiMagia, 77);
}

TEST_F(Archivio, DamagedFilesReadAsAbsentAndAreCopiedAside) {
    struct Caso {
        const char* nome;
        std::string contenuto;
    };
    // The length 10 is passed because the bytes hold NULs, at which a plain C string would end.
    // The literal is split after \x7f since a hex escape swallows the hex digits that follow, and
    // E is one.
    const Caso casi[] = {
        {"troncato", "0-0-0-0@0-0"},
        {"binario", std::string("\x7f"
                                "ELF\0\0\x01\xA7|9",
                                10)},
        {"enorme", std::string(10 * 1024 * 1024, '7')},
    };
    for (const auto& c : casi) {
        // A cleared G and an empty folder keep the progress and the .damaged copy of one case from
        // satisfying the checks of the next.
        G = Globali{};
        std::filesystem::remove_all(cartella_);
        std::filesystem::create_directories(cartella_);
        scrivi(kFileBlocchi, "Ada|3\xA7|1\xA7|1");
        scrivi(nomeFileDati(1), c.contenuto);
        leggiBlocchi();
        EXPECT_EQ(G.nome, "Ada") << c.nome;
        EXPECT_EQ(G.puntiMagia, 500) << c.nome;
        EXPECT_EQ(G.oggettiShop, slotIniziali()) << c.nome;
        EXPECT_EQ(leggi(nomeFileDati(1) + ".damaged"), c.contenuto) << c.nome;
        // An oversized file is moved aside unread, a small one copied.
        EXPECT_EQ(esiste(nomeFileDati(1)), c.contenuto.size() < 1000) << c.nome;
    }
}

TEST_F(Archivio, ADamagedListKeepsTheDefaultsAndIsCopiedAside) {
    // The second entry has no bar between name and state, and the third is missing. No progress
    // file is written here, so there is no profile to rebuild, unlike in the next test.
    const std::string rotta = "Ada|3\xA7|7";
    scrivi(kFileBlocchi, rotta);
    leggiBlocchi();
    EXPECT_EQ(G.blocco, Blocchi{});
    EXPECT_EQ(G.nome, "");
    EXPECT_EQ(leggi(std::string(kFileBlocchi) + ".damaged"), rotta);
}

// A damaged list's names are whatever the damage left: a profile rebuilt from it shows printable characters
// only, at most the ten bytes of whole characters the name entry allows.
TEST_F(Archivio, ANameRebuiltFromADamagedListHoldsPrintableCharactersOnly) {
    // The rebuilt profile rests on a readable progress file; its 900 points differ from the
    // default 500, so the check below tells a loaded file from an untouched G.
    Progresso p;
    p.oggettiShop = slotIniziali();
    p.livelliStelle[1][1] = 3;
    p.puntiMagia = 900;
    const std::string progresso = scriviProgresso(p);
    struct Caso {
        const char* cosa;
        std::string nome, atteso;
    };
    // The limit counts bytes, not letters: six Cyrillic letters take 12, so five remain, and
    // Ann12345 plus a four-byte character would also take 12, so that character goes whole and 8
    // bytes stay.
    const Caso casi[] = {
        {"a plain name", "Ann", "Ann"},
        {"NUL and other controls", std::string("A\0n\x01n\x1b\x7f", 7), "Ann"},
        {"C1 controls", "An\xC2\x85n\xC2\x9B", "Ann"},
        {"invalid UTF-8",
         "\xFF\xFE"
         "An\xC3n\x80",
         "Ann"},
        {"overlong forms", "A\xF0\x80\x80\xAFn\xF8\x88\x80\x80\x80n", "Ann"},
        {"a direction override and a zero width", "An\xE2\x80\xAEn\xE2\x80\x8B", "Ann"},
        {"a Latin-1 vowel the screens repair", "Jos\xE9", "Jos\xC3\xA9"},
        {"too long", "Annabella Rossi", "Annabella "},
        {"cut on a character", "\xD0\xA7\xD0\xB5\xD0\xB1\xD1\x83\xD1\x80\xD0\xB0",
         "\xD0\xA7\xD0\xB5\xD0\xB1\xD1\x83\xD1\x80"},
        {"a four-byte character that does not fit", "Ann12345\xF0\x9F\x8C\xB8", "Ann12345"},
        {"nothing printable left", "\x01\x02\xFF", "Player 1"},
    };
    for (const auto& c : casi) {
        SCOPED_TRACE(c.cosa);
        G = Globali{};
        std::filesystem::remove_all(cartella_);
        std::filesystem::create_directories(cartella_);
        scrivi(kFileBlocchi, c.nome + "|3\xA7" + "B"); // cut short: the list is rebuilt
        scrivi(nomeFileDati(1), progresso);
        leggiBlocchi();
        EXPECT_EQ(G.blocco[1], (SlotProfilo{c.atteso, 3}));
        EXPECT_EQ(G.nome, c.atteso);
        EXPECT_EQ(G.puntiMagia, 900);
    }
}

// A disk too full for a progress file (a file size limit of 100 bytes stands in for it: the list still fits):
// the failed save is what that profile holds until it reaches its file, also across a profile switch and
// back, and a retry once there is room writes it.
TEST_F(Archivio, AFailedSaveIsWhatTheProfileHoldsUntilARetryWritesIt) {
    creaPrimoProfilo("Ada");
    creaProfilo(2, "Bo");
    cambiaStatoBlocco(1, 3);
    const std::string prima = leggi(nomeFileDati(1));

    rlimit limite{};
    ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &limite), 0);
    // Past the limit the kernel sends SIGXFSZ, which by default ends the process; ignored, it lets
    // the write fail with an error instead. Only the soft limit is lowered, so it can be raised
    // again afterwards.
    const rlimit pieno{100, limite.rlim_max};
    const auto segnale = std::signal(SIGXFSZ, SIG_IGN);
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &pieno), 0);
    G.puntiMagia = 4321; // a purchase
    salvaDati(1);
    // Switching to Bo replaces Ada's points in G with his 500. On the way back 4321 cannot come
    // from her file, which still holds the earlier text, so the unsaved progress must have been
    // kept in memory.
    cambiaStatoBlocco(2, 3);
    EXPECT_EQ(G.puntiMagia, 500);
    cambiaStatoBlocco(1, 3);
    EXPECT_EQ(G.puntiMagia, 4321);
    EXPECT_EQ(leggi(nomeFileDati(1)), prima) << "the disk was not full";
    riprovaSalvataggi();
    EXPECT_EQ(leggi(nomeFileDati(1)), prima) << "still no room";

    // Limit and signal handling belong to the whole process, so both are restored, for the retry
    // and for the tests that follow.
    setrlimit(RLIMIT_FSIZE, &limite);
    std::signal(SIGXFSZ, segnale);
    riprovaSalvataggi();
    const auto dopo = leggiTestoProgresso(leggi(nomeFileDati(1)));
    ASSERT_TRUE(dopo);
    EXPECT_EQ(dopo->puntiMagia, 4321);
    G = Globali{};
    leggiBlocchi();
    EXPECT_EQ(G.nome, "Ada");
    EXPECT_EQ(G.puntiMagia, 4321);
}

TEST_F(Archivio, DeletingAProfileKeepsItsNameInTheListAndRemovesItsFile) {
    creaPrimoProfilo("Ada");
    creaProfilo(2, "Bo");
    ASSERT_TRUE(esiste(nomeFileDati(2)));
    // An active profile is not deleted, so Ada is made active first, which drops Bo from state 3
    // to 2.
    cambiaStatoBlocco(1, 3);
    EXPECT_EQ(G.blocco[2].stato, 2);

    eliminaProfilo(2);
    // Disk and memory differ here: the file keeps Bo's name with state 1, while G's copy is
    // emptied. The literal is split because B would be read as part of the hex escape.
    EXPECT_EQ(leggi(kFileBlocchi), "Ada|3\xA7"
                                   "Bo|1\xA7|1");
    EXPECT_FALSE(esiste(nomeFileDati(2)));
    EXPECT_EQ(G.blocco[2].nome, "");
    EXPECT_EQ(G.nome, "Ada");
}

// The bar separates name from state in the list, so it is dropped from names: A|3 becomes A3 and
// |Bo| becomes Bo.
TEST_F(Archivio, ANameWithABarCannotBreakTheList) {
    creaPrimoProfilo("A|3");
    creaProfilo(2, "|Bo|");
    G = Globali{};
    leggiBlocchi();
    EXPECT_EQ(G.blocco[1], (SlotProfilo{"A3", 2}));
    EXPECT_EQ(G.blocco[2], (SlotProfilo{"Bo", 3}));
    EXPECT_EQ(G.nome, "Bo");
}

TEST_F(Archivio, TheActiveProfileCannotBeDeleted) {
    creaPrimoProfilo("Ada");
    eliminaProfilo(1);
    EXPECT_EQ(G.blocco[1], (SlotProfilo{"Ada", 3}));
    EXPECT_TRUE(esiste(nomeFileDati(1)));
}

TEST_F(Archivio, ANewProfileStartsFreshButKeepsTheCounters) {
    creaPrimoProfilo("Ada");
    G.livelliStelle[1][1] = 3;
    G.puntiMagia = 40;
    G.oggettiShop[3] = 0;
    G.badgeDati[7] = 1250;
    G.badgeDati[11] = 1;
    G.badge[1] = true;
    salvaDati(1);

    creaProfilo(2, "Bo");
    EXPECT_EQ(G.bloccoAttuale, 2);
    EXPECT_EQ(G.nome, "Bo");
    EXPECT_EQ(G.blocco[1].stato, 2);
    EXPECT_EQ(G.blocco[2].stato, 3);
    EXPECT_EQ(G.livelliStelle[1][1], 0);
    EXPECT_EQ(G.puntiMagia, 500);
    EXPECT_EQ(G.oggettiShop, slotIniziali());
    EXPECT_EQ(G.badgeDati[7], 1250);
    EXPECT_EQ(G.badgeDati[11], 1);
    EXPECT_TRUE(G.badge[1]);

    // Its first file holds the counters carried over; Ada's file still holds hers.
    const auto bo = leggiTestoProgresso(leggi(nomeFileDati(2)));
    ASSERT_TRUE(bo);
    // Counter 7 in G is element 6 here: Progresso holds the badge counters from index 0, G from 1.
    EXPECT_EQ(bo->badgeDati[6], 1250);
    EXPECT_EQ(bo->puntiMagia, 500);
    cambiaStatoBlocco(1, 3);
    EXPECT_EQ(G.nome, "Ada");
    EXPECT_EQ(G.livelliStelle[1][1], 3);
    EXPECT_EQ(G.puntiMagia, 40);
}

TEST_F(Archivio, ANewProfileInASlotWithAnOldFileStartsFromTheDefaults) {
    creaPrimoProfilo("Ada");
    // A profile deleted by hand from the list, or a deletion a killed run did not finish, left its file.
    Progresso vecchio;
    vecchio.livelliStelle[1][1] = 3;
    vecchio.puntiMagia = 4242;
    const std::string file = scriviProgresso(vecchio);
    // The leftover is well-formed progress, so reading it would give Bo 4242 points and 3 stars.
    // creaProfilo keeps its bytes under .old and writes a new file.
    scrivi(nomeFileDati(2), file);

    creaProfilo(2, "Bo");
    EXPECT_EQ(G.nome, "Bo");
    EXPECT_EQ(G.puntiMagia, 500);
    EXPECT_EQ(G.livelliStelle[1][1], 0);
    EXPECT_EQ(leggi(nomeFileDati(2) + ".old"), file);
    const auto bo = leggiTestoProgresso(leggi(nomeFileDati(2)));
    ASSERT_TRUE(bo);
    EXPECT_EQ(bo->puntiMagia, 500);
}

TEST_F(Archivio, AnEmptyOrMissingFileReadsAsAbsent) {
    // The flag tells whether there is content, not whether the file exists: an empty file gives
    // false just like a missing one.
    EXPECT_EQ(readFile("open.txt"), (std::pair<bool, std::string>{false, ""}));
    scrivi("open.txt", "");
    EXPECT_EQ(readFile("open.txt"), (std::pair<bool, std::string>{false, ""}));
    ASSERT_TRUE(writeFile("open.txt", "true"));
    EXPECT_EQ(readFile("open.txt"), (std::pair<bool, std::string>{true, "true"}));
    deleteFile("open.txt");
    EXPECT_FALSE(esiste("open.txt"));
}

} // namespace
} // namespace velmi
