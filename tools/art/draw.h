// Drawing primitives shared by the recipes: colours, paths, the candy look (gradient, dark outline, top
// highlight, soft shadow, light from the top left) and lettering in the game font.
#pragma once

#include <cairo.h>

#include <functional>
#include <string>
#include <vector>

namespace art {

struct Rgb {
    double r = 1, g = 1, b = 1, a = 1; // 0..1
};

Rgb rgb(int r, int g, int b, double a = 1);
Rgb mix(Rgb a, Rgb b, double t);
inline Rgb lighter(Rgb c, double t) {
    return mix(c, {1, 1, 1, c.a}, t);
}
inline Rgb darker(Rgb c, double t) {
    return mix(c, {0, 0, 0, c.a}, t);
}
Rgb withAlpha(Rgb c, double a);
Rgb grey(Rgb c); // the same lightness without colour

// A named colour of the palette ("blue", "pink", "world3", ...) or "#rrggbb".
Rgb colour(const std::string& name);

void setColour(cairo_t* cr, Rgb c);

using PathFn = std::function<void(cairo_t*)>;

// Paths (they only build the path; fill or stroke with the helpers below).
void roundedRect(cairo_t* cr, double x, double y, double w, double h, double r);
void ellipse(cairo_t* cr, double cx, double cy, double rx, double ry);
void polygon(cairo_t* cr, const std::vector<std::pair<double, double>>& pts, double cx, double cy,
             double scale);
void starPath(cairo_t* cr, double cx, double cy, double outer, double inner, int points,
              double rotationDeg = -90);
void heartPath(cairo_t* cr, double cx, double cy, double size);

// Soft shadow below and right of a shape.
void shadow(cairo_t* cr, const PathFn& path, double dx = 3, double dy = 5, double alpha = 0.28);
// Fills the shape with a vertical gradient from a lighter top to a darker bottom.
void gradientFill(cairo_t* cr, const PathFn& path, Rgb base, double top, double bottom, double y0, double y1);
// The whole candy look on one shape: shadow, gradient, top highlight, darker outline.
struct CandyStyle {
    double outline = 3;
    double shadowAlpha = 0.28;
    double highlight = 0.45;
    bool shadow = true;
};
void candy(cairo_t* cr, const PathFn& path, Rgb base, const CandyStyle& style = {});
// A glossy white crescent on the upper part of the current shape's bounds.
void highlightOn(cairo_t* cr, const PathFn& path, double alpha);

// Lettering in the game font. Text is UTF-8; "\n" breaks lines.
struct TextStyle {
    double size = 40;
    Rgb fill = {1, 1, 1, 1};
    Rgb outline = {0, 0, 0, 0}; // alpha 0: no outline
    double outlineWidth = 0;
    bool shadow = false;
    double lineHeight = 1.08; // times the size
    double bold = -1;         // extra stroke in the fill colour; negative: a share of the size
};
// Draws the text centred on (cx, cy), shrunk until every line fits maxWidth and the block fits maxHeight.
// Returns the size used.
double lettering(cairo_t* cr, const std::string& text, double cx, double cy, double maxWidth,
                 double maxHeight, TextStyle style);
double textWidth(cairo_t* cr, const std::string& text, double size);
// One digit or the time separator in the lining figures of the game font, centred on (cx, cy).
void digitGlyph(cairo_t* cr, char c, double cx, double cy, double size, const TextStyle& style);

// The game font face for the calling thread (each thread keeps its own FreeType face).
void setFontFile(const std::string& file);
cairo_font_face_t* gameFont();

// The face for file names on contact sheets.
void useSheetFont(cairo_t* cr, double size);

} // namespace art
