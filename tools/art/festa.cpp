#include "tools/art/festa.h"

#include <cmath>
#include <vector>

#include "tools/art/figures.h"

namespace art {

namespace {

// A piece of the help diagrams: a shape code and a kind (0..6 and 11 through drawPiece, 7..10 specials).
struct Disco {
    double x, y;
    int kind, shape;
};

void pezzo(cairo_t* cr, const Disco& d, double scala) {
    if (d.kind >= 7 && d.kind <= 10)
        drawSpecial(cr, d.kind, d.x, d.y, scala);
    else
        drawPiece(cr, d.kind, d.shape, d.x, d.y, scala);
}

// The chain's light between two centres, as the level draws its links.
void legame(cairo_t* cr, double x0, double y0, double x1, double y1) {
    cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
    for (auto [w, a] : std::vector<std::pair<double, double>>{{18, 0.3}, {9, 0.7}, {3.5, 1}}) {
        cairo_move_to(cr, x0, y0);
        const double mx = (x0 + x1) / 2, my = (y0 + y1) / 2;
        cairo_line_to(cr, mx - 4, my - 6);
        cairo_line_to(cr, mx + 4, my + 6);
        cairo_line_to(cr, x1, y1);
        cairo_set_source_rgba(cr, 0.7, 0.92, 1, a);
        cairo_set_line_width(cr, w);
        cairo_stroke(cr);
    }
}

void freccia(cairo_t* cr, double x, double y) {
    auto path = [x, y](cairo_t* k) {
        cairo_move_to(k, x - 30, y - 10);
        cairo_line_to(k, x + 6, y - 10);
        cairo_line_to(k, x + 6, y - 24);
        cairo_line_to(k, x + 32, y);
        cairo_line_to(k, x + 6, y + 24);
        cairo_line_to(k, x + 6, y + 10);
        cairo_line_to(k, x - 30, y + 10);
        cairo_close_path(k);
    };
    candy(cr, path, colour("magenta"), {2.5, 0.3, 0.4, true});
}

// A fingertip touching at (x, y), with the ripple of the touch around the point.
void dito(cairo_t* cr, double x, double y) {
    for (int i = 0; i < 2; ++i) {
        cairo_arc(cr, x, y, 16 + i * 9, 0, 2 * M_PI);
        cairo_set_source_rgba(cr, 1, 1, 1, 0.75 - i * 0.35);
        cairo_set_line_width(cr, 3);
        cairo_stroke(cr);
    }
    auto path = [x, y](cairo_t* k) {
        cairo_new_sub_path(k);
        roundedRect(k, x - 11, y - 4, 22, 52, 11);
    };
    candy(cr, path, rgb(255, 214, 190), {2, 0.2, 0.3, true});
    cairo_new_sub_path(cr);
    ellipse(cr, x, y + 5, 7, 8);
    cairo_set_source_rgba(cr, 1, 1, 1, 0.7);
    cairo_fill(cr);
}

void scoppio(cairo_t* cr, double x, double y, double r) {
    cairo_pattern_t* g = cairo_pattern_create_radial(x, y, 0, x, y, r);
    cairo_pattern_add_color_stop_rgba(g, 0, 1, 1, 0.85, 0.95);
    cairo_pattern_add_color_stop_rgba(g, 0.5, 1, 0.75, 0.3, 0.55);
    cairo_pattern_add_color_stop_rgba(g, 1, 1, 0.5, 0.2, 0);
    cairo_arc(cr, x, y, r, 0, 2 * M_PI);
    cairo_set_source(cr, g);
    cairo_fill(cr);
    cairo_pattern_destroy(g);
    for (int i = 0; i < 6; ++i) {
        const double a = i * M_PI / 3 + 0.3;
        drawSparkle(cr, x + std::cos(a) * r * 0.7, y + std::sin(a) * r * 0.7, r * 0.16, rgb(255, 245, 190));
    }
}

// The blast's reach: a dashed ring, or a cross of two dashed bands.
void portata(cairo_t* cr, double x, double y, double r, bool croce) {
    const double dash[] = {8, 6};
    cairo_set_dash(cr, dash, 2, 0);
    cairo_set_line_width(cr, 3);
    cairo_set_source_rgba(cr, 1, 0.45, 0.2, 0.9);
    if (croce) {
        cairo_rectangle(cr, x - r, y - 16, 2 * r, 32);
        cairo_rectangle(cr, x - 16, y - r, 32, 2 * r);
    } else {
        cairo_arc(cr, x, y, r, 0, 2 * M_PI);
    }
    cairo_stroke(cr);
    cairo_set_dash(cr, nullptr, 0, 0);
}

// A chain drawn through the pieces, with the finger on its last one (unless the game moves a finger of its
// own over it).
void catena(cairo_t* cr, const std::vector<Disco>& d, double scala, bool conDito = true) {
    for (size_t i = 1; i < d.size(); ++i)
        legame(cr, d[i - 1].x, d[i - 1].y, d[i].x, d[i].y);
    for (const Disco& p : d)
        pezzo(cr, p, scala);
    if (conDito && !d.empty()) dito(cr, d.back().x + 8, d.back().y + 6);
}

void cestino(cairo_t* cr, double x, double y) {
    auto path = [x, y](cairo_t* k) {
        cairo_move_to(k, x - 62, y - 24);
        cairo_line_to(k, x + 62, y - 24);
        cairo_line_to(k, x + 48, y + 30);
        cairo_line_to(k, x - 48, y + 30);
        cairo_close_path(k);
    };
    candy(cr, path, rgb(214, 160, 90), {2.5, 0.25, 0.4, true});
}

void bolla(cairo_t* cr, double x, double y) {
    drawBubble(cr, x, y, 18, 1);
    cairo_arc(cr, x, y, 19, 0, 2 * M_PI);
    setColour(cr, colour("gold"));
    cairo_set_line_width(cr, 3);
    cairo_stroke(cr);
}

} // namespace

void edgeGlow(Ctx& c) {
    Rgb col = c.col("colour", "#ff2020");
    cairo_save(c.cr);
    cairo_scale(c.cr, c.w / 2, c.h / 2);
    cairo_pattern_t* g = cairo_pattern_create_radial(1, 1, 0.45, 1, 1, 1.45);
    cairo_pattern_add_color_stop_rgba(g, 0, col.r, col.g, col.b, 0);
    cairo_pattern_add_color_stop_rgba(g, 0.45, col.r, col.g, col.b, 0.35);
    cairo_pattern_add_color_stop_rgba(g, 1, col.r, col.g, col.b, 1);
    cairo_set_source(c.cr, g);
    cairo_paint(c.cr);
    cairo_pattern_destroy(g);
    cairo_restore(c.cr);
}

// The finger of the help's first diagram, on its own so the game can move it over the chain: its tip (the
// touch rings' middle) 28 px below the picture's top, in the middle.
void helpFinger(Ctx& c) {
    dito(c.cr, c.w / 2, 28);
}

void helpDiagram(Ctx& c) {
    const int page = static_cast<int>(c.num("page", 1));
    cairo_t* cr = c.cr;
    const double cy = c.h / 2, s = 0.78, step = 68;
    // Left: what the player does; the arrow; right: what comes of it.
    const double xa = 55, xf = c.w * 0.56, xb = c.w * 0.70;
    auto fila = [&](int n, int kind, int shape, int specialAt = -1, int specialKind = 0) {
        std::vector<Disco> d;
        for (int i = 0; i < n; ++i)
            d.push_back({xa + i * (n > 3 ? 62 : step), cy + (i % 2 ? -16 : 14),
                         i == specialAt ? specialKind : kind, shape});
        return d;
    };
    switch (page) {
    case 1: // a chain across three pieces clears them; the game's own finger draws it
        catena(cr, fila(3, 0, 4), s, false);
        freccia(cr, xf, cy);
        for (int i = 0; i < 3; ++i)
            scoppio(cr, xb + 20 + i * 50, cy + (i % 2 ? -14 : 12), 26);
        break;
    case 2: // longer chains, more points, up to three stars
        catena(cr, fila(4, 0, 3), 0.7);
        freccia(cr, xf, cy);
        for (int i = 0; i < 3; ++i)
            drawStar(cr, xb + 10 + i * 48, cy, 20, colour("gold"), true);
        break;
    case 3:
    case 8:
    case 12: { // a bomb in the chain blows up its neighbours: a circle, a bigger circle, a cross
        const int kind = page == 3 ? 3 : page == 8 ? 4 : 5;
        catena(cr, fila(3, 0, 0, 1, kind), s);
        freccia(cr, xf, cy);
        const double bx = xb + 60;
        for (int i = 0; i < 4; ++i)
            drawPiece(cr, 0, 5, bx + std::cos(i * M_PI / 2 + 0.6) * 50,
                      cy + std::sin(i * M_PI / 2 + 0.6) * 40, 0.4);
        portata(cr, bx, cy, page == 8 ? 68 : 50, page == 12);
        scoppio(cr, bx, cy, page == 8 ? 46 : 36);
        break;
    }
    case 4: // the magic ball links with every shape and brings magic points
        catena(cr, {{xa, cy + 12, 0, 0}, {xa + step, cy - 14, 8, 0}, {xa + 2 * step, cy + 12, 0, 0}}, s);
        freccia(cr, xf, cy);
        drawGem(cr, xb + 40, cy, 44, rgb(190, 120, 255));
        break;
    case 5: // a rock never joins; a blast breaks it
        pezzo(cr, {xa + 30, cy, 9, 0}, s);
        drawIcon(cr, "cross", xa + 30, cy, 40, rgb(230, 40, 60));
        pezzo(cr, {xa + 110, cy, 3, 0}, s);
        freccia(cr, xf, cy);
        scoppio(cr, xb + 50, cy, 42);
        break;
    case 6: // the treasure puts an object into a free slot
        catena(cr, {{xa, cy + 12, 0, 6}, {xa + step, cy - 14, 10, 0}, {xa + 2 * step, cy + 12, 0, 6}}, s);
        freccia(cr, xf, cy);
        drawIcon(cr, "gift", xb + 50, cy, 60, colour("gold"));
        break;
    case 7: // a fixed piece clears with its shape
        catena(cr, fila(3, 0, 4, 0, 1), s);
        freccia(cr, xf, cy);
        for (int i = 0; i < 3; ++i)
            scoppio(cr, xb + 20 + i * 50, cy, 26);
        break;
    case 9: // the rainbow piece links two shapes
        catena(cr, {{xa, cy + 12, 0, 5}, {xa + step, cy - 14, 7, 0}, {xa + 2 * step, cy + 12, 0, 5}}, s);
        freccia(cr, xf, cy);
        for (int i = 0; i < 3; ++i)
            scoppio(cr, xb + 20 + i * 50, cy, 26);
        break;
    case 10: // the colour bomb clears every piece of its shape
        catena(cr, fila(3, 0, 6, 1, 6), s);
        freccia(cr, xf, cy);
        for (int i = 0; i < 4; ++i) {
            const double px = xb + i * 42, py = cy + (i % 2 ? -26 : 26);
            drawPiece(cr, 0, 6, px, py, 0.38);
            drawSparkle(cr, px, py, 14, rgb(255, 245, 190));
        }
        break;
    case 11: // a frozen piece thaws in a chain and stays
        catena(cr, fila(3, 0, 3, 1, 2), s);
        freccia(cr, xf, cy);
        pezzo(cr, {xb + 50, cy, 0, 3}, s);
        drawSparkle(cr, xb + 82, cy - 30, 12, rgb(200, 240, 255));
        break;
    case 13: // an object is tapped, then the field
        drawIcon(cr, "gift", xa + 30, cy, 54, colour("magenta"));
        dito(cr, xa + 40, cy + 8);
        freccia(cr, xf - 60, cy);
        pezzo(cr, {xb - 10, cy + 10, 0, 0}, 0.45);
        pezzo(cr, {xb + 60, cy - 10, 0, 4}, 0.45);
        scoppio(cr, xb + 30, cy, 34);
        dito(cr, xb + 36, cy + 6);
        break;
    case 14: // bubbles fall into the basket, which follows the tilt
        for (int i = 0; i < 3; ++i)
            bolla(cr, c.w / 2 - 60 + i * 60, 24 + i * 14);
        cestino(cr, c.w / 2, cy + 30);
        freccia(cr, c.w / 2 + 130, cy + 30);
        cairo_save(cr);
        cairo_translate(cr, c.w / 2 - 130, cy + 30);
        cairo_scale(cr, -1, 1);
        freccia(cr, 0, 0);
        cairo_restore(cr);
        break;
    case 15: // a touch empties the basket and scores the bubbles
        cestino(cr, xa + 80, cy + 20);
        for (int i = 0; i < 3; ++i)
            bolla(cr, xa + 50 + i * 30, cy - 6);
        dito(cr, xf - 40, cy - 20);
        freccia(cr, xf + 20, cy);
        for (int i = 0; i < 3; ++i)
            drawStar(cr, xb + 30 + i * 40, cy, 16, colour("gold"), true);
        break;
    case 16: // dirt kept in the basket blows everything up
        cestino(cr, xa + 80, cy + 20);
        {
            auto blob = [&](cairo_t* k) {
                cairo_new_sub_path(k);
                cairo_arc(k, xa + 80, cy - 8, 20, 0, 2 * M_PI);
            };
            candy(cr, blob, rgb(110, 84, 60), {2.5, 0.25, 0.25, true});
        }
        freccia(cr, xf, cy);
        scoppio(cr, xb + 50, cy, 50);
        break;
    default:
        break;
    }
}

} // namespace art
