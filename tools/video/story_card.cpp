/*
 * Draws one frame of a world's story card with cairo as a function of the world and the time t,
 * keeping nothing between frames, so any frame can be drawn alone and comes out the same.
 * loadCast() reads the portraits once, and drawStoryFrame() then paints the layers from back to
 * front: water, fish, characters, sparkles, bubbles, flash, border and fade. The helpers work in a
 * fixed space of 1280 by 720 units, and phase() turns t into the eased 0 to 1 values that drive
 * the movements.
 */
#include "tools/video/story_card.h"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <string>

namespace velmi::video {

namespace {

constexpr double kW = 1280, kH = 720;
constexpr double kPi = std::numbers::pi;

// k of 0 gives a and 1 gives b; it is not clamped, so callers keep it within that range.
Rgb mix(Rgb a, Rgb b, double k) {
    return {a.r + (b.r - a.r) * k, a.g + (b.g - a.g) * k, a.b + (b.b - a.b) * k};
}
const Rgb kDeep{0.03, 0.16, 0.36};
const Rgb kSea{0.18, 0.55, 0.80};
const Rgb kWhite{1, 1, 1};
const Rgb kPink{248 / 255.0, 182 / 255.0, 227 / 255.0};
const Rgb kMagenta{193 / 255.0, 62 / 255.0, 139 / 255.0};

void setColour(cairo_t* cr, Rgb c, double alpha = 1) {
    cairo_set_source_rgba(cr, c.r, c.g, c.b, alpha);
}

double clamp01(double x) {
    return std::clamp(x, 0.0, 1.0);
}
// The slope is zero at both ends, so movements start and stop without a jerk: 0.25 becomes about
// 0.16, 0.5 stays 0.5.
double smooth(double x) {
    x = clamp01(x);
    return x * x * (3 - 2 * x);
}
// 0 before `from`, 1 after `to`, eased between.
double phase(double t, double from, double to) {
    // from and to must differ, or this divides by zero.
    return smooth((t - from) / (to - from));
}

// A fixed pseudo-random value per index, so every frame places the same bubble at the same spot.
double hash(int i, int salt) {
    // Unsigned arithmetic wraps by definition, which the mixing relies on. The salt gives one
    // index several unrelated values, such as a bubble's speed and size, and callers build it from
    // the world so that each world gets its own layout.
    unsigned h = static_cast<unsigned>(i) * 2654435761u ^ static_cast<unsigned>(salt) * 40503u;
    h ^= h >> 13;
    h *= 0x5bd1e995u;
    h ^= h >> 15;
    return (h & 0xffffff) / double(0xffffff);
}

void background(cairo_t* cr, int world, double t) {
    Rgb colour = worldColour(world);
    cairo_pattern_t* water = cairo_pattern_create_linear(0, 0, 0, kH);
    Rgb top = mix(colour, kWhite, 0.35), middle = mix(colour, kSea, 0.55), bottom = mix(kDeep, colour, 0.15);
    cairo_pattern_add_color_stop_rgb(water, 0, top.r, top.g, top.b);
    cairo_pattern_add_color_stop_rgb(water, 0.45, middle.r, middle.g, middle.b);
    cairo_pattern_add_color_stop_rgb(water, 1, bottom.r, bottom.g, bottom.b);
    cairo_set_source(cr, water);
    // The opaque gradient covers the whole surface and so wipes out the previous frame, which was
    // drawn on the same surface.
    cairo_paint(cr);
    // The context holds its own reference to the pattern, so ours can be dropped as soon as it is
    // set and used.
    cairo_pattern_destroy(water);

    // Light falling from the top left through the surface, swaying slowly.
    for (int i = 0; i < 6; ++i) {
        double x = 120 + i * 210 + 40 * std::sin(t * 0.7 + i * 1.3);
        double spread = 60 + 30 * hash(i, world);
        cairo_pattern_t* ray = cairo_pattern_create_linear(0, 0, 0, kH * 0.9);
        cairo_pattern_add_color_stop_rgba(ray, 0, 1, 1, 1, 0.22 + 0.06 * std::sin(t * 1.1 + i));
        cairo_pattern_add_color_stop_rgba(ray, 1, 1, 1, 1, 0);
        cairo_move_to(cr, x - 30, 0);
        cairo_line_to(cr, x + 30, 0);
        // The ray leans to the right and widens from 60 units at the top to between 170 and 200 at
        // its foot, where the gradient has faded to nothing.
        cairo_line_to(cr, x + 170 + spread, kH * 0.9);
        cairo_line_to(cr, x + 60, kH * 0.9);
        cairo_close_path(cr);
        cairo_set_source(cr, ray);
        cairo_fill(cr);
        cairo_pattern_destroy(ray);
    }

    // The sea floor: two rows of dunes, seaweed swaying on them.
    Rgb sand = mix(colour, kDeep, 0.45);
    // The second row sits 40 units lower, has shorter waves and a darker colour, and is painted
    // over the first, so it reads as nearer.
    for (int row = 0; row < 2; ++row) {
        double base = kH - 90 + row * 40;
        cairo_move_to(cr, 0, kH);
        for (double x = 0; x <= kW; x += 20)
            cairo_line_to(cr, x, base - 22 * std::sin(x / (180 - row * 50) + row * 2 + world));
        cairo_line_to(cr, kW, kH);
        cairo_close_path(cr);
        setColour(cr, mix(sand, kDeep, row * 0.3));
        cairo_fill(cr);
    }
    Rgb weed = mix(colour, Rgb{0.1, 0.45, 0.3}, 0.6);
    for (int i = 0; i < 9; ++i) {
        double x = 60 + i * 140 + 50 * hash(i, world + 7);
        double height = 110 + 90 * hash(i, world + 9);
        cairo_move_to(cr, x, kH);
        for (double h = 0; h <= height; h += 10) {
            // The factor h / height is 0 at the root and 1 at the tip, so the weed swings from a
            // planted foot; h / 40 delays the swing along the stem and makes it ripple.
            double sway = 14 * std::sin(t * 1.6 + i + h / 40) * (h / height);
            cairo_line_to(cr, x + sway + 8 * std::sin(h / 18), kH - 40 - h);
        }
        cairo_set_line_width(cr, 9);
        cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
        setColour(cr, mix(weed, kDeep, 0.2 * (i % 3)), 0.9);
        cairo_stroke(cr);
    }
}

void bubbles(cairo_t* cr, int world, double t) {
    for (int i = 0; i < 28; ++i) {
        double speed = 50 + 60 * hash(i, world * 3);
        double r = 5 + 13 * hash(i, world * 5);
        double x = kW * hash(i, world * 11) + 12 * std::sin(t * 2 + i);
        // A bubble rises through a band from 760 down to -40 and starts again at the bottom. fmod
        // keeps the sign, so the value can be negative: at speed 100 with a hash of 0.5, t = 6
        // gives 760 - 960 = -200, which the next line lifts to 600. The largest radius is 18, so
        // the jump happens out of sight.
        double y = std::fmod(kH + 40 - (t * speed + kH * hash(i, world * 13)), kH + 80);
        if (y < -40) y += kH + 80;
        cairo_arc(cr, x, y, r, 0, 2 * kPi);
        setColour(cr, kWhite, 0.18);
        // Preserving the path lets the same circle be stroked as the outline.
        cairo_fill_preserve(cr);
        cairo_set_line_width(cr, 2);
        setColour(cr, kWhite, 0.6);
        cairo_stroke(cr);
        cairo_arc(cr, x - r * 0.35, y - r * 0.35, r * 0.28, 0, 2 * kPi);
        setColour(cr, kWhite, 0.75);
        cairo_fill(cr);
    }
}

void fishes(cairo_t* cr, int world, double t) {
    for (int i = 0; i < 3; ++i) {
        double dir = i % 2 ? -1 : 1;
        // Each fish starts 80 units outside its edge, with its tail of 40 units hidden too, and
        // crosses once without wrapping. The second swims left, the other two right.
        double x = dir > 0 ? -80 + t * (90 + 30 * i) : kW + 80 - t * (80 + 25 * i);
        double y = 170 + i * 120 + 10 * std::sin(t * 3 + i);
        // This takes the colours of the next three worlds, wrapping after 6, so no fish has the
        // world's own colour: world 5 gets 6, 1 and 2.
        Rgb body = mix(worldColour((world + i) % 6 + 1), kMagenta, 0.25);
        cairo_save(cr);
        cairo_translate(cr, x, y);
        // The fish is drawn facing right; a scale of -1 mirrors it, tail and eye included, for the
        // one swimming left.
        cairo_scale(cr, dir, 1);
        cairo_move_to(cr, -24, 0);
        cairo_curve_to(cr, -10, -16, 18, -14, 26, 0);
        cairo_curve_to(cr, 18, 14, -10, 16, -24, 0);
        cairo_move_to(cr, -20, 0);
        cairo_line_to(cr, -40, -12 + 3 * std::sin(t * 12));
        cairo_line_to(cr, -40, 12 + 3 * std::sin(t * 12));
        cairo_close_path(cr);
        setColour(cr, body, 0.85);
        cairo_fill_preserve(cr);
        cairo_set_line_width(cr, 2.5);
        setColour(cr, mix(body, kDeep, 0.5), 0.9);
        cairo_stroke(cr);
        cairo_arc(cr, 14, -3, 3, 0, 2 * kPi);
        setColour(cr, kDeep);
        cairo_fill(cr);
        cairo_restore(cr);
    }
}

void portrait(cairo_t* cr, cairo_surface_t* picture, double cx, double cy, double height, double alpha,
              double darken = 0) {
    // A null picture is skipped, so a portrait that did not load leaves a gap instead of stopping
    // the frame.
    if (!picture || alpha <= 0) return;
    double w = cairo_image_surface_get_width(picture), h = cairo_image_surface_get_height(picture);
    // Only the height is given and the width follows: a picture of 400 by 800 drawn at 580 gets a
    // scale of 0.725 and is 290 wide.
    double scale = height / h;
    cairo_save(cr);
    cairo_translate(cr, cx - w * scale / 2, cy - h * scale / 2);
    cairo_scale(cr, scale, scale);
    cairo_set_source_surface(cr, picture, 0, 0);
    cairo_pattern_set_filter(cairo_get_source(cr), CAIRO_FILTER_GOOD);
    cairo_paint_with_alpha(cr, alpha);
    if (darken > 0) {
        // Shade only where the picture is, keeping its outline.
        cairo_set_source_rgba(cr, kDeep.r * 0.5, kDeep.g * 0.3, kDeep.b * 0.6, darken * alpha);
        cairo_mask_surface(cr, picture, 0, 0);
    }
    cairo_restore(cr);
}

void star(cairo_t* cr, double x, double y, double r, double turn, Rgb colour, double alpha) {
    cairo_save(cr);
    cairo_translate(cr, x, y);
    cairo_rotate(cr, turn);
    // The outline alternates eight tips, long and short in turn, with eight notches at 0.18 of the
    // radius set halfway between them, 22.5 degrees from each tip.
    for (int i = 0; i < 8; ++i) {
        double a = i * kPi / 4;
        double len = i % 2 ? r * 0.45 : r;
        if (i == 0) cairo_move_to(cr, len * std::cos(a), len * std::sin(a));
        cairo_line_to(cr, len * std::cos(a), len * std::sin(a));
        double b = a + kPi / 8;
        cairo_line_to(cr, r * 0.18 * std::cos(b), r * 0.18 * std::sin(b));
    }
    cairo_close_path(cr);
    setColour(cr, colour, alpha);
    cairo_fill(cr);
    cairo_restore(cr);
}

void glow(cairo_t* cr, double cx, double cy, double radius, Rgb colour, double alpha) {
    if (alpha <= 0) return;
    cairo_pattern_t* halo = cairo_pattern_create_radial(cx, cy, 0, cx, cy, radius);
    cairo_pattern_add_color_stop_rgba(halo, 0, colour.r, colour.g, colour.b, alpha);
    cairo_pattern_add_color_stop_rgba(halo, 0.5, colour.r, colour.g, colour.b, alpha * 0.4);
    cairo_pattern_add_color_stop_rgba(halo, 1, colour.r, colour.g, colour.b, 0);
    cairo_set_source(cr, halo);
    cairo_arc(cr, cx, cy, radius, 0, 2 * kPi);
    cairo_fill(cr);
    cairo_pattern_destroy(halo);
}

// The rounded frame that makes the picture a card: a pink band with a magenta outline and a light edge.
void cardFrame(cairo_t* cr) {
    auto rounded = [&](double inset, double radius) {
        double x0 = inset, y0 = inset, x1 = kW - inset, y1 = kH - inset;
        // Without a new sub-path the first arc would be joined by a line to the current point left
        // by the rectangle.
        cairo_new_sub_path(cr);
        cairo_arc(cr, x1 - radius, y0 + radius, radius, -kPi / 2, 0);
        cairo_arc(cr, x1 - radius, y1 - radius, radius, 0, kPi / 2);
        cairo_arc(cr, x0 + radius, y1 - radius, radius, kPi / 2, kPi);
        cairo_arc(cr, x0 + radius, y0 + radius, radius, kPi, 3 * kPi / 2);
        cairo_close_path(cr);
    };
    cairo_rectangle(cr, 0, 0, kW, kH);
    rounded(18, 46);
    // The area inside both the rectangle and the rounded shape counts twice, which even-odd leaves
    // empty, so only the band between them is painted and the scene stays visible.
    cairo_set_fill_rule(cr, CAIRO_FILL_RULE_EVEN_ODD);
    setColour(cr, kPink);
    cairo_fill(cr);
    // The fill rule stays in the context until it is changed, so it is set back for whatever is
    // filled next.
    cairo_set_fill_rule(cr, CAIRO_FILL_RULE_WINDING);
    rounded(18, 46);
    cairo_set_line_width(cr, 5);
    setColour(cr, kMagenta);
    cairo_stroke(cr);
    rounded(8, 54);
    cairo_set_line_width(cr, 3);
    setColour(cr, kWhite, 0.8);
    cairo_stroke(cr);
}

} // namespace

Rgb worldColour(int world) {
    static const Rgb colours[] = {{170, 208, 236}, {255, 204, 153}, {192, 176, 210},
                                  {230, 226, 104}, {229, 181, 210}, {153, 206, 178}};
    // A world outside 1 to 6 takes the nearest one's colour instead of reading past the table.
    Rgb c = colours[std::clamp(world, 1, 6) - 1];
    return {c.r / 255, c.g / 255, c.b / 255};
}

// world must be 1 to 6: world 2 reads pictures 2 and 8, while 7 would take another world's Tidora
// as its girl.
Cast loadCast(const std::filesystem::path& assets, int world) {
    auto load = [&](int number) -> Surface {
        char name[64];
        std::snprintf(name, sizeof name, "dialogo_personaggi%04d.png", number);
        std::string path = (assets / "image" / "dialogo" / name).string();
        cairo_surface_t* s = cairo_image_surface_create_from_png(path.c_str());
        if (cairo_surface_status(s) != CAIRO_STATUS_SUCCESS) {
            // On failure cairo returns an error surface, not null; it is released here and
            // replaced by null, the value portrait() checks for.
            cairo_surface_destroy(s);
            return Surface(nullptr, cairo_surface_destroy);
        }
        return Surface(s, cairo_surface_destroy);
    };
    Cast cast;
    cast.girl = load(world);       // the world's girl
    cast.tidora = load(world + 6); // her Tidora form
    cast.korvak = load(13);
    return cast;
}

void drawStoryFrame(cairo_t* cr, int width, int height, int world, double t, const Cast& cast) {
    cairo_save(cr);
    // Everything below is placed in card units: a target 640 wide gets a scale of 0.5. The
    // surrounding save and restore hand the context back with its own transform.
    cairo_scale(cr, width / kW, height / kH);

    background(cr, world, t);
    fishes(cr, world, t);

    // Korvak lurks on the right, darkened, then flees down into the deep after the flash.
    double flee = phase(t, 3.7, 5.0);
    double korvakIn = phase(t, 0.6, 1.6);
    double kx = 1010 + 60 * (1 - korvakIn) + 180 * flee, ky = 555 + 220 * flee + 8 * std::sin(t * 2.3);
    double kTurn = 0.35 * flee;
    cairo_save(cr);
    cairo_translate(cr, kx, ky);
    cairo_rotate(cr, kTurn);
    // The context has been moved and turned already, so drawing at 0, 0 makes him tilt about his
    // own centre. While fleeing he shrinks from 400 to 260 and fades, and is gone at t = 5.
    portrait(cr, cast.korvak.get(), 0, 0, 400 * (1 - 0.35 * flee), korvakIn * (1 - flee), 0.35);
    cairo_restore(cr);

    // The girl rises into the light, sparkles gather, a flash, and Tidora stands in her place.
    double rise = phase(t, 0.2, 1.4);
    // Tall enough that the bust runs off the bottom of the card.
    double cx = 560, cy = 455 + 240 * (1 - rise) + 10 * std::sin(t * 1.7);
    double change = phase(t, 3.15, 3.45);
    // This reaches 1 at 3.2 and stays there, which keeps the sparkles lit for the rest of the
    // story.
    double gather = phase(t, 1.6, 3.2);
    // Both glows come before the portraits so that the light lies behind the figure.
    glow(cr, cx, cy - 110, 280 + 80 * change, kWhite, 0.25 * gather + 0.35 * change);
    glow(cr, cx, cy - 110, 230, mix(worldColour(world), kWhite, 0.5), 0.5 * change);
    // The two portraits cross-fade on the same value: at t = 3.3 change is 0.5 and each is drawn
    // at half strength, Tidora growing from 580 to 610 as she appears.
    portrait(cr, cast.girl.get(), cx, cy, 580, rise * (1 - change));
    portrait(cr, cast.tidora.get(), cx, cy - 15 * change, 580 + 30 * change, change);

    // Sparkles spiral in towards her while the light gathers, then keep twinkling around Tidora.
    for (int i = 0; i < 18; ++i) {
        double a = i * 2 * kPi / 18 + t * 1.4;
        // The ring shrinks from 330 to 130 as the light gathers, then opens to 190 around Tidora,
        // with each sparkle drifting 20 either way.
        double radius = 330 - 200 * gather + 60 * change + 20 * std::sin(t * 3 + i);
        double x = cx + radius * std::cos(a), y = cy - 130 + radius * 0.75 * std::sin(a);
        double twinkle = 0.5 + 0.5 * std::sin(t * 7 + i * 1.7);
        Rgb c = i % 3 == 0 ? kPink : i % 3 == 1 ? kWhite : mix(kMagenta, kWhite, 0.4);
        glow(cr, x, y, 34 + 12 * twinkle, c, 0.35 * gather);
        star(cr, x, y, 20 + 14 * twinkle, t * 2 + i, c, gather * (0.6 + 0.4 * twinkle));
    }

    // Drawn after the characters so that the bubbles pass in front of them.
    bubbles(cr, world, t);

    // The flash of the change.
    double flash = std::max(0.0, 1 - std::fabs(t - 3.3) / 0.25);
    // The flash lasts from 3.05 to 3.55 and peaks at 3.3 with an opacity of 0.85. At 3.15 and
    // 3.45, where the change of portraits begins and ends, it is still 0.34, so the whole swap
    // happens under white.
    if (flash > 0) {
        cairo_set_source_rgba(cr, 1, 1, 1, 0.85 * flash);
        cairo_paint(cr);
    }

    // Coming after the flash, the border keeps its colours while the picture inside turns white;
    // the fade below still covers it.
    cardFrame(cr);

    // In from the deep and back to it.
    double fade = std::max(1 - phase(t, 0, 0.6), phase(t, kStorySeconds - 0.6, kStorySeconds));
    // The larger of the two fades wins. At t = 0 it is 1 and the card is plain deep blue, at 0.3
    // it is 0.5, and from 0.6 until 0.6 s before the end nothing is painted.
    if (fade > 0) {
        setColour(cr, kDeep, fade);
        cairo_paint(cr);
    }
    cairo_restore(cr);
}

} // namespace velmi::video
