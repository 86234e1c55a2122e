/*
 * Exercises the engine's file store on a real disk: whole-file reads and writes in a documents and
 * a temporary folder, name checks, size limits, failed writes, unusable folders and the clearing
 * of leftovers. Each test builds its own Files object on a fresh scratch folder, acts through it,
 * then looks at the disk directly with std::filesystem or stat. Two signs recur: the folder
 * listing, which shows forgotten temporary files, and the inode number, which tells a file
 * rewritten in place from one replaced by a rename.
 */
#include "engine/files.h"

#include <gtest/gtest.h>

#include <csignal>
#include <filesystem>
#include <fstream>
#include <string>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {

class FilesTest : public ::testing::Test {
  protected:
    void SetUp() override {
        char pattern[] = "/tmp/files-test-XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        root = pattern;
    }
    void TearDown() override {
        std::error_code error;
        // The error_code form does not throw, so a folder that cannot be removed does not fail the
        // test.
        fs::remove_all(root, error);
    }
    // Files left in a folder other than the ones named (a leaked temporary file would show here).
    static std::vector<std::string> namesIn(const fs::path& folder) {
        std::vector<std::string> names;
        for (auto& entry : fs::directory_iterator(folder))
            names.push_back(entry.path().filename().string());
        // directory_iterator gives no fixed order, so the names are sorted to compare with a
        // literal list. Hidden entries and subfolders are listed too.
        std::sort(names.begin(), names.end());
        return names;
    }
    fs::path root;
};

TEST_F(FilesTest, WholeFilesRoundTripInBothFolders) {
    engine::Files files(root / "docs");
    EXPECT_FALSE(files.usingFallbackDocuments());
    EXPECT_EQ(files.documentsFolder(), root / "docs"); // made when missing

    for (engine::Folder folder : {engine::Folder::Documents, engine::Folder::Temporary}) {
        EXPECT_FALSE(files.exists("open.txt", folder));
        // A missing file reads as no value, which differs from the empty string an empty file
        // gives further down.
        EXPECT_FALSE(files.read("open.txt", folder));
        ASSERT_TRUE(files.write("open.txt", "true", folder));
        EXPECT_TRUE(files.exists("open.txt", folder));
        EXPECT_EQ(files.read("open.txt", folder), "true");
        // Replaced whole, raw bytes kept (a NUL, no line end added), and empty content is a real file.
        std::string binary("a\0b\n", 4);
        // The length 4 is given explicitly because a string built from the bare literal would stop
        // at the NUL and hold just "a".
        ASSERT_TRUE(files.write("open.txt", binary, folder));
        EXPECT_EQ(files.read("open.txt", folder), binary);
        ASSERT_TRUE(files.write("open.txt", "", folder));
        EXPECT_EQ(files.read("open.txt", folder), "");
        EXPECT_TRUE(files.remove("open.txt", folder));
        EXPECT_FALSE(files.exists("open.txt", folder));
        EXPECT_FALSE(files.remove("open.txt", folder));
    }
    EXPECT_NE(files.temporaryFolder(), files.documentsFolder());
    EXPECT_TRUE(namesIn(root / "docs").empty());
}

TEST_F(FilesTest, FoldersAreMadeOnceAndAreNotReadAsFiles) {
    engine::Files files(root);
    EXPECT_TRUE(files.makeFolder("video"));
    EXPECT_TRUE(files.makeFolder("video")); // already there is fine
    EXPECT_TRUE(fs::is_directory(root / "video"));
    EXPECT_TRUE(files.exists("video"));
    EXPECT_FALSE(files.read("video"));
    // The refusal has to come back as false, with the folder left in place, as the next check
    // confirms.
    EXPECT_FALSE(files.write("video", "x")); // a folder is not replaced by a file
    EXPECT_TRUE(fs::is_directory(root / "video"));
    ASSERT_TRUE(files.write("video1.mp4", "m"));
    EXPECT_TRUE(files.excludeFromBackup("video1.mp4"));
    EXPECT_FALSE(files.excludeFromBackup("video2.mp4"));
}

