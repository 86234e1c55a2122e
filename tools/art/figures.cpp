/*
 * Draws the game's pictures with cairo: pieces and their special kinds, icons, characters and
 * underwater scenes. Small helpers add paths, fills, glows and strokes, and the larger figures
 * stack them from back to front, so the order of calls decides what covers what. What they share
 * is the cairo context: its current path, transform, clip and line settings carry over from one
 * call to the next unless saved and restored. Random detail comes from generators with a fixed
 * seed or one handed in by the caller, so a given build repeats its pictures.
 */
#include "tools/art/figures.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <vector>

namespace art {

namespace {

using Pts = std::vector<std::pair<double, double>>;

// The physics outlines of the four polygon shapes, in content units at size factor 1.
const Pts& shapePoints(int shape) {
    // Function statics: the tables are built once and the returned references stay valid for the
    // whole run. Code 3 has seven corners, 4 has eight, 5 has five and 6 has six. Their outlines
    // reach 36 to 42 units from the centre along the axes, close to the radius of 40 that
    // shapePath gives the circle.
    static const Pts s3 = {{0, -37}, {30, -22}, {37, 9}, {15, 37}, {-15, 37}, {-37, 9}, {-30, -22}};
    static const Pts s4 = {{-15, -37}, {15, -37}, {37, -15}, {37, 15},
                           {15, 37},   {-15, 37}, {-37, 15}, {-37, -15}};
    static const Pts s5 = {{-38, -8}, {0, -36}, {38, -8}, {25, 36}, {-25, 36}};
    static const Pts s6 = {{22, -37}, {42, 0}, {22, 37}, {-22, 37}, {-42, 0}, {-22, -37}};
    switch (shape) {
    case 3:
        return s3;
    case 4:
        return s4;
    case 5:
        return s5;
    // Code 6 and any unknown code end here. The circle, code 0, has no corner list, so callers
    // must deal with it before they ask.
    default:
        return s6;
    }
}

// A number from 0 up to 1. Each call advances the generator, so adding, removing or moving one
// call changes all the random detail drawn after it from the same generator.
double rand01(std::mt19937& rng) {
    return std::uniform_real_distribution<double>(0, 1)(rng);
}

// Strokes the current path and uses it up, so the next figure starts with an empty one. The
// colour, width and round caps and joins stay set on the context afterwards.
void strokeWith(cairo_t* cr, Rgb c, double width) {
    setColour(cr, c);
    cairo_set_line_width(cr, width);
    cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
    cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
    cairo_stroke(cr);
}

// Expects an empty path: cairo_arc would join a line from a current point, and the fill would take
// in whatever was left there.
void radialGlow(cairo_t* cr, double cx, double cy, double r, Rgb c, double alpha) {
    cairo_pattern_t* g = cairo_pattern_create_radial(cx, cy, 0, cx, cy, r);
    cairo_pattern_add_color_stop_rgba(g, 0, c.r, c.g, c.b, alpha);
    // Less than half the strength at half the radius and nothing at the rim, so the glow has no
    // visible edge: alpha 0.9 gives about 0.4 halfway out.
    cairo_pattern_add_color_stop_rgba(g, 0.5, c.r, c.g, c.b, alpha * 0.45);
    cairo_pattern_add_color_stop_rgba(g, 1, c.r, c.g, c.b, 0);
    cairo_set_source(cr, g);
    cairo_arc(cr, cx, cy, r, 0, 2 * M_PI);
    cairo_fill(cr);
    // The context holds its own reference to its source pattern; this drops the one the function
    // created, without which each glow would leak a pattern.
    cairo_pattern_destroy(g);
}

} // namespace

// ---- Surfaces --------------------------------------------------------------------------------------------

void dimSurface(cairo_surface_t* s, double darkness, double desaturation) {
    // Cairo may still hold drawing that has not reached the pixels, so it is flushed before they
    // are read directly; the mark_dirty at the end tells cairo that they changed behind its back.
    cairo_surface_flush(s);
    unsigned char* data = cairo_image_surface_get_data(s);
    int w = cairo_image_surface_get_width(s), h = cairo_image_surface_get_height(s);
    int stride = cairo_image_surface_get_stride(s);
    for (int y = 0; y < h; ++y) {
        // The stride counts bytes and can be more than four times the width, so the row is found
        // on the byte pointer before it is read as 32-bit pixels.
        auto* row = reinterpret_cast<uint32_t*>(data + y * stride);
        for (int x = 0; x < w; ++x) {
            uint32_t p = row[x];
            double a = (p >> 24) & 255, r = (p >> 16) & 255, g = (p >> 8) & 255, b = p & 255;
            // The pixel's grey level. Each channel moves toward a tinted share of it by
            // `desaturation`, then is scaled by 1 - darkness. With l = 100, g = 200, desaturation
            // 0.5 and darkness 0.2: 200 + (96 - 200) * 0.5 = 148, times 0.8 = 118.4, stored as
            // 118.
            double l = 0.3 * r + 0.59 * g + 0.11 * b;
            // A cool grey-blue tint keeps the listener in the same underwater light.
            r = (r + (l * 0.92 - r) * desaturation) * (1 - darkness);
            g = (g + (l * 0.96 - g) * desaturation) * (1 - darkness);
            b = (b + (l * 1.08 - b) * desaturation) * (1 - darkness);
            // The colours are premultiplied, so no channel may exceed the alpha. The blue tint can
            // overshoot: an opaque white pixel, fully desaturated and not darkened, would reach
            // 275 and is held at 255.
            auto c = [a](double v) { return static_cast<uint32_t>(std::clamp(v, 0.0, a)); };
            row[x] = (static_cast<uint32_t>(a) << 24) | (c(r) << 16) | (c(g) << 8) | c(b);
        }
    }
    cairo_surface_mark_dirty(s);
}

// Turns a picture into its own white silhouette. Setting each colour channel to the alpha gives
// premultiplied white with the same coverage, so soft edges stay soft: alpha 128 becomes 128 in
// all four bytes, and a clear pixel stays zero.
void whitenSurface(cairo_surface_t* s) {
    cairo_surface_flush(s);
    unsigned char* data = cairo_image_surface_get_data(s);
    int w = cairo_image_surface_get_width(s), h = cairo_image_surface_get_height(s);
    int stride = cairo_image_surface_get_stride(s);
    for (int y = 0; y < h; ++y) {
        auto* row = reinterpret_cast<uint32_t*>(data + y * stride);
        for (int x = 0; x < w; ++x) {
            uint32_t a = row[x] >> 24;
            row[x] = (a << 24) | (a << 16) | (a << 8) | a;
        }
    }
    cairo_surface_mark_dirty(s);
}

// ---- Small sea things ------------------------------------------------------------------------------------

void drawBubble(cairo_t* cr, double cx, double cy, double r, double alpha) {
    // The inner circle sits up and to the left of the outer one, which shifts the bright spot
    // there. The middle stop is the faintest, so the bubble looks hollow with a brighter rim.
    cairo_pattern_t* g = cairo_pattern_create_radial(cx - r * 0.3, cy - r * 0.35, r * 0.1, cx, cy, r);
    cairo_pattern_add_color_stop_rgba(g, 0, 1, 1, 1, 0.35 * alpha);
    cairo_pattern_add_color_stop_rgba(g, 0.7, 0.75, 0.92, 1, 0.18 * alpha);
    cairo_pattern_add_color_stop_rgba(g, 1, 0.85, 0.97, 1, 0.55 * alpha);
    cairo_arc(cr, cx, cy, r, 0, 2 * M_PI);
    cairo_set_source(cr, g);
    // The path is kept because the rim stroke below runs along the same circle.
    cairo_fill_preserve(cr);
    cairo_pattern_destroy(g);
    cairo_set_source_rgba(cr, 1, 1, 1, 0.75 * alpha);
    // At least one unit, or the rim of a small bubble would almost vanish: radius 5 asks for 0.35
    // and gets 1, while radius 18 gets 1.26.
    cairo_set_line_width(cr, std::max(1.0, r * 0.07));
    cairo_stroke(cr);
    // Two glints from the top left.
    cairo_set_source_rgba(cr, 1, 1, 1, 0.9 * alpha);
    cairo_set_line_width(cr, std::max(1.0, r * 0.12));
    cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
    // With y pointing down, cairo's angles grow clockwise on the picture, so 1.1 to 1.45 pi is a
    // stretch on the upper left, inside the rim.
    cairo_arc(cr, cx, cy, r * 0.68, M_PI * 1.1, M_PI * 1.45);
    cairo_stroke(cr);
    cairo_arc(cr, cx - r * 0.38, cy - r * 0.52, r * 0.07, 0, 2 * M_PI);
    cairo_fill(cr);
}

// Draws in local coordinates around the centre, with `rot` in degrees clockwise. The hinge is at
// the bottom when `rot` is 0.
void drawShell(cairo_t* cr, double cx, double cy, double s, Rgb c, double rot) {
    cairo_save(cr);
    cairo_translate(cr, cx, cy);
    cairo_rotate(cr, rot * M_PI / 180);
    auto path = [s](cairo_t* k) {
        cairo_new_sub_path(k);
        cairo_move_to(k, -s * 0.12, s * 0.42);
        cairo_curve_to(k, -s * 0.65, s * 0.2, -s * 0.62, -s * 0.5, 0, -s * 0.5);
        cairo_curve_to(k, s * 0.62, -s * 0.5, s * 0.65, s * 0.2, s * 0.12, s * 0.42);
        cairo_line_to(k, s * 0.2, s * 0.52);
        cairo_line_to(k, -s * 0.2, s * 0.52);
        cairo_close_path(k);
    };
    // Shells of 20 units or less get no shadow, and the outline does not go below one unit; the
    // other small sea figures follow the same pattern with their own limits.
    candy(cr, path, c, {std::max(1.0, s * 0.05), 0.2, 0.5, s > 20});
    // Ribs fanning from the hinge.
    for (int i = -2; i <= 2; ++i) {
        cairo_move_to(cr, 0, s * 0.42);
        // The outer ribs end lower, following the round edge: the middle one reaches -0.38 s, the
        // outermost ones -0.38 s + 2 * 0.07 s = -0.24 s.
        cairo_line_to(cr, i * s * 0.19, -s * 0.38 + std::abs(i) * s * 0.07);
        strokeWith(cr, withAlpha(darker(c, 0.3), 0.7), std::max(0.8, s * 0.035));
    }
    cairo_restore(cr);
}

// `s` is the full width, so the arms reach s / 2 from the centre. At `rot` 0 the first arm points
// straight up; the path and the dots below use the same angle, so they must change together.
void drawStarfish(cairo_t* cr, double cx, double cy, double s, Rgb c, double rot) {
    auto path = [=](cairo_t* k) { starPath(k, cx, cy, s * 0.5, s * 0.22, 5, -90 + rot); };
    cairo_save(cr);
    cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
    candy(cr, path, c, {std::max(1.0, s * 0.05), 0.2, 0.4, s > 20});
    for (int i = 0; i < 5; ++i) {
        double a = (-90 + rot + i * 72) * M_PI / 180;
        // Two dots on each arm, at 0.14 s and 0.28 s from the centre, both well inside the arm's
        // reach of 0.5 s.
        for (int d = 1; d <= 2; ++d) {
            cairo_arc(cr, cx + std::cos(a) * s * 0.14 * d, cy + std::sin(a) * s * 0.14 * d, s * 0.03, 0,
                      2 * M_PI);
            setColour(cr, lighter(c, 0.6));
            cairo_fill(cr);
        }
    }
    cairo_restore(cr);
}

void drawFish(cairo_t* cr, double cx, double cy, double s, Rgb c, bool left) {
    cairo_save(cr);
    cairo_translate(cr, cx, cy);
    // The fish is drawn facing right; mirroring the x axis before any path is added turns the
    // body, the eye and the gill line together.
    if (left) cairo_scale(cr, -1, 1);
    auto body = [s](cairo_t* k) {
        cairo_new_sub_path(k);
        // The outline runs from the nose over the back to the tail and returns along the belly.
        // The tail's notch at -0.5 s lies between the two tips at -0.55 s.
        cairo_move_to(k, s * 0.5, 0);
        cairo_curve_to(k, s * 0.3, -s * 0.42, -s * 0.25, -s * 0.38, -s * 0.3, 0);
        cairo_line_to(k, -s * 0.55, -s * 0.28);
        cairo_line_to(k, -s * 0.5, 0);
        cairo_line_to(k, -s * 0.55, s * 0.28);
        cairo_line_to(k, -s * 0.3, 0);
        cairo_curve_to(k, -s * 0.25, s * 0.38, s * 0.3, s * 0.42, s * 0.5, 0);
        cairo_close_path(k);
    };
    candy(cr, body, c, {std::max(1.0, s * 0.04), 0.18, 0.45, s > 30});
    cairo_arc(cr, s * 0.25, -s * 0.06, s * 0.09, 0, 2 * M_PI);
    cairo_set_source_rgb(cr, 1, 1, 1);
    cairo_fill(cr);
    cairo_arc(cr, s * 0.27, -s * 0.06, s * 0.05, 0, 2 * M_PI);
    cairo_set_source_rgb(cr, 0.05, 0.1, 0.2);
    cairo_fill(cr);
    cairo_move_to(cr, s * 0.05, -s * 0.25);
    cairo_curve_to(cr, s * 0.1, -s * 0.05, s * 0.1, s * 0.05, s * 0.05, s * 0.25);
    strokeWith(cr, withAlpha(darker(c, 0.3), 0.6), std::max(1.0, s * 0.03));
    cairo_restore(cr);
}

// (x, y) is the middle of the foot, and the blade rises to y - h. The foot is 18% of the height
// wide, and the tip leans by 0.6 of `sway`.
void drawWeed(cairo_t* cr, double x, double y, double h, Rgb c, double sway) {
    double w = h * 0.09;
    cairo_new_path(cr);
    cairo_move_to(cr, x - w, y);
    // `sway` enters the two control points with opposite signs, which bends the edge into an S.
    // The other edge uses the same offsets in reverse order, so the blade keeps its width as it
    // bends.
    cairo_curve_to(cr, x - w + sway, y - h * 0.35, x - w - sway, y - h * 0.7, x + sway * 0.6, y - h);
    cairo_curve_to(cr, x + w - sway, y - h * 0.7, x + w + sway, y - h * 0.35, x + w, y);
    cairo_close_path(cr);
    cairo_pattern_t* g = cairo_pattern_create_linear(0, y - h, 0, y);
    Rgb a = lighter(c, 0.25), b = darker(c, 0.2);
    // The colour's own alpha is carried into both stops, so a faded weed fades as a whole; the
    // outline below scales with it too.
    cairo_pattern_add_color_stop_rgba(g, 0, a.r, a.g, a.b, c.a);
    cairo_pattern_add_color_stop_rgba(g, 1, b.r, b.g, b.b, c.a);
    cairo_set_source(cr, g);
    cairo_fill_preserve(cr);
    cairo_pattern_destroy(g);
    setColour(cr, withAlpha(darker(c, 0.4), c.a * 0.8));
    cairo_set_line_width(cr, std::max(1.0, h * 0.012));
    cairo_stroke(cr);
}

void drawCoral(cairo_t* cr, double x, double y, double s, Rgb c, std::mt19937& rng) {
    // A branching coral: each branch forks twice, drawn as thick round strokes with a darker rim.
    struct Branch {
        double x, y, a, len, w;
        int depth;
    };
    // A stack of branches still to grow, starting with the trunk, which points straight up.
    // Children are pushed in pairs and the last one is taken first, which also fixes the order in
    // which the random spreads are drawn.
    std::vector<Branch> todo = {{x, y, -M_PI / 2, s * 0.45, s * 0.13, 0}};
    std::vector<std::array<double, 5>> segs;
    while (!todo.empty()) {
        Branch b = todo.back();
        todo.pop_back();
        double ex = b.x + std::cos(b.a) * b.len, ey = b.y + std::sin(b.a) * b.len;
        segs.push_back({b.x, b.y, ex, ey, b.w});
        // Depths 0 to 2 fork, so there are 1 + 2 + 4 + 8 = 15 segments and seven random numbers
        // are used. With s = 100 the lengths are 45, 32.4, 23.3 and 16.8.
        if (b.depth < 3) {
            // Between 0.45 and 0.75 radians, used to both sides, so the two children of a branch
            // mirror each other about its direction.
            double spread = 0.45 + rand01(rng) * 0.3;
            todo.push_back({ex, ey, b.a - spread, b.len * 0.72, b.w * 0.78, b.depth + 1});
            todo.push_back({ex, ey, b.a + spread, b.len * 0.72, b.w * 0.78, b.depth + 1});
        }
    }
    // Each pass covers the whole coral before the next begins: all dark rims, then all bodies,
    // then all light cores. Finishing one segment at a time would lay the rim of a branch across
    // the body of its neighbour.
    for (int pass = 0; pass < 3; ++pass) {
        for (auto& s4 : segs) {
            cairo_move_to(cr, s4[0], s4[1]);
            cairo_line_to(cr, s4[2], s4[3]);
            Rgb col = pass == 0 ? darker(c, 0.4) : pass == 1 ? c : lighter(c, 0.35);
            // The rim is 3 units wider than the body, so 1.5 units show on each side whatever the
            // branch's thickness.
            double w = pass == 0 ? s4[4] + 3 : pass == 1 ? s4[4] : s4[4] * 0.35;
            if (pass == 2) {
                cairo_save(cr);
                cairo_translate(cr, -s4[4] * 0.2, -s4[4] * 0.15);
            }
            strokeWith(cr, col, w);
            if (pass == 2) cairo_restore(cr);
        }
    }
}

void drawStar(cairo_t* cr, double cx, double cy, double r, Rgb c, bool lit) {
    // An unlit star ignores `c` and takes a fixed, slightly clear grey-blue.
    Rgb body = lit ? c : rgb(120, 150, 185, 0.9);
    auto path = [=](cairo_t* k) { starPath(k, cx, cy, r, r * 0.48, 5); };
    cairo_save(cr);
    cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
    // The glow comes before the body, so just its outer part, beyond the star, is seen.
    if (lit) radialGlow(cr, cx, cy, r * 1.25, lighter(c, 0.5), 0.35);
    candy(cr, path, body, {std::max(1.5, r * 0.09), 0.25, lit ? 0.6 : 0.3, true});
    if (!lit) {
        // An empty star reads as a slot to fill: a lighter inner outline.
        cairo_new_path(cr);
        starPath(cr, cx, cy, r * 0.62, r * 0.3, 5);
        setColour(cr, rgb(255, 255, 255, 0.35));
        cairo_fill(cr);
    }
    cairo_restore(cr);
}

// `c` colours just the glow; the star itself is nearly white.
void drawSparkle(cairo_t* cr, double cx, double cy, double r, Rgb c) {
    radialGlow(cr, cx, cy, r, c, 0.55);
    cairo_new_path(cr);
    for (int i = 0; i < 4; ++i) {
        // Tip and notch alternate, starting at the top: tips at 0.95 r every quarter turn, with a
        // notch at 0.16 r halfway to the next. The small notch radius makes the points thin.
        double a = i * M_PI / 2 - M_PI / 2;
        double b = a + M_PI / 4;
        if (i == 0)
            cairo_move_to(cr, cx + std::cos(a) * r * 0.95, cy + std::sin(a) * r * 0.95);
        else
            cairo_line_to(cr, cx + std::cos(a) * r * 0.95, cy + std::sin(a) * r * 0.95);
        cairo_line_to(cr, cx + std::cos(b) * r * 0.16, cy + std::sin(b) * r * 0.16);
    }
    cairo_close_path(cr);
    cairo_set_source_rgba(cr, 1, 1, 1, 0.95);
    cairo_fill(cr);
}

void drawGem(cairo_t* cr, double cx, double cy, double s, Rgb c) {
    // Corners in shares of `s`: a flat top, a widest line at -0.15 and a point at the bottom. The
    // facet lines below repeat these numbers and must follow any change to them.
    Pts pts = {{-0.5, -0.15}, {-0.25, -0.45}, {0.25, -0.45}, {0.5, -0.15}, {0, 0.5}};
    auto path = [&](cairo_t* k) { polygon(k, pts, cx, cy, s); };
    candy(cr, path, c, {std::max(1.0, s * 0.05), 0.25, 0.5, s > 20});
    // The widest line and the two facets down to the point form one path, so one stroke draws them
    // and their overlaps do not add up.
    cairo_move_to(cr, cx - s * 0.5, cy - s * 0.15);
    cairo_line_to(cr, cx + s * 0.5, cy - s * 0.15);
    cairo_move_to(cr, cx - s * 0.18, cy - s * 0.15);
    cairo_line_to(cr, cx, cy + s * 0.5);
    cairo_line_to(cr, cx + s * 0.18, cy - s * 0.15);
    strokeWith(cr, withAlpha(lighter(c, 0.6), 0.8), std::max(0.8, s * 0.03));
}

// ---- Pieces ----------------------------------------------------------------------------------------------

void shapePath(cairo_t* cr, int shape, double cx, double cy, double scale) {
    // Code 0 is a circle of radius 40 at scale 1. The function just adds to the current path, so
    // its callers clear the path first and decide whether to fill, clip or stroke it.
    if (shape == 0) {
        cairo_new_sub_path(cr);
        cairo_arc(cr, cx, cy, 40 * scale, 0, 2 * M_PI);
        cairo_close_path(cr);
        return;
    }
    polygon(cr, shapePoints(shape), cx, cy, scale);
}

void drawShapeMark(cairo_t* cr, int shape, double cx, double cy, double s, Rgb ink) {
    cairo_new_path(cr);
    switch (shape) {
    case 0: // a ring: the circle
        cairo_arc(cr, cx, cy, 13 * s, 0, 2 * M_PI);
        cairo_new_sub_path(cr);
        // Drawn against the direction of the outer circle, so that under the winding rule the two
        // cancel inside it and leave the hole: +1 - 1 = 0.
        cairo_arc_negative(cr, cx, cy, 6.5 * s, 2 * M_PI, 0);
        break;
    case 3: // a triangle: three
        polygon(cr, {{0, -15}, {14, 10}, {-14, 10}}, cx, cy + 1 * s, s);
        break;
    case 4: // a square: four
        roundedRect(cr, cx - 11 * s, cy - 11 * s, 22 * s, 22 * s, 3 * s);
        break;
    case 5: // a star: five points
        starPath(cr, cx, cy + 1 * s, 15 * s, 6.5 * s, 5);
        break;
    default: // a hexagon standing on its point: six
        cairo_new_sub_path(cr);
        for (int i = 0; i < 6; ++i) {
            // The first corner points up. The outline of shape 6 has flat edges at top and bottom,
            // so the mark is turned against its own piece.
            double ang = -M_PI / 2 + i * M_PI / 3;
            double x = cx + std::cos(ang) * 14 * s, y = cy + std::sin(ang) * 14 * s;
            if (i == 0)
                cairo_move_to(cr, x, y);
            else
                cairo_line_to(cr, x, y);
        }
        cairo_close_path(cr);
        break;
    }
    cairo_set_fill_rule(cr, CAIRO_FILL_RULE_WINDING);
    cairo_save(cr);
    cairo_translate(cr, 1.2 * s, 1.8 * s);
    cairo_set_source_rgba(cr, 0, 0, 0, 0.18);
    cairo_fill_preserve(cr);
    cairo_restore(cr);
    setColour(cr, ink);
    // The path is kept so that the thin dark edge below runs around the same mark.
    cairo_fill_preserve(cr);
    setColour(cr, withAlpha(rgb(0, 0, 0), 0.25));
    cairo_set_line_width(cr, 1.2 * s);
    cairo_stroke(cr);
}

static void pieceBody(cairo_t* cr, int shape, double cx, double cy, double s, Rgb hue) {
    auto path = [=](cairo_t* k) { shapePath(k, shape, cx, cy, s); };
    // The body: the shape's hue, a radial light from the top left, a darker rim.
    cairo_new_path(cr);
    path(cr);
    Rgb hi = lighter(hue, 0.45), lo = darker(hue, 0.25);
    // The light starts in a small circle up and to the left. The outer radius of 50 lies beyond
    // the farthest corner, at about 44, so the darkest tone is approached but not fully reached.
    cairo_pattern_t* g = cairo_pattern_create_radial(cx - 14 * s, cy - 16 * s, 4 * s, cx, cy, 50 * s);
    cairo_pattern_add_color_stop_rgba(g, 0, hi.r, hi.g, hi.b, 1);
    cairo_pattern_add_color_stop_rgba(g, 0.55, hue.r, hue.g, hue.b, 1);
    cairo_pattern_add_color_stop_rgba(g, 1, lo.r, lo.g, lo.b, 1);
    cairo_set_source(cr, g);
    cairo_fill(cr);
    cairo_pattern_destroy(g);
    // Between the fill and the rim: the stroke that follows covers the edge of the gloss.
    highlightOn(cr, path, 0.45);
    cairo_new_path(cr);
    path(cr);
    setColour(cr, darker(hue, 0.5));
    cairo_set_line_width(cr, 3 * s);
    cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
    cairo_stroke(cr);
}

// Builds the palette name from the code, so 4 gives "shape4"; each shape code that is drawn needs
// its entry in the palette.
static Rgb shapeHue(int shape) {
    return colour("shape" + std::to_string(shape));
}

// Gives the places for rivets, in unscaled units around the centre. The circle has no corners, so
// it gets six points at radius 32, the first at the top.
static std::vector<std::pair<double, double>> rimPoints(int shape) {
    if (shape == 0) {
        std::vector<std::pair<double, double>> out;
        for (int i = 0; i < 6; ++i)
            out.push_back({std::cos(i * M_PI / 3 - M_PI / 2) * 32, std::sin(i * M_PI / 3 - M_PI / 2) * 32});
        return out;
    }
    std::vector<std::pair<double, double>> out;
    for (auto [x, y] : shapePoints(shape)) {
        double l = std::hypot(x, y);
        // Pulls each corner 8 units toward the centre along its own direction: (0, -37) has length
        // 37 and becomes (0, -29). No corner lies at the centre, so the length is not zero.
        out.push_back({x * (l - 8) / l, y * (l - 8) / l});
    }
    return out;
}

static void fuse(cairo_t* cr, double cx, double cy, double s, int sparks) {
    // A little round bomb cap with a curled fuse; one spark per strength, fanned out to the right of its tip.
    cairo_arc(cr, cx + 10 * s, cy - 22 * s, 6 * s, 0, 2 * M_PI);
    setColour(cr, rgb(60, 60, 72));
    cairo_fill_preserve(cr);
    setColour(cr, rgb(20, 20, 30));
    cairo_set_line_width(cr, 1.5 * s);
    cairo_stroke(cr);
    cairo_move_to(cr, cx + 12 * s, cy - 27 * s);
    cairo_curve_to(cr, cx + 15 * s, cy - 35 * s, cx + 20 * s, cy - 30 * s, cx + 23 * s, cy - 36 * s);
    strokeWith(cr, rgb(110, 80, 50), 3 * s);
    double tx = cx + 24 * s, ty = cy - 37 * s;
    // One row for each number of sparks, in degrees, with unused places left at 0. `sparks` must
    // be 1, 2 or 3, since it picks the row; drawPiece passes kind - 2 for kinds 3 to 5.
    static const double angles[3][3] = {{0, 0, 0}, {-40, 40, 0}, {-50, 10, 70}};
    for (int i = 0; i < sparks; ++i) {
        double a = angles[sparks - 1][i] * M_PI / 180;
        // A single spark sits on the tip itself; more of them stand 9 units away. For two sparks
        // the first, at -40 degrees, lies about 6.9 right of the tip and 5.8 above it.
        double r = sparks == 1 ? 0 : 9 * s;
        double sx = tx + std::cos(a) * r, sy = ty + std::sin(a) * r;
        radialGlow(cr, sx, sy, 8 * s, rgb(255, 200, 60), 0.9);
        drawSparkle(cr, sx, sy, 6.5 * s, rgb(255, 240, 160));
    }
}

void drawPiece(cairo_t* cr, int kind, int shape, double cx, double cy, double s) {
    Rgb hue = shapeHue(shape);
    auto path = [=](cairo_t* k) { shapePath(k, shape, cx, cy, s); };
    // The shadow comes first, so that the body and all trimmings lie on top of it.
    shadow(cr, path, 2 * s, 3 * s, 0.22);
    if (kind == 6) {
        // Colour bomb: a dark core with a swirl in the shape's own hue.
        pieceBody(cr, shape, cx, cy, s, darker(hue, 0.55));
        cairo_save(cr);
        cairo_new_path(cr);
        path(cr);
        // The clip holds the swirl inside the outline. It can be lifted again just by restoring
        // the state saved above.
        cairo_clip(cr);
        cairo_new_path(cr);
        // The spiral makes 2.75 turns. Its radius grows from 2.5 to about 2.5 + 17.3 * 2.2 = 40.5
        // units, so it fills the shape to its edge and the clip trims the end.
        for (double t = 0; t < 5.5 * M_PI; t += 0.1) {
            double r = 2.5 * s + t * 2.2 * s;
            double x = cx + std::cos(t) * r, y = cy + std::sin(t) * r;
            if (t == 0)
                cairo_move_to(cr, x, y);
            else
                cairo_line_to(cr, x, y);
        }
        strokeWith(cr, lighter(hue, 0.15), 5 * s);
        cairo_restore(cr);
        // A smaller mark, drawn after the clip is lifted, keeps the shape readable over the swirl.
        // The early return skips the common body below, which would paint over the dark core.
        drawShapeMark(cr, shape, cx, cy, s * 0.55, rgb(255, 255, 255, 0.95));
        return;
    }
    // Common to all remaining kinds: the body and the mark, with trimmings added by the switch.
    // Kind 0 and unknown kinds stop at the plain piece. Kind 11 has its hue drawn 35% toward dark
    // violet first.
    pieceBody(cr, shape, cx, cy, s, kind == 11 ? mix(hue, rgb(60, 20, 80), 0.35) : hue);
    drawShapeMark(cr, shape, cx, cy, s, rgb(255, 255, 255, 0.92));
    switch (kind) {
    case 1: { // fixed: a steel rim with rivets
        cairo_new_path(cr);
        path(cr);
        setColour(cr, rgb(120, 130, 145));
        // Three strokes along one path, from wide to narrow: the middle of each is covered by the
        // next, which leaves a steel band with a light centre and a thin dark line. The path has
        // to be preserved until the last one.
        cairo_set_line_width(cr, 8 * s);
        cairo_stroke_preserve(cr);
        setColour(cr, rgb(200, 210, 222));
        cairo_set_line_width(cr, 3.5 * s);
        cairo_stroke_preserve(cr);
        setColour(cr, rgb(60, 66, 80));
        cairo_set_line_width(cr, 1.2 * s);
        cairo_stroke(cr);
        for (auto [x, y] : rimPoints(shape)) {
            double l = std::hypot(x, y);
            // Moves the rivet 4 units back outward, to radius 36 on the circle, where it sits on
            // the inner edge of the 8 unit wide band.
            double rx = cx + x * (l + 4) / l * s, ry = cy + y * (l + 4) / l * s;
            cairo_arc(cr, rx, ry, 3.2 * s, 0, 2 * M_PI);
            cairo_pattern_t* g = cairo_pattern_create_radial(rx - s, ry - s, 0, rx, ry, 3.2 * s);
            cairo_pattern_add_color_stop_rgb(g, 0, 1, 1, 1);
            cairo_pattern_add_color_stop_rgb(g, 1, 0.35, 0.38, 0.45);
            cairo_set_source(cr, g);
            cairo_fill(cr);
            cairo_pattern_destroy(g);
        }
        break;
    }
    case 2: { // frozen: a crust of ice with facets and frost
        cairo_save(cr);
        cairo_new_path(cr);
        path(cr);
        // The same outline serves twice, as the clip for the facets and as the shape of the pale
        // ice filled right after it.
        cairo_clip_preserve(cr);
        cairo_set_source_rgba(cr, 0.82, 0.95, 1, 0.55);
        cairo_fill(cr);
        // Seeded by the shape alone: all frozen pieces of one shape share the same facets, and
        // another shape gets different ones.
        std::mt19937 rng(shape * 7 + 1);
        for (int i = 0; i < 7; ++i) {
            double a = rand01(rng) * 2 * M_PI, r = 10 + rand01(rng) * 30;
            double x = cx + std::cos(a) * r * s, y = cy + std::sin(a) * r * s;
            cairo_move_to(cr, x, y);
            cairo_line_to(cr, x + (rand01(rng) - 0.5) * 30 * s, y + (rand01(rng) - 0.5) * 30 * s);
            cairo_line_to(cr, x + (rand01(rng) - 0.5) * 30 * s, y + (rand01(rng) - 0.5) * 30 * s);
            cairo_close_path(cr);
            cairo_set_source_rgba(cr, 1, 1, 1, 0.28);
            cairo_fill(cr);
        }
        // Lifting the clip before the rim matters, because the clip would cut away the outer half
        // of its stroke.
        cairo_restore(cr);
        // The ice covered the first mark, so it is drawn again on top of the crust.
        drawShapeMark(cr, shape, cx, cy, s, rgb(255, 255, 255, 0.8));
        cairo_new_path(cr);
        path(cr);
        setColour(cr, rgb(235, 250, 255));
        cairo_set_line_width(cr, 5 * s);
        cairo_stroke_preserve(cr);
        setColour(cr, rgb(90, 170, 220));
        cairo_set_line_width(cr, 1.5 * s);
        cairo_stroke(cr);
        highlightOn(cr, path, 0.6);
        break;
    }
    case 3:
    case 4:
    case 5:
        // Kinds 3, 4 and 5 get one, two and three sparks, so the strength of the bomb can be read
        // from its fuse.
        fuse(cr, cx, cy, s, kind - 2);
        break;
    case 11: { // marked: Korvak's dark thorns around the edge
        Rgb thorn = rgb(70, 24, 96);
        for (int i = 0; i < 10; ++i) {
            double a = i * 2 * M_PI / 10 + 0.3;
            // The thorns of the circle start further out, since its edge is at 40 all round, while
            // the sides of the other shapes come closer to the centre than their corners.
            double r0 = (shape == 0 ? 38 : 33) * s;
            double x = cx + std::cos(a) * r0, y = cy + std::sin(a) * r0;
            double tx = cx + std::cos(a) * (r0 + 11 * s), ty = cy + std::sin(a) * (r0 + 11 * s);
            // A step of 5 units along the edge, at right angles to the thorn; taken to both sides
            // it makes a base 10 units wide under a tip 11 units further out.
            double nx = -std::sin(a) * 5 * s, ny = std::cos(a) * 5 * s;
            cairo_move_to(cr, x - nx, y - ny);
            cairo_line_to(cr, tx, ty);
            cairo_line_to(cr, x + nx, y + ny);
            cairo_close_path(cr);
            setColour(cr, thorn);
            cairo_fill_preserve(cr);
            setColour(cr, rgb(30, 8, 40));
            cairo_set_line_width(cr, 1.2 * s);
            cairo_stroke(cr);
        }
        // Drawn after the thorns, the rim covers the bases where they meet the piece.
        cairo_new_path(cr);
        path(cr);
        setColour(cr, thorn);
        cairo_set_line_width(cr, 4 * s);
        cairo_stroke(cr);
        // A small dark eye of Korvak's mark.
        ellipse(cr, cx, cy + 20 * s, 7 * s, 4 * s);
        setColour(cr, rgb(40, 10, 55));
        cairo_fill(cr);
        ellipse(cr, cx, cy + 20 * s, 2 * s, 3.5 * s);
        setColour(cr, rgb(255, 210, 60));
        cairo_fill(cr);
        break;
    }
    default:
        break;
    }
}

// Handles codes 7 to 10 and draws nothing for others. These pieces belong to no shape, so no shape
// code is taken.
void drawSpecial(cairo_t* cr, int special, double cx, double cy, double s) {
    auto circle = [=](cairo_t* k) { shapePath(k, 0, cx, cy, s); };
    switch (special) {
    case 7: { // multicolour: a rainbow orb
        shadow(cr, circle, 2 * s, 3 * s, 0.22);
        static const Rgb bands[] = {rgb(242, 98, 84),  rgb(250, 170, 50), rgb(250, 220, 60),
                                    rgb(70, 190, 110), rgb(60, 160, 236), rgb(146, 88, 214)};
        for (int i = 0; i < 6; ++i) {
            cairo_move_to(cr, cx, cy);
            // Six wedges of 60 degrees, clockwise from the top: the first spans -90 to -30
            // degrees. Because the path starts at the centre, the arc first draws the wedge's
            // straight side.
            cairo_arc(cr, cx, cy, 40 * s, (i * 60 - 90) * M_PI / 180, ((i + 1) * 60 - 90) * M_PI / 180);
            cairo_close_path(cr);
            setColour(cr, bands[i]);
            cairo_fill(cr);
        }
        // A white glint and a bluish dark rim laid over the finished wedges give the flat wheel
        // its roundness.
        cairo_pattern_t* g = cairo_pattern_create_radial(cx - 12 * s, cy - 14 * s, 2 * s, cx, cy, 40 * s);
        cairo_pattern_add_color_stop_rgba(g, 0, 1, 1, 1, 0.85);
        cairo_pattern_add_color_stop_rgba(g, 0.45, 1, 1, 1, 0.15);
        cairo_pattern_add_color_stop_rgba(g, 1, 0, 0, 0.2, 0.25);
        circle(cr);
        cairo_set_source(cr, g);
        cairo_fill(cr);
        cairo_pattern_destroy(g);
        highlightOn(cr, circle, 0.5);
        drawSparkle(cr, cx + 4 * s, cy + 3 * s, 16 * s, rgb(255, 255, 255));
        circle(cr);
        setColour(cr, rgb(70, 50, 110));
        cairo_set_line_width(cr, 3 * s);
        cairo_stroke(cr);
        break;
    }
    case 8: { // magic ball: a glowing violet orb with a star
        radialGlow(cr, cx, cy, 46 * s, rgb(220, 160, 255), 0.6);
        cairo_pattern_t* g = cairo_pattern_create_radial(cx - 12 * s, cy - 14 * s, 2 * s, cx, cy, 40 * s);
        cairo_pattern_add_color_stop_rgb(g, 0, 0.95, 0.85, 1);
        cairo_pattern_add_color_stop_rgb(g, 0.5, 0.6, 0.3, 0.9);
        cairo_pattern_add_color_stop_rgb(g, 1, 0.3, 0.1, 0.55);
        circle(cr);
        cairo_set_source(cr, g);
        cairo_fill(cr);
        cairo_pattern_destroy(g);
        // The star comes before the gloss, so that the highlight passes over it and it seems to
        // lie inside the ball.
        drawStar(cr, cx, cy + 2 * s, 20 * s, rgb(255, 220, 90));
        highlightOn(cr, circle, 0.55);
        circle(cr);
        setColour(cr, rgb(80, 30, 120));
        cairo_set_line_width(cr, 3 * s);
        cairo_stroke(cr);
        drawSparkle(cr, cx + 24 * s, cy - 22 * s, 9 * s, rgb(255, 255, 255));
        break;
    }
    case 9: { // rock: lumpy grey stone, clearly not a piece to chain
        std::mt19937 rng(9);
        auto lump = [&, cx, cy, s](cairo_t* k) {
            // Made afresh on each call, so the path is the same however often it is run. A
            // generator shared between calls would give the shadow, body and outline of one rock
            // different shapes.
            std::mt19937 r2(3);
            cairo_new_sub_path(k);
            for (int i = 0; i < 11; ++i) {
                double a = i * 2 * M_PI / 11;
                // The edge varies between 36 and 40 units, which keeps the rock about as large as
                // the round pieces.
                double r = (36 + std::uniform_real_distribution<double>(0, 4)(r2)) * s;
                if (i == 0)
                    cairo_move_to(k, cx + std::cos(a) * r, cy + std::sin(a) * r);
                else
                    cairo_line_to(k, cx + std::cos(a) * r, cy + std::sin(a) * r);
            }
            cairo_close_path(k);
        };
        candy(cr, lump, rgb(138, 140, 146), {3 * s, 0.22, 0.3, true});
        for (int i = 0; i < 6; ++i) {
            // The spots' centres stay within 22 units of the middle; with a half-width of at most
            // 7 they remain inside the lump.
            double a = rand01(rng) * 2 * M_PI, r = rand01(rng) * 22 * s;
            ellipse(cr, cx + std::cos(a) * r, cy + std::sin(a) * r, (3 + rand01(rng) * 4) * s,
                    (2 + rand01(rng) * 3) * s);
            setColour(cr, rgb(100, 102, 110, 0.7));
            cairo_fill(cr);
        }
        cairo_move_to(cr, cx - 18 * s, cy - 10 * s);
        cairo_line_to(cr, cx - 4 * s, cy - 2 * s);
        cairo_line_to(cr, cx + 2 * s, cy + 14 * s);
        cairo_move_to(cr, cx - 4 * s, cy - 2 * s);
        cairo_line_to(cr, cx + 16 * s, cy - 6 * s);
        strokeWith(cr, rgb(70, 72, 80), 2.2 * s);
        break;
    }
    case 10: { // treasure: a golden chest on the hexagon
        auto hex = [=](cairo_t* k) { shapePath(k, 6, cx, cy, s); };
        shadow(cr, hex, 2 * s, 3 * s, 0.22);
        // The chest stands on a body of shape 6 in a fixed blue-green, not in the hue that shape 6
        // has as an ordinary piece.
        pieceBody(cr, 6, cx, cy, s, rgb(30, 120, 140));
        Rgb wood = rgb(150, 90, 40), gold = colour("gold");
        auto box = [=](cairo_t* k) { roundedRect(k, cx - 24 * s, cy - 4 * s, 48 * s, 26 * s, 3 * s); };
        auto lid = [=](cairo_t* k) {
            cairo_new_sub_path(k);
            cairo_move_to(k, cx - 24 * s, cy - 2 * s);
            cairo_curve_to(k, cx - 24 * s, cy - 26 * s, cx + 24 * s, cy - 26 * s, cx + 24 * s, cy - 2 * s);
            cairo_close_path(k);
        };
        radialGlow(cr, cx, cy - 4 * s, 34 * s, rgb(255, 230, 120), 0.5);
        candy(cr, box, wood, {2 * s, 0.2, 0.2, false});
        candy(cr, lid, lighter(wood, 0.1), {2 * s, 0, 0.35, false});
        for (double bx : {-14.0, 14.0}) {
            // The straps are 6 wide and run from 19 units above the centre to 22 below it, which
            // is exactly the foot of the box (-4 + 26), so they bind the lid and the box together.
            cairo_rectangle(cr, cx + (bx - 3) * s, cy - 19 * s, 6 * s, 41 * s);
            setColour(cr, gold);
            cairo_fill(cr);
        }
        roundedRect(cr, cx - 5 * s, cy - 6 * s, 10 * s, 11 * s, 2 * s);
        setColour(cr, rgb(255, 224, 90));
        cairo_fill_preserve(cr);
        setColour(cr, rgb(140, 90, 20));
        cairo_set_line_width(cr, 1.2 * s);
        cairo_stroke(cr);
        drawSparkle(cr, cx + 18 * s, cy - 20 * s, 9 * s, rgb(255, 250, 200));
        drawSparkle(cr, cx - 20 * s, cy + 12 * s, 6 * s, rgb(255, 250, 200));
        break;
    }
    default:
        break;
    }
}

// ---- Icons -----------------------------------------------------------------------------------------------

void drawIcon(cairo_t* cr, const std::string& name, double cx, double cy, double size, Rgb ink) {
    // `size` must be above zero: a zero scale cannot be inverted, and cairo then puts the context
    // into an error state. A name that matches no branch draws nothing.
    double u = size / 100; // icons are drawn on a 100-unit square
    cairo_save(cr);
    cairo_translate(cr, cx, cy);
    cairo_scale(cr, u, u);
    cairo_new_path(cr);
    // Fills the path that a branch has built, first in a faint dark tone and then in `ink`, and
    // uses it up. A branch can therefore call it again for its next part; parts filled later cover
    // earlier ones.
    auto fill = [&] {
        cairo_save(cr);
        cairo_translate(cr, 2, 3);
        cairo_set_source_rgba(cr, 0, 0.05, 0.2, 0.25 * ink.a);
        cairo_fill_preserve(cr);
        cairo_restore(cr);
        setColour(cr, ink);
        cairo_fill(cr);
    };
    // The same for open paths, with round ends and corners. It takes the width in icon units, so
    // lines grow with the icon.
    auto line = [&](double w) {
        cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
        cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
        cairo_save(cr);
        cairo_translate(cr, 2, 3);
        cairo_set_source_rgba(cr, 0, 0.05, 0.2, 0.25 * ink.a);
        cairo_set_line_width(cr, w);
        cairo_stroke_preserve(cr);
        cairo_restore(cr);
        setColour(cr, ink);
        cairo_set_line_width(cr, w);
        cairo_stroke(cr);
    };
    if (name == "play" || name == "continue") {
        cairo_move_to(cr, -22, -34);
        cairo_line_to(cr, 36, 0);
        cairo_line_to(cr, -22, 34);
        cairo_close_path(cr);
        cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
        cairo_set_line_width(cr, 12);
        setColour(cr, ink);
        // Stroking the outline in the same ink as the fill widens the triangle by 6 units and
        // rounds its corners; the path is kept for the fill that follows.
        cairo_stroke_preserve(cr);
        fill();
    } else if (name == "back" || name == "next") {
        // "next" is the "back" arrow mirrored. The flip has to come before the path, because
        // points are transformed when they are added.
        if (name == "next") cairo_scale(cr, -1, 1);
        cairo_move_to(cr, -38, 0);
        cairo_line_to(cr, -6, -30);
        cairo_line_to(cr, -6, -13);
        cairo_line_to(cr, 34, -13);
        cairo_line_to(cr, 34, 13);
        cairo_line_to(cr, -6, 13);
        cairo_line_to(cr, -6, 30);
        cairo_close_path(cr);
        cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
        cairo_set_line_width(cr, 8);
        setColour(cr, ink);
        cairo_stroke_preserve(cr);
        fill();
    } else if (name == "settings") {
        // Eight teeth, an eighth of a turn apart. The save and restore cover the rotation but not
        // the path, so each tooth stays in it as placed and all are filled together.
        for (int i = 0; i < 8; ++i) {
            cairo_save(cr);
            cairo_rotate(cr, i * M_PI / 4);
            roundedRect(cr, -9, -42, 18, 22, 4);
            cairo_restore(cr);
        }
        cairo_new_sub_path(cr);
        cairo_arc(cr, 0, 0, 30, 0, 2 * M_PI);
        cairo_new_sub_path(cr);
        // The hub's hole: running against the outer circle cancels the winding there.
        cairo_arc_negative(cr, 0, 0, 12, 2 * M_PI, 0);
        cairo_set_fill_rule(cr, CAIRO_FILL_RULE_WINDING);
        fill();
    } else if (name == "shop") { // the laboratory: a round flask with bubbles
        cairo_move_to(cr, -10, -40);
        cairo_line_to(cr, 10, -40);
        cairo_line_to(cr, 10, -16);
        // The belly leaves out 0.7 radians at the top for the neck. It starts at about (10.3,
        // -16.2), practically the neck's lower corner (10, -16), so the outline joins without a
        // step.
        cairo_arc(cr, 0, 12, 30, -M_PI / 2 + 0.35, 3 * M_PI / 2 - 0.35);
        cairo_close_path(cr);
        fill();
        cairo_arc(cr, -6, 14, 6, 0, 2 * M_PI);
        cairo_new_sub_path(cr);
        cairo_arc(cr, 9, 4, 4, 0, 2 * M_PI);
        cairo_new_sub_path(cr);
        cairo_arc(cr, 5, 24, 3.5, 0, 2 * M_PI);
        cairo_set_source_rgba(cr, 0.3, 0.5, 0.9, 0.6);
        cairo_fill(cr);
        roundedRect(cr, -15, -46, 30, 9, 3);
        fill();
    } else if (name == "badge") { // a medal on a ribbon
        cairo_move_to(cr, -20, -44);
        cairo_line_to(cr, -4, -44);
        cairo_line_to(cr, 8, -12);
        cairo_line_to(cr, -8, -12);
        cairo_close_path(cr);
        cairo_move_to(cr, 20, -44);
        cairo_line_to(cr, 4, -44);
        cairo_line_to(cr, -8, -12);
        cairo_line_to(cr, 8, -12);
        cairo_close_path(cr);
        // The ribbon is filled on its own before the medal's disc, which then covers its lower
        // ends.
        fill();
        cairo_arc(cr, 0, 14, 28, 0, 2 * M_PI);
        fill();
        starPath(cr, 0, 15, 17, 8, 5);
        cairo_set_source_rgba(cr, 0.95, 0.7, 0.2, 1);
        cairo_fill(cr);
    } else if (name == "help") {
        cairo_set_font_face(cr, gameFont());
        cairo_set_font_size(cr, 110);
        cairo_text_extents_t e;
        cairo_text_extents(cr, "?", &e);
        // Centres the visible glyph rather than its advance box, by taking off the bearing and
        // half the size. With a bearing of 4 and a width of 40 it starts at -24, and the ink runs
        // from -20 to 20.
        cairo_move_to(cr, -e.x_bearing - e.width / 2, -e.y_bearing - e.height / 2);
        cairo_text_path(cr, "?");
        cairo_set_line_width(cr, 5);
        setColour(cr, ink);
        cairo_stroke_preserve(cr);
        fill();
    } else if (name == "home") {
        cairo_move_to(cr, -40, -2);
        cairo_line_to(cr, 0, -40);
        cairo_line_to(cr, 40, -2);
        cairo_line_to(cr, 30, -2);
        cairo_line_to(cr, 30, 36);
        cairo_line_to(cr, 8, 36);
        cairo_line_to(cr, 8, 12);
        cairo_line_to(cr, -8, 12);
        cairo_line_to(cr, -8, 36);
        cairo_line_to(cr, -30, 36);
        cairo_line_to(cr, -30, -2);
        cairo_close_path(cr);
        cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
        fill();
    } else if (name == "restart") {
        // The ring leaves a gap of a fifth of pi, 36 degrees, near the top. The arrowhead is
        // placed over the end that the arc starts from, on the right of that gap.
        cairo_arc(cr, 0, 2, 30, -M_PI * 0.35, M_PI * 1.45);
        line(13);
        cairo_move_to(cr, 14, -42);
        cairo_line_to(cr, 38, -22);
        cairo_line_to(cr, 10, -10);
        cairo_close_path(cr);
        cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
        cairo_set_line_width(cr, 6);
        setColour(cr, ink);
        cairo_stroke_preserve(cr);
        fill();
    } else if (name == "leave") { // an open door with an arrow going out
        roundedRect(cr, -34, -40, 40, 80, 5);
        line(8);
        cairo_move_to(cr, -6, -3);
        cairo_line_to(cr, 30, -3);
        line(11);
        cairo_move_to(cr, 20, -18);
        cairo_line_to(cr, 38, -3);
        cairo_line_to(cr, 20, 12);
        line(11);
    } else if (name == "check") {
        cairo_move_to(cr, -34, 0);
        cairo_line_to(cr, -10, 26);
        cairo_line_to(cr, 36, -28);
        line(17);
    } else if (name == "cross") {
        cairo_move_to(cr, -26, -26);
        cairo_line_to(cr, 26, 26);
        cairo_move_to(cr, 26, -26);
        cairo_line_to(cr, -26, 26);
        line(17);
    } else if (name == "plus") {
        cairo_move_to(cr, -30, 0);
        cairo_line_to(cr, 30, 0);
        cairo_move_to(cr, 0, -30);
        cairo_line_to(cr, 0, 30);
        line(17);
    } else if (name == "trash") {
        roundedRect(cr, -26, -22, 52, 60, 7);
        fill();
        roundedRect(cr, -34, -36, 68, 10, 4);
        roundedRect(cr, -10, -44, 20, 10, 3);
        fill();
        for (int i = -1; i <= 1; ++i) {
            cairo_move_to(cr, i * 13, -10);
            cairo_line_to(cr, i * 13, 28);
        }
        // The grooves keep their own red whatever the ink, as other inner details of the icons
        // keep their fixed colours.
        cairo_set_source_rgba(cr, 0.8, 0.2, 0.2, 0.8);
        cairo_set_line_width(cr, 5);
        cairo_stroke(cr);
    } else if (name == "music") {
        cairo_move_to(cr, -12, 22);
        cairo_line_to(cr, -12, -34);
        cairo_line_to(cr, 30, -42);
        cairo_line_to(cr, 30, 14);
        line(9);
        ellipse(cr, -22, 24, 14, 10);
        ellipse(cr, 20, 16, 14, 10);
        fill();
    } else if (name == "sound") {
        cairo_move_to(cr, -40, -12);
        cairo_line_to(cr, -22, -12);
        cairo_line_to(cr, 0, -32);
        cairo_line_to(cr, 0, 32);
        cairo_line_to(cr, -22, 12);
        cairo_line_to(cr, -40, 12);
        cairo_close_path(cr);
        fill();
        // The sound waves are arcs around one point, reaching about 52 degrees above and below the
        // axis, at radius 18 and then 33.
        cairo_arc(cr, 4, 0, 18, -0.9, 0.9);
        line(7);
        cairo_arc(cr, 4, 0, 33, -0.9, 0.9);
        line(7);
    } else if (name == "star") {
        starPath(cr, 0, 4, 44, 20, 5);
        cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
        fill();
    } else if (name == "video") {
        roundedRect(cr, -40, -28, 62, 56, 10);
        fill();
        cairo_move_to(cr, 26, -6);
        cairo_line_to(cr, 44, -20);
        cairo_line_to(cr, 44, 20);
        cairo_line_to(cr, 26, 6);
        cairo_close_path(cr);
        fill();
        cairo_move_to(cr, -18, -13);
        cairo_line_to(cr, 4, 0);
        cairo_line_to(cr, -18, 13);
        cairo_close_path(cr);
        cairo_set_source_rgba(cr, 0.9, 0.3, 0.55, 1);
        cairo_fill(cr);
    } else if (name == "grid") { // the level map: four shells in a grid
        // i % 2 is the column and i / 2 the row. The squares start at -36 and 4 and are 32 wide,
        // which leaves a gap of 8 and ends at 36, so the grid is centred.
        for (int i = 0; i < 4; ++i)
            roundedRect(cr, -36 + (i % 2) * 40, -36 + (i / 2) * 40, 32, 32, 9);
        fill();
    } else if (name == "pause") {
        roundedRect(cr, -28, -34, 20, 68, 6);
        roundedRect(cr, 8, -34, 20, 68, 6);
        fill();
    } else if (name == "lock") {
        // The arc goes from the left over the top to the right and continues into the right leg;
        // the left leg is a separate piece. Both legs end at 2, below the body's top at -4, so the
        // body hides their ends.
        cairo_arc(cr, 0, -12, 20, M_PI, 2 * M_PI);
        cairo_line_to(cr, 20, 2);
        cairo_move_to(cr, -20, 2);
        cairo_line_to(cr, -20, -12);
        line(10);
        roundedRect(cr, -32, -4, 64, 48, 10);
        fill();
        cairo_arc(cr, 0, 14, 7, 0, 2 * M_PI);
        cairo_rectangle(cr, -3, 14, 6, 14);
        cairo_set_source_rgba(cr, 0.3, 0.3, 0.4, 0.8);
        cairo_fill(cr);
    } else if (name == "fish") {
        drawFish(cr, 0, 0, 90, ink);
    } else if (name == "shell") {
        drawShell(cr, 0, 0, 80, ink);
    } else if (name == "heart") {
        heartPath(cr, 0, 0, 36);
        fill();
    } else if (name == "gift") {
        roundedRect(cr, -32, -10, 64, 46, 6);
        roundedRect(cr, -38, -24, 76, 16, 5);
        fill();
        cairo_rectangle(cr, -6, -24, 12, 60);
        // A pink ribbon on a white gift; on a tinted one (a grey medal not yet earned) a shade of its colour.
        const bool white = ink.r > 0.99 && ink.g > 0.99 && ink.b > 0.99;
        // The ribbon must differ from the box: any ink that is not white is mixed 45% toward grey.
        const Rgb ribbon = white ? rgb(230, 77, 128, 0.9) : mix(ink, rgb(90, 92, 100), 0.45);
        setColour(cr, ribbon);
        cairo_fill(cr);
        ellipse(cr, -12, -32, 12, 8);
        ellipse(cr, 12, -32, 12, 8);
        fill();
    } else if (name == "clock") {
        cairo_arc(cr, 0, 0, 38, 0, 2 * M_PI);
        line(9);
        cairo_move_to(cr, 0, -24);
        cairo_line_to(cr, 0, 0);
        cairo_line_to(cr, 18, 10);
        line(8);
    } else if (name == "hourglass") {
        cairo_move_to(cr, -26, -38);
        cairo_line_to(cr, 26, -38);
        cairo_line_to(cr, 4, 0);
        cairo_line_to(cr, 26, 38);
        cairo_line_to(cr, -26, 38);
        cairo_line_to(cr, -4, 0);
        cairo_close_path(cr);
        cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
        line(7);
        cairo_move_to(cr, -14, 30);
        cairo_line_to(cr, 14, 30);
        cairo_line_to(cr, 0, 12);
        cairo_close_path(cr);
        fill();
    } else if (name == "crown") {
        cairo_move_to(cr, -38, 24);
        cairo_line_to(cr, -40, -22);
        cairo_line_to(cr, -18, 0);
        cairo_line_to(cr, 0, -32);
        cairo_line_to(cr, 18, 0);
        cairo_line_to(cr, 40, -22);
        cairo_line_to(cr, 38, 24);
        cairo_close_path(cr);
        cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
        fill();
    } else if (name == "gem") {
        drawGem(cr, 0, 0, 80, ink);
    } else if (name == "skull") {
        ellipse(cr, 0, -6, 32, 30);
        roundedRect(cr, -18, 12, 36, 22, 6);
        fill();
        ellipse(cr, -12, -6, 8, 9);
        ellipse(cr, 12, -6, 8, 9);
        cairo_set_source_rgba(cr, 0.2, 0.1, 0.3, 0.9);
        cairo_fill(cr);
    }
    cairo_restore(cr);
}

// ---- The cast --------------------------------------------------------------------------------------------

namespace {

// The eye shared by the characters other than the girls, built up from white, iris, pupil, glints
// and lashes. `slit` narrows the pupil from 0.38 to 0.16 of the half-width and makes it taller,
// like a cat's.
void eye(cairo_t* cr, double x, double y, double rx, double ry, Rgb iris, bool slit) {
    ellipse(cr, x, y, rx, ry);
    cairo_set_source_rgb(cr, 1, 1, 1);
    cairo_fill_preserve(cr);
    setColour(cr, rgb(40, 30, 60));
    cairo_set_line_width(cr, rx * 0.16);
    cairo_stroke(cr);
    cairo_pattern_t* g = cairo_pattern_create_linear(0, y - ry, 0, y + ry);
    // Dark at the top and light at the bottom, as if the upper lid threw a shade on the iris.
    Rgb a = darker(iris, 0.35), b = lighter(iris, 0.3);
    cairo_pattern_add_color_stop_rgb(g, 0, a.r, a.g, a.b);
    cairo_pattern_add_color_stop_rgb(g, 1, b.r, b.g, b.b);
    ellipse(cr, x, y + ry * 0.1, rx * 0.78, ry * 0.8);
    cairo_set_source(cr, g);
    cairo_fill(cr);
    cairo_pattern_destroy(g);
    if (slit)
        ellipse(cr, x, y + ry * 0.1, rx * 0.16, ry * 0.6);
    else
        ellipse(cr, x, y + ry * 0.12, rx * 0.38, ry * 0.4);
    cairo_set_source_rgb(cr, 0.06, 0.04, 0.12);
    cairo_fill(cr);
    // A large glint on the upper left and a small one on the lower right, both drawn over the
    // pupil.
    cairo_arc(cr, x - rx * 0.3, y - ry * 0.28, rx * 0.26, 0, 2 * M_PI);
    cairo_set_source_rgb(cr, 1, 1, 1);
    cairo_fill(cr);
    cairo_arc(cr, x + rx * 0.3, y + ry * 0.3, rx * 0.12, 0, 2 * M_PI);
    cairo_fill(cr);
    // Lashes along the top.
    cairo_arc(cr, x, y + ry * 0.15, rx * 1.02, M_PI * 1.12, M_PI * 1.88);
    strokeWith(cr, rgb(40, 25, 50), rx * 0.3);
}

// `w` is half the mouth's width, and (x, y) is near the middle of the lips. "cheer" is an open
// filled mouth and "sad" bends upward in the middle; any other mood gives the plain closed smile.
void mouth(cairo_t* cr, double x, double y, double w, const std::string& mood) {
    cairo_new_path(cr);
    if (mood == "cheer") {
        cairo_move_to(cr, x - w, y - w * 0.15);
        cairo_curve_to(cr, x - w * 0.6, y + w * 0.9, x + w * 0.6, y + w * 0.9, x + w, y - w * 0.15);
        cairo_close_path(cr);
        setColour(cr, rgb(190, 60, 90));
        cairo_fill_preserve(cr);
        strokeWith(cr, rgb(120, 40, 60), w * 0.16);
    } else if (mood == "sad") {
        cairo_move_to(cr, x - w * 0.7, y + w * 0.3);
        cairo_curve_to(cr, x - w * 0.3, y - w * 0.2, x + w * 0.3, y - w * 0.2, x + w * 0.7, y + w * 0.3);
        strokeWith(cr, rgb(150, 60, 80), w * 0.2);
    } else {
        cairo_move_to(cr, x - w * 0.8, y - w * 0.05);
        cairo_curve_to(cr, x - w * 0.4, y + w * 0.55, x + w * 0.4, y + w * 0.55, x + w * 0.8, y - w * 0.05);
        strokeWith(cr, rgb(170, 60, 90), w * 0.2);
    }
}

// Hair behind the head, in one of six styles.
void hairBack(cairo_t* cr, int style, Rgb hair) {
    // All outlines are in the coordinates of the 100 x 140 board that drawPerson sets up, centred
    // on x = 50. Styles 0 to 5 have their own outline, and any other number gets the short bob.
    auto path = [style](cairo_t* k) {
        cairo_new_sub_path(k);
        switch (style) {
        case 0: // long and straight
            cairo_move_to(k, 50, 14);
            cairo_curve_to(k, 12, 14, 14, 60, 14, 112);
            cairo_line_to(k, 86, 112);
            cairo_curve_to(k, 86, 60, 88, 14, 50, 14);
            break;
        case 1: // wavy, wide
            cairo_move_to(k, 50, 14);
            cairo_curve_to(k, 6, 12, 0, 70, 10, 84);
            cairo_curve_to(k, 2, 96, 16, 106, 12, 116);
            cairo_line_to(k, 88, 116);
            cairo_curve_to(k, 84, 106, 98, 96, 90, 84);
            cairo_curve_to(k, 100, 70, 94, 12, 50, 14);
            break;
        case 2: // a bob with two buns
            cairo_move_to(k, 50, 16);
            cairo_curve_to(k, 16, 16, 16, 60, 20, 82);
            cairo_line_to(k, 80, 82);
            cairo_curve_to(k, 84, 60, 84, 16, 50, 16);
            cairo_new_sub_path(k);
            // Without a new sub-path, the arc would be joined to the hair by a straight line.
            cairo_arc(k, 22, 22, 13, 0, 2 * M_PI);
            cairo_new_sub_path(k);
            cairo_arc(k, 78, 22, 13, 0, 2 * M_PI);
            break;
        case 3: // a high ponytail sweeping to the side
            cairo_move_to(k, 50, 16);
            cairo_curve_to(k, 18, 16, 18, 56, 22, 76);
            cairo_line_to(k, 78, 76);
            cairo_curve_to(k, 82, 56, 82, 16, 50, 16);
            cairo_new_sub_path(k);
            cairo_move_to(k, 62, 14);
            cairo_curve_to(k, 96, 4, 104, 50, 92, 96);
            cairo_curve_to(k, 88, 70, 84, 40, 66, 26);
            cairo_close_path(k);
            break;
        case 4: // curly cloud
            // Nine circles follow the head from the left over the top to the right, an eighth of
            // pi apart; the four below fill the sides down to the jaw.
            for (int i = 0; i < 9; ++i) {
                double a = M_PI + i * M_PI / 8;
                cairo_new_sub_path(k);
                cairo_arc(k, 50 + std::cos(a) * 32, 50 + std::sin(a) * 34 * 0.95, 14, 0, 2 * M_PI);
            }
            for (double y : {70.0, 88.0}) {
                cairo_new_sub_path(k);
                cairo_arc(k, 18, y, 12, 0, 2 * M_PI);
                cairo_new_sub_path(k);
                cairo_arc(k, 82, y, 12, 0, 2 * M_PI);
            }
            break;
        case 5: // one braid over the shoulder
            cairo_move_to(k, 50, 16);
            cairo_curve_to(k, 18, 16, 18, 56, 22, 74);
            cairo_line_to(k, 78, 74);
            cairo_curve_to(k, 82, 56, 82, 16, 50, 16);
            for (int j = 0; j < 5; ++j) {
                cairo_new_sub_path(k);
                // Five beads, each 10 lower and 2.5 further left than the last, shrinking from
                // radius 8 to 5.2, so the braid tapers to its end at (66, 116).
                cairo_arc(k, 76 - j * 2.5, 76 + j * 10, 8 - j * 0.7, 0, 2 * M_PI);
            }
            break;
        default: // a short round bob
            cairo_move_to(k, 50, 15);
            cairo_curve_to(k, 14, 15, 12, 58, 18, 76);
            cairo_curve_to(k, 30, 82, 70, 82, 82, 76);
            cairo_curve_to(k, 88, 58, 86, 15, 50, 15);
            break;
        }
        cairo_close_path(k);
    };
    cairo_set_fill_rule(cr, CAIRO_FILL_RULE_WINDING);
    candy(cr, path, hair, {2.2, 0.2, 0.35, false});
}

// The hairline from temple to temple over the crown is common to all styles; just the lower edge
// differs. It is drawn after the head and the eyes, so the fringe lies over both.
void hairFront(cairo_t* cr, int style, Rgb hair) {
    auto path = [style](cairo_t* k) {
        cairo_new_sub_path(k);
        cairo_move_to(k, 22, 56);
        cairo_curve_to(k, 18, 26, 36, 17, 50, 17);
        cairo_curve_to(k, 66, 17, 82, 26, 78, 56);
        // Even styles get the sweep and odd ones the locks, so any style number has a fringe to go
        // with its back hair.
        if (style % 2 == 0) { // a side sweep
            cairo_curve_to(k, 72, 44, 64, 36, 56, 34);
            cairo_curve_to(k, 48, 42, 34, 44, 22, 56);
        } else { // a fringe of three locks
            cairo_curve_to(k, 72, 42, 68, 38, 64, 36);
            cairo_curve_to(k, 60, 44, 54, 44, 50, 38);
            cairo_curve_to(k, 46, 44, 40, 44, 36, 36);
            cairo_curve_to(k, 32, 40, 26, 46, 22, 56);
        }
        cairo_close_path(k);
    };
    candy(cr, path, hair, {2.2, 0, 0.55, false});
}

// What makes each girl herself (docs/cast.md).
void accessory(cairo_t* cr, const Person& p) {
    // The name picks one of the ornaments below; an unknown or empty name adds nothing. Positions
    // are fixed on the board, so they suit the common head at (50, 52).
    const std::string& a = p.accessory;
    if (a == "pearl") {
        cairo_arc(cr, 73, 30, 4.5, 0, 2 * M_PI);
        cairo_pattern_t* g = cairo_pattern_create_radial(72, 29, 0.5, 73, 30, 4.5);
        cairo_pattern_add_color_stop_rgb(g, 0, 1, 1, 1);
        cairo_pattern_add_color_stop_rgb(g, 1, 0.85, 0.82, 0.9);
        cairo_set_source(cr, g);
        cairo_fill(cr);
        cairo_pattern_destroy(g);
    } else if (a == "bracelet") {
        // This one is a small coral sprig on the right of the hair. The seed is fixed, so that it
        // has the same branches in each picture.
        std::mt19937 rng(2);
        drawCoral(cr, 72, 34, 18, rgb(255, 110, 100), rng);
    } else if (a == "anemone") {
        for (int i = 0; i < 8; ++i) {
            double ang = i * M_PI / 4;
            // Eight petals in a ring of radius 5 around (25, 44), in alternating pinks; the yellow
            // centre is drawn last and covers where they meet.
            ellipse(cr, 25 + std::cos(ang) * 5, 44 + std::sin(ang) * 5, 3.2, 3.2);
            setColour(cr, i % 2 ? rgb(250, 120, 200) : rgb(255, 170, 230));
            cairo_fill(cr);
        }
        cairo_arc(cr, 25, 44, 2.8, 0, 2 * M_PI);
        setColour(cr, rgb(255, 230, 120));
        cairo_fill(cr);
    } else if (a == "glasses") {
        // The lenses are centred on x = 39 and 61 at y = 57, the default eye positions of FaceLook
        // (50 - 11 and 50 + 11). Moving the eyes means moving the glasses too.
        for (double x : {39.0, 61.0}) {
            cairo_arc(cr, x, 57, 10.5, 0, 2 * M_PI);
            cairo_set_source_rgba(cr, 1, 1, 1, 0.12);
            cairo_fill_preserve(cr);
            strokeWith(cr, rgb(150, 90, 40), 1.8);
        }
        cairo_move_to(cr, 48.5, 55);
        cairo_curve_to(cr, 49.5, 53, 50.5, 53, 51.5, 55);
        strokeWith(cr, rgb(150, 90, 40), 1.6);
    } else if (a == "necklace") {
        drawShell(cr, 50, 104, 9, rgb(255, 210, 230));
    } else if (a == "kelp") {
        for (int side : {-1, 1}) {
            cairo_move_to(cr, 50 + side * 22, 40);
            cairo_curve_to(cr, 50 + side * 34, 60, 50 + side * 24, 80, 50 + side * 32, 100);
            strokeWith(cr, rgb(40, 120, 70), 3.2);
        }
    }
}

// What sets each girl's face apart (docs/cast.md): eyes, brows, mouth, blush.
struct FaceLook {
    // Half-width and half-height of an eye in board units, the height of both eyes, and the
    // distance of each from the middle line x = 50. The defaults make up the plain face; faceOf
    // changes just what differs.
    double eyeRx = 7.2, eyeRy = 8.6, eyeY = 57, eyeDx = 11;
    double tilt = 0;                                                  // degrees the outer corners rise
    double lid = 0;                                                   // share of the eye the upper lid covers
    double gazeY = 0;                                                 // the irises look down (positive) or up
    double browY = 44, browTilt = 0, browArch = 2.5, browWidth = 1.6; // browTilt > 0 lifts the inner ends
    // The unit of all mouth shapes: they are drawn as multiples of it to each side, so this is
    // roughly half the mouth's width.
    double mouthW = 6;
    // Used when no stronger mood decides the mouth. A word that girlFace does not test for gives
    // the same small curve as "soft" and "tiny".
    std::string smile = "open";        // open, grin, soft, smirk, tiny, calm
    std::string worriedMouth = "wavy"; // wavy, o (a small open mouth)
    // Works twice, as the strength of the cheeks' colour and as an addition to their size.
    double blush = 0.45;
    bool freckles = false, longLashes = false;
};

// Numbers 1 to 6 have a look of their own, and any other number keeps the defaults. Fields that a
// case does not set also stay at their defaults.
FaceLook faceOf(int face) {
    FaceLook f;
    switch (face) {
    case 1: // Perla: cheerful and curious, big round eyes, high brows, freckles
        f.eyeRx = 7.8, f.eyeRy = 9.4, f.browY = 42.5, f.browArch = 3.5, f.freckles = true, f.smile = "open";
        break;
    case 2: // Corallina: bold, eyes lifted at the corners, thick straight brows, a wide grin
        // The negative browTilt lowers the inner ends: they sit at 44 + 1.6 = 45.6 and the outer
        // ones at 44.5, which gives the bold look.
        f.eyeRx = 7.6, f.eyeRy = 7.8, f.tilt = 9, f.browTilt = -1.6, f.browArch = 0.8, f.browWidth = 2.6;
        f.mouthW = 7.5, f.smile = "grin", f.blush = 0.35;
        break;
    case 3: // Lilla: dreamy, half-lidded eyes with long lashes, thin brows, a soft smile
        f.eyeRx = 7.4, f.eyeRy = 8.4, f.lid = 0.26, f.gazeY = -1.2, f.browY = 42, f.browArch = 3.2;
        f.browWidth = 1.1, f.longLashes = true, f.mouthW = 4.8, f.smile = "soft", f.worriedMouth = "o";
        break;
    case 4: // Ambra: clever, smaller eyes behind her glasses, level brows, a knowing smirk
        f.eyeRx = 6.2, f.eyeRy = 7.2, f.browY = 43, f.browArch = 1, f.browWidth = 2, f.smile = "smirk";
        f.blush = 0.25;
        break;
    case 5: // Rosalba: shy, eyes cast down, brows raised in the middle, a tiny mouth, a strong blush
        f.eyeRx = 7, f.eyeRy = 8.6, f.gazeY = 1.8, f.browTilt = 1.3, f.browArch = 2, f.mouthW = 4.2;
        f.smile = "tiny", f.blush = 0.75, f.longLashes = true;
        break;
    case 6: // Smeralda: calm and the eldest, almond eyes, low level brows, a closed calm smile
        f.eyeRx = 7.6, f.eyeRy = 6.6, f.tilt = 5, f.lid = 0.12, f.browY = 45, f.browArch = 1.4;
        f.browWidth = 1.9, f.mouthW = 5.6, f.smile = "calm", f.blush = 0.25;
        break;
    default:
        break;
    }
    return f;
}

// One eye of a girl at (x, y); outer is -1 for the eye on the left, +1 on the right.
void girlEye(cairo_t* cr, const FaceLook& f, const Person& p, double x, double y, double rx, double ry,
             int outer) {
    const Rgb ink = rgb(40, 25, 50);
    cairo_save(cr);
    cairo_translate(cr, x, y);
    // A positive tilt raises the outer corner on both sides: the right eye turns counter-clockwise
    // and the left one clockwise, hence the sign from `outer`. All that follows is drawn around
    // the eye's centre in this turned frame.
    cairo_rotate(cr, -outer * f.tilt * M_PI / 180);
    // A blink replaces the whole eye whatever the mood. It returns early, so it has to undo the
    // outer save itself.
    if (p.blink) {
        // Closed: the lashes in a gentle downward curve.
        cairo_new_path(cr);
        cairo_move_to(cr, -rx, -ry * 0.05);
        cairo_curve_to(cr, -rx * 0.5, ry * 0.55, rx * 0.5, ry * 0.55, rx, -ry * 0.05);
        strokeWith(cr, ink, rx * 0.3);
        cairo_move_to(cr, outer * rx, -ry * 0.05);
        cairo_line_to(cr, outer * rx * 1.3, -ry * 0.3);
        strokeWith(cr, ink, rx * 0.2);
        cairo_restore(cr);
        return;
    }
    const bool glad = p.mood == "cheer", surprised = p.mood == "surprised";
    // The lids: the upper one by nature, the lower one lifted by a glad smile. The eye is cut where they
    // close over it, so the face itself shows there. Surprise and worry open the eyes wide: a lid drawn level
    // across a worried eye would read as a frown.
    const double lid = surprised || p.mood == "worried" ? 0 : f.lid, low = glad ? 0.3 : 0;
    // The heights where the lids cut the eye, measured from its centre. With ry = 8.4, a lid of
    // 0.26 gives a top of -8.4 + 4.37 = -4.03, and a glad smile a bottom of 8.4 - 5.04 = 3.36. A
    // lid of 0 leaves the top at the ellipse's edge.
    const double top = -ry + 2 * ry * lid, bottom = ry - 2 * ry * low, bulge = ry * 0.45;
    cairo_save(cr);
    cairo_new_path(cr);
    cairo_move_to(cr, -rx - 3, top);
    cairo_line_to(cr, rx + 3, top);
    if (low > 0) {
        cairo_line_to(cr, rx + 2, bottom + 2);
        // The lower edge bows upward in the middle, as a cheek pushes the lid up. Without a smile,
        // the clip passes 3 units outside the eye and cuts nothing there.
        cairo_curve_to(cr, rx * 0.4, bottom - bulge, -rx * 0.4, bottom - bulge, -rx - 2, bottom + 2);
    } else {
        cairo_line_to(cr, rx + 3, ry + 3);
        cairo_line_to(cr, -rx - 3, ry + 3);
    }
    cairo_close_path(cr);
    cairo_clip(cr);
    ellipse(cr, 0, 0, rx, ry);
    cairo_set_source_rgb(cr, 1, 1, 1);
    cairo_fill_preserve(cr);
    // A second clip, to the eyeball itself, keeps the iris from spilling over the white when the
    // gaze is shifted. It lies inside the lid clip, so both apply.
    cairo_save(cr);
    cairo_clip_preserve(cr);
    cairo_new_path(cr);
    // The iris follows gazeY. In surprise it shrinks from 0.78 to 0.66 of the eye's half-width, so
    // that white shows all around it.
    const double iy = ry * 0.1 + f.gazeY, irx = rx * (surprised ? 0.66 : 0.78),
                 iry = ry * (surprised ? 0.66 : 0.8);
    cairo_pattern_t* g = cairo_pattern_create_linear(0, iy - iry, 0, iy + iry);
    Rgb a = darker(p.eyes, 0.35), b = lighter(p.eyes, 0.3);
    cairo_pattern_add_color_stop_rgb(g, 0, a.r, a.g, a.b);
    cairo_pattern_add_color_stop_rgb(g, 1, b.r, b.g, b.b);
    ellipse(cr, 0, iy, irx, iry);
    cairo_set_source(cr, g);
    cairo_fill(cr);
    cairo_pattern_destroy(g);
    ellipse(cr, 0, iy + ry * 0.02, irx * (surprised ? 0.35 : 0.5), iry * 0.5);
    cairo_set_source_rgb(cr, 0.06, 0.04, 0.12);
    cairo_fill(cr);
    // The glints are placed from the iris's height, not the eye's, so they travel with the gaze.
    cairo_arc(cr, -rx * 0.3, iy - ry * 0.38, rx * 0.26, 0, 2 * M_PI);
    cairo_set_source_rgb(cr, 1, 1, 1);
    cairo_fill(cr);
    cairo_arc(cr, rx * 0.28, iy + ry * 0.22, rx * 0.12, 0, 2 * M_PI);
    cairo_fill(cr);
    // Ends the eyeball clip, which would otherwise cut away the outer half of the outline; the lid
    // clip still holds, so no outline is drawn across a lid.
    cairo_restore(cr);
    ellipse(cr, 0, 0, rx, ry);
    strokeWith(cr, withAlpha(ink, 0.7), rx * 0.12);
    cairo_restore(cr);
    if (low > 0) {
        cairo_new_path(cr);
        cairo_move_to(cr, -rx * 0.95, bottom + 1);
        // The same curve as the clip's lower edge, slightly shorter, so the line sits on the cut.
        cairo_curve_to(cr, -rx * 0.4, bottom - bulge, rx * 0.4, bottom - bulge, rx * 0.95, bottom + 1);
        strokeWith(cr, withAlpha(ink, 0.6), rx * 0.14);
    }
    cairo_new_path(cr);
    if (lid > 0) {
        // The half-width of the ellipse at the lid's height, so that the lash line ends where the
        // lid meets the eye. A lid of 0.26 gives top / ry = -0.48 and 0.877 of rx, about 6.5 for
        // rx = 7.4. The max keeps rounding from putting a negative number under the root.
        double half = rx * std::sqrt(std::max(0.0, 1 - (top / ry) * (top / ry)));
        cairo_move_to(cr, -half - 1, top + 0.5);
        cairo_curve_to(cr, -half * 0.4, top - ry * 0.12, half * 0.4, top - ry * 0.12, half + 1, top + 0.5);
    } else {
        cairo_arc(cr, 0, ry * 0.15, rx * 1.02, M_PI * 1.12, M_PI * 1.88);
    }
    strokeWith(cr, ink, rx * 0.3);
    // A flick of lashes at the outer corner, two for the girls with long lashes.
    for (int k = 0; k < (f.longLashes ? 2 : 1); ++k) {
        // The flick starts at the lid when there is one, otherwise halfway up the eye; the second
        // lash is 2.6 units lower and slightly flatter.
        double ly = (lid > 0 ? top + 1 : -ry * 0.5) + k * 2.6;
        cairo_move_to(cr, outer * rx * 0.92, ly);
        cairo_line_to(cr, outer * rx * 1.35, ly - 2.6 + k * 0.6);
        strokeWith(cr, ink, rx * 0.16);
    }
    cairo_restore(cr);
}

// The face of a girl: blush, freckles, eyes, nose and mouth under the fringe (brows false), the brows over
// it.
void girlFace(cairo_t* cr, const Person& p, bool brows) {
    // drawGirl runs this twice, before and after the fringe, and `brows` selects the half to draw.
    // Both passes derive the look from the same Person, so they agree.
    const FaceLook f = faceOf(p.face);
    const std::string& mood = p.mood;
    // Here "sad" counts as worried for the brows' tilt and the drop; the softer arch below is kept
    // for "worried" itself.
    const bool glad = mood == "cheer", worried = mood == "worried" || mood == "sad",
               surprised = mood == "surprised";
    if (brows) {
        const double lift = surprised ? 4.2 : glad ? 1.4 : worried ? 0.6 : 0;
        const double tilt = worried ? f.browTilt + 3.2 : f.browTilt;
        // Worried brows slope down from the raised inner ends: a high arch would hide the slope, and thin
        // brows would lose it under the fringe.
        const bool sloped = mood == "worried";
        const double arch = sloped ? std::min(f.browArch, 1.2) : f.browArch;
        const double width = sloped ? std::max(f.browWidth, 1.5) : f.browWidth;
        for (int side : {-1, 1}) {
            const double inner = 50 + side * 5, outerX = 50 + side * 17;
            // A larger tilt lifts the inner end and leaves the outer one. Face 5 when worried has
            // a tilt of 1.3 + 3.2 = 4.5 and a lift of 0.6: the inner end is at 44 - 0.6 - 4.5 =
            // 38.9 and the outer at 43.9.
            const double yi = f.browY - lift - tilt, yo = f.browY - lift + 0.5;
            cairo_new_path(cr);
            cairo_move_to(cr, inner, yi);
            cairo_curve_to(cr, inner + side * 4, yi - arch, outerX - side * 4, yo - arch, outerX, yo);
            strokeWith(cr, darker(p.hair, 0.45), width);
        }
        if (worried) {
            // A drop of worry at the temple.
            cairo_new_path(cr);
            cairo_move_to(cr, 74, 40);
            cairo_curve_to(cr, 71, 45, 71, 48, 74, 48);
            cairo_curve_to(cr, 77, 48, 77, 45, 74, 40);
            cairo_set_source_rgba(cr, 0.7, 0.88, 1, 0.95);
            cairo_fill_preserve(cr);
            strokeWith(cr, rgb(70, 140, 200), 0.9);
        }
        // The brow pass ends here; drawing the eyes and mouth again would put them over the
        // fringe.
        return;
    }
    for (double x : {33.0, 67.0}) {
        ellipse(cr, x, 66, 5.5 + f.blush * 2, 3.2 + f.blush);
        // A smile adds to the blush, but it is capped so that skin shows through: 0.75 + 0.15
        // would be 0.9 and becomes 0.85.
        cairo_set_source_rgba(cr, 1, 0.45, 0.55, std::min(0.85, f.blush + (glad ? 0.15 : 0)));
        cairo_fill(cr);
    }
    if (f.freckles) {
        // Perla's freckles: a scatter over both cheeks and across the nose.
        static const std::pair<double, double> dots[] = {{29, 63},   {32.5, 65.5}, {35.5, 62.5}, {31, 68},
                                                         {71, 63},   {67.5, 65.5}, {64.5, 62.5}, {69, 68},
                                                         {46.5, 62}, {53.5, 62}};
        for (auto [x, y] : dots) {
            cairo_arc(cr, x, y, 1.15, 0, 2 * M_PI);
            cairo_set_source_rgba(cr, 0.72, 0.42, 0.3, 0.8);
            cairo_fill(cr);
        }
    }
    // Surprise enlarges the whole eye, a little more in height than in width, on top of the
    // smaller iris in girlEye.
    const double grow = surprised ? 1.14 : 1, squash = surprised ? 1.16 : 1;
    girlEye(cr, f, p, 50 - f.eyeDx, f.eyeY, f.eyeRx * grow, f.eyeRy * squash, -1);
    girlEye(cr, f, p, 50 + f.eyeDx, f.eyeY, f.eyeRx * grow, f.eyeRy * squash, 1);
    cairo_new_path(cr);
    cairo_move_to(cr, 49, 65);
    cairo_line_to(cr, 51, 66);
    strokeWith(cr, rgb(210, 150, 140), 1.4);
    const double w = f.mouthW, x = 50, y = 72;
    cairo_new_path(cr);
    // The order of these tests matters: moods come before the resting smiles, and the small round
    // mouth is tested ahead of the wavy one, which would otherwise take all worried faces.
    if (mood == "worried" && f.worriedMouth == "o") {
        ellipse(cr, x, y + w * 0.2, w * 0.34, w * 0.42);
        setColour(cr, rgb(170, 50, 80));
        cairo_fill_preserve(cr);
        strokeWith(cr, rgb(120, 40, 60), 0.9);
    } else if (glad || mood == "sad" || (f.smile == "open" && !worried)) {
        mouth(cr, x, y, w, mood);
        // The teeth are laid over the open mouth just drawn, near its upper edge.
        if (glad && f.smile == "grin") {
            // Corallina's grin shows her teeth.
            cairo_rectangle(cr, x - w * 0.8, y - w * 0.1, w * 1.6, w * 0.28);
            cairo_set_source_rgb(cr, 1, 1, 1);
            cairo_fill(cr);
        }
    } else if (worried) {
        cairo_move_to(cr, x - w * 0.75, y + w * 0.25);
        // The two control points lie on opposite sides of the line, one above and one below, which
        // makes the mouth waver.
        cairo_curve_to(cr, x - w * 0.35, y - w * 0.2, x + w * 0.1, y + w * 0.45, x + w * 0.75, y + w * 0.05);
        strokeWith(cr, rgb(150, 60, 80), 1.4);
    } else if (surprised) {
        ellipse(cr, x, y + w * 0.25, w * 0.42, w * 0.6);
        setColour(cr, rgb(170, 50, 80));
        cairo_fill_preserve(cr);
        strokeWith(cr, rgb(120, 40, 60), 1);
        ellipse(cr, x, y + w * 0.55, w * 0.24, w * 0.2);
        setColour(cr, rgb(240, 120, 140));
        cairo_fill(cr);
    } else if (f.smile == "grin") {
        cairo_move_to(cr, x - w, y - w * 0.1);
        cairo_curve_to(cr, x - w * 0.5, y + w * 0.75, x + w * 0.5, y + w * 0.75, x + w, y - w * 0.1);
        cairo_close_path(cr);
        setColour(cr, rgb(190, 60, 90));
        cairo_fill_preserve(cr);
        strokeWith(cr, rgb(120, 40, 60), 1);
        // A strip of teeth under the upper lip, drawn after the filled mouth and narrower than it:
        // 0.75 of the half-width.
        cairo_rectangle(cr, x - w * 0.75, y - w * 0.04, w * 1.5, w * 0.25);
        cairo_set_source_rgb(cr, 1, 1, 1);
        cairo_fill(cr);
    } else if (f.smile == "smirk") {
        cairo_move_to(cr, x - w * 0.7, y + w * 0.05);
        cairo_curve_to(cr, x - w * 0.2, y + w * 0.45, x + w * 0.5, y + w * 0.35, x + w * 0.85, y - w * 0.25);
        strokeWith(cr, rgb(170, 60, 90), 1.3);
    } else if (f.smile == "calm") {
        cairo_move_to(cr, x - w * 0.8, y);
        cairo_curve_to(cr, x - w * 0.3, y + w * 0.35, x + w * 0.3, y + w * 0.35, x + w * 0.8, y);
        strokeWith(cr, rgb(170, 60, 90), 1.2);
    } else { // soft, tiny
        cairo_move_to(cr, x - w * 0.7, y - w * 0.05);
        cairo_curve_to(cr, x - w * 0.35, y + w * 0.5, x + w * 0.35, y + w * 0.5, x + w * 0.7, y - w * 0.05);
        strokeWith(cr, rgb(170, 60, 90), 1.2);
    }
}

void drawGirl(cairo_t* cr, const Person& p) {
    // This state adds the glow behind the figure here, and later golden pearls, a stronger shine
    // on the hair and the crown.
    if (p.tidora) {
        // The glow and its rays fade out before the edge of the board, so no picture cuts them off.
        radialGlow(cr, 50, 60, 49, rgb(255, 240, 170), 0.85);
        cairo_pattern_t* fade = cairo_pattern_create_radial(50, 60, 10, 50, 60, 50);
        cairo_pattern_add_color_stop_rgba(fade, 0, 1, 0.95, 0.7, 0.3);
        cairo_pattern_add_color_stop_rgba(fade, 1, 1, 0.95, 0.7, 0);
        for (int i = 0; i < 12; ++i) {
            double a = i * M_PI / 6;
            cairo_move_to(cr, 50, 60);
            // Twelve rays, 30 degrees apart and 0.16 radians wide. All are collected in one path
            // and filled once with the fading pattern. The radius of 50 around x = 50 just reaches
            // the sides of the board.
            cairo_arc(cr, 50, 60, 50, a - 0.08, a + 0.08);
            cairo_close_path(cr);
        }
        cairo_set_source(cr, fade);
        cairo_fill(cr);
        cairo_pattern_destroy(fade);
    }
    // The figure is layered from here: back hair, body and top, neck and pearls, fins, head, eyes
    // and mouth, fringe, brows, shine, crown, ornament. Moving a step changes what hides what.
    hairBack(cr, p.hairStyle, p.hair);
    // Shoulders and a shell top.
    auto body = [](cairo_t* k) {
        cairo_new_sub_path(k);
        cairo_move_to(k, 4, 140);
        cairo_curve_to(k, 4, 110, 18, 100, 36, 98);
        cairo_line_to(k, 64, 98);
        cairo_curve_to(k, 82, 100, 96, 110, 96, 140);
        cairo_close_path(k);
    };
    candy(cr, body, p.skin, {2.2, 0, 0.25, false});
    auto top = [](cairo_t* k) {
        cairo_new_sub_path(k);
        cairo_move_to(k, 14, 140);
        cairo_curve_to(k, 16, 122, 24, 114, 36, 114);
        cairo_curve_to(k, 44, 122, 56, 122, 64, 114);
        cairo_curve_to(k, 76, 114, 84, 122, 86, 140);
        cairo_close_path(k);
    };
    candy(cr, top, p.outfit, {2.2, 0, 0.45, false});
    drawShell(cr, 38, 122, 16, lighter(p.outfit, 0.35), -10);
    drawShell(cr, 62, 122, 16, lighter(p.outfit, 0.35), 10);
    // Neck and a string of pearls.
    auto neck = [](cairo_t* k) { roundedRect(k, 42, 78, 16, 24, 5); };
    // No outline, highlight or shadow, so the neck runs into the shoulders without a seam. It is a
    // little darker than the face, and the head covers its upper end.
    candy(cr, neck, darker(p.skin, 0.06), {0, 0, 0, false});
    for (int i = 0; i < 9; ++i) {
        // Nine pearls from 27 to 153 degrees. With y pointing down this is the lower part of an
        // ellipse, so the string hangs: the middle pearl is the lowest, at 94 + 9 = 103.
        double a = M_PI * (0.15 + 0.7 * i / 8.0);
        cairo_arc(cr, 50 + std::cos(a) * 15, 94 + std::sin(a) * 9, 2.2, 0, 2 * M_PI);
        setColour(cr, p.tidora ? rgb(255, 225, 120) : rgb(255, 250, 245));
        cairo_fill_preserve(cr);
        setColour(cr, rgb(160, 140, 150));
        cairo_set_line_width(cr, 0.5);
        cairo_stroke(cr);
    }
    // Fins for ears.
    for (int side : {-1, 1}) {
        cairo_new_path(cr);
        cairo_move_to(cr, 50 + side * 24, 56);
        // `side` mirrors the fin about x = 50. Its root is 24 units out, inside the head's
        // half-width of 26, so the head drawn next covers the join.
        cairo_curve_to(cr, 50 + side * 36, 46, 50 + side * 38, 52, 50 + side * 35, 68);
        cairo_curve_to(cr, 50 + side * 30, 64, 50 + side * 26, 66, 50 + side * 24, 64);
        cairo_close_path(cr);
        setColour(cr, lighter(p.outfit, 0.2));
        cairo_fill_preserve(cr);
        strokeWith(cr, darker(p.outfit, 0.35), 1.4);
    }
    auto head = [](cairo_t* k) { ellipse(k, 50, 52, 26, 29); };
    candy(cr, head, p.skin, {2.2, 0.15, 0.3, true});
    girlFace(cr, p, false);
    hairFront(cr, p.hairStyle, p.hair);
    girlFace(cr, p, true); // the brows show through the fringe, as they carry the mood
    // A band of shine across the top of the hair, lit from the top left.
    cairo_new_path(cr);
    // Two strokes on one circle with a small gap between them, the second much shorter, read as a
    // broken gleam.
    cairo_arc(cr, 50, 46, 25, M_PI * 1.12, M_PI * 1.42);
    strokeWith(cr, rgb(255, 255, 255, p.tidora ? 0.75 : 0.55), 2.6);
    cairo_new_path(cr);
    cairo_arc(cr, 50, 46, 25, M_PI * 1.47, M_PI * 1.55);
    strokeWith(cr, rgb(255, 255, 255, p.tidora ? 0.75 : 0.55), 2.6);
    if (p.tidora) {
        // A crown of shells and a few sparkles.
        for (int i = 0; i < 5; ++i) {
            // Five shells over the top of the head from 1.2 to 1.8 pi. The third, at 1.5 pi, is at
            // the very top and the largest; each is turned 22 degrees further than the last, so
            // they fan outward.
            double a = M_PI * (1.2 + 0.15 * i);
            double x = 50 + std::cos(a) * 24, y = 38 + std::sin(a) * 22;
            drawShell(cr, x, y, i == 2 ? 15 : 11, i % 2 ? rgb(255, 200, 220) : rgb(255, 226, 130),
                      (i - 2) * 22);
        }
        drawSparkle(cr, 14, 30, 7, rgb(255, 255, 220));
        drawSparkle(cr, 88, 40, 6, rgb(255, 255, 220));
        drawSparkle(cr, 84, 96, 5, rgb(255, 255, 220));
    }
    // The ornament goes on last, so neither the hair nor the crown hides it.
    accessory(cr, p);
}

// Colours and expression are fixed in here; the mood and colours of `p` do not change the figure.
void drawKorvak(cairo_t* cr, const Person& p) {
    Rgb body = rgb(88, 42, 124), dark = rgb(48, 18, 72);
    // Spines fanning behind the head.
    for (int i = 0; i < 11; ++i) {
        // Eleven spines from 1.02 to 1.98 pi, nearly the whole upper half circle. Their bases lie
        // behind the head drawn later, and the tips reach 50 units out, up to the sides of the
        // board.
        double a = M_PI * (1.02 + i * 0.096);
        double x = 50 + std::cos(a) * 28, y = 54 + std::sin(a) * 30;
        double tx = 50 + std::cos(a) * 50, ty = 54 + std::sin(a) * 50;
        double nx = -std::sin(a) * 6, ny = std::cos(a) * 6;
        cairo_move_to(cr, x - nx, y - ny);
        cairo_line_to(cr, tx, ty);
        cairo_line_to(cr, x + nx, y + ny);
        cairo_close_path(cr);
        candy(cr,
              [&](cairo_t* k) {
                  cairo_move_to(k, x - nx, y - ny);
                  cairo_line_to(k, tx, ty);
                  cairo_line_to(k, x + nx, y + ny);
                  cairo_close_path(k);
              },
              i % 2 ? dark : rgb(120, 60, 160), {1.6, 0, 0.2, false});
    }
    // A cape with spiky shoulders.
    auto cape = [](cairo_t* k) {
        cairo_new_sub_path(k);
        cairo_move_to(k, 0, 140);
        cairo_line_to(k, 2, 112);
        cairo_line_to(k, 10, 102);
        cairo_line_to(k, 14, 92);
        cairo_line_to(k, 24, 100);
        cairo_line_to(k, 30, 88);
        cairo_line_to(k, 38, 98);
        cairo_line_to(k, 62, 98);
        cairo_line_to(k, 70, 88);
        cairo_line_to(k, 76, 100);
        cairo_line_to(k, 86, 92);
        cairo_line_to(k, 90, 102);
        cairo_line_to(k, 98, 112);
        cairo_line_to(k, 100, 140);
        cairo_close_path(k);
    };
    // The cape covers the lower spines and in turn lies under the collar, the gem and the head.
    candy(cr, cape, dark, {2.2, 0.2, 0.3, false});
    auto collar = [](cairo_t* k) {
        cairo_new_sub_path(k);
        cairo_move_to(k, 30, 104);
        cairo_line_to(k, 50, 132);
        cairo_line_to(k, 70, 104);
        cairo_close_path(k);
    };
    candy(cr, collar, rgb(150, 40, 90), {1.8, 0, 0.4, false});
    drawGem(cr, 50, 116, 12, rgb(255, 200, 60));
    auto head = [](cairo_t* k) {
        cairo_new_sub_path(k);
        cairo_move_to(k, 50, 22);
        cairo_curve_to(k, 82, 22, 84, 56, 80, 72);
        cairo_curve_to(k, 76, 92, 60, 100, 50, 100);
        cairo_curve_to(k, 40, 100, 24, 92, 20, 72);
        cairo_curve_to(k, 16, 56, 18, 22, 50, 22);
        cairo_close_path(k);
    };
    candy(cr, head, body, {2.4, 0.25, 0.35, true});
    // Little horns.
    for (int side : {-1, 1}) {
        candy(cr,
              [side](cairo_t* k) {
                  cairo_new_sub_path(k);
                  cairo_move_to(k, 50 + side * 14, 26);
                  cairo_curve_to(k, 50 + side * 20, 12, 50 + side * 26, 8, 50 + side * 30, 6);
                  cairo_curve_to(k, 50 + side * 30, 16, 50 + side * 28, 24, 50 + side * 24, 32);
                  cairo_close_path(k);
              },
              rgb(240, 220, 190), {1.6, 0, 0.4, false});
    }
    eye(cr, 39, 57, 6.5, 6, rgb(255, 200, 40), true);
    eye(cr, 61, 57, 6.5, 6, rgb(255, 200, 40), true);
    // Grumpy brows, comic rather than frightening.
    for (int side : {-1, 1}) {
        cairo_move_to(cr, 50 + side * 4, 46);
        // The inner ends are 6 units lower than the outer ones, the reverse of the girls' worried
        // brows, and make a scowl.
        cairo_line_to(cr, 50 + side * 20, 40);
        strokeWith(cr, rgb(30, 10, 40), 4);
    }
    // A sulky pout.
    ellipse(cr, 50, 80, 7, 4.5);
    setColour(cr, rgb(150, 60, 130));
    cairo_fill_preserve(cr);
    strokeWith(cr, rgb(40, 10, 50), 1.8);
    cairo_move_to(cr, 44, 79);
    cairo_curve_to(cr, 47, 77, 53, 77, 56, 79);
    strokeWith(cr, rgb(40, 10, 50), 1.4);
    for (double x : {32.0, 68.0}) {
        ellipse(cr, x, 70, 5, 3);
        cairo_set_source_rgba(cr, 0.9, 0.4, 0.7, 0.35);
        cairo_fill(cr);
    }
    (void)p;
}

// The colours are fixed; from `p` just the mood is used, and it changes the mouth alone.
void drawTurtle(cairo_t* cr, const Person& p) {
    Rgb skin = rgb(140, 196, 110), shell = rgb(150, 104, 60);
    auto back = [](cairo_t* k) { ellipse(k, 50, 124, 50, 34); };
    // The shell comes first, and the neck and head are laid over it.
    candy(cr, back, shell, {2.2, 0.2, 0.35, false});
    for (int i = -2; i <= 2; ++i) {
        polygon(cr, {{-8, -7}, {8, -7}, {11, 4}, {0, 11}, {-11, 4}}, 50 + i * 18, 122 - std::abs(i) * 3, 1.0);
        setColour(cr, rgb(190, 140, 80));
        cairo_fill(cr);
    }
    auto neck = [](cairo_t* k) { roundedRect(k, 38, 74, 24, 36, 10); };
    candy(cr, neck, skin, {2, 0, 0.2, false});
    auto head = [](cairo_t* k) { ellipse(k, 50, 56, 30, 26); };
    candy(cr, head, skin, {2.4, 0.15, 0.35, true});
    eye(cr, 38, 52, 7, 7.5, rgb(90, 60, 30), false);
    eye(cr, 62, 52, 7, 7.5, rgb(90, 60, 30), false);
    // Round spectacles of a wise old sea turtle.
    for (double x : {38.0, 62.0}) {
        // The rims have the same centres as the eyes above, (38, 52) and (62, 52), and must move
        // with them; the bridge fills the 4 units between the two circles.
        cairo_arc(cr, x, 52, 10, 0, 2 * M_PI);
        strokeWith(cr, rgb(190, 150, 60), 2);
    }
    cairo_move_to(cr, 48, 52);
    cairo_line_to(cr, 52, 52);
    strokeWith(cr, rgb(190, 150, 60), 2);
    mouth(cr, 50, 68, 8, p.mood);
}

void drawPuffer(cairo_t* cr, const Person& p) {
    // The outfit colour serves as the fish's skin: body, fins, spines and spots are lighter or
    // darker shades of it.
    Rgb c = p.outfit;
    auto tail = [c](cairo_t* k) {
        cairo_new_sub_path(k);
        cairo_move_to(k, 50, 96);
        cairo_curve_to(k, 20, 110, 20, 140, 30, 140);
        cairo_line_to(k, 70, 140);
        cairo_curve_to(k, 80, 140, 80, 110, 50, 96);
        cairo_close_path(k);
        (void)c;
    };
    candy(cr, tail, darker(c, 0.1), {2.2, 0.2, 0.3, false});
    // Half puffed up: soft spines all round.
    for (int i = 0; i < 14; ++i) {
        double a = i * 2 * M_PI / 14 + 0.1;
        // The spines begin at 36 by 34 units, just inside the body's 38 by 36, and are drawn
        // before it, so the body hides their bases and just the tips, up to 45 by 43, stick out.
        double x = 50 + std::cos(a) * 36, y = 64 + std::sin(a) * 34;
        double tx = 50 + std::cos(a) * 45, ty = 64 + std::sin(a) * 43;
        double nx = -std::sin(a) * 4, ny = std::cos(a) * 4;
        cairo_move_to(cr, x - nx, y - ny);
        cairo_line_to(cr, tx, ty);
        cairo_line_to(cr, x + nx, y + ny);
        cairo_close_path(cr);
        setColour(cr, lighter(c, 0.3));
        cairo_fill_preserve(cr);
        strokeWith(cr, darker(c, 0.4), 1.2);
    }
    auto body = [](cairo_t* k) { ellipse(k, 50, 64, 38, 36); };
    candy(cr, body, c, {2.4, 0.2, 0.4, true});
    for (int side : {-1, 1}) {
        candy(cr,
              [side](cairo_t* k) {
                  cairo_new_sub_path(k);
                  cairo_move_to(k, 50 + side * 34, 70);
                  cairo_curve_to(k, 50 + side * 50, 62, 50 + side * 52, 84, 50 + side * 34, 84);
                  cairo_close_path(k);
              },
              lighter(c, 0.2), {1.8, 0, 0.3, false});
    }
    candy(cr,
          [](cairo_t* k) {
              cairo_new_sub_path(k);
              cairo_move_to(k, 34, 34);
              cairo_curve_to(k, 40, 14, 60, 14, 66, 34);
              cairo_close_path(k);
          },
          darker(c, 0.15), {1.8, 0, 0.3, false});
    eye(cr, 38, 58, 10, 11, p.eyes, false);
    eye(cr, 62, 58, 10, 11, p.eyes, false);
    mouth(cr, 50, 80, 7, p.mood);
    for (int i = 0; i < 7; ++i) {
        // From 0.4 to 2.68 radians, which is the lower half with y pointing down, so the spots lie
        // on the belly and clear of the eyes.
        double a = 0.4 + i * 0.38;
        ellipse(cr, 50 + std::cos(a) * 26, 66 + std::sin(a) * 22, 3, 2.4);
        setColour(cr, darker(c, 0.3));
        cairo_fill(cr);
    }
    // A thimble for a helmet.
    candy(cr,
          [](cairo_t* k) {
              cairo_new_sub_path(k);
              cairo_move_to(k, 36, 30);
              cairo_curve_to(k, 36, 12, 64, 12, 64, 30);
              cairo_close_path(k);
          },
          rgb(200, 205, 215), {1.8, 0, 0.5, false});
    for (int i = 0; i < 5; ++i) {
        cairo_arc(cr, 41 + i * 4.5, 24, 0.9, 0, 2 * M_PI);
        setColour(cr, rgb(120, 125, 140));
        cairo_fill(cr);
    }
}

void drawLight(cairo_t* cr) {
    // A girl's silhouette wrapped in a whirl of white-gold light, shells and bubbles spinning round her.
    radialGlow(cr, 50, 70, 50, rgb(255, 245, 200), 1);
    // A default Person: just its outline matters, since all its colours are replaced below.
    Person shape;
    // The girl is drawn into a separate group and comes back as a pattern. Used as a mask, its
    // alpha lets one pale colour through, which gives a flat silhouette without the lines inside
    // the figure.
    cairo_push_group(cr);
    drawGirl(cr, shape);
    cairo_pattern_t* girl = cairo_pop_group(cr);
    cairo_set_source_rgba(cr, 1, 0.98, 0.9, 0.92);
    cairo_mask(cr, girl);
    // The popped pattern belongs to the caller, so it has to be released here.
    cairo_pattern_destroy(girl);
    for (int i = 0; i < 3; ++i) {
        cairo_new_path(cr);
        for (double t = 0; t < 2 * M_PI; t += 0.05) {
            // Each strand makes one turn while it widens, from 20 by 16 units to about 48 by 54.
            // The offset of 2.1 radians is close to a third of a turn, which spaces the three
            // strands evenly.
            double x = 50 + std::cos(t + i * 2.1) * (20 + t * 4.5),
                   y = 70 + std::sin(t + i * 2.1) * (16 + t * 6);
            if (t == 0)
                cairo_move_to(cr, x, y);
            else
                cairo_line_to(cr, x, y);
        }
        strokeWith(cr, rgb(255, 225, 130, 0.8), 3);
    }
    for (int i = 0; i < 6; ++i) {
        double a = i * M_PI / 3 + 0.4;
        // Odd places get shells and even ones bubbles, so they alternate around the ring.
        if (i % 2)
            drawShell(cr, 50 + std::cos(a) * 40, 70 + std::sin(a) * 46, 12, rgb(255, 220, 150), i * 40);
        else
            drawBubble(cr, 50 + std::cos(a) * 40, 70 + std::sin(a) * 46, 5, 1);
        drawSparkle(cr, 50 + std::cos(a + 0.5) * 30, 70 + std::sin(a + 0.5) * 55, 6, rgb(255, 255, 230));
    }
}

} // namespace

void drawPerson(cairo_t* cr, const Person& p, double x, double y, double w, double h) {
    // The figure is drawn on a 100 x 140 board, scaled to fit the box and standing on its bottom edge.
    double s = std::min(w / 100, h / 140);
    cairo_save(cr);
    // Centres the board across the box and rests it on the lower edge. A box of 200 x 140 gives s
    // = 1 and 50 free units on each side; one of 100 x 280 gives s = 1 and starts the figure 140
    // below the box's top. The width and height must be above zero, or the scale cannot be
    // inverted.
    cairo_translate(cr, x + (w - 100 * s) / 2, y + h - 140 * s);
    cairo_scale(cr, s, s);
    // Any kind not named here is drawn as a girl.
    if (p.kind == "korvak")
        drawKorvak(cr, p);
    else if (p.kind == "turtle")
        drawTurtle(cr, p);
    else if (p.kind == "puffer")
        drawPuffer(cr, p);
    else if (p.kind == "light")
        drawLight(cr);
    else
        drawGirl(cr, p);
    cairo_restore(cr);
}

// ---- Scenes ----------------------------------------------------------------------------------------------

void drawSeaScene(cairo_t* cr, double w, double h, int world, unsigned seed, bool calm) {
    // One generator feeds all the random parts in turn, corals included, so a change to an early
    // part rearranges everything after it for the same seed.
    std::mt19937 rng(seed);
    // Water: light from above, deeper toward the bottom, in each world's own light (0 is the bonus lagoon).
    static const Rgb tops[] = {rgb(130, 225, 240), rgb(150, 215, 245), rgb(140, 222, 215), rgb(196, 180, 238),
                               rgb(205, 228, 165), rgb(244, 192, 226), rgb(160, 226, 192), rgb(84, 60, 130)};
    static const Rgb bottoms[] = {rgb(30, 130, 190), rgb(30, 100, 170), rgb(30, 110, 150), rgb(62, 52, 132),
                                  rgb(40, 112, 112), rgb(122, 70, 150), rgb(20, 100, 90),  rgb(22, 12, 48)};
    // Has to come before the lookups: both tables have eight entries, and the world is their
    // index. A world of 9 is drawn as 7, a negative one as 0.
    world = std::clamp(world, 0, 7);
    bool deep = world == 7;
    // World 0 has its tint written out; the others take theirs from the palette, as "world3" for
    // 3.
    Rgb tint = world == 0 ? rgb(120, 220, 235) : colour("world" + std::to_string(world));
    Rgb top = tops[world], bottom = bottoms[world];
    cairo_pattern_t* g = cairo_pattern_create_linear(0, 0, 0, h);
    cairo_pattern_add_color_stop_rgb(g, 0, top.r, top.g, top.b);
    cairo_pattern_add_color_stop_rgb(g, 1, bottom.r, bottom.g, bottom.b);
    cairo_rectangle(cr, 0, 0, w, h);
    cairo_set_source(cr, g);
    cairo_fill(cr);
    cairo_pattern_destroy(g);
    // Rays of light from the top left.
    for (int i = 0; i < 7; ++i) {
        // The seven rays start at even steps across the top, each moved right by up to 40 units.
        // They lean right by half the height and widen from 50 units at the top to between 80 and
        // 200 at the foot.
        double x0 = w * (0.05 + i * 0.14) + rand01(rng) * 40;
        double spread = 40 + rand01(rng) * 60;
        cairo_move_to(cr, x0 - 20, 0);
        cairo_line_to(cr, x0 + 30, 0);
        cairo_line_to(cr, x0 + spread + h * 0.5, h);
        cairo_line_to(cr, x0 + h * 0.5 - spread, h);
        cairo_close_path(cr);
        cairo_pattern_t* rg = cairo_pattern_create_linear(0, 0, 0, h);
        // Strongest at the surface and gone at the bottom, so the rays need no lower edge; in
        // world 7 they are much weaker.
        cairo_pattern_add_color_stop_rgba(rg, 0, 1, 1, 0.95, deep ? 0.06 : 0.16);
        cairo_pattern_add_color_stop_rgba(rg, 1, 1, 1, 1, 0);
        cairo_set_source(cr, rg);
        cairo_fill(cr);
        cairo_pattern_destroy(rg);
    }
    // Far reef silhouettes.
    for (int layer = 0; layer < 2; ++layer) {
        // The first layer is further away: it takes more of the upper water's colour and stands
        // higher, at 0.72 of the height against 0.82. Drawn first, it is partly covered by the
        // nearer one.
        Rgb c = mix(mix(bottom, top, layer == 0 ? 0.55 : 0.3), tint, 0.2);
        double base = h * (layer == 0 ? 0.72 : 0.82);
        cairo_move_to(cr, 0, h);
        // Going past the width by up to one step makes sure that the ridge reaches the right edge:
        // for a width of 1000 the last point is at 1020.
        for (double x = 0; x <= w + 60; x += 60) {
            double y =
                base - (std::sin(x * 0.006 + layer * 2 + seed) * 0.5 + 0.5) * h * 0.12 - rand01(rng) * 14;
            // The ridge rises above its base by up to 12% of the height along a slow wave, plus up
            // to 14 units of roughness. The seed also shifts the wave, so scenes differ in
            // outline.
            cairo_line_to(cr, x, y);
        }
        cairo_line_to(cr, w, h);
        cairo_close_path(cr);
        setColour(cr, withAlpha(c, 0.85));
        cairo_fill(cr);
    }
    // Sand along the bottom.
    Rgb sand = deep ? rgb(70, 50, 90) : mix(rgb(250, 222, 170), tint, 0.25);
    cairo_move_to(cr, 0, h);
    // The sand's upper edge starts at 0.9 of the height and ends at 0.88, with a gentle swell and
    // a dip between. It hides the feet of the reefs.
    cairo_line_to(cr, 0, h * 0.9);
    cairo_curve_to(cr, w * 0.3, h * 0.86, w * 0.6, h * 0.95, w, h * 0.88);
    cairo_line_to(cr, w, h);
    cairo_close_path(cr);
    cairo_pattern_t* sg = cairo_pattern_create_linear(0, h * 0.86, 0, h);
    Rgb s1 = lighter(sand, 0.15), s2 = darker(sand, 0.15);
    cairo_pattern_add_color_stop_rgb(sg, 0, s1.r, s1.g, s1.b);
    cairo_pattern_add_color_stop_rgb(sg, 1, s2.r, s2.g, s2.b);
    cairo_set_source(cr, sg);
    cairo_fill(cr);
    cairo_pattern_destroy(sg);
    // Weed, coral and shells, kept to the sides when the middle must stay calm.
    int plants = calm ? 10 : 16;
    for (int i = 0; i < plants; ++i) {
        double t = rand01(rng);
        // In a calm scene odd plants stand in the left strip, 2 to 18% of the width, and even ones
        // in the right, 82 to 98%. Otherwise the same number spreads them over the whole width.
        double x = calm ? (i % 2 ? w * (0.02 + t * 0.16) : w * (0.82 + t * 0.16)) : w * t;
        double y = h * (0.9 + rand01(rng) * 0.06);
        Rgb wc = deep ? rgb(90, 40, 120)
                      : (i % 3 == 0   ? rgb(60, 170, 110)
                         : i % 3 == 1 ? rgb(40, 140, 120)
                                      : rgb(110, 190, 90));
        // One plant in four is a coral: i = 3 and 7 in a calm scene, also 11 and 15 in a full one.
        if (i % 4 == 3)
            drawCoral(cr, x, y, 70 + rand01(rng) * 60, deep ? rgb(140, 50, 120) : rgb(250, 120, 130), rng);
        else
            drawWeed(cr, x, y, 90 + rand01(rng) * 140, withAlpha(wc, 0.95), (rand01(rng) - 0.5) * 50);
    }
    // Three starfish and three shells by turns. They lie low on the sand, so unlike the plants
    // they may be anywhere across the width, even in a calm scene.
    for (int i = 0; i < 6; ++i) {
        double x = w * rand01(rng), y = h * (0.93 + rand01(rng) * 0.05);
        if (i % 2)
            drawShell(cr, x, y, 22 + rand01(rng) * 10, rgb(255, 200, 200), (rand01(rng) - 0.5) * 40);
        else
            drawStarfish(cr, x, y, 26 + rand01(rng) * 10, rgb(255, 150, 100), rand01(rng) * 70);
    }
    // A far shoal, pale in the water.
    for (int i = 0; i < (calm ? 5 : 9); ++i)
        drawFish(cr, w * (0.25 + rand01(rng) * 0.5), h * (0.2 + rand01(rng) * 0.4), 26 + rand01(rng) * 14,
                 withAlpha(lighter(top, 0.4), 0.35), i % 2);
    // Bubbles rising.
    for (int i = 0; i < (calm ? 26 : 40); ++i) {
        double x = w * rand01(rng), y = h * rand01(rng) * 0.85;
        // Drawn last, so the bubbles float in front of the rest; they keep to the upper 85% of the
        // height, with radii from 3 to 15.
        drawBubble(cr, x, y, 3 + rand01(rng) * 12, 0.6 + rand01(rng) * 0.4);
    }
}

} // namespace art
