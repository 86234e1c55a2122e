// The artwork manifest against the pictures the build drew and the names the game asks for.
#include "tools/art/manifest.h"

#include <cairo.h>
#include <ft2build.h>
#include FT_FREETYPE_H
#include <gtest/gtest.h>

#include <csetjmp>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <jpeglib.h>
#include <regex>
#include <set>
#include <sstream>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {

// Checks the artwork manifest from several sides: how its rows expand, whether the built pictures
// decode at their declared sizes, whether lettering keeps clear of the picture edges, and whether
// the names quoted in the game's sources have an entry. The tests that walk the real manifest load
// it afresh through manifestEntries and look for the files under VELMI_TEST_ASSETS_DIR, so the
// pictures must be built first. The decoders report failure as an impossible size instead of
// throwing, which turns a missing file into an ordinary mismatch. The last test runs the drawing
// tool itself in a temporary folder.
const std::string kManifest = std::string(VELMI_SOURCE_DIR) + "/tools/art/manifest.tsv";

// The length test has to come first: with a tail longer than s, the unsigned subtraction would
// wrap round and compare would throw.
bool endsWith(const std::string& s, const std::string& tail) {
    return s.size() >= tail.size() && s.compare(s.size() - tail.size(), tail.size(), tail) == 0;
}

// The default of -1 by -1 means "not decoded". It can't equal a positive declared size, so a
// failed decode shows up as a size mismatch.
struct Size {
    int w = -1, h = -1;
};

// mgr must stay the first member: libjpeg hands back only a pointer to it, and the error handler
// casts that pointer to the whole struct to reach jump.
struct JpegError {
    jpeg_error_mgr mgr;
    std::jmp_buf jump;
};

// Decodes the whole file (not just its header), so a truncated picture fails here too.
Size decodeJpeg(const std::string& file) {
    FILE* in = std::fopen(file.c_str(), "rb");
    if (!in) return {};
    jpeg_decompress_struct info{};
    JpegError err{};
    // The error manager is installed before jpeg_create_decompress, because that call can already
    // report an error through it.
    info.err = jpeg_std_error(&err.mgr);
    // libjpeg's default handler exits the process, and a handler may not return. Jumping back to
    // setjmp with 1 skips the decoding block and goes straight to the cleanup.
    err.mgr.error_exit = [](j_common_ptr c) { std::longjmp(reinterpret_cast<JpegError*>(c->err)->jump, 1); };
    Size size;
    if (setjmp(err.jump) == 0) {
        jpeg_create_decompress(&info);
        jpeg_stdio_src(&info, in);
        jpeg_read_header(&info, TRUE);
        jpeg_start_decompress(&info);
        // The output width and component count are only settled by jpeg_start_decompress, so the
        // row buffer can't be sized earlier.
        std::vector<unsigned char> row(info.output_width * info.output_components);
        while (info.output_scanline < info.output_height) {
            JSAMPROW r = row.data();
            jpeg_read_scanlines(&info, &r, 1);
        }
        jpeg_finish_decompress(&info);
        // Set only after the last scanline has been read, so an error on the way leaves the -1
        // size in place.
        size = {static_cast<int>(info.output_width), static_cast<int>(info.output_height)};
    }
    jpeg_destroy_decompress(&info);
    std::fclose(in);
    return size;
}

Size decodePng(const std::string& file) {
    cairo_surface_t* s = cairo_image_surface_create_from_png(file.c_str());
    Size size;
    // Cairo returns an error surface rather than null when the file can't be read, so the status
    // is what tells success, and the surface is destroyed in both cases.
    if (cairo_surface_status(s) == CAIRO_STATUS_SUCCESS)
        size = {cairo_image_surface_get_width(s), cairo_image_surface_get_height(s)};
    cairo_surface_destroy(s);
    return size;
}

// The size an SVG declares on its root element, as an icon theme reads it; the drawing must be paths, not a
// picture wrapped in SVG.
Size decodeSvg(const std::string& file) {
    std::ifstream in(file);
    const std::string text((std::istreambuf_iterator<char>(in)), {});
    std::smatch m;
    if (text.find("<image") != std::string::npos || text.find("<path") == std::string::npos ||
        !std::regex_search(text, m,
                           std::regex(R"(<svg[^>]*\swidth="(\d+)(pt|px)?"[^>]*\sheight="(\d+)(pt|px)?")")))
        return {};
    return {std::stoi(m[1]), std::stoi(m[3])};
}

