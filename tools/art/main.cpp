// velmi-art: draws every picture of the manifest into the assets folder and writes the contact sheets.
//
//   velmi-art --manifest tools/art/manifest.tsv --labels tools/art/labels.tsv --texts toolkit --font
//   EBGaramond12-Regular.otf
//             --out build/assets --sheets build/contact-sheets [--jobs N] [--only PREFIX] [--overrides DIR]
//             [--pngquant PATH]
//
// --overrides names a folder of finished pictures laid out like the assets (image/home/home_logo.png, ...):
// each one found there is copied in place of the drawn picture, after checking that it decodes at the
// manifest's size. --pngquant names the program that gives drawn PNGs a palette (palette.h); without it they
// stay in true colour.

#include "tools/art/draw.h"
#include "tools/art/jpeg.h"
#include "tools/art/manifest.h"
#include "tools/art/palette.h"
#include "tools/art/recipes.h"

#include <cairo-svg.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <iostream>
#include <map>
#include <mutex>
#include <thread>
#include <vector>

namespace fs = std::filesystem;

namespace {

// Turns each manifest entry into a picture file in the output folder and, on request, gathers
// small copies onto one contact sheet per folder. main reads the manifest and labels, then worker
// threads take entries by index and pass them to drawOne. That either copies a finished picture or
// runs the entry's recipe, writes the file and keeps a thumbnail. Only after all workers have
// joined does main report errors, build the sheets and free the thumbnails. The threads share the
// entries, labels and options read-only, and each result has its own slot.
struct Options {
    std::string manifest, labels, texts, font, out, sheets, only, overrides, pngquant;
    unsigned jobs = std::max(2u, std::thread::hardware_concurrency());
};

// An empty error means success. Both fields can be set at once, for instance when a picture was
// drawn but its file could not be written, so the thumbnail must be freed whatever the error says.
// main owns it and does so at the end.
struct Drawn {
    cairo_surface_t* thumb = nullptr; // for the contact sheet
    std::string error;
};

// The length test comes first because the subtraction is unsigned and would wrap for a string
// shorter than the tail. Case matters: ".JPG" does not match ".jpg".
bool endsWith(const std::string& s, const std::string& tail) {
    return s.size() >= tail.size() && s.compare(s.size() - tail.size(), tail.size(), tail) == 0;
}

// Looks for the first pixel with any alpha. It expects an ARGB32 surface, where alpha is the top
// byte of each native 32-bit word, and one already flushed, since it reads the memory directly.
bool isEmpty(cairo_surface_t* s) {
    const unsigned char* data = cairo_image_surface_get_data(s);
    int w = cairo_image_surface_get_width(s), h = cairo_image_surface_get_height(s);
    int stride = cairo_image_surface_get_stride(s);
    for (int y = 0; y < h; ++y) {
        // Rows are stepped by the stride, in bytes, because cairo may pad a row beyond its width.
        const auto* row = reinterpret_cast<const uint32_t*>(data + y * stride);
        for (int x = 0; x < w; ++x)
            if (row[x] >> 24) return false;
    }
    return true;
}

// Returns a new surface that the caller must destroy. The picture keeps its proportions and is
// never enlarged: 1280 x 720 in a box of 180 x 130 gets the scale 0.140625 from its width and
// becomes 180 x 101.
cairo_surface_t* thumbnail(cairo_surface_t* src, int w, int h, int boxW, int boxH) {
    double s = std::min({1.0, static_cast<double>(boxW) / w, static_cast<double>(boxH) / h});
    // At least one pixel each way, so a very long thin picture does not round down to an empty
    // surface: 2000 x 4 would otherwise get the height 0.
    int tw = std::max(1, static_cast<int>(w * s)), th = std::max(1, static_cast<int>(h * s));
    cairo_surface_t* t = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, tw, th);
    cairo_t* cr = cairo_create(t);
    cairo_scale(cr, s, s);
    cairo_set_source_surface(cr, src, 0, 0);
    cairo_pattern_set_filter(cairo_get_source(cr), CAIRO_FILTER_GOOD);
    cairo_paint(cr);
    cairo_destroy(cr);
    return t;
}