TEST_F(FilesTest, NamesThatCouldLeaveTheFolderAreRefused) {
    fs::create_directories(root / "docs");
    engine::Files files(root / "docs");
    std::ofstream(root / "outside.txt") << "keep";
    // The names cover a parent path, an absolute path, a subfolder, the dot names and the empty
    // name. "a..b" would stay inside the folder but is refused as well. The last one is 13 bytes
    // with a NUL after "open.txt": a system call would stop there and open "open.txt", while the
    // string still ends in ".png".
    for (std::string name :
         {std::string("../outside.txt"), std::string("/tmp/x.txt"), std::string("a/b.txt"), std::string(".."),
          std::string("."), std::string(""), std::string("a..b"), std::string("open.txt\0.png", 13)}) {
        SCOPED_TRACE(name);
        EXPECT_FALSE(files.write(name, "bad"));
        EXPECT_FALSE(files.read(name));
        EXPECT_FALSE(files.exists(name));
        EXPECT_FALSE(files.remove(name));
        EXPECT_FALSE(files.makeFolder(name));
        EXPECT_FALSE(files.pathOf(name));
        EXPECT_FALSE(files.write(name, "bad", engine::Folder::Temporary));
    }
    std::ifstream in(root / "outside.txt");
    std::string kept;
    in >> kept;
    EXPECT_EQ(kept, "keep");
    EXPECT_TRUE(namesIn(root / "docs").empty());
    // Names the game uses are plain and accepted, whatever characters they hold.
    for (std::string name : {"datiapp_Marta Rossi.txt", "datiblocchiapp.txt", "video1_small.mp4", ".hidden"})
        EXPECT_TRUE(files.write(name, "ok")) << name;
}

TEST_F(FilesTest, AFailedWriteLeavesTheOldFileAndNoLeftovers) {
    engine::Files files(root);
    ASSERT_TRUE(files.write("datiblocchiapp.txt", "old progress"));

    // The file system refuses to let any file grow past 4 KB, so the write stops partway through.
    struct rlimit saved;
    ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &saved), 0);
    // By default SIGXFSZ ends the process when a write passes the limit. Ignored, it lets the
    // write fail with an error that the code under test can handle.
    auto previousHandler = std::signal(SIGXFSZ, SIG_IGN);
    struct rlimit small = saved;
    // Just the soft limit is lowered. The hard limit stays, so the old value can be set again
    // without special rights.
    small.rlim_cur = 4096;
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
    bool written = files.write("datiblocchiapp.txt", std::string(100000, 'n'));
    // The limit holds for every file the process writes, so it is lifted before any check can
    // report something.
    setrlimit(RLIMIT_FSIZE, &saved);
    std::signal(SIGXFSZ, previousHandler);

    EXPECT_FALSE(written);
    EXPECT_EQ(files.read("datiblocchiapp.txt"), "old progress");
    EXPECT_EQ(namesIn(root), std::vector<std::string>{"datiblocchiapp.txt"});

    // The same content now goes through, which shows that the limit caused the failure and that
    // the failed attempt blocks no later one.
    ASSERT_TRUE(files.write("datiblocchiapp.txt", std::string(100000, 'n')));
    EXPECT_EQ(files.read("datiblocchiapp.txt")->size(), 100000u);
}

TEST_F(FilesTest, AFolderThatCannotBeMadeFallsBackToATemporaryOneForTheRun) {
    std::ofstream(root / "plain-file") << "x";
    const fs::path bad = root / "plain-file" / "docs"; // its parent is a file
    // Capturing must start before the constructor runs, since that is where the warning is
    // printed.
    testing::internal::CaptureStderr();
    fs::path fallback;
    {
        engine::Files files(bad);
        std::string warning = testing::internal::GetCapturedStderr();
        EXPECT_TRUE(files.usingFallbackDocuments());
        EXPECT_FALSE(files.documentsKept());
        EXPECT_NE(warning.find(bad.string()), std::string::npos) << warning;
        EXPECT_EQ(std::count(warning.begin(), warning.end(), '\n'), 1) << warning;
        // The path is copied out because the Files object ends with this block, and the check
        // after it needs to know which folder should be gone.
        fallback = files.documentsFolder();
        EXPECT_NE(fallback, bad);
        ASSERT_TRUE(files.write("open.txt", "true"));
        EXPECT_EQ(files.read("open.txt"), "true");
    }
    EXPECT_FALSE(fs::exists(fallback)); // the stand-in folder goes with the run
}

