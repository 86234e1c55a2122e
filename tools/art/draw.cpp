/*
 * Draws coloured shapes and text on a cairo context. Path builders add an outline to the current
 * path, while shadow, gradientFill, highlightOn and candy take the outline as a callback, since
 * cairo's fill and stroke use up the path and each layer has to build it again. candy measures the
 * outline first, then lays the layers from back to front. Text uses a font face kept per thread
 * and opened on first use from the name given to setFontFile, which therefore has to run before
 * any text is drawn. lettering picks a size, centres the rows and hands each to paintTextPath.
 */
#include "tools/art/draw.h"

#include <cairo-ft.h>
#include <ft2build.h>
#include FT_FREETYPE_H

#include <algorithm>
#include <cmath>
#include <map>
#include <sstream>
#include <stdexcept>

namespace art {

Rgb rgb(int r, int g, int b, double a) {
    return {r / 255.0, g / 255.0, b / 255.0, a};
}

// Straight blend without clamping: t 0 gives a, t 1 gives b. Alpha is blended too, which is why
// lighter and darker give their white or black the alpha of c; a channel of 0.2 made lighter by
// 0.5 becomes 0.6.
Rgb mix(Rgb a, Rgb b, double t) {
    return {a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t, a.a + (b.a - a.a) * t};
}

Rgb withAlpha(Rgb c, double a) {
    return {c.r, c.g, c.b, a};
}

Rgb grey(Rgb c) {
    double l = 0.3 * c.r + 0.59 * c.g + 0.11 * c.b;
    return {l, l, l, c.a};
}

// The table is built on the first call and shared afterwards. A name is read as hex when it is "#"
// plus six characters; anything else, a short "#fff" included, is looked up in the table and
// throws when it is not there.
Rgb colour(const std::string& name) {
    static const std::map<std::string, Rgb> palette = {
        // The seven world colours of the maps, results and bands.
        {"world1", rgb(170, 208, 236)},
        {"world2", rgb(255, 204, 153)},
        {"world3", rgb(192, 176, 210)},
        {"world4", rgb(230, 226, 104)},
        {"world5", rgb(229, 181, 210)},
        {"world6", rgb(153, 206, 178)},
        {"world7", rgb(204, 198, 159)},
        // Text blue, the pink of the title and hub, the accent magenta.
        {"blue", rgb(2, 106, 176)},
        {"pink", rgb(248, 182, 227)},
        {"magenta", rgb(193, 62, 139)},
        {"white", rgb(255, 255, 255)},
        {"black", rgb(0, 0, 0)},
        {"gold", rgb(246, 190, 40)},
        {"green", rgb(72, 184, 96)},
        {"red", rgb(226, 72, 72)},
        {"sea", rgb(40, 150, 200)},
        {"deep", rgb(18, 70, 130)},
        {"violet", rgb(124, 72, 190)},
        {"grey", rgb(150, 156, 166)},
        // The five piece shapes, each with its own hue.
        {"shape0", rgb(242, 98, 84)},  // coral red circle
        {"shape3", rgb(250, 200, 40)}, // sunflower yellow
        {"shape4", rgb(46, 178, 120)}, // sea green
        {"shape5", rgb(146, 88, 214)}, // violet
        {"shape6", rgb(56, 160, 236)}, // sky blue
    };
    if (!name.empty() && name[0] == '#' && name.size() == 7) {
        int v = std::stoi(name.substr(1), nullptr, 16);
        return rgb((v >> 16) & 255, (v >> 8) & 255, v & 255);
    }
    auto it = palette.find(name);
    if (it == palette.end()) throw std::runtime_error("unknown colour " + name);
    return it->second;
}

void setColour(cairo_t* cr, Rgb c) {
    cairo_set_source_rgba(cr, c.r, c.g, c.b, c.a);
}

void roundedRect(cairo_t* cr, double x, double y, double w, double h, double r) {
    // A radius beyond half the shorter side would make the corner arcs overlap. Asked for 11 on a
    // box of 22 by 52 it stays 11 and the ends become half circles.
    r = std::min({r, w / 2, h / 2});
    // Without a fresh sub-path cairo_arc would draw a line from the previous point to the first
    // corner; with it several boxes can share one path.
    cairo_new_sub_path(cr);
    cairo_arc(cr, x + w - r, y + r, r, -M_PI / 2, 0);
    cairo_arc(cr, x + w - r, y + h - r, r, 0, M_PI / 2);
    cairo_arc(cr, x + r, y + h - r, r, M_PI / 2, M_PI);
    cairo_arc(cr, x + r, y + r, r, M_PI, 1.5 * M_PI);
    cairo_close_path(cr);
}

void ellipse(cairo_t* cr, double cx, double cy, double rx, double ry) {
    // A unit circle drawn under a stretched matrix. The path is not part of the state that
    // cairo_restore puts back, so the ellipse stays, and a stroke made afterwards has an even
    // width.
    cairo_save(cr);
    cairo_translate(cr, cx, cy);
    // A scale of zero cannot be inverted and would put the context into an error state that stops
    // all further drawing.
    cairo_scale(cr, std::max(rx, 0.01), std::max(ry, 0.01));
    cairo_new_sub_path(cr);
    cairo_arc(cr, 0, 0, 1, 0, 2 * M_PI);
    cairo_close_path(cr);
    cairo_restore(cr);
}

void polygon(cairo_t* cr, const std::vector<std::pair<double, double>>& pts, double cx, double cy,
             double scale) {
    cairo_new_sub_path(cr);
    for (size_t i = 0; i < pts.size(); ++i) {
        double x = cx + pts[i].first * scale, y = cy + pts[i].second * scale;
        if (i == 0)
            cairo_move_to(cr, x, y);
        else
            cairo_line_to(cr, x, y);
    }
    cairo_close_path(cr);
}

void starPath(cairo_t* cr, double cx, double cy, double outer, double inner, int points, double rotationDeg) {
    cairo_new_sub_path(cr);
    for (int i = 0; i < points * 2; ++i) {
        // Corners lie 180 / points degrees apart, outer and inner by turns: five points give ten
        // corners every 36 degrees. At -90 degrees the first tip points up, as y grows downward.
        double a = (rotationDeg + i * 180.0 / points) * M_PI / 180;
        double r = i % 2 ? inner : outer;
        if (i == 0)
            cairo_move_to(cr, cx + r * std::cos(a), cy + r * std::sin(a));
        else
            cairo_line_to(cr, cx + r * std::cos(a), cy + r * std::sin(a));
    }
    cairo_close_path(cr);
}

void heartPath(cairo_t* cr, double cx, double cy, double s) {
    cairo_new_sub_path(cr);
    cairo_move_to(cr, cx, cy + s * 0.9);
    cairo_curve_to(cr, cx - s * 1.3, cy + s * 0.1, cx - s * 0.9, cy - s * 1.0, cx, cy - s * 0.35);
    cairo_curve_to(cr, cx + s * 0.9, cy - s * 1.0, cx + s * 1.3, cy + s * 0.1, cx, cy + s * 0.9);
    cairo_close_path(cr);
}

void shadow(cairo_t* cr, const PathFn& path, double dx, double dy, double alpha) {
    // A blurred look from a few widening strokes of falling strength around the offset shape.
    cairo_save(cr);
    cairo_translate(cr, dx, dy);
    cairo_new_path(cr);
    path(cr);
    cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
    // Widths 9, 6 and 3: the outermost band gets one faint layer and the parts nearer the edge two
    // and three, so the shadow fades outward.
    for (int i = 3; i >= 1; --i) {
        cairo_set_source_rgba(cr, 0.02, 0.08, 0.2, alpha / 5);
        cairo_set_line_width(cr, i * 3.0);
        cairo_stroke_preserve(cr);
    }
    cairo_set_source_rgba(cr, 0.02, 0.08, 0.2, alpha * 0.8);
    cairo_fill(cr);
    cairo_restore(cr);
}

void gradientFill(cairo_t* cr, const PathFn& path, Rgb base, double top, double bottom, double y0,
                  double y1) {
    cairo_pattern_t* g = cairo_pattern_create_linear(0, y0, 0, y1);
    Rgb a = lighter(base, top), b = darker(base, bottom);
    cairo_pattern_add_color_stop_rgba(g, 0, a.r, a.g, a.b, a.a);
    cairo_pattern_add_color_stop_rgba(g, 1, b.r, b.g, b.b, b.a);
    cairo_new_path(cr);
    path(cr);
    cairo_set_source(cr, g);
    cairo_fill(cr);
    cairo_pattern_destroy(g);
}

static void pathExtents(cairo_t* cr, const PathFn& path, double& x0, double& y0, double& x1, double& y1) {
    cairo_new_path(cr);
    path(cr);
    cairo_path_extents(cr, &x0, &y0, &x1, &y1);
    cairo_new_path(cr);
}

void highlightOn(cairo_t* cr, const PathFn& path, double alpha) {
    double x0, y0, x1, y1;
    pathExtents(cr, path, x0, y0, x1, y1);
    double w = x1 - x0, h = y1 - y0;
    cairo_save(cr);
    cairo_new_path(cr);
    path(cr);
    cairo_clip(cr);
    // Light from the top left: a soft white lens over the upper left part of the shape.
    cairo_pattern_t* g = cairo_pattern_create_linear(0, y0, 0, y0 + h * 0.55);
    cairo_pattern_add_color_stop_rgba(g, 0, 1, 1, 1, alpha);
    cairo_pattern_add_color_stop_rgba(g, 1, 1, 1, 1, 0);
    ellipse(cr, x0 + w * 0.45, y0 + h * 0.2, w * 0.46, h * 0.26);
    cairo_set_source(cr, g);
    cairo_fill(cr);
    cairo_pattern_destroy(g);
    cairo_restore(cr);
}

// The order matters: the layers cover parts of one another, and the outline comes last, over the
// edges of the rest. Strengths are multiplied by the alpha of base, so a half clear shape gets a
// half strength shadow and highlight.
void candy(cairo_t* cr, const PathFn& path, Rgb base, const CandyStyle& style) {
    double x0, y0, x1, y1;
    pathExtents(cr, path, x0, y0, x1, y1);
    if (style.shadow) shadow(cr, path, 3, 5, style.shadowAlpha * base.a);
    gradientFill(cr, path, base, 0.28, 0.18, y0, y1);
    if (style.highlight > 0) highlightOn(cr, path, style.highlight * base.a);
    if (style.outline > 0) {
        cairo_new_path(cr);
        path(cr);
        setColour(cr, withAlpha(darker(base, 0.45), base.a));
        cairo_set_line_width(cr, style.outline);
        cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
        cairo_stroke(cr);
    }
}

// ---- Lettering -------------------------------------------------------------------------------------------

namespace {
// Shared by all threads and read without a lock, so set it before drawing threads start. A thread
// that has already opened its face keeps it when the name changes.
std::string g_fontFile;

// Freed in the reverse order of opening, as the cairo face uses the FreeType face and that belongs
// to its library.
struct ThreadFont {
    FT_Library lib = nullptr;
    FT_Face face = nullptr;
    cairo_font_face_t* cairoFace = nullptr;
    ~ThreadFont() {
        if (cairoFace) cairo_font_face_destroy(cairoFace);
        if (face) FT_Done_Face(face);
        if (lib) FT_Done_FreeType(lib);
    }
};

ThreadFont& threadFont() {
    thread_local ThreadFont font;
    if (!font.cairoFace) {
        if (FT_Init_FreeType(&font.lib) || FT_New_Face(font.lib, g_fontFile.c_str(), 0, &font.face))
            throw std::runtime_error("cannot open the font " + g_fontFile);
        font.cairoFace = cairo_ft_font_face_create_for_ft_face(font.face, 0);
    }
    return font;
}

std::vector<std::string> lines(const std::string& text) {
    std::vector<std::string> out;
    std::string piece;
    std::istringstream in(text);
    while (std::getline(in, piece, '\n'))
        out.push_back(piece);
    // At least one row comes back, so callers can read rows[0] and subtract one from the count. A
    // single line break at the end of a text adds no row.
    if (out.empty()) out.emplace_back();
    return out;
}
} // namespace

void setFontFile(const std::string& file) {
    g_fontFile = file;
}

cairo_font_face_t* gameFont() {
    return threadFont().cairoFace;
}

double textWidth(cairo_t* cr, const std::string& text, double size) {
    cairo_set_font_face(cr, gameFont());
    cairo_set_font_size(cr, size);
    cairo_text_extents_t e;
    cairo_text_extents(cr, text.c_str(), &e);
    return e.x_advance;
}

static void paintTextPath(cairo_t* cr, const TextStyle& style) {
    if (style.shadow) {
        cairo_save(cr);
        cairo_translate(cr, 2, 3);
        cairo_set_source_rgba(cr, 0.02, 0.08, 0.2, 0.35 * style.fill.a);
        cairo_set_line_width(cr, style.outlineWidth * 2 + 2);
        cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
        cairo_stroke_preserve(cr);
        cairo_fill_preserve(cr);
        cairo_restore(cr);
    }
    if (style.outline.a > 0 && style.outlineWidth > 0) {
        setColour(cr, style.outline);
        // A stroke lies half inside the letter, where the fill covers it, so twice the width
        // leaves outlineWidth showing outside.
        cairo_set_line_width(cr, style.outlineWidth * 2);
        cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
        cairo_stroke_preserve(cr);
    }
    // The game font is a light book face: a thin stroke in the fill colour gives lettering more body.
    setColour(cr, style.fill);
    cairo_set_line_width(cr, std::max(0.0, style.bold));
    cairo_stroke_preserve(cr);
    cairo_fill(cr);
}

// The largest size, at most style.size, at which every line and the whole block fit the box.
static double fittingSize(cairo_t* cr, const std::vector<std::string>& rows, double maxWidth,
                          double maxHeight, const TextStyle& style) {
    double size = style.size;
    // Goes down in steps of four percent: 40, 38.4, 36.9 and so on. When nothing fits, the first
    // size at or below 6 is returned and the text may stick out of the box.
    for (; size > 6; size *= 0.96) {
        cairo_set_font_size(cr, size);
        double widest = 0;
        for (auto& r : rows) {
            cairo_text_extents_t e;
            cairo_text_extents(cr, r.c_str(), &e);
            widest = std::max(widest, e.width);
        }
        double outline = style.outline.a > 0 ? style.outlineWidth * 2 * size / style.size : 0;
        double blockH = size * (1 + (rows.size() - 1) * style.lineHeight) * 1.2 + outline;
        if (widest + outline <= maxWidth && blockH <= maxHeight) break;
    }
    return size;
}

double lettering(cairo_t* cr, const std::string& text, double cx, double cy, double maxWidth,
                 double maxHeight, TextStyle style) {
    auto rows = lines(text);
    cairo_save(cr);
    cairo_set_font_face(cr, gameFont());
    // Shrink until the widest line, its outline included, fits and the block fits the height. A single line
    // that would have to shrink a lot is broken at the space nearest its middle when that reads larger.
    double size = fittingSize(cr, rows, maxWidth, maxHeight, style);
    if (rows.size() == 1 && size < style.size * 0.75) {
        const std::string& t = rows[0];
        size_t best = std::string::npos;
        // Distance of a space from the middle, counted in bytes, not letters; on a tie the earlier
        // space wins because the comparison is strict.
        auto off = [&](size_t at) { return std::abs(static_cast<double>(at) - t.size() / 2.0); };
        for (size_t at = t.find(' '); at != std::string::npos; at = t.find(' ', at + 1))
            if (best == std::string::npos || off(at) < off(best)) best = at;
        if (best != std::string::npos) {
            std::vector<std::string> two = {t.substr(0, best), t.substr(best + 1)};
            TextStyle tight = style;
            tight.lineHeight = 0.92;
            double twoSize = fittingSize(cr, two, maxWidth, maxHeight * 1.08, tight);
            // Two rows must gain more than 15 percent: a line that fits at 20 is split when the
            // halves reach above 23. t points into rows, so it must not be read after the
            // assignment.
            if (twoSize > size * 1.15) {
                rows = two;
                size = twoSize;
                style.lineHeight = tight.lineHeight;
            }
        }
    }
    double scale = size / style.size;
    style.outlineWidth *= scale;
    if (style.bold < 0) style.bold = size * 0.035;
    cairo_set_font_size(cr, size);
    cairo_font_extents_t fe;
    cairo_font_extents(cr, &fe);
    double step = size * style.lineHeight;
    // The block moves up by half of its extra rows, then half of ascent minus descent centres a
    // line on cy; the last term lifts it by 6 percent of the size.
    double firstBaseline = cy - (rows.size() - 1) * step / 2 + (fe.ascent - fe.descent) / 2 - size * 0.06;
    for (size_t i = 0; i < rows.size(); ++i) {
        cairo_text_extents_t e;
        cairo_text_extents(cr, rows[i].c_str(), &e);
        cairo_new_path(cr);
        // Centres the ink, not the advance: the bearing is the gap between the pen and the first
        // ink.
        cairo_move_to(cr, cx - e.x_bearing - e.width / 2, firstBaseline + i * step);
        cairo_text_path(cr, rows[i].c_str());
        paintTextPath(cr, style);
    }
    cairo_restore(cr);
    return size;
}

void digitGlyph(cairo_t* cr, char c, double cx, double cy, double size, const TextStyle& style) {
    static const char* names[] = {"zero", "one", "two",   "three", "four",
                                  "five", "six", "seven", "eight", "nine"};
    ThreadFont& font = threadFont();
    cairo_save(cr);
    cairo_set_font_face(cr, font.cairoFace);
    cairo_set_font_size(cr, size);
    cairo_glyph_t g{};
    if (c >= '0' && c <= '9') {
        // For '3' the name asked for is "three.tablining". FreeType answers 0 when the font has no
        // such glyph, and the plain character is used instead.
        std::string name = std::string(names[c - '0']) + ".tablining";
        g.index = FT_Get_Name_Index(font.face, name.c_str());
        if (g.index == 0) g.index = FT_Get_Char_Index(font.face, static_cast<FT_ULong>(c));
    } else {
        g.index = FT_Get_Char_Index(font.face, static_cast<FT_ULong>(c));
    }
    cairo_text_extents_t e;
    cairo_glyph_extents(cr, &g, 1, &e);
    g.x = cx - e.x_bearing - e.width / 2;
    g.y = cy - e.y_bearing - e.height / 2;
    cairo_new_path(cr);
    cairo_glyph_path(cr, &g, 1);
    TextStyle heavy = style;
    if (heavy.bold < 0) heavy.bold = size * 0.05;
    paintTextPath(cr, heavy);
    cairo_restore(cr);
}

void useSheetFont(cairo_t* cr, double size) {
    // A plain sans face with lining figures reads best for file names. It is opened straight from its file: a
    // face found through fontconfig would keep fontconfig's caches alive until the process ends. Without it,
    // the game font does.
    struct SheetFont {
        FT_Library lib = nullptr;
        FT_Face face = nullptr;
        cairo_font_face_t* cairoFace = nullptr;
        ~SheetFont() {
            if (cairoFace) cairo_font_face_destroy(cairoFace);
            if (face) FT_Done_Face(face);
            if (lib) FT_Done_FreeType(lib);
        }
    };
    thread_local SheetFont font;
    // A set library marks that this thread has tried already, so a font file that cannot be opened
    // is not looked for again and the game font steps in.
    if (!font.lib && FT_Init_FreeType(&font.lib) == 0 &&
        FT_New_Face(font.lib, "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf", 0, &font.face) == 0)
        font.cairoFace = cairo_ft_font_face_create_for_ft_face(font.face, 0);
    cairo_set_font_face(cr, font.cairoFace ? font.cairoFace : gameFont());
    cairo_set_font_size(cr, font.cairoFace ? size : size * 1.15);
}

} // namespace art