// A finished picture an artist put in the overrides folder takes the place of the drawn one, at the same
// size.
Drawn useOverride(const art::Entry& e, const fs::path& real, const Options& opt) {
    Drawn result;
    bool jpeg = endsWith(e.path, ".jpg");
    cairo_surface_t* s =
        jpeg ? art::readJpeg(real.string()) : cairo_image_surface_create_from_png(real.c_str());
    // Two kinds of failure meet here: readJpeg returns null, while cairo's PNG loader returns a
    // surface carrying an error status.
    if (!s || cairo_surface_status(s) != CAIRO_STATUS_SUCCESS) {
        result.error = "cannot read the finished picture " + real.string();
    } else if (cairo_image_surface_get_width(s) != e.width || cairo_image_surface_get_height(s) != e.height) {
        result.error = "the finished picture " + real.string() + " is not " + std::to_string(e.width) +
                       " x " + std::to_string(e.height);
    } else {
        fs::path file = fs::path(opt.out) / e.path;
        fs::create_directories(file.parent_path());
        std::error_code ec;
        // The file is copied byte for byte; the decoded surface serves only for the size check and
        // the thumbnail. Neither the palette step nor the check for an empty picture applies to
        // it.
        fs::copy_file(real, file, fs::copy_options::overwrite_existing, ec);
        if (ec) result.error = "cannot write " + file.string();
        result.thumb = thumbnail(s, e.width, e.height, 180, 130);
    }
    if (s) cairo_surface_destroy(s);
    return result;
}

// A scalable picture (the menu icon): the same recipe drawn again on an SVG surface, so its paths stay paths.
bool writeSvg(const art::Entry& e, const art::Recipe& recipe, const art::Labels& labels,
              const fs::path& file) {
    cairo_surface_t* svg = cairo_svg_surface_create(file.c_str(), e.width, e.height);
    cairo_t* cr = cairo_create(svg);
    art::Ctx ctx{e, cr, svg, static_cast<double>(e.width), static_cast<double>(e.height), labels};
    recipe(ctx);
    cairo_destroy(cr);
    // An SVG surface completes its file when it is finished, so the status is read only after this
    // call; read earlier, it would miss a failure in the last writes.
    cairo_surface_finish(svg);
    const bool ok = cairo_surface_status(svg) == CAIRO_STATUS_SUCCESS;
    cairo_surface_destroy(svg);
    return ok;
}

// Handles one entry from start to finish on a worker thread. A finished picture is looked for
// first, so with one in place the entry's recipe name is not even looked up.
Drawn drawOne(const art::Entry& e, const art::Labels& labels, const Options& opt) {
    if (!opt.overrides.empty() && fs::exists(fs::path(opt.overrides) / e.path))
        return useOverride(e, fs::path(opt.overrides) / e.path, opt);
    Drawn result;
    auto recipe = art::recipes().find(e.recipe);
    if (recipe == art::recipes().end()) {
        result.error = "unknown recipe " + e.recipe;
        return result;
    }
    cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, e.width, e.height);
    cairo_t* cr = cairo_create(surface);
    // An exception from a recipe becomes this entry's error, so the other pictures still get
    // drawn, and control falls through to the cleanup below.
    try {
        art::Ctx ctx{e, cr, surface, static_cast<double>(e.width), static_cast<double>(e.height), labels};
        recipe->second(ctx);
    } catch (const std::exception& ex) {
        result.error = ex.what();
    }
    cairo_destroy(cr);
    // isEmpty reads the pixels directly, so pending drawing must reach memory first.
    cairo_surface_flush(surface);
    // A picture with no visible pixel counts as a mistake in the manifest row, except for the
    // recipe "blank", where it is expected.
    if (result.error.empty() && e.recipe != "blank" && isEmpty(surface))
        result.error = "the recipe drew nothing (check its parameters)";
    if (result.error.empty()) {
        fs::path file = fs::path(opt.out) / e.path;
        fs::create_directories(file.parent_path());
        // The picture is written under a temporary name beside its target and renamed once
        // complete, so the final name never holds a half-written file. For "bolla.png" that is
        // "bolla.png.part", which is why the format is chosen from e.path and not from this name.
        fs::path partial = file;
        partial += ".part";
        const bool png = !endsWith(e.path, ".jpg") && !endsWith(e.path, ".svg");
        bool ok = endsWith(e.path, ".jpg") ? art::writeJpeg(surface, partial.string(), 88)
                  : endsWith(e.path, ".svg")
                      ? writeSvg(e, recipe->second, labels, partial)
                      : cairo_surface_write_to_png(surface, partial.c_str()) == CAIRO_STATUS_SUCCESS;
        std::error_code ec;
        // Only a PNG takes a palette.
        if (ok && png && !opt.pngquant.empty() &&
            art::reducePalette(opt.pngquant, partial.string()) == art::Palette::Failed) {
            result.error = "pngquant failed on it";
            fs::remove(partial, ec);
        } else {
            // The rename runs only after a successful write; ec then tells whether the rename
            // itself failed, without throwing.
            if (ok) fs::rename(partial, file, ec);
            if (!ok || ec) result.error = "cannot write " + file.string();
        }
        result.thumb = thumbnail(surface, e.width, e.height, 180, 130);
    }
    cairo_surface_destroy(surface);
    return result;
}