// The read-only folder of a real mount is tried on the executable (tests/app); here the folder is one the
// user may not write, which only binds a user who is not the superuser.
TEST_F(FilesTest, AFolderThatCannotBeWrittenStaysReadable) {
    fs::path locked = root / "locked";
    fs::create_directories(locked);
    std::ofstream(locked / "datiapp_1.txt") << "4242";
    // The execute bit stays because opening a file inside a folder needs it; with read alone, the
    // names could be listed but datiapp_1.txt could not be read.
    fs::permissions(locked, fs::perms::owner_read | fs::perms::owner_exec);
    if (access(locked.c_str(), W_OK) == 0) {
        fs::permissions(locked, fs::perms::owner_all);
        GTEST_SKIP() << "the superuser writes anyway";
    }
    {
        engine::Files files(locked);
        EXPECT_TRUE(files.documentsReadOnly());
        EXPECT_FALSE(files.usingFallbackDocuments());
        EXPECT_EQ(files.documentsFolder(), locked);
        EXPECT_EQ(files.read("datiapp_1.txt"), "4242");
        EXPECT_FALSE(files.write("datiapp_1.txt", "0"));
    }
    EXPECT_TRUE(fs::exists(locked / "datiapp_1.txt"));
    // Write permission comes back so that TearDown can delete the file inside; the skip branch
    // above does the same.
    fs::permissions(locked, fs::perms::owner_all);
}

TEST_F(FilesTest, ReadsCheckTheSizeFirstAndTakeNothingLargerThanAsked) {
    engine::Files files(root);
    std::ofstream(root / "huge.txt") << "1";
    fs::resize_file(root / "huge.txt", 3ull * 1024 * 1024 * 1024); // sparse: no room taken
    // 3 GiB is 3221225472 bytes, more than a signed 32-bit number can hold (2147483647), so a size
    // squeezed through one would show here.
    EXPECT_EQ(files.sizeOf("huge.txt"), 3ull * 1024 * 1024 * 1024);
    EXPECT_FALSE(files.read("huge.txt", engine::Folder::Documents, 65536));
    ASSERT_TRUE(files.write("small.txt", "12345"));
    EXPECT_EQ(files.read("small.txt", engine::Folder::Documents, 5), "12345");
    // The limit is inclusive and never shortens the content: 5 bytes pass a limit of 5, while a
    // limit of 4 gives no value instead of "1234".
    EXPECT_FALSE(files.read("small.txt", engine::Folder::Documents, 4));
    EXPECT_FALSE(files.sizeOf("missing.txt"));
    EXPECT_FALSE(files.sizeOf("."));
    // Moved aside in one step, replacing nothing else.
    EXPECT_TRUE(files.rename("huge.txt", "huge.txt.damaged"));
    EXPECT_FALSE(files.exists("huge.txt"));
    EXPECT_FALSE(files.rename("../x", "y"));
}

TEST_F(FilesTest, AWriteToTheDiskReplacesTheFileAndIsFlushed) {
    engine::Files files(root);
    // The inode number identifies the file behind the name. A replacement is written while the old
    // file still exists, so the two cannot share a number.
    const auto inode = [&] {
        struct stat info {};
        stat((root / "datiapp_1.txt").c_str(), &info);
        return info.st_ino;
    };
    ASSERT_TRUE(files.write("datiapp_1.txt", "stars 1"));
    const auto first = inode();
    // Same size, but never overwritten in place: a torn page on a power cut could mix the two.
    ASSERT_TRUE(files.write("datiapp_1.txt", "stars 2", engine::Folder::Documents, engine::Sync::ToDisk));
    EXPECT_EQ(files.read("datiapp_1.txt"), "stars 2");
    EXPECT_NE(inode(), first);
    EXPECT_TRUE(files.flush("datiapp_1.txt"));
    EXPECT_FALSE(files.flush("missing.txt"));
    files.waitForFlushes();
    EXPECT_EQ(namesIn(root), std::vector<std::string>{"datiapp_1.txt"});
}

