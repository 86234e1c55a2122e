// The game's font files in the assets cover every letter of the four languages, and their licences ship
// beside them.
#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;
// Checks the shipped fonts by reading their bytes directly. A CharacterMap loads a whole font file
// and finds its cmap table once, then answers each covers() call by walking that table's Unicode
// subtables. The tests run the letters of kLetters through it, and utf8() only serves to print a
// letter that is missing.
const fs::path kFonts = fs::path(VELMI_TEST_ASSETS_DIR) / "fonts";

// The character map of an OpenType or TrueType file: which code points have a glyph.
class CharacterMap {
  public:
    explicit CharacterMap(const fs::path& file) {
        std::ifstream in(file, std::ios::binary);
        data_.assign(std::istreambuf_iterator<char>(in), {});
        // A file that is missing or shorter than the 12-byte header leaves cmap_ at 0, which
        // loaded() reports as false.
        if (data_.size() < 12) return;
        uint16_t tables = u16(4);
        for (uint16_t i = 0; i < tables; ++i) {
            // Table records are 16 bytes each after the header, so the third (i = 2) starts at
            // byte 44.
            size_t record = 12 + 16 * size_t(i);
            if (record + 16 > data_.size()) return;
            if (data_.compare(record, 4, "cmap") == 0) cmap_ = u32(record + 8);
        }
    }

    bool loaded() const { return cmap_ != 0; }

    bool covers(char32_t c) const {
        if (!loaded()) return false;
        uint16_t subtables = u16(cmap_ + 2);
        for (uint16_t i = 0; i < subtables; ++i) {
            size_t record = cmap_ + 4 + 8 * size_t(i);
            uint16_t platform = u16(record), encoding = u16(record + 2);
            // Other encodings number characters differently, so looking up a Unicode value in them
            // could give a false match.
            bool unicode = platform == 0 || (platform == 3 && (encoding == 1 || encoding == 10));
            if (!unicode) continue;
            // Subtable offsets count from the start of cmap, not of the file.
            size_t sub = cmap_ + u32(record + 4);
            uint16_t format = u16(sub);
            // The range check must precede the cast: U+10041 would otherwise shrink to 0x41 and be
            // answered as 'A'.
            if (format == 4 && c <= 0xffff && glyphInFormat4(sub, static_cast<uint16_t>(c))) return true;
            if (format == 12 && glyphInFormat12(sub, c)) return true;
        }
        return false;
    }

  private:
    // Big-endian read. Past the end it gives 0, so a truncated table reads as having no glyph
    // instead of overrunning the buffer.
    uint16_t u16(size_t at) const {
        if (at + 2 > data_.size()) return 0;
        return static_cast<uint16_t>(uint8_t(data_[at]) << 8 | uint8_t(data_[at + 1]));
    }
    uint32_t u32(size_t at) const { return uint32_t(u16(at)) << 16 | u16(at + 2); }

    bool glyphInFormat4(size_t sub, uint16_t c) const {
        size_t segments = u16(sub + 6) / 2;
        // Four parallel arrays, with 2 padding bytes after the first. With 3 segments they start
        // at sub + 14, 22, 28 and 34.
        size_t ends = sub + 14, starts = ends + 2 * segments + 2, deltas = starts + 2 * segments,
               offsets = deltas + 2 * segments;
        for (size_t s = 0; s < segments; ++s) {
            // Segments are sorted by end code, so the first one ending at or after c is the only
            // candidate; if it starts beyond c, c lies in a gap.
            if (u16(ends + 2 * s) < c) continue;
            uint16_t start = u16(starts + 2 * s);
            if (start > c) return false;
            uint16_t delta = u16(deltas + 2 * s), rangeOffset = u16(offsets + 2 * s);
            // The sum wraps at 16 bits: 0x41 + 0xffe0 gives glyph 0x21. Glyph 0 means missing.
            if (rangeOffset == 0) return static_cast<uint16_t>(c + delta) != 0;
            // rangeOffset counts bytes from its own slot in the offsets array, not from the
            // subtable's start.
            uint16_t glyph = u16(offsets + 2 * s + rangeOffset + 2 * size_t(c - start));
            return glyph != 0;
        }
        return false;
    }

    bool glyphInFormat12(size_t sub, char32_t c) const {
        uint32_t groups = u32(sub + 12);
        for (uint32_t g = 0; g < groups; ++g) {
            // Groups follow a 16-byte header, 12 bytes each: first code, last code, glyph of the
            // first code.
            size_t at = sub + 16 + 12 * size_t(g);
            if (u32(at) <= c && c <= u32(at + 4)) return u32(at + 8) != 0;
        }
        return false;
    }

    std::string data_;
    size_t cmap_ = 0;
};

// Everything the four text tables write: their alphabets, accents and the punctuation they use.
const std::u32string kLetters =
    U"ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789"
    U".,;:!?'\"()-+/%&*#@"
    U"àèéìíòóùÀÈÉÌÒÙ"                                                     // Italian
    U"çÇğĞıİöÖşŞüÜâÂîÎûÛ"                                                 // Turkish
    U"АБВГДЕЁЖЗИЙКЛМНОПРСТУФХЦЧШЩЪЫЬЭЮЯабвгдеёжзийклмнопрстуфхцчшщъыьэюя" // Russian
    U"«»—–…“”‘’№€";

// Handles code points up to U+FFFF, which holds for all of kLetters. 'Ж' (U+0416) takes the
// two-byte branch and becomes d0 96.
std::string utf8(char32_t c) {
    std::string out;
    if (c < 0x80) {
        out += static_cast<char>(c);
    } else if (c < 0x800) {
        out += static_cast<char>(0xc0 | (c >> 6));
        out += static_cast<char>(0x80 | (c & 0x3f));
    } else {
        out += static_cast<char>(0xe0 | (c >> 12));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3f));
        out += static_cast<char>(0x80 | (c & 0x3f));
    }
    return out;
}

TEST(FontCoverage, TheRegularCutHasEveryLetterOfTheFourLanguages) {
    CharacterMap regular(kFonts / "EBGaramond12-Regular.otf");
    ASSERT_TRUE(regular.loaded());
    for (char32_t c : kLetters)
        EXPECT_TRUE(regular.covers(c)) << "missing " << utf8(c);
}

TEST(FontCoverage, BoldTextFindsEveryLetterInTheBoldOrItsFallback) {
    CharacterMap bold(kFonts / "EBGaramond12-Bold.otf");
    CharacterMap fallback(kFonts / "LinLibertine_RB.otf");
    ASSERT_TRUE(bold.loaded());
    ASSERT_TRUE(fallback.loaded());
    for (char32_t c : kLetters)
        EXPECT_TRUE(bold.covers(c) || fallback.covers(c)) << "missing " << utf8(c);
    // The reader is not fooled into reporting everything: the bold cut really lacks Cyrillic.
    EXPECT_FALSE(bold.covers(U'Ж'));
    // Guards the opposite failure: a reader that finds nothing would also pass the Cyrillic check.
    EXPECT_TRUE(bold.covers(U'A'));
}

TEST(FontCoverage, LicencesShipWithTheFonts) {
    for (const char* file : {"EBGaramond-LICENSE.txt", "LinLibertine-LICENSE.txt"}) {
        SCOPED_TRACE(file);
        std::ifstream in(kFonts / file);
        std::string text((std::istreambuf_iterator<char>(in)), {});
        // A missing file reads as empty text, so this also fails when the licence is absent.
        EXPECT_NE(text.find("OFL-1.1"), std::string::npos);
    }
}

} // namespace