std::vector<art::Entry> manifestEntries() {
    return art::readManifestFile(kManifest);
}

std::string readAll(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    std::ostringstream out;
    out << in.rdbuf();
    return out.str();
}

} // namespace

TEST(ArtManifest, FamiliesExpandWithTheirPaddingAndParameters) {
    struct Case {
        std::string row;
        std::vector<std::string> paths;
        std::string param; // the "p" parameter of the last entry
    };
    // Padding follows the way the range is written: 0001..0003 keeps four digits. With two holes
    // the rightmost varies fastest, so k=5..6 and s=0,3 give 5_0, 5_3, 6_0, 6_3, and the last
    // entry's p becomes "6.3".
    const std::vector<Case> cases = {
        {"image/a.png\t4\t4\tblank", {"image/a.png"}, ""},
        {"image/b/b{n=0001..0003}.png\t8\t8\tstar\tp={n}",
         {"image/b/b0001.png", "image/b/b0002.png", "image/b/b0003.png"},
         "0003"},
        {"image/o/o{k=5..6}_{s=0,3}.png\t8\t8\tpiece\tp={k}.{s}",
         {"image/o/o5_0.png", "image/o/o5_3.png", "image/o/o6_0.png", "image/o/o6_3.png"},
         "6.3"},
        {"image/h/{lang}/t.png\t8\t8\tlettering\tp={lang}",
         {"image/h/it/t.png", "image/h/en/t.png", "image/h/ru/t.png", "image/h/tr/t.png"},
         "tr"},
    };
    for (const auto& c : cases) {
        // The note and the blank line ahead of the row must yield no entries, or the path lists
        // would differ.
        std::istringstream in("# a note\n\n" + c.row + "\n");
        auto entries = art::readManifest(in);
        std::vector<std::string> paths;
        for (auto& e : entries)
            paths.push_back(e.path);
        EXPECT_EQ(paths, c.paths) << c.row;
        if (!c.param.empty()) {
            EXPECT_EQ(entries.back().params.at("p"), c.param) << c.row;
        }
    }
    // In turn: a zero width, a range running backwards, a row with too few columns, and a brace
    // that is never closed.
    for (std::string bad : {"image/x.png\t0\t4\tblank", "image/x{n=3..1}.png\t4\t4\tblank", "image/x.png\t4",
                            "image/x{n=1..2.png\t4\t4\tblank"}) {
        std::istringstream in(bad + "\n");
        EXPECT_THROW(art::readManifest(in), std::exception) << bad;
    }
}

TEST(ArtManifest, EveryPictureWasDrawnAtItsDeclaredSize) {
    auto entries = manifestEntries();
    ASSERT_GT(entries.size(), 500u);
    std::set<std::string> seen;
    for (const auto& e : entries) {
        EXPECT_TRUE(seen.insert(e.path).second) << "listed twice: " << e.path;
        std::string file = std::string(VELMI_TEST_ASSETS_DIR) + "/" + e.path;
        Size s = endsWith(e.path, ".jpg")   ? decodeJpeg(file)
                 : endsWith(e.path, ".svg") ? decodeSvg(file)
                                            : decodePng(file);
        EXPECT_EQ(s.w, e.width) << e.path;
        EXPECT_EQ(s.h, e.height) << e.path;
    }
}

// Lettering is fitted inside its picture: a letter cut off at the edge would leave ink on the outermost
// pixels.
TEST(ArtManifest, LetteringNeverTouchesTheEdgeOfItsPicture) {
    size_t checked = 0;
    for (const auto& e : manifestEntries()) {
        // Rows with a "plate" parameter are left out of the edge check.
        if (e.recipe != "lettering" || e.params.count("plate")) continue;
        cairo_surface_t* s =
            cairo_image_surface_create_from_png((std::string(VELMI_TEST_ASSETS_DIR) + "/" + e.path).c_str());
        ASSERT_EQ(cairo_surface_status(s), CAIRO_STATUS_SUCCESS) << e.path;
        int w = cairo_image_surface_get_width(s), h = cairo_image_surface_get_height(s);
        int stride = cairo_image_surface_get_stride(s);
        const unsigned char* data = cairo_image_surface_get_data(s);
        // Rows are stride bytes apart, which may exceed w * 4. In cairo's 32-bit pixels alpha is
        // the top byte, at offset 3 on a little-endian machine: with a stride of 400, pixel (2, 1)
        // has its alpha at 400 + 8 + 3 = 411.
        auto alpha = [&](int x, int y) { return data[y * stride + x * 4 + 3]; };
        int ink = 0;
        for (int x = 0; x < w; ++x)
            ink = std::max({ink, int(alpha(x, 0)), int(alpha(x, h - 1))});
        for (int y = 0; y < h; ++y)
            ink = std::max({ink, int(alpha(0, y)), int(alpha(w - 1, y))});
        // Alpha runs to 255, so faint edge pixels up to 63 are tolerated.
        EXPECT_LT(ink, 64) << e.path << " is cut off at its edge";
        cairo_surface_destroy(s);
        ++checked;
    }
    EXPECT_GT(checked, 100u);
}

