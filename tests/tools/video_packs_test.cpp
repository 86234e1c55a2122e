// The story video packs the content server hands out: one plain tar per world holding exactly that world's
// two videos, each H.264 with AAC sound, a few seconds long and a few hundred KB.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <optional>
#include <string>
#include <unistd.h>
#include <vector>

#include "tests/tools/sound_decode.h"

namespace {

namespace fs = std::filesystem;
const fs::path kPacks = fs::path(VELMI_TEST_CONTENT_DIR) / "velmi_brinelle";

struct TarEntry {
    std::string name;
    char type;
    std::string data;
};

// A text field of a tar header: up to its length, or to its first NUL.
std::string field(std::string_view header, size_t offset, size_t length) {
    std::string_view f = header.substr(offset, length);
    return std::string(f.substr(0, f.find('\0')));
}

// Reads a ustar archive by hand, so the check does not share code with the tool that wrote it.
// Returns nothing for anything that is not a well-formed tar ending in its two zero blocks.
std::optional<std::vector<TarEntry>> readTar(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    std::string bytes((std::istreambuf_iterator<char>(in)), {});
    if (bytes.empty() || bytes.size() % 512 != 0) return std::nullopt;
    std::vector<TarEntry> entries;
    size_t at = 0;
    while (at + 512 <= bytes.size()) {
        std::string_view header(bytes.data() + at, 512);
        if (header.find_first_not_of('\0') == std::string_view::npos) return entries; // end of archive
        if (header.substr(257, 5) != "ustar") return std::nullopt;
        unsigned sum = 0;
        for (size_t i = 0; i < 512; ++i)
            sum += (i >= 148 && i < 156) ? ' ' : static_cast<unsigned char>(header[i]);
        if (std::stoul(field(header, 148, 8), nullptr, 8) != sum) return std::nullopt;
        std::string prefix = field(header, 345, 155), name = field(header, 0, 100);
        size_t size = std::stoul(field(header, 124, 12), nullptr, 8);
        at += 512;
        if (at + size > bytes.size()) return std::nullopt;
        entries.push_back({prefix.empty() ? name : prefix + "/" + name, header[156], bytes.substr(at, size)});
        at += (size + 511) / 512 * 512;
    }
    return std::nullopt;
}

// What ffprobe says of a file, as "stream.codec_type=..." lines turned into a map per stream kind.
std::map<std::string, std::string> probe(const fs::path& file) {
    std::string command =
        "ffprobe -v error -show_entries stream=codec_type,codec_name,width,height:format=duration "
        "-of default=nw=1 " +
        velmi::test::shellQuoted(file.string()) + " 2>/dev/null";
    std::map<std::string, std::string> facts;
    FILE* pipe = popen(command.c_str(), "r");
    if (!pipe) return facts;
    char line[256];
    std::string kind;
    while (fgets(line, sizeof line, pipe)) {
        std::string text(line);
        while (!text.empty() && (text.back() == '\n' || text.back() == '\r'))
            text.pop_back();
        auto eq = text.find('=');
        if (eq == std::string::npos) continue;
        std::string key = text.substr(0, eq), value = text.substr(eq + 1);
        if (key == "codec_name") {
            facts["pending_codec"] = value;
        } else if (key == "codec_type") {
            kind = value;
            facts[kind + ".codec"] = facts["pending_codec"];
        } else if (key == "width" || key == "height") {
            facts["video." + key] = value;
        } else {
            facts[key] = value;
        }
    }
    pclose(pipe);
    return facts;
}

class VideoPacks : public ::testing::Test {
  protected:
    void SetUp() override {
        scratch_ = fs::temp_directory_path() / ("velmi-video-packs-" + std::to_string(getpid()));
        fs::create_directories(scratch_);
    }
    void TearDown() override { fs::remove_all(scratch_); }
    fs::path scratch_;
};

TEST_F(VideoPacks, EachWorldHasATarOfExactlyItsTwoVideosAtTheTop) {
    for (int world = 1; world <= 6; ++world) {
        SCOPED_TRACE("world " + std::to_string(world));
        auto entries = readTar(kPacks / ("video" + std::to_string(world) + ".tar"));
        ASSERT_TRUE(entries.has_value());
        ASSERT_EQ(entries->size(), 2u);
        std::string w = std::to_string(world);
        EXPECT_EQ((*entries)[0].name, "video" + w + ".mp4");
        EXPECT_EQ((*entries)[1].name, "video" + w + "_small.mp4");
        for (const auto& e : *entries) {
            EXPECT_EQ(e.type, '0') << e.name << " must be a regular file";
            EXPECT_GT(e.data.size(), 50'000u) << e.name;
            EXPECT_LT(e.data.size(), 1'500'000u) << e.name;
        }
    }
}

TEST_F(VideoPacks, TheVideosAreH264WithAacSoundAtTheirTwoSizes) {
    struct Size {
        const char* suffix;
        int width, height;
    } sizes[] = {{"", 1280, 720}, {"_small", 640, 360}};
    for (int world = 1; world <= 6; ++world) {
        auto entries = readTar(kPacks / ("video" + std::to_string(world) + ".tar"));
        ASSERT_TRUE(entries.has_value());
        for (size_t i = 0; i < 2; ++i) {
            SCOPED_TRACE((*entries)[i].name);
            fs::path file = scratch_ / (*entries)[i].name;
            std::ofstream(file, std::ios::binary) << (*entries)[i].data;
            auto facts = probe(file);
            EXPECT_EQ(facts["video.codec"], "h264");
            EXPECT_EQ(facts["audio.codec"], "aac");
            EXPECT_EQ(facts["video.width"], std::to_string(sizes[i].width));
            EXPECT_EQ(facts["video.height"], std::to_string(sizes[i].height));
            double seconds = facts.count("duration") ? std::stod(facts["duration"]) : 0;
            EXPECT_GE(seconds, 3.0);
            EXPECT_LE(seconds, 15.0);
            // The sound track is there to be heard, and does not clip.
            auto sound = velmi::test::decodeAudio(file.string(), 2);
            ASSERT_TRUE(sound.ok);
            EXPECT_GT(velmi::test::peakOf(sound), 0.2f);
            EXPECT_LT(velmi::test::peakOf(sound), 0.999f);
        }
    }
}

TEST_F(VideoPacks, TheReaderRefusesWhatIsNotAWholeTar) {
    // The check above is only as good as its reader: a cut or foreign file must not pass as a pack.
    auto good = kPacks / "video1.tar";
    std::ifstream in(good, std::ios::binary);
    std::string bytes((std::istreambuf_iterator<char>(in)), {});
    ASSERT_GT(bytes.size(), 4096u);
    struct Case {
        const char* name;
        std::string content;
    } cases[] = {
        {"cut.tar", bytes.substr(0, 2048)},
        {"page.tar", std::string("<html><body>Not found</body></html>") + std::string(512 - 35, ' ')},
        {"empty.tar", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::ofstream(scratch_ / c.name, std::ios::binary) << c.content;
        EXPECT_FALSE(readTar(scratch_ / c.name).has_value());
    }
}

TEST_F(VideoPacks, TheOnlinePageLiesBesideThePacks) {
    std::ifstream page(kPacks / "online.html");
    std::string text((std::istreambuf_iterator<char>(page)), {});
    EXPECT_NE(text.find("<html>"), std::string::npos);
}

} // namespace