// One sheet per folder of image/: every picture on a checked ground with its file name under it.
void writeSheet(const std::string& name, const std::vector<std::pair<std::string, cairo_surface_t*>>& items,
                const std::string& dir) {
    const int cellW = 200, cellH = 184, cols = 8, header = 50;
    // Rounds up so that a partly filled last row still gets its space: 9 pictures give (9 + 7) / 8
    // = 2 rows and a sheet 50 + 2 * 184 = 418 high.
    int rows = static_cast<int>((items.size() + cols - 1) / cols);
    int W = cellW * cols, H = header + rows * cellH;
    cairo_surface_t* sheet = cairo_image_surface_create(CAIRO_FORMAT_RGB24, W, H);
    cairo_t* cr = cairo_create(sheet);
    cairo_set_source_rgb(cr, 0.2, 0.24, 0.3);
    cairo_paint(cr);
    art::useSheetFont(cr, 22);
    cairo_set_source_rgb(cr, 1, 1, 1);
    cairo_move_to(cr, 14, 33);
    std::string title = name + "  (" + std::to_string(items.size()) + " pictures)";
    cairo_show_text(cr, title.c_str());
    for (size_t i = 0; i < items.size(); ++i) {
        int x = static_cast<int>(i % cols) * cellW, y = header + static_cast<int>(i / cols) * cellH;
        // A checked ground shows both light and dark pictures and where they are transparent.
        for (int cy = 0; cy < 140; cy += 14)
            for (int cx = 0; cx < cellW - 10; cx += 14) {
                bool odd = ((cx + cy) / 14) % 2;
                cairo_set_source_rgb(cr, odd ? 0.55 : 0.62, odd ? 0.6 : 0.67, odd ? 0.68 : 0.75);
                // The ground is 190 wide, not a multiple of 14, so the last column is cut to 8
                // pixels to stay inside the cell.
                cairo_rectangle(cr, x + 5 + cx, y + 5 + cy, std::min(14, cellW - 10 - cx), 14);
                cairo_fill(cr);
            }
        cairo_surface_t* t = items[i].second;
        int tw = cairo_image_surface_get_width(t), th = cairo_image_surface_get_height(t);
        // Whole-number division keeps the thumbnail on whole pixels, so it is not blurred by
        // resampling.
        cairo_set_source_surface(cr, t, x + (cellW - tw) / 2, y + 5 + (140 - th) / 2);
        cairo_paint(cr);
        // The file name, and under it the picture's size.
        std::string label = items[i].first, size_text;
        if (auto nl = label.find('\n'); nl != std::string::npos) {
            size_text = label.substr(nl + 1);
            label.resize(nl);
        }
        double size = 12;
        cairo_text_extents_t ext;
        // Shrinks the font in half steps from 12 until the name fits in 192 pixels or the size
        // reaches 7. The last pass leaves both the font and ext as the drawing below needs them.
        for (;; size -= 0.5) {
            art::useSheetFont(cr, size);
            cairo_text_extents(cr, label.c_str(), &ext);
            if (ext.x_advance <= cellW - 8 || size <= 7) break;
        }
        cairo_set_source_rgb(cr, 1, 1, 1);
        cairo_move_to(cr, x + (cellW - ext.x_advance) / 2, y + 160);
        cairo_show_text(cr, label.c_str());
        art::useSheetFont(cr, 10);
        cairo_text_extents(cr, size_text.c_str(), &ext);
        cairo_set_source_rgb(cr, 0.7, 0.78, 0.86);
        cairo_move_to(cr, x + (cellW - ext.x_advance) / 2, y + 174);
        cairo_show_text(cr, size_text.c_str());
    }
    cairo_destroy(cr);
    fs::create_directories(dir);
    cairo_surface_write_to_png(sheet, (fs::path(dir) / (name + ".png")).c_str());
    cairo_surface_destroy(sheet);
}