// Every picture name written in the game's code is drawn: full names exactly, names built from numbers or the
// language (a literal prefix such as "image/badge/badge_ico", or a tail such as "/finale_testi0001.png" or
// "impostazioni_stella.png") as a family that at least one picture belongs to.
TEST(ArtManifest, EveryPictureTheGameNamesIsInTheManifest) {
    std::set<std::string> paths;
    for (const auto& e : manifestEntries())
        paths.insert(e.path);
    // Captures the inside of a quoted literal. A backslash is consumed together with the character
    // after it, so an escaped quote doesn't end the match, and a raw newline can't be part of one.
    const std::regex literal(R"re("((?:[^"\\\n]|\\.)*)")re");
    std::vector<std::string> missing;
    size_t checked = 0;
    for (std::string area : {"core", "toolkit", "screens"}) {
        fs::path root = fs::path(VELMI_SOURCE_DIR) / area;
        if (!fs::exists(root)) continue;
        for (const auto& f : fs::recursive_directory_iterator(root)) {
            auto ext = f.path().extension();
            if (!f.is_regular_file() || (ext != ".cpp" && ext != ".h")) continue;
            std::string text = readAll(f.path());
            // The search runs over the raw source text, so quoted names inside comments are
            // checked as well.
            for (std::sregex_iterator it(text.begin(), text.end(), literal), end; it != end; ++it) {
                std::string s = (*it)[1];
                bool picture = endsWith(s, ".png") || endsWith(s, ".jpg");
                // A bare extension (".png" closing a name built in pieces) names no picture of its own.
                if (s.rfind("image/", 0) != 0 && !(picture && s.size() > 4 && s[0] != '.')) continue;
                ++checked;
                // printf-style or std::format holes, and <placeholders> of notes, stand for a number or a
                // language.
                bool family = !picture || s.find_first_of("%{<") != std::string::npos;
                // Only a complete "image/..." name without holes is looked up exactly; the rest
                // become a pattern that at least one path has to match.
                bool found = false;
                if (!family && s.rfind("image/", 0) == 0) {
                    found = paths.count(s) != 0;
                } else {
                    std::string pattern;
                    for (size_t i = 0; i < s.size(); ++i) {
                        char c = s[i];
                        if (c == '%') {
                            // Skips flags and width up to the conversion letter: in "b%04d.png" it
                            // passes 0 and 4, the next step lands on d, and the result is
                            // "b[^/]*\.png". A hole can't stretch across a slash.
                            while (i + 1 < s.size() && !std::isalpha(static_cast<unsigned char>(s[i + 1])))
                                ++i;
                            ++i;
                            pattern += "[^/]*";
                        } else if (c == '{' || c == '<') {
                            char close = c == '{' ? '}' : '>';
                            // Stops on the closing character, which the outer loop then steps
                            // over. An unclosed hole swallows the rest of the string.
                            while (i < s.size() && s[i] != close)
                                ++i;
                            pattern += "[^/]*";
                        } else {
                            if (std::string("\\^$.|?*+()[]").find(c) != std::string::npos) pattern += '\\';
                            pattern += c;
                        }
                    }
                    std::regex re = s.rfind("image/", 0) == 0 ? std::regex(pattern + (picture ? "" : ".*"))
                                                              : std::regex(".*" + pattern);
                    for (const auto& p : paths)
                        if (std::regex_match(p, re)) {
                            found = true;
                            break;
                        }
                }
                if (!found)
                    missing.push_back(f.path().lexically_relative(VELMI_SOURCE_DIR).string() + ": " + s);
            }
        }
    }
    EXPECT_TRUE(missing.empty()) << [&] {
        std::string all;
        for (auto& m : missing)
            all += "\n  " + m;
        return "pictures the game names but the manifest lacks:" + all;
    }();
    std::cout << "checked " << checked << " picture names in the game's code\n";
}

// The lettering drawn into pictures uses only letters the game font has: a missing one would be drawn as an
// empty box (Turkish ğ ı ş İ, Cyrillic, Italian accents, typographic apostrophes and ellipses).
TEST(ArtManifest, EveryLetterOfTheLetteringIsInTheGameFont) {
    FT_Library lib;
    FT_Face face;
    ASSERT_EQ(FT_Init_FreeType(&lib), 0);
    ASSERT_EQ(FT_New_Face(lib, "/usr/share/fonts/opentype/ebgaramond/EBGaramond12-Regular.otf", 0, &face), 0);
    std::string text = readAll(std::string(VELMI_SOURCE_DIR) + "/tools/art/labels.tsv");
    std::set<char32_t> missing;
    size_t letters = 0;
    for (size_t i = 0; i < text.size();) {
        unsigned char c = text[i];
        char32_t cp = c;
        // The lead byte of a UTF-8 sequence tells how many continuation bytes follow, and the
        // shifted mask keeps its payload bits. For ı, bytes C4 B1: extra is 1, C4 & 1F gives 4,
        // and (4 << 6) | 31 gives U+0131.
        int extra = c >= 0xf0 ? 3 : c >= 0xe0 ? 2 : c >= 0xc0 ? 1 : 0;
        if (extra) cp = c & (0x3f >> extra);
        for (int k = 1; k <= extra && i + k < text.size(); ++k)
            cp = (cp << 6) | (text[i + k] & 0x3f);
        i += 1 + extra;
        // Tabs and line breaks separate the table's fields and rows and need no glyph.
        if (cp < 0x20) continue;
        ++letters;
        if (FT_Get_Char_Index(face, cp) == 0) missing.insert(cp);
    }
    FT_Done_Face(face);
    FT_Done_FreeType(lib);
    EXPECT_GT(letters, 1000u);
    std::string list;
    for (char32_t cp : missing) {
        char code[16];
        std::snprintf(code, sizeof code, " U+%04X", static_cast<unsigned>(cp));
        list += code;
    }
    EXPECT_TRUE(missing.empty()) << "letters the game font lacks:" << list;
    // Spot checks that the decoding above sees the letters it must.
    EXPECT_NE(text.find("ı"), std::string::npos);
    EXPECT_NE(text.find("ё"), std::string::npos);
}

// A finished picture from the overrides folder replaces the drawn one only at the size its row declares; any
// other size fails the run, since the screens are laid out around that size.
TEST(ArtManifest, AFinishedPictureReplacesTheDrawnOneOnlyAtItsSize) {
    fs::path root = fs::temp_directory_path() / ("velmi-art-test-" + std::to_string(::getpid()));
    fs::create_directories(root / "art/image/home");
    auto writePng = [&](int w, int h) {
        cairo_surface_t* s = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, w, h);
        cairo_t* cr = cairo_create(s);
        cairo_set_source_rgb(cr, 1, 0, 0);
        cairo_paint(cr);
        cairo_destroy(cr);
        cairo_surface_write_to_png(s, (root / "art/image/home/home_play.png").c_str());
        cairo_surface_destroy(s);
    };
    auto run = [&] {
        std::string cmd =
            std::string(VELMI_BINARY_DIR) + "/tools/art/velmi-art --manifest " + kManifest + " --labels " +
            VELMI_SOURCE_DIR + "/tools/art/labels.tsv --texts " + VELMI_SOURCE_DIR +
            "/toolkit/base --font /usr/share/fonts/opentype/ebgaramond/EBGaramond12-Regular.otf --out " +
            (root / "out").string() + " --overrides " + (root / "art").string() +
            " --only image/home/home_play.png --jobs 1 > /dev/null 2>&1";
        return std::system(cmd.c_str());
    };
    writePng(100, 100); // the row says 190 x 190
    EXPECT_NE(run(), 0);
    EXPECT_FALSE(fs::exists(root / "out/image/home/home_play.png"));
    writePng(190, 190);
    EXPECT_EQ(run(), 0);
    EXPECT_EQ(readAll(root / "out/image/home/home_play.png"), readAll(root / "art/image/home/home_play.png"));
    fs::remove_all(root);
}
