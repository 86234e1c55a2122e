// The pack reader against packs built here with libarchive: what lands in the destination, and that nothing
// ever lands beside it.
#include <archive.h>
#include <archive_entry.h>
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "engine/detail/digest.h"
#include "engine/files.h"
#include "engine/runtime.h"
#include "engine/tar.h"

namespace fs = std::filesystem;

namespace {

// One entry for makePack to write. The constructor lets a test leave out trailing arguments, as in
// {"tty", AE_IFCHR}. The type decides which of the other fields count: a regular file with a
// non-empty link becomes a hard link, and its content is then not written.
struct PackEntry {
    PackEntry(std::string path, mode_t type = AE_IFREG, std::string content = {}, std::string link = {})
        : path(std::move(path)), type(type), content(std::move(content)), link(std::move(link)) {}
    std::string path;
    mode_t type;
    std::string content;
    std::string link; // symlink target or hard link source
};

// Builds a whole archive in memory and returns its bytes. The buffer is a fixed 1 MiB, so the
// contents with their headers and padding must fit in it.
std::string makePack(const std::vector<PackEntry>& entries) {
    std::vector<char> buffer(1 << 20);
    size_t used = 0;
    archive* a = archive_write_new();
    // This format adds an extended header only where an entry needs one, so a short plain name
    // gives a pack that starts directly with the file's own 512-byte header. packClaimingSize
    // patches that header by offset and relies on this.
    archive_write_set_format_pax_restricted(a);
    archive_write_open_memory(a, buffer.data(), buffer.size(), &used);
    for (const auto& e : entries) {
        archive_entry* entry = archive_entry_new();
        archive_entry_set_pathname(entry, e.path.c_str());
        archive_entry_set_filetype(entry, e.type);
        archive_entry_set_perm(entry, e.type == AE_IFDIR ? 0755 : 0644);
        if (e.type == AE_IFLNK) archive_entry_set_symlink(entry, e.link.c_str());
        // In a tar a hard link is an entry of regular type that names another file, so only the
        // link field tells it from a real file.
        if (e.type == AE_IFREG && !e.link.empty()) archive_entry_set_hardlink(entry, e.link.c_str());
        if (e.type == AE_IFCHR) archive_entry_set_rdev(entry, 0x0103);
        // The size goes into the header, so it must be set before the header is written. Links,
        // folders, devices and fifos carry no data and declare 0.
        archive_entry_set_size(entry,
                               e.type == AE_IFREG && e.link.empty() ? la_int64_t(e.content.size()) : 0);
        archive_write_header(a, entry);
        if (!e.content.empty() && e.link.empty()) archive_write_data(a, e.content.data(), e.content.size());
        archive_entry_free(entry);
    }
    // Closing writes the last padding and the end blocks, so `used` is final only after this and
    // the string must be built later.
    archive_write_close(a);
    archive_write_free(a);
    return std::string(buffer.data(), used);
}

// A one-file pack whose header claims `declared` bytes while the archive holds almost nothing.
std::string packClaimingSize(unsigned long long declared) {
    std::string pack = makePack({{"big.mp4", AE_IFREG, "0123456789"}});
    // The size field of a tar header is 12 bytes at offset 124: 11 octal digits and a terminator,
    // which stays as it was. 2 GiB is 2^31, in octal a 2 and ten zeros, so it just fills the 11
    // digits.
    char field[12];
    std::snprintf(field, sizeof field, "%011llo", declared);
    pack.replace(124, 11, field, 11);
    // The header's checksum, 8 bytes at offset 148, is defined as the sum of all 512 bytes with
    // its own field read as spaces. Without a new sum the pack would be refused for a damaged
    // header and never reach the size check.
    pack.replace(148, 8, "        ");
    unsigned sum = 0;
    for (int i = 0; i < 512; ++i)
        sum += static_cast<unsigned char>(pack[i]);
    // Six octal digits are enough, as 512 bytes of 255 add up to 130560, or 377000 in octal. The
    // seventh byte copied is the terminator from snprintf, and the eighth keeps its space.
    std::snprintf(field, sizeof field, "%06o", sum);
    pack.replace(148, 7, field, 7);
    return pack;
}

// A file that can't be opened reads as an empty string, the same as an empty file.
std::string readFile(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// Replaces what the file held. The stream is a temporary, closed at the end of the statement, so
// the next line can already read the bytes back.
void writeFile(const fs::path& p, const std::string& bytes) {
    std::ofstream(p, std::ios::binary) << bytes;
}

// Gives each test a folder of its own, with the destination one level down, so that a path
// climbing out of it lands in a place the test can list. The process id and the test's name keep
// tests running side by side apart.
class TarUnpack : public ::testing::Test {
  protected:
    void SetUp() override {
        root = fs::temp_directory_path() / ("velmi-tar-" + std::to_string(::getpid()) + "-" +
                                            ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(root);
        fs::create_directories(root / "dest");
        // The witness outside the destination: the hard link case aims at it, and
        // expectNothingOutside checks that its bytes are unchanged.
        writeFile(root / "secret.txt", "keep");
    }
    void TearDown() override { fs::remove_all(root); }

    engine::TarResult unpack(const std::string& pack, const engine::TarLimits& limits = {}) {
        writeFile(root / "pack.tar", pack);
        // Tests unpack several packs in a loop, so the count starts again for each.
        calls = 0;
        return engine::unpackTar(
            root / "pack.tar", root / "dest", [this] { ++calls; }, limits);
    }

    // Every path under the destination, relative to it, folders with a trailing slash.
    std::set<std::string> destinationContents() const {
        std::set<std::string> out;
        for (const auto& e : fs::recursive_directory_iterator(root / "dest")) {
            auto rel = fs::relative(e.path(), root / "dest").string();
            // is_directory follows links, so a link to a folder is ruled out by hand and listed
            // without a slash. The iterator doesn't descend into such links either.
            out.insert(e.is_directory() && !e.is_symlink() ? rel + "/" : rel);
        }
        return out;
    }

    // The pack, the destination and the untouched file are all that may exist beside it.
    void expectNothingOutside() const {
        std::set<std::string> beside;
        for (const auto& e : fs::directory_iterator(root))
            beside.insert(e.path().filename().string());
        // The sets must be equal, so this also fails when pack.tar is gone. It fits only after a
        // test has written that file.
        EXPECT_EQ(beside, (std::set<std::string>{"dest", "pack.tar", "secret.txt"}));
        EXPECT_EQ(readFile(root / "secret.txt"), "keep");
    }

    fs::path root;
    int calls = 0;
};

TEST_F(TarUnpack, GoodPackLandsWholeWithOneCallPerEntry) {
    // A file already on disk may be replaced, unlike a name that comes twice within one pack,
    // which is refused below.
    writeFile(root / "dest" / "video3.mp4", "old");
    auto result = unpack(makePack({{"video3.mp4", AE_IFREG, "full video"},
                                   {"video3_small.mp4", AE_IFREG, "small video"},
                                   {"extra/", AE_IFDIR},
                                   {"./extra/notes.txt", AE_IFREG, "n"},
                                   {"empty.txt", AE_IFREG, ""}}));
    ASSERT_TRUE(result.ok) << result.error;
    EXPECT_EQ(result.entries, 5u);
    EXPECT_EQ(calls, 5);
    EXPECT_EQ(destinationContents(), (std::set<std::string>{"video3.mp4", "video3_small.mp4", "extra/",
                                                            "extra/notes.txt", "empty.txt"}));
    EXPECT_EQ(readFile(root / "dest" / "video3.mp4"), "full video"); // overwritten
    EXPECT_EQ(readFile(root / "dest" / "video3_small.mp4"), "small video");
    expectNothingOutside();
}

TEST_F(TarUnpack, EntriesAreInPlaceWhenTheirCallComes) {
    writeFile(root / "pack.tar", makePack({{"a.mp4", AE_IFREG, "a"}, {"b.mp4", AE_IFREG, "b"}}));
    std::vector<bool> seen;
    auto result = engine::unpackTar(root / "pack.tar", root / "dest", [&] {
        // The name is chosen before the push, so `seen` is empty on the first call and a.mp4 is
        // looked for, then b.mp4 on the second.
        seen.push_back(fs::exists(root / "dest" / (seen.empty() ? "a.mp4" : "b.mp4")));
    });
    ASSERT_TRUE(result.ok) << result.error;
    EXPECT_EQ(seen, (std::vector<bool>{true, true}));
}

TEST_F(TarUnpack, RefusedPacksWriteNothingAnywhere) {
    // Put first in most of the packs below, so that a reader writing as it goes would leave this
    // file behind before it met the bad entry.
    const PackEntry good{"video1_small.mp4", AE_IFREG, "good"};
    const std::string goodPack = makePack({good, {"video1.mp4", AE_IFREG, std::string(4000, 'v')}});
    std::string random(3000, '\0');
    for (size_t i = 0; i < random.size(); ++i)
        random[i] = char((i * 7919 + 13) % 251);

    struct Case {
        const char* what;
        std::string pack;
    };
    // Each climbing path aims at the test's own root: from dest, sub/../../escape.txt is
    // root/escape.txt. The truncated pack keeps the first entry whole (512 of header, 512 of
    // padded data), the second header, and 100 of its 4000 bytes.
    const std::vector<Case> cases = {
        {"traversal", makePack({good, {"../escape.txt", AE_IFREG, "x"}})},
        {"traversal inside", makePack({good, {"sub/../../escape.txt", AE_IFREG, "x"}})},
        {"absolute path", makePack({good, {(root / "escape.txt").string(), AE_IFREG, "x"}})},
        {"symbolic link",
         makePack({good, {"link", AE_IFLNK, "", root.string()}, {"link/escape.txt", AE_IFREG, "x"}})},
        {"hard link", makePack({good, {"hard", AE_IFREG, "", (root / "secret.txt").string()}})},
        {"device", makePack({good, {"tty", AE_IFCHR}})},
        {"fifo", makePack({good, {"pipe", AE_IFIFO}})},
        {"staging name", makePack({good, {".unpack-Ab12Cd/x", AE_IFREG, "x"}})},
        {"a file named twice", makePack({good, {"video1_small.mp4", AE_IFREG, "the last copy"}})},
        {"one file in two spellings", makePack({good, {"./video1_small.mp4", AE_IFREG, "the last copy"}})},
        {"a file in a folder twice",
         makePack({{"sub/", AE_IFDIR}, {"sub/a", AE_IFREG, "1"}, {"sub//./a", AE_IFREG, "2"}})},
        {"declared 2 GiB", packClaimingSize(2ull << 30)},
        {"html page", "<!DOCTYPE html><html><body><h1>404 Not Found</h1></body></html>\n"},
        {"truncated", goodPack.substr(0, 1024 + 512 + 100)},
        {"zero bytes", ""},
        {"random bytes", random},
        {"end blocks only", std::string(1024, '\0')},
    };
    // The destination isn't made anew between cases, since each refused pack must leave it empty
    // for the next.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        auto result = unpack(c.pack);
        EXPECT_FALSE(result.ok);
        EXPECT_FALSE(result.error.empty());
        EXPECT_EQ(calls, 0);
        EXPECT_TRUE(destinationContents().empty());
        expectNothingOutside();
    }
}

TEST_F(TarUnpack, CapsOnEntriesAndSizes) {
    std::vector<PackEntry> four;
    for (int i = 1; i <= 4; ++i)
        four.push_back({"f" + std::to_string(i), AE_IFREG, std::string(100, 'x')});
    const std::string pack = makePack(four);

    struct Case {
        const char* what;
        engine::TarLimits limits;
        bool ok;
    };
    // Four files of 100 bytes meet all three caps exactly (100 an entry, 400 in all, 4 entries),
    // so a cap is the largest value allowed. Each other case lowers one cap by one.
    const std::vector<Case> cases = {
        {"within every cap", {100, 400, 4, {}, {}}, true},
        {"one entry too many", {100, 400, 3, {}, {}}, false},
        {"an entry over its cap", {99, 400, 4, {}, {}}, false},
        {"the pack over its cap", {100, 399, 4, {}, {}}, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // An accepted pack leaves its files here, and the next case would count them.
        fs::remove_all(root / "dest");
        fs::create_directory(root / "dest");
        auto result = unpack(pack, c.limits);
        EXPECT_EQ(result.ok, c.ok) << result.error;
        EXPECT_EQ(destinationContents().size(), c.ok ? 4u : 0u);
        expectNothingOutside();
    }
}

// A world's pack may hold its two videos and nothing else, and must be the pack its digest names.
TEST_F(TarUnpack, OnlyTheListedFilesOfThePublishedPack) {
    const PackEntry big{"video1.mp4", AE_IFREG, "big video"}, small{"video1_small.mp4", AE_IFREG, "small"};
    struct Case {
        const char* what;
        std::string pack;
        bool ok;
    };
    // The list names files, so a folder called video1_small.mp4/ is refused, while the bare "./"
    // is let through and adds nothing to the destination.
    const std::vector<Case> cases = {
        {"the two videos", makePack({big, small}), true},
        {"under a dot folder", makePack({{"./", AE_IFDIR}, {"./video1.mp4", AE_IFREG, "x"}, small}), true},
        {"a save file of its own", makePack({big, small, {"datiapp_1.txt", AE_IFREG, "3 stars"}}), false},
        {"another world's video", makePack({big, {"video2_small.mp4", AE_IFREG, "x"}}), false},
        {"a folder in a video's name", makePack({big, {"video1_small.mp4/", AE_IFDIR}}), false},
        {"a folder over a save file", makePack({big, {"datiAudioM.txt/", AE_IFDIR}}), false},
        {"a video in a folder", makePack({{"sub/video1.mp4", AE_IFREG, "x"}}), false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        fs::remove_all(root / "dest");
        fs::create_directory(root / "dest");
        engine::TarLimits limits;
        limits.onlyFiles = {"video1.mp4", "video1_small.mp4"};
        auto result = unpack(c.pack, limits);
        EXPECT_EQ(result.ok, c.ok) << result.error;
        if (c.ok) {
            EXPECT_EQ(destinationContents(), (std::set<std::string>{"video1.mp4", "video1_small.mp4"}));
        } else {
            EXPECT_TRUE(destinationContents().empty());
        }
        expectNothingOutside();
    }

    // The digest of the archive file as a whole, in lower-case hex.
    const std::string pack = makePack({big, small});
    writeFile(root / "digest.tar", pack);
    const auto digest = engine::sha256OfFile(root / "digest.tar");
    fs::remove(root / "digest.tar");
    ASSERT_TRUE(digest);
    // Only the expected digest differs between the two passes, so the refusal can come from
    // nothing else.
    for (const bool same : {false, true}) {
        fs::remove_all(root / "dest");
        fs::create_directory(root / "dest");
        engine::TarLimits limits;
        limits.sha256 = same ? *digest : std::string(64, '0');
        EXPECT_EQ(unpack(pack, limits).ok, same);
        EXPECT_EQ(destinationContents().size(), same ? 2u : 0u);
    }
}

TEST(Sha256, KnownDigests) {
    const fs::path file = fs::temp_directory_path() / ("velmi-sha-" + std::to_string(::getpid()));
    writeFile(file, "abc");
    EXPECT_EQ(engine::sha256OfFile(file), "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad");
    // An empty file still has a digest, while a missing one, below, gives no value.
    writeFile(file, "");
    EXPECT_EQ(engine::sha256OfFile(file), "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855");
    fs::remove(file);
    EXPECT_FALSE(engine::sha256OfFile(file));
}

// The entry's path is harmless by itself; only a look at the disk shows that sub leads out of the
// destination.
TEST_F(TarUnpack, LinkPlantedInTheDestinationIsNotFollowed) {
    fs::create_directory(root / "outside");
    fs::create_directory_symlink(root / "outside", root / "dest" / "sub");
    auto result = unpack(makePack({{"sub/escape.txt", AE_IFREG, "x"}}));
    EXPECT_FALSE(result.ok);
    EXPECT_EQ(calls, 0);
    EXPECT_TRUE(fs::is_empty(root / "outside"));
    // This removes the link, not the folder it points to. Both must go before
    // expectNothingOutside, which allows just three names.
    fs::remove(root / "dest" / "sub");
    fs::remove(root / "outside");
    expectNothingOutside();
}

TEST_F(TarUnpack, MissingArchiveIsRefused) {
    // Called directly, because the fixture's unpack would first write an archive.
    auto result = engine::unpackTar(root / "nothing.tar", root / "dest", [this] { ++calls; });
    EXPECT_FALSE(result.ok);
    EXPECT_EQ(calls, 0);
    EXPECT_TRUE(destinationContents().empty());
}

// Headless, game time waits for a background unpack: its result is told in the first network phase after it
// began, however long the pack takes the machine to read, so a run ends it at the same frame anywhere.
TEST_F(TarUnpack, HeadlessTheNextNetworkPhaseTellsABackgroundUnpacksResult) {
    engine::Options o;
    o.headless = true;
    o.documents = (root / "dest").string();
    engine::Runtime rt(o);
    // Too big for makePack's buffer, so the pack is streamed to disk in 1 MiB pieces. The size
    // must be a whole number of pieces, here 48, to match the one declared in the header.
    constexpr std::size_t kBytes = std::size_t(48) << 20;
    const fs::path pack = engine::files().temporaryFolder() / "big.tar";
    archive* a = archive_write_new();
    archive_write_set_format_pax_restricted(a);
    ASSERT_EQ(archive_write_open_filename(a, pack.c_str()), ARCHIVE_OK);
    archive_entry* entry = archive_entry_new();
    archive_entry_set_pathname(entry, "big.mp4");
    archive_entry_set_filetype(entry, AE_IFREG);
    archive_entry_set_perm(entry, 0644);
    archive_entry_set_size(entry, la_int64_t(kBytes));
    archive_write_header(a, entry);
    const std::string piece(1 << 20, 'v');
    for (std::size_t written = 0; written < kBytes; written += piece.size())
        archive_write_data(a, piece.data(), piece.size());
    archive_entry_free(entry);
    archive_write_close(a);
    archive_write_free(a);

    std::optional<engine::TarResult> result;
    engine::unpackTarInBackground("big.tar", engine::Folder::Temporary, engine::Folder::Documents, {},
                                  [&](const engine::TarResult& r) { result = r; });
    EXPECT_FALSE(result) << "never from inside the call";
    // A single frame has to be enough, even with 48 MiB to read: the test doesn't poll, and the
    // next line fails if the result isn't there yet.
    rt.frame();
    ASSERT_TRUE(result);
    EXPECT_TRUE(result->ok) << result->error;
    EXPECT_EQ(fs::file_size(root / "dest" / "big.mp4"), kBytes);
    fs::remove(pack);
}

} // namespace