TEST_F(FilesTest, StartUpRemovesWhatKilledRunsLeftAndNothingOfALiveRun) {
    fs::create_directories(root / "docs" / ".unpack-video3-ab12cd");
    std::ofstream(root / "docs" / ".unpack-video3-ab12cd" / "video3.mp4") << "half";
    std::ofstream(root / "docs" / ".datiapp_1.txt.partial-Xy12Zq") << "";
    std::ofstream(root / "docs" / "video2.tar.part") << "half a pack";
    std::ofstream(root / "docs" / ".write-probe-Ab12Cd") << "";
    std::ofstream(root / "docs" / "datiapp_1.txt") << "kept";
    std::ofstream(root / "docs" / ".hidden") << "kept";

    // The temporary folders of a run that is gone and of one still running (this test's parent).
    pid_t gone = fork();
    // The child leaves through _exit, so it runs no exit handlers and does not print the parent's
    // buffered output again.
    if (gone == 0) _exit(0);
    // Until it is waited for, an ended child still holds its process id and would look alive.
    waitpid(gone, nullptr, 0);
    const std::string program = program_invocation_short_name;
    const fs::path temp = fs::temp_directory_path();
    const fs::path dead = temp / (program + "-tmp-" + std::to_string(gone) + "-Ab3dEf");
    const fs::path alive = temp / (program + "-tmp-" + std::to_string(getppid()) + "-Ab3dEf");
    // Carries the dead process id but another program's name, so the id alone must not be enough
    // to delete a folder.
    const fs::path other = temp / ("another-tmp-" + std::to_string(gone) + "-Ab3dEf");
    for (const fs::path& p : {dead, alive, other}) {
        fs::create_directories(p);
        std::ofstream(p / "video1.tar") << "x";
    }

    engine::Files files(root / "docs");
    // Four leftovers in docs and the dead run's folder make five. The system's temporary folder is
    // shared and may hold more from earlier killed runs, hence "at least".
    EXPECT_GE(files.removeLeftovers(), 5);
    EXPECT_EQ(namesIn(root / "docs"), (std::vector<std::string>{".hidden", "datiapp_1.txt"}));
    EXPECT_FALSE(fs::exists(dead));
    EXPECT_TRUE(fs::exists(alive));
    EXPECT_TRUE(fs::exists(other));
    EXPECT_TRUE(fs::exists(files.temporaryFolder())); // its own
    // These two lie outside root, where TearDown does not reach.
    for (const fs::path& p : {alive, other})
        fs::remove_all(p);
}

} // namespace

// Covers the default write, without ToDisk. Content is rewritten in place when the size is
// unchanged, at most one page long, and the file has no second name; otherwise a new file takes
// over the name.
TEST_F(FilesTest, ASaveOfTheSameSizeOverwritesInPlaceAndAnyOtherReplacesTheFile) {
    engine::Files files(root);
    const auto inode = [&](const char* name) {
        struct stat info {};
        stat((root / name).c_str(), &info);
        return info.st_ino;
    };
    ASSERT_TRUE(files.write("datiapp_1.txt", "stars 1"));
    const auto first = inode("datiapp_1.txt");
    ASSERT_TRUE(files.write("datiapp_1.txt", "stars 2"));
    EXPECT_EQ(files.read("datiapp_1.txt"), "stars 2");
    EXPECT_EQ(inode("datiapp_1.txt"), first); // the same file, rewritten

    ASSERT_TRUE(files.write("datiapp_1.txt", "stars 10")); // longer: a new file renamed over the old
    EXPECT_EQ(files.read("datiapp_1.txt"), "stars 10");
    EXPECT_NE(inode("datiapp_1.txt"), first);
    // Written over the old bytes without cutting the file, this would read "9tars 10".
    ASSERT_TRUE(files.write("datiapp_1.txt", "9"));
    EXPECT_EQ(files.read("datiapp_1.txt"), "9"); // shorter: no old bytes left behind

    // With 4096-byte pages this is 4097 bytes, so the second write is replaced although its size
    // matches.
    const std::string page(static_cast<size_t>(sysconf(_SC_PAGESIZE)) + 1, 'p'); // past one page: replaced
    ASSERT_TRUE(files.write("big.txt", page));
    const auto big = inode("big.txt");
    ASSERT_TRUE(files.write("big.txt", std::string(page.size(), 'q')));
    EXPECT_EQ(files.read("big.txt"), std::string(page.size(), 'q'));
    EXPECT_NE(inode("big.txt"), big);

    // A second name for the file keeps what it held: the save replaces the name it was given.
    ASSERT_TRUE(files.write("open.txt", "true!"));
    fs::create_hard_link(root / "open.txt", root / "backup.txt");
    // "true!" and "false" are both 5 bytes, so size alone would allow a rewrite in place. That
    // would change backup.txt too, since both names lead to the same inode.
    ASSERT_TRUE(files.write("open.txt", "false"));
    EXPECT_EQ(files.read("open.txt"), "false");
    EXPECT_EQ(files.read("backup.txt"), "true!");
    EXPECT_EQ(namesIn(root),
              (std::vector<std::string>{"backup.txt", "big.txt", "datiapp_1.txt", "open.txt"}));
}