int usage() {
    std::cerr << "usage: velmi-art --manifest FILE --labels FILE [--texts DIR] --font FILE --out DIR "
                 "[--sheets DIR] [--jobs N]"
                 " [--only PATH-PREFIX] [--overrides DIR] [--pngquant PATH]\n";
    return 2;
}

} // namespace

int main(int argc, char** argv) {
    Options opt;
    for (int i = 1; i < argc; ++i) {
        std::string a = argv[i];
        // Every option takes a value, so a name standing last is an error, and the loop consumes
        // arguments in pairs.
        if (i + 1 >= argc) return usage();
        std::string v = argv[++i];
        if (a == "--manifest")
            opt.manifest = v;
        else if (a == "--labels")
            opt.labels = v;
        else if (a == "--texts")
            opt.texts = v;
        else if (a == "--font")
            opt.font = v;
        else if (a == "--out")
            opt.out = v;
        else if (a == "--sheets")
            opt.sheets = v;
        else if (a == "--only")
            opt.only = v;
        else if (a == "--overrides")
            opt.overrides = v;
        else if (a == "--pngquant")
            opt.pngquant = v;
        else if (a == "--jobs")
            opt.jobs = std::max(1, std::stoi(v));
        else
            return usage();
    }
    if (opt.manifest.empty() || opt.labels.empty() || opt.font.empty() || opt.out.empty()) return usage();
    auto started = std::chrono::steady_clock::now();
    std::vector<art::Entry> entries;
    art::Labels labels;
    try {
        entries = art::readManifestFile(opt.manifest);
        labels = art::Labels::read(opt.labels, opt.texts);
    } catch (const std::exception& ex) {
        std::cerr << "velmi-art: " << ex.what() << "\n";
        return 1;
    }
    if (!fs::exists(opt.font)) {
        std::cerr << "velmi-art: the font " << opt.font << " is missing (Debian package fonts-ebgaramond)\n";
        return 1;
    }
    // Set before the workers start, so the font choice does not change while they draw.
    art::setFontFile(opt.font);
    if (!opt.only.empty())
        entries.erase(std::remove_if(entries.begin(), entries.end(),
                                     [&](const art::Entry& e) { return e.path.rfind(opt.only, 0) != 0; }),
                      entries.end());

    // Sized in full beforehand: each worker writes only to the slots of the indexes it took, so no
    // lock is needed and the vector never moves.
    std::vector<Drawn> drawn(entries.size());
    std::atomic<size_t> next{0};
    std::vector<std::thread> workers;
    for (unsigned t = 0; t < opt.jobs; ++t)
        workers.emplace_back([&] {
            // The atomic counter hands out each index once, so a slow picture holds up only its
            // own thread. Each worker stops at its first index past the end.
            for (size_t i = next++; i < entries.size(); i = next++)
                drawn[i] = drawOne(entries[i], labels, opt);
        });
    for (auto& w : workers)
        w.join();

    int failures = 0;
    std::map<std::string, std::vector<std::pair<std::string, cairo_surface_t*>>> sheets;
    for (size_t i = 0; i < entries.size(); ++i) {
        if (!drawn[i].error.empty()) {
            std::cerr << "velmi-art: " << entries[i].path << " (manifest line " << entries[i].line
                      << "): " << drawn[i].error << "\n";
            ++failures;
            continue;
        }
        // "image/home/it/home_testo.png" goes on the sheet "home" as "it/home_testo.png".
        std::string rest = entries[i].path.substr(entries[i].path.find('/') + 1);
        auto slash = rest.find('/');
        std::string folder = slash == std::string::npos ? "image" : rest.substr(0, slash);
        std::string label = slash == std::string::npos ? rest : rest.substr(slash + 1);
        // writeSheet splits the label at this line break into the name and the size.
        label += "\n" + std::to_string(entries[i].width) + " x " + std::to_string(entries[i].height);
        sheets[folder].emplace_back(label, drawn[i].thumb);
    }
    if (!opt.sheets.empty())
        for (auto& [name, items] : sheets)
            writeSheet(name, items, opt.sheets);
    for (auto& d : drawn)
        if (d.thumb) cairo_surface_destroy(d.thumb);
    double secs = std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
    std::printf("velmi-art: %zu pictures, %zu contact sheets, %d failed, %.1f s on %u threads\n",
                entries.size() - failures, opt.sheets.empty() ? size_t{0} : sheets.size(), failures, secs,
                opt.jobs);
    // One failed picture is enough for exit code 1, though the others have been written; wrong
    // usage gives 2.
    return failures ? 1 : 0;
}
