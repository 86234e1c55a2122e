/*
 * Paints game pictures with cairo, one function per recipe, looked up by name in the table that
 * recipes() returns. A recipe gets a Ctx holding the cairo context, the size in pixels, the labels
 * and the row's parameters; it reads the parameters through str, num, col and flag and paints back
 * to front. Words come from Labels, filled by Labels::read before a recipe asks for them. Scatter
 * comes from random engines with fixed or hashed seeds, so redrawing a row repeats its layout.
 * Figures to be dimmed or whitened are first drawn on a surface of their own, then laid on the
 * picture.
 */
#include "tools/art/recipes.h"

#include "tools/art/festa.h"

#include "tools/art/figures.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <fstream>
#include <nlohmann/json.hpp>
#include <random>
#include <stdexcept>

namespace art {

// ---- Labels and parameters -------------------------------------------------------------------------------

Labels Labels::read(const std::string& file, const std::string& textsDir) {
    // Reads the table line by line into byKey_, which maps a label key to its words per language.
    // A row either spells out the four languages or points to a key of the game's text tables. A
    // row of another form ends the whole read with an exception, so a half-read table is not
    // returned.
    std::ifstream in(file);
    if (!in) throw std::runtime_error("cannot read " + file);
    // The order is part of the file format: columns 1 to 4 of a spelled-out row are taken in this
    // order, so column 3 is "ru". It also picks the text table files to open.
    static const char* langs[] = {"it", "en", "ru", "tr"};
    // Rows of the form "key<TAB>=testo0021" take the words of the game's text tables, so a title drawn into a
    // picture always says what the tables say.
    std::map<std::string, nlohmann::json> tables;
    // Loads a language's table on first use and keeps it, so each file is parsed once however many
    // rows refer to it. A label file without "=" rows needs no text tables at all. The returned
    // reference stays valid while other languages are added, because std::map does not move its
    // elements.
    auto table = [&](const std::string& lang) -> const nlohmann::json& {
        auto it = tables.find(lang);
        if (it != tables.end()) return it->second;
        std::string path = textsDir + "/testi_velmi_" + lang + ".json";
        std::ifstream t(path);
        // An empty directory is refused even if the file opens, because the path would then start
        // with "/" and point at the root of the file system.
        if (textsDir.empty() || !t)
            throw std::runtime_error("labels refer to the text tables, but " + path + " is missing");
        // Malformed JSON throws from parse and so ends the read. On success the assignment yields
        // a reference to the element now held in the map, not to a temporary.
        return tables[lang] = nlohmann::json::parse(t);
    };
    Labels labels;
    std::string line;
    while (std::getline(in, line)) {
        if (!line.empty() && line.back() == '\r') line.pop_back(); // a table saved with Windows line ends
        // This test comes after the carriage return is removed, so a blank line saved with Windows
        // line ends counts as empty too.
        if (line.empty() || line[0] == '#') continue;
        auto cols = manifest_detail::splitOn(line, '\t');
        // For "titolo<TAB>=testo0021" there are two columns and the key becomes "testo0021". A
        // lone "=" fails the length test, falls through to the five-column check and is reported
        // there.
        if (cols.size() == 2 && cols[1].size() > 1 && cols[1][0] == '=') {
            std::string key = cols[1].substr(1);
            for (const char* lang : langs) {
                const auto& t = table(lang);
                // contains comes first because the const operator[] of nlohmann::json must not be
                // asked for a missing key. An empty text counts as missing, so a picture cannot
                // come out with a blank title unnoticed.
                if (!t.contains(key) || !t[key].is_string() || t[key].get<std::string>().empty())
                    throw std::runtime_error("labels: the " + std::string(lang) + " text table has no text " +
                                             key);
                // The words are copied out, since the parsed tables go away when read returns. If
                // a label key occurs on two rows, the later row wins.
                labels.byKey_[cols[0]][lang] = t[key].get<std::string>();
            }
            continue;
        }
        if (cols.size() != 5)
            throw std::runtime_error(
                "labels: expected a key and four languages, or =key of the text tables: " + line);
        for (int i = 0; i < 4; ++i) {
            std::string t = cols[i + 1];
            // A row cannot hold a real line break, so the two characters backslash and n stand for
            // one. Searching again from the start ends, because each replacement removes one such
            // pair and cannot form a new one.
            for (size_t at = t.find("\\n"); at != std::string::npos; at = t.find("\\n"))
                t.replace(at, 2, "\n");
            labels.byKey_[cols[0]][langs[i]] = t;
        }
    }
    return labels;
}

// Throws for an unknown key or language instead of returning an empty string, so a missing
// translation stops the drawing with a message. The reference points into this Labels object and
// lives no longer than it does.
const std::string& Labels::get(const std::string& key, const std::string& lang) const {
    auto k = byKey_.find(key);
    if (k == byKey_.end()) throw std::runtime_error("no lettering for " + key);
    auto l = k->second.find(lang);
    if (l == k->second.end()) throw std::runtime_error("no lettering for " + key + " in " + lang);
    return l->second;
}

// The fallback is used just when the parameter is absent; one that is present but empty is
// returned as an empty string.
std::string Ctx::str(const std::string& key, const std::string& fallback) const {
    auto it = entry.params.find(key);
    return it == entry.params.end() ? fallback : it->second;
}

// std::stod throws when the text does not begin with a number, which includes a present but empty
// parameter, or when the number is out of range. It ignores what follows the number, so "12px"
// reads as 12.
double Ctx::num(const std::string& key, double fallback) const {
    auto it = entry.params.find(key);
    return it == entry.params.end() ? fallback : std::stod(it->second);
}

// The fallback is a colour in the same notation as the parameter, not an Rgb, and goes through the
// same colour() lookup.
Rgb Ctx::col(const std::string& key, const std::string& fallback) const {
    return colour(str(key, fallback));
}

// Looks up in two steps: the parameter named by key holds a label key, and the labels give the
// words for it in the row's "lang", or in English when the row has none. A label that does not
// exist throws from Labels::get.
std::string Ctx::text(const std::string& key) const {
    return labels.get(str(key), str("lang", "en"));
}

namespace {

// Gives a number from 0 up to, but not including, 1 and advances the engine. The recipes depend on
// the sequence of calls: an extra call in the middle of a loop moves everything drawn after it.
double rnd(std::mt19937& rng) {
    return std::uniform_real_distribution<double>(0, 1)(rng);
}

// This is the 32-bit FNV-1a hash; the multiplication wraps around by the rules of unsigned
// arithmetic. It is used instead of std::hash because its result is fixed by the formula, so a
// path gives the same seed with any standard library.
unsigned seedOf(const std::string& s) {
    unsigned h = 2166136261u;
    for (unsigned char c : s)
        h = (h ^ c) * 16777619u;
    return h;
}

// ---- The cast --------------------------------------------------------------------------------------------

// Characters 1..6 are the girls of worlds 1..6, 7..12 their Tidora forms, 13 Korvak, 14 Granny Marea,
// 15 Bollo, 16 the Tidora light.
Person castMember(int n) {
    // The four special figures return early and keep the defaults of Person for whatever is not
    // set here. The rest share the tables below, indexed by world - 1, so n must be at least 1.
    Person p;
    if (n == 13) {
        p.kind = "korvak";
        return p;
    }
    if (n == 14) {
        p.kind = "turtle";
        return p;
    }
    if (n == 15) {
        p.kind = "puffer";
        p.outfit = rgb(250, 180, 70);
        p.eyes = rgb(40, 120, 200);
        return p;
    }
    if (n == 16) {
        p.kind = "light";
        return p;
    }
    // Both forms of a girl fall on one world: n = 3 gives (3 - 1) % 6 + 1 = 3, and n = 9 gives 8 %
    // 6 + 1 = 3 with tidora set.
    int world = (n - 1) % 6 + 1;
    p.tidora = n > 6;
    static const int styles[] = {3, 2, 0, 6, 5, 4};
    static const char* extras[] = {"pearl", "bracelet", "anemone", "glasses", "necklace", "kelp"};
    // Hair and dress follow the world colour, brighter so they read at a glance.
    static const Rgb hair[] = {rgb(105, 172, 232), rgb(255, 158, 92),  rgb(168, 136, 214),
                               rgb(238, 204, 58),  rgb(242, 138, 192), rgb(76, 184, 138)};
    static const Rgb dress[] = {rgb(64, 132, 214), rgb(240, 110, 90), rgb(130, 96, 200),
                                rgb(222, 160, 40), rgb(214, 90, 160), rgb(40, 150, 120)};
    // The Tidora form has no tables of its own: its hair and dress are lighter shades of the same
    // girl's, while eyes, hair style and accessory are shared by the two.
    p.hair = p.tidora ? lighter(hair[world - 1], 0.3) : hair[world - 1];
    p.outfit = p.tidora ? lighter(dress[world - 1], 0.18) : dress[world - 1];
    static const Rgb eyes[] = {rgb(30, 120, 210), rgb(200, 110, 40), rgb(120, 80, 190),
                               rgb(150, 110, 30), rgb(200, 70, 140), rgb(30, 150, 100)};
    p.eyes = eyes[world - 1];
    p.hairStyle = styles[world - 1];
    p.accessory = extras[world - 1];
    p.face = world;
    return p;
}

// Numbers above 17 mean the same cast as a dimmed listener: 20 is character 3, darkened by the
// fixed 0.38 and not by the row's "dark". The box x, y, w, h is in the picture's pixels.
void drawCast(Ctx& c, int n, double x, double y, double w, double h) {
    bool listener = n > 17;
    if (listener) n -= 17;
    Person p = castMember(n);
    // The presence of the parameter is tested, not its value, so that a row without it keeps
    // castMember's choice. It applies to characters 1 to 6, listeners included, as n is already
    // reduced. Hair and dress keep the shades castMember gave them.
    if (c.entry.params.count("tidora") && n <= 6) p.tidora = c.flag("tidora");
    p.mood = c.str("mood", p.mood);
    p.blink = c.flag("blink");
    if (!listener && c.num("dark", 0) == 0) {
        drawPerson(c.cr, p, x, y, w, h);
        return;
    }
    // Draw apart, then darken and desaturate only the figure.
    cairo_surface_t* s =
        cairo_image_surface_create(CAIRO_FORMAT_ARGB32, static_cast<int>(c.w), static_cast<int>(c.h));
    // The surface has the picture's size, so the same coordinates serve on it and it can be
    // painted back at 0, 0. A clip set by the caller, such as the portrait's disc, is not known to
    // this context but still cuts the figure at the final paint.
    cairo_t* k = cairo_create(s);
    drawPerson(k, p, x, y, w, h);
    cairo_destroy(k);
    if (listener)
        dimSurface(s, 0.38, 0.7);
    else
        dimSurface(s, c.num("dark"), 0.85);
    cairo_set_source_surface(c.cr, s, 0, 0);
    cairo_paint(c.cr);
    cairo_surface_destroy(s);
}

// ---- Recipes ---------------------------------------------------------------------------------------------

void blank(Ctx&) {}

// Darkens the whole picture, more towards the edges. With the default alpha of 0.5 the centre gets
// 0.4 and the rim 0.65. Beyond the outer circle the last stop carries on, so the corners are
// covered as well.
void dim(Ctx& c) {
    cairo_pattern_t* g =
        cairo_pattern_create_radial(c.w / 2, c.h / 2, c.h * 0.2, c.w / 2, c.h / 2, c.w * 0.7);
    double a = c.num("alpha", 0.5);
    cairo_pattern_add_color_stop_rgba(g, 0, 0.02, 0.12, 0.3, a * 0.8);
    // An alpha of 0.8 would give 1.04 here, hence the cap at fully opaque.
    cairo_pattern_add_color_stop_rgba(g, 1, 0.02, 0.06, 0.2, std::min(1.0, a * 1.3));
    cairo_set_source(c.cr, g);
    cairo_paint(c.cr);
    cairo_pattern_destroy(g);
}

void vignette(Ctx& c) {
    cairo_save(c.cr);
    // After this scaling the picture measures 2 by 2 units with its centre at 1, 1, so a round
    // gradient becomes an ellipse that fits any proportions. A corner lies 1.41 units out, short
    // of the outer radius of 1.5, so the corners reach an opacity of about 0.51 and not the full
    // 0.6.
    cairo_scale(c.cr, c.w / 2, c.h / 2);
    cairo_pattern_t* g = cairo_pattern_create_radial(1, 1, 0.55, 1, 1, 1.5);
    cairo_pattern_add_color_stop_rgba(g, 0, 0, 0.03, 0.12, 0);
    cairo_pattern_add_color_stop_rgba(g, 0.6, 0, 0.03, 0.12, 0.22);
    cairo_pattern_add_color_stop_rgba(g, 1, 0, 0.03, 0.12, 0.6);
    cairo_set_source(c.cr, g);
    cairo_paint(c.cr);
    cairo_pattern_destroy(g);
    cairo_restore(c.cr);
}

void gradient(Ctx& c) {
    cairo_pattern_t* g = cairo_pattern_create_linear(0, 0, 0, c.h);
    cairo_pattern_add_color_stop_rgba(g, 0, 0.05, 0.2, 0.45, 0.66);
    cairo_pattern_add_color_stop_rgba(g, 1, 0.45, 0.12, 0.4, 0.55);
    cairo_set_source(c.cr, g);
    cairo_paint(c.cr);
    cairo_pattern_destroy(g);
}

// White that melts away downward on a smooth curve; tinted, it lays one colour softly over the next.
void fade(Ctx& c) {
    cairo_pattern_t* g = cairo_pattern_create_linear(0, 0, 0, c.h);
    // Cairo blends linearly between stops, so nine of them approximate the curve 1 - t²(3 - 2t).
    // It gives 0.84 at a quarter of the height, 0.5 at the middle and 0 at the bottom, and is flat
    // at both ends, so no edge shows.
    for (int i = 0; i <= 8; ++i) {
        const double t = i / 8.0;
        cairo_pattern_add_color_stop_rgba(g, t, 1, 1, 1, 1 - t * t * (3 - 2 * t));
    }
    cairo_set_source(c.cr, g);
    cairo_paint(c.cr);
    cairo_pattern_destroy(g);
}

void scene(Ctx& c) {
    // The sea is seeded from the row's path, so two scenes of one world differ from each other
    // while each stays the same when drawn again. The lagoon ignores this number and asks for
    // world 0.
    int world = static_cast<int>(c.num("world", 1));
    if (c.flag("lagoon")) {
        // The bonus lagoon: bright shallow water over pale sand, fish and sunshine.
        drawSeaScene(c.cr, c.w, c.h, 0, seedOf(c.entry.path), false);
        std::mt19937 rng(7);
        for (int i = 0; i < 7; ++i)
            drawFish(c.cr, c.w * rnd(rng), c.h * (0.2 + rnd(rng) * 0.5), 40 + rnd(rng) * 30,
                     i % 2 ? rgb(255, 170, 60) : rgb(250, 110, 140), i % 3 == 0);
        return;
    }
    drawSeaScene(c.cr, c.w, c.h, world, seedOf(c.entry.path), c.flag("calm"));
}

void texture(Ctx& c) {
    std::string pattern = c.str("pattern");
    // The seed comes from the pattern's name and not from the path, so rows with the same pattern
    // and size share one scatter. A name that matches no branch leaves the picture transparent.
    std::mt19937 rng(seedOf(pattern));
    cairo_t* cr = c.cr;
    // Patterns are white with low opacity so they sit on any background colour; shapes that cross the left or
    // right edge are drawn on both sides so the row repeats without a seam.
    auto wrap = [&](const std::function<void(double)>& at, double x, double reach) {
        // With a width of 1000 and a reach of 20, a shape at x = 10 is drawn again at 1010, and
        // one at 995 again at -5. The reach must be at least the distance the shape extends
        // sideways from x.
        at(x);
        if (x < reach) at(x + c.w);
        if (x > c.w - reach) at(x - c.w);
    };
    if (pattern == "pallini") {
        for (int i = 0; i < 34; ++i) {
            // Position, radius and opacity are taken from the engine once, outside the lambda, so
            // a dot cut by an edge looks the same in both copies.
            double x = rnd(rng) * c.w, r = 6 + rnd(rng) * 14;
            // Keeps the dot at least 2 px clear of the top and bottom, which are not wrapped. The
            // radius can come close to 20, so the picture has to be at least 44 px high.
            double y = r + 2 + rnd(rng) * (c.h - 2 * r - 4);
            double a = 0.16 + rnd(rng) * 0.18;
            wrap(
                [&](double px) {
                    cairo_arc(cr, px, y, r, 0, 2 * M_PI);
                    cairo_set_source_rgba(cr, 1, 1, 1, a);
                    cairo_fill(cr);
                },
                x, r);
        }
    } else if (pattern == "badge") {
        for (int i = 0; i < 16; ++i) {
            // One star per sixteenth of the width, shifted by up to 15 px to either side, spreads
            // them evenly without looking ruled. The star's outer radius is s / 2, so the reach of
            // s passed below is more than enough.
            double x = (i + 0.5) * c.w / 16 + (rnd(rng) - 0.5) * 30, y = 40 + rnd(rng) * (c.h - 80);
            double s = 28 + rnd(rng) * 26;
            wrap(
                [&](double px) {
                    cairo_new_path(cr);
                    starPath(cr, px, y, s * 0.5, s * 0.22, 5, -90 + rnd(rng) * 20);
                    cairo_set_source_rgba(cr, 1, 1, 1, 0.2);
                    cairo_fill(cr);
                },
                x, s);
        }
    } else if (pattern == "impostazioni") {
        for (int i = 0; i < 12; ++i) {
            double x = (i + 0.5) * c.w / 12, y = c.h / 2 + (i % 2 ? -40 : 40);
            double s = 50 + rnd(rng) * 20;
            wrap(
                [&](double px) {
                    drawIcon(cr, i % 2 ? "settings" : "music", px, y, s, rgb(255, 255, 255, 0.24));
                },
                x, s);
        }
    } else if (pattern == "lineeazzurre") {
        for (int i = 0; i < 3; ++i) {
            // The sine makes six whole turns over the width, so a line leaves the right edge at
            // the height where it enters on the left. Points are set 10 px apart, so the last one
            // lands on the edge when the width is a multiple of 10.
            double y = (i + 0.5) * c.h / 3;
            cairo_move_to(cr, 0, y);
            for (double x = 0; x <= c.w; x += 10)
                cairo_line_to(cr, x, y + std::sin(x / c.w * 2 * M_PI * 6) * 6);
            cairo_set_source_rgba(cr, 0.6, 0.85, 1, 0.35 - i * 0.07);
            cairo_set_line_width(cr, 4 - i);
            cairo_stroke(cr);
        }
    } else if (pattern == "tm") {
        // The credits tiles: a soft fish-scale of pinks.
        cairo_rectangle(cr, 0, 0, c.w, c.h);
        setColour(cr, colour("pink"));
        cairo_fill(cr);
        // Angles grow clockwise in cairo, as y points down, so from pi to 2 pi is the upper half
        // of the circle. Its radius is half the width, so the scales of neighbouring tiles touch
        // at the bottom corners.
        cairo_arc(cr, c.w / 2, c.h, c.w / 2, M_PI, 2 * M_PI);
        setColour(cr, lighter(colour("pink"), 0.35));
        cairo_fill_preserve(cr);
        setColour(cr, rgb(230, 150, 205));
        cairo_set_line_width(cr, 2);
        cairo_stroke(cr);
    }
}

void button(Ctx& c) {
    Rgb base = c.col("colour", "blue");
    if (c.flag("grey")) base = mix(grey(base), rgb(170, 175, 185), 0.5);
    double m = std::min(c.w, c.h);
    // The 7 px margin makes room for the ring, which is 4 px larger and shifted by 1: on a 100 px
    // button r is 43 and the ring ends at 51 + 47 = 98.
    double r = m / 2 - 7;
    // Shapes are passed to the helpers as functions that lay the path on a given context, so one
    // outline can be built as often as needed. The new sub-path keeps cairo from joining the arc
    // to a point left over from earlier drawing.
    auto circle = [&](cairo_t* k) {
        cairo_new_sub_path(k);
        cairo_arc(k, c.w / 2, c.h / 2 - 1, r, 0, 2 * M_PI);
    };
    // A white ring under the candy gives the button its sticker edge.
    cairo_arc(c.cr, c.w / 2 + 1, c.h / 2 + 1, r + 4, 0, 2 * M_PI);
    cairo_set_source_rgba(c.cr, 1, 1, 1, 0.9);
    cairo_fill(c.cr);
    candy(c.cr, circle, base, {std::max(2.5, m * 0.03), 0.3, 0.55, true});
    drawIcon(c.cr, c.str("icon"), c.w / 2, c.h / 2, r * 1.05,
             c.flag("grey") ? rgb(240, 240, 240) : rgb(255, 255, 255));
}

void bigButton(Ctx& c) {
    Rgb base = c.col("colour", "magenta");
    auto pill = [&](cairo_t* k) { roundedRect(k, 8, 8, c.w - 16, c.h - 20, (c.h - 20) / 2); };
    roundedRect(c.cr, 4, 4, c.w - 8, c.h - 12, (c.h - 12) / 2);
    cairo_set_source_rgba(c.cr, 1, 1, 1, 0.9);
    cairo_fill(c.cr);
    candy(c.cr, pill, base, {3, 0.3, 0.5, true});
    // The icon's circle and the words share the pill from this size on, so the picture must be
    // taller than 50 px. At a height of 100, ic is 50, the circle is centred at x = 51 with radius
    // 29 and ends at 80, and the words start at 98.
    double ic = c.h - 50;
    cairo_arc(c.cr, 14 + ic / 2 + 12, c.h / 2 - 6, ic / 2 + 4, 0, 2 * M_PI);
    setColour(c.cr, withAlpha(lighter(base, 0.25), 1));
    cairo_fill(c.cr);
    drawIcon(c.cr, c.str("icon"), 14 + ic / 2 + 12, c.h / 2 - 6, ic * 0.75);
    double left = 14 + ic + 34;
    TextStyle t{c.h * 0.42, rgb(255, 255, 255), darker(base, 0.45), 3, true};
    // The text is centred between left and the right margin of 20 px, not in the whole button, and
    // that span is also the width it is given.
    lettering(c.cr, c.text(), (left + c.w - 20) / 2, c.h / 2 - 6, c.w - 20 - left, c.h - 40, t);
}

void toggle(Ctx& c) {
    bool on = c.flag("on");
    Rgb base = on ? colour("green") : rgb(170, 176, 188);
    double pad = 6;
    auto track = [&](cairo_t* k) {
        roundedRect(k, pad, pad, c.w - 2 * pad, c.h - 2 * pad - 3, (c.h - 2 * pad) / 2);
    };
    candy(c.cr, track, base, {2.5, 0.25, 0.35, true});
    double r = (c.h - 2 * pad) / 2 - 5;
    // The two positions mirror each other: on a 100 by 50 switch the radius is 14 and the knob
    // stands at x = 75 when on and at 25 when off.
    double kx = on ? c.w - pad - r - 5 : pad + r + 5, ky = c.h / 2 - 1.5;
    auto knob = [&](cairo_t* k) {
        cairo_new_sub_path(k);
        cairo_arc(k, kx, ky, r, 0, 2 * M_PI);
    };
    candy(c.cr, knob, rgb(255, 255, 255), {2, 0.2, 0.6, true});
    drawIcon(c.cr, on ? "check" : "cross", kx, ky, r * 1.1, darker(base, 0.2));
}

// Rounded panels, cloud-shaped pop-ups and speech bubbles.
void panel(Ctx& c) {
    Rgb fill = c.col("colour", "white");
    Rgb border = c.col("border", "blue");
    std::string style = c.str("style", "box");
    std::string tail = c.str("tail", "none");
    double pad = 10;
    double x = pad, y = pad, w = c.w - 2 * pad, h = c.h - 2 * pad - 4;
    // The tail takes 40 px from the box and not from the margin. On the left the box starts at x =
    // 50 and the tip reaches 38 px out, to x = 12, so it stays inside the picture.
    if (tail == "left" || tail == "right") {
        w -= 40;
        if (tail == "left") x += 40;
    }
    double radius = c.num("radius", std::min(w, h) * 0.18);
    auto shape = [&](cairo_t* k) {
        if (style == "cloud") {
            // Scalloped edge: small arcs all around a rounded box.
            double r = std::min(w, h) * 0.12;
            roundedRect(k, x + r * 0.6, y + r * 0.6, w - r * 1.2, h - r * 1.2, r * 1.4);
            // The counts keep neighbouring circles overlapping. A box of 400 by 200 gives r = 24,
            // so nx = 400 / 38.4 = 10 and the centres stand 352 / 10 = 35.2 px apart, less than
            // the diameter of 48. The rounded box above fills the middle that the circles leave
            // open.
            int nx = std::max(3, static_cast<int>(w / (r * 1.6))),
                ny = std::max(2, static_cast<int>(h / (r * 1.6)));
            for (int i = 0; i <= nx; ++i) {
                double px = x + r + (w - 2 * r) * i / nx;
                cairo_new_sub_path(k);
                cairo_arc(k, px, y + r, r, 0, 2 * M_PI);
                cairo_new_sub_path(k);
                cairo_arc(k, px, y + h - r, r, 0, 2 * M_PI);
            }
            for (int i = 0; i <= ny; ++i) {
                double py = y + r + (h - 2 * r) * i / ny;
                cairo_new_sub_path(k);
                cairo_arc(k, x + r, py, r, 0, 2 * M_PI);
                cairo_new_sub_path(k);
                cairo_arc(k, x + w - r, py, r, 0, 2 * M_PI);
            }
        } else {
            roundedRect(k, x, y, w, h, radius);
        }
        if (tail == "left" || tail == "right") {
            double side = tail == "left" ? x : x + w;
            double dir = tail == "left" ? -1 : 1;
            cairo_new_sub_path(k);
            // The foot of the tail starts 4 px inside the box, as dir points outwards, so that it
            // overlaps the side instead of just touching it.
            cairo_move_to(k, side - dir * 4, y + h * 0.55);
            cairo_line_to(k, side + dir * 38, y + h * 0.8);
            cairo_line_to(k, side - dir * 4, y + h * 0.75);
            cairo_close_path(k);
        }
    };
    // The cloud is many circles laid over one another in the same direction, and the winding rule
    // counts them as one area. With the even-odd rule their overlaps would come out as holes.
    cairo_set_fill_rule(c.cr, CAIRO_FILL_RULE_WINDING);
    shadow(c.cr, shape, 4, 7, 0.3);
    // Border first as a thick stroke, so the scallops of a cloud merge into one outline.
    cairo_new_path(c.cr);
    shape(c.cr);
    setColour(c.cr, border);
    cairo_set_line_width(c.cr, 7);
    cairo_set_line_join(c.cr, CAIRO_LINE_JOIN_ROUND);
    cairo_stroke(c.cr);
    // The fill has to follow the stroke: it covers the inner half of the 7 px line and the arcs
    // that cross inside a cloud, which leaves about 3.5 px of border on the outside.
    gradientFill(c.cr, shape, fill, 0.1, 0.08, y, y + h);
    if (c.flag("dashed")) {
        cairo_new_path(c.cr);
        // The dashed line runs 8 px inside the box, so its radius shrinks by the same 8 to stay
        // parallel at the corners. A small "radius" would go negative without the max.
        roundedRect(c.cr, x + 8, y + 8, w - 16, h - 16, std::max(0.0, radius - 8));
        double dash[] = {10, 8};
        cairo_set_dash(c.cr, dash, 2, 0);
        setColour(c.cr, withAlpha(border, 0.6));
        cairo_set_line_width(c.cr, 2.5);
        cairo_stroke(c.cr);
        // The dash pattern belongs to the context and outlives the stroke; without this reset,
        // later strokes would be dashed too.
        cairo_set_dash(c.cr, nullptr, 0, 0);
    }
    if (style == "inset") {
        cairo_new_path(c.cr);
        // An inset box gets a dark line along its inside in place of the shine, so it looks sunk
        // rather than raised.
        roundedRect(c.cr, x + 4, y + 4, w - 8, h - 8, radius);
        cairo_set_source_rgba(c.cr, 0, 0.2, 0.4, 0.12);
        cairo_set_line_width(c.cr, 6);
        cairo_stroke(c.cr);
    } else {
        highlightOn(c.cr, shape, 0.5);
    }
    if (c.flag("band")) {
        // A coloured band along the top for the white title of a help page.
        cairo_save(c.cr);
        // The band is a plain rectangle, so the panel's shape is used as a clip to give it the
        // rounded corners. The save and restore around it lift the clip again, as the sparkles and
        // thorns drawn later reach over the edge.
        cairo_new_path(c.cr);
        shape(c.cr);
        cairo_clip(c.cr);
        cairo_rectangle(c.cr, 0, 0, c.w, y + 70);
        gradientFill(
            c.cr, [&](cairo_t* k) { cairo_rectangle(k, 0, 0, c.w, y + 76); }, border, 0.15, 0.1, 0, y + 76);
        cairo_restore(c.cr);
    }
    if (c.flag("sparkles")) {
        drawSparkle(c.cr, x + w - 14, y + 10, 12, rgb(255, 255, 230));
        drawSparkle(c.cr, x + 12, y + h - 8, 8, rgb(255, 255, 230));
    }
    if (c.flag("thorns")) {
        for (int i = 0; i < 7; ++i) {
            // Seven thorns with six gaps, the outer ones 20 px from the corners: a box 400 wide
            // puts them 60 px apart.
            double px = x + 20 + i * (w - 40) / 6;
            cairo_move_to(c.cr, px - 6, y + 2);
            cairo_line_to(c.cr, px, y - 8);
            cairo_line_to(c.cr, px + 6, y + 2);
            cairo_close_path(c.cr);
            setColour(c.cr, rgb(60, 20, 80));
            cairo_fill(c.cr);
        }
    }
    if (c.flag("bubbles")) {
        std::mt19937 rng(5);
        for (int i = 0; i < 9; ++i)
            drawBubble(c.cr, x + 20 + rnd(rng) * (w - 40), y + 20 + rnd(rng) * (h - 40), 5 + rnd(rng) * 9,
                       0.7);
    }
}

// Lettering on its own or on a ribbon, in the language of the row.
void letteringRecipe(Ctx& c) {
    std::string plate = c.str("plate", "none");
    // The outline read here applies to letters without a ribbon; a ribbon replaces it below with a
    // darker shade of its own colour, so that the words match it.
    Rgb fill = c.col("fill", "white"), outline = c.col("outline", "blue");
    double size = c.num("size", 40);
    // `inset` keeps the letters off the picture's sides and `pad` off its top and bottom (both in px), for a
    // heading that stands on a box's edge and must stay inside it.
    double inset = c.num("inset", 4);
    double left = inset, right = c.w - inset;
    if (plate == "ribbon") {
        Rgb rc = c.col("colour", "blue");
        auto ribbon = [&](cairo_t* k) {
            cairo_new_sub_path(k);
            cairo_move_to(k, 6, 14);
            cairo_line_to(k, c.w - 6, 14);
            cairo_line_to(k, c.w - 26, c.h / 2 - 2);
            cairo_line_to(k, c.w - 6, c.h - 14);
            cairo_line_to(k, 6, c.h - 14);
            cairo_line_to(k, 26, c.h / 2 - 2);
            cairo_close_path(k);
        };
        candy(c.cr, ribbon, rc, {3, 0.3, 0.45, true});
        // The swallowtail notches reach in to 26 px, so 34 keeps the letters 8 px clear of them.
        // This replaces the row's "inset" on a ribbon.
        left = 34;
        right = c.w - 34;
        outline = darker(rc, 0.45);
    }
    auto drawIconAt = [&](double cx) {
        // The icon fits in a square of 80% of the height. "star" gives a star and any other name
        // the green gem.
        double s = c.h * 0.8;
        if (c.str("icon") == "star")
            drawStar(c.cr, cx, c.h / 2, s * 0.45, colour("gold"));
        else
            drawGem(c.cr, cx, c.h / 2, s * 0.8, rgb(60, 200, 140));
    };
    const bool icona = c.entry.params.count("icon") > 0;
    // The words start 6 px after the icon's square, which is centred at 0.4 h + 2: at a height of
    // 50 the square ends at 42 and the words begin at 48. This overrides both the inset and the
    // ribbon's margin.
    if (icona) left = c.h * 0.8 + 8;
    // The outline is 7% of the letter size but at least 2 px: size 40 gives 2.8, while size 20
    // would give 1.4 and gets 2. Letters without a plate get the shadow even when the row does not
    // ask for it.
    TextStyle t{size, fill, outline, std::max(2.0, size * 0.07), c.flag("shadow") || plate == "none"};
    // This is the total taken off the height, shared by top and bottom, so the default of 6 leaves
    // 3 px on each side.
    double vpad = plate == "ribbon" ? 28 : c.num("pad", 6);
    const double cy = c.h / 2 + c.num("lower", 0);
    if (c.str("align") != "right") {
        if (icona) drawIconAt(c.h * 0.4 + 2);
        ::art::lettering(c.cr, c.text(), (left + right) / 2, cy, right - left, c.h - vpad, t);
        return;
    }
    // A label that a number follows: the words end at the picture's right edge and the icon stands just
    // before them, however short the words are.
    cairo_surface_t* letters =
        cairo_image_surface_create(CAIRO_FORMAT_ARGB32, static_cast<int>(c.w), static_cast<int>(c.h));
    // How wide the words come out is known only once they are drawn, so they go onto a scratch
    // surface at the usual place, are measured there by their pixels and are then moved to the
    // right.
    cairo_t* k = cairo_create(letters);
    ::art::lettering(k, c.text(), (left + right) / 2, cy, right - left, c.h - vpad, t);
    cairo_destroy(k);
    // Cairo may hold back drawing, and the surface must be flushed before its pixels are read
    // directly.
    cairo_surface_flush(letters);
    const int stride = cairo_image_surface_get_stride(letters);
    const unsigned char* px = cairo_image_surface_get_data(letters);
    int first = static_cast<int>(c.w), last = -1;
    // Finds the leftmost and rightmost columns that carry ink. Byte 3 of an ARGB32 pixel is the
    // alpha on a little-endian machine; values up to 8 are ignored, so the faintest fringe does
    // not count. Rows are addressed by the stride, which is cairo's to choose.
    for (int y = 0; y < static_cast<int>(c.h); ++y)
        for (int x = 0; x < static_cast<int>(c.w); ++x)
            if (px[y * stride + x * 4 + 3] > 8) first = std::min(first, x), last = std::max(last, x);
    // If the last inked column is 250 and right is 296, everything moves by 46. A last of -1 means
    // that nothing was drawn, and then nothing is moved.
    const double shift = last < 0 ? 0 : right - last;
    // The icon's centre lies half its square plus 4 px before the first letter: with h = 50, first
    // = 150 and shift = 46 it stands at 196 - 20 - 4 = 172. The max keeps it from leaving the
    // picture on the left when the words fill the width.
    if (icona) drawIconAt(std::max(c.h * 0.4 + 2, first + shift - c.h * 0.4 - 4));
    cairo_set_source_surface(c.cr, letters, shift, 0);
    cairo_paint(c.cr);
    cairo_surface_destroy(letters);
}

// The story hub's plate that carries the player's name, with a ribbon on top.
void plate(Ctx& c) {
    auto body = [&](cairo_t* k) { roundedRect(k, 12, 34, c.w - 24, c.h - 50, 40); };
    cairo_new_path(c.cr);
    roundedRect(c.cr, 6, 28, c.w - 12, c.h - 38, 46);
    cairo_set_source_rgba(c.cr, 1, 1, 1, 0.95);
    cairo_fill(c.cr);
    candy(c.cr, body, colour("pink"), {4, 0.3, 0.5, true});
    cairo_new_path(c.cr);
    roundedRect(c.cr, 30, 58, c.w - 60, c.h - 96, 28);
    cairo_set_source_rgba(c.cr, 1, 1, 1, 0.55);
    cairo_fill(c.cr);
    drawShell(c.cr, 40, c.h - 34, 38, rgb(255, 214, 120), -20);
    drawStarfish(c.cr, c.w - 40, c.h - 36, 40, rgb(255, 150, 110), 10);
    // The ribbon takes 70% of the width up to 380 px: on a plate 600 wide, 420 is cut to 380 and
    // the ribbon starts at x = 110. Moving the origin there lets ribbon and text use coordinates
    // that begin at 0.
    double rw = std::min(c.w * 0.7, 380.0);
    cairo_save(c.cr);
    cairo_translate(c.cr, (c.w - rw) / 2, 0);
    auto ribbon = [&](cairo_t* k) { roundedRect(k, 0, 2, rw, 58, 29); };
    candy(c.cr, ribbon, colour("magenta"), {3, 0.3, 0.5, true});
    TextStyle t{42, rgb(255, 255, 255), darker(colour("magenta"), 0.45), 2.5, false};
    ::art::lettering(c.cr, c.text(), rw / 2, 31, rw - 40, 60, t);
    cairo_restore(c.cr);
}

void credits(Ctx& c) {
    auto box = [&](cairo_t* k) { roundedRect(k, 10, 10, c.w - 20, c.h - 24, 40); };
    candy(c.cr, box, rgb(255, 246, 252), {5, 0.3, 0.3, true});
    std::string lang = c.str("lang");
    TextStyle title{56, colour("magenta"), rgb(255, 255, 255), 3, false};
    ::art::lettering(c.cr, c.labels.get("credits_titolo", lang), c.w / 2, 70, c.w - 80, 80, title);
    // Who made the game, with what, and under which licences; the last line thanks the player.
    TextStyle line{27, colour("blue"), {0, 0, 0, 0}, 0, false};
    // Lines stand 56 px apart, from y = 138 to 362. The labels credits_1 to credits_5 must all
    // exist in the row's language, as Labels::get throws for a missing one; raising this number
    // calls for more labels and a taller picture.
    const int righe = 5;
    for (int i = 1; i <= righe; ++i)
        ::art::lettering(c.cr, c.labels.get("credits_" + std::to_string(i), lang), c.w / 2,
                         138 + (i - 1) * 56, c.w - 100, 48, line);
    drawFish(c.cr, 70, c.h - 50, 60, rgb(255, 160, 90));
    drawShell(c.cr, c.w - 70, c.h - 52, 50, rgb(255, 190, 210), 15);
}

void person(Ctx& c) {
    drawCast(c, static_cast<int>(c.num("cast", 1)), 6, 6, c.w - 12, c.h - 6);
}

// The round HUD portrait: the face in a shell-rimmed window.
void portrait(Ctx& c) {
    double r = std::min(c.w, c.h) / 2 - 8;
    double cx = c.w / 2, cy = c.h / 2;
    int n = static_cast<int>(c.num("cast", 1));
    // 13 is tested first, because it is above 6 as well and would otherwise get the gold rim.
    Rgb rim = n == 13 ? rgb(90, 40, 120) : n > 6 ? colour("gold") : colour("pink");
    auto disc = [&](cairo_t* k) {
        cairo_new_sub_path(k);
        cairo_arc(k, cx, cy, r, 0, 2 * M_PI);
    };
    candy(c.cr, disc, n == 13 ? rgb(60, 30, 90) : rgb(150, 215, 245), {0, 0.3, 0.2, true});
    // The clip holds for the figure alone. Without the restore below, the outer half of the 9 px
    // rim, which is stroked along the same circle, would be cut off.
    cairo_save(c.cr);
    cairo_new_path(c.cr);
    disc(c.cr);
    cairo_clip(c.cr);
    // The figure's box is larger than the window and placed high: it runs from 0.9 r above the
    // centre to 1.4 r below it, so the window shows the head and cuts off the rest.
    drawCast(c, n, cx - r * 1.2, cy - r * 0.9, r * 2.4, r * 2.3);
    cairo_restore(c.cr);
    cairo_new_path(c.cr);
    disc(c.cr);
    setColour(c.cr, rim);
    cairo_set_line_width(c.cr, 9);
    cairo_stroke_preserve(c.cr);
    setColour(c.cr, darker(rim, 0.4));
    cairo_set_line_width(c.cr, 2);
    cairo_stroke(c.cr);
    highlightOn(c.cr, disc, 0.3);
}

void bubble(Ctx& c) {
    if (c.flag("tail")) {
        // A falling bubble: its body sits on the lower part of the physics hull, a glint trail above.
        double cx = c.w / 2, cy = c.h / 2 + 4, r = 28;
        // Three bubbles that shrink as they climb: radii 5, 4 and 3, at 40, 49 and 58 px above the
        // body. These sizes are in pixels and do not scale, so the trail needs a picture at least
        // 114 px high.
        for (int i = 0; i < 3; ++i)
            drawBubble(c.cr, cx + (i - 1) * 6, cy - 40 - i * 9, 5 - i, 0.7);
        cairo_arc(c.cr, cx, cy, r + 2, 0, 2 * M_PI);
        cairo_set_source_rgba(c.cr, 0.3, 0.7, 1, 0.35);
        cairo_fill(c.cr);
        drawBubble(c.cr, cx, cy, r, 1);
        // A golden rim with a pearl: no bubble of the backdrop has one, so the ones to catch stand out.
        cairo_arc(c.cr, cx, cy, r + 1, 0, 2 * M_PI);
        setColour(c.cr, darker(colour("gold"), 0.25));
        cairo_set_line_width(c.cr, 5);
        cairo_stroke(c.cr);
        cairo_arc(c.cr, cx, cy, r + 1, 0, 2 * M_PI);
        setColour(c.cr, colour("gold"));
        cairo_set_line_width(c.cr, 3);
        cairo_stroke(c.cr);
        drawSparkle(c.cr, cx + r * 0.7, cy - r * 0.7, 7, rgb(255, 250, 220));
        return;
    }
    drawBubble(c.cr, c.w / 2, c.h / 2, std::min(c.w, c.h) / 2 - 3, 1);
}

void dirt(Ctx& c) {
    double cx = c.w / 2, cy = c.h / 2;
    auto blob = [&](cairo_t* k) {
        cairo_new_sub_path(k);
        // Ten corners at steps of 36 degrees, alternately 29 and 26 px from the centre, make the
        // lump uneven. The size is fixed and does not follow the picture's.
        for (int i = 0; i < 10; ++i) {
            double a = i * 2 * M_PI / 10, r = (i % 2 ? 26 : 29);
            if (i == 0)
                cairo_move_to(k, cx + std::cos(a) * r, cy + std::sin(a) * r);
            else
                cairo_line_to(k, cx + std::cos(a) * r, cy + std::sin(a) * r);
        }
        cairo_close_path(k);
    };
    candy(c.cr, blob, rgb(110, 84, 60), {2.5, 0.25, 0.25, true});
    std::mt19937 rng(2);
    for (int i = 0; i < 6; ++i) {
        ellipse(c.cr, cx + (rnd(rng) - 0.5) * 30, cy + (rnd(rng) - 0.5) * 30, 3 + rnd(rng) * 4,
                2 + rnd(rng) * 3);
        cairo_set_source_rgba(c.cr, 0.25, 0.18, 0.1, 0.6);
        cairo_fill(c.cr);
    }
    // A grumpy face: dirt is not to be caught.
    for (int s : {-1, 1}) {
        cairo_arc(c.cr, cx + s * 8, cy - 3, 4, 0, 2 * M_PI);
        cairo_set_source_rgb(c.cr, 1, 1, 1);
        cairo_fill(c.cr);
        cairo_arc(c.cr, cx + s * 8, cy - 2, 2, 0, 2 * M_PI);
        cairo_set_source_rgb(c.cr, 0.1, 0.05, 0.02);
        cairo_fill(c.cr);
    }
    // The ends of the mouth lie lower than its control points, at +11 against +6 with y pointing
    // down, which turns the curve into a frown.
    cairo_move_to(c.cr, cx - 7, cy + 11);
    cairo_curve_to(c.cr, cx - 3, cy + 6, cx + 3, cy + 6, cx + 7, cy + 11);
    cairo_set_source_rgb(c.cr, 0.15, 0.08, 0.04);
    cairo_set_line_width(c.cr, 2);
    cairo_stroke(c.cr);
}

void digit(Ctx& c) {
    // A row writes the colon as "_". Otherwise the first byte of the parameter is drawn, so one
    // picture holds one character.
    std::string ch = c.str("char");
    TextStyle t{c.num("size", 44), c.col("fill", "white"), c.col("outline", "blue"),
                c.num("size", 44) * 0.085, true};
    digitGlyph(c.cr, ch == "_" ? ':' : ch[0], c.w / 2, c.h / 2, t.size, t);
}

void star(Ctx& c) {
    drawStar(c.cr, c.w / 2, c.h / 2 + 1, std::min(c.w, c.h) / 2 - 4, colour("gold"), c.flag("lit"));
}

void slash(Ctx& c) {
    cairo_move_to(c.cr, c.w * 0.75, 5);
    cairo_line_to(c.cr, c.w * 0.25, c.h - 5);
    cairo_set_line_cap(c.cr, CAIRO_LINE_CAP_ROUND);
    cairo_set_source_rgb(c.cr, 1, 1, 1);
    cairo_set_line_width(c.cr, c.w * 0.5);
    // The path is kept so that the coloured line runs along the same stroke. On a picture 40 wide
    // the lines are 20 and 11.2 px thick, which leaves a white border of 4.4 px on each side.
    cairo_stroke_preserve(c.cr);
    setColour(c.cr, c.col("colour", "blue"));
    cairo_set_line_width(c.cr, c.w * 0.28);
    cairo_stroke(c.cr);
}

void dash(Ctx& c) {
    roundedRect(c.cr, 1, 1, c.w - 2, c.h - 2, c.h / 2);
    cairo_set_source_rgb(c.cr, 1, 1, 1);
    cairo_fill_preserve(c.cr);
    setColour(c.cr, colour("blue"));
    cairo_set_line_width(c.cr, 2);
    cairo_stroke(c.cr);
}

void pointer(Ctx& c) {
    cairo_move_to(c.cr, 2, c.h - 1);
    cairo_line_to(c.cr, c.w / 2, 2);
    cairo_line_to(c.cr, c.w - 2, c.h - 1);
    cairo_close_path(c.cr);
    setColour(c.cr, rgb(255, 244, 251));
    cairo_fill_preserve(c.cr);
    setColour(c.cr, colour("magenta"));
    cairo_set_line_width(c.cr, 3);
    cairo_stroke(c.cr);
}

// The side columns of the level: a reef pillar in the look's colour; the wide one holds the HUD.
// A strong hue per world for icons and frames, where the pastel world colour would look washed out.
Rgb worldHue(int world) {
    static const Rgb hues[] = {rgb(70, 150, 225),  rgb(245, 130, 80), rgb(145, 105, 205), rgb(225, 180, 40),
                               rgb(225, 105, 170), rgb(50, 165, 125), rgb(150, 135, 90)};
    // The table has seven entries and the modulo starts over after them, so world 8 gets the hue
    // of world 1. The world must be 1 or more.
    return hues[(world - 1) % 7];
}

void frame(Ctx& c) {
    int look = static_cast<int>(c.num("look", 1));
    bool left = c.str("side") == "left";
    // Look 7 is the boss level: it has a fixed dark violet in place of the world's mixed colour,
    // thorns in place of shells and bubbles, and a fainter panel.
    bool boss = look == 7;
    Rgb base = boss ? rgb(70, 34, 100) : mix(worldHue(look), colour("world" + std::to_string(look)), 0.4);
    double inner = left ? c.w - 6 : 6; // the edge facing the pieces
    auto pillar = [&](cairo_t* k) {
        cairo_new_sub_path(k);
        // The pillar runs 20 px past the picture at the top, the bottom and the outer side, so the
        // outline stroked later shows along the inner edge alone.
        double outer = left ? -20 : c.w + 20;
        cairo_move_to(k, outer, -20);
        double dir = left ? -1 : 1;
        cairo_line_to(k, inner + dir * 6, -20);
        // Each turn adds a wave 60 px high that ends at y + 60, so the last one ends below the
        // picture and the edge has no gap at the bottom. The look enters the sine, which gives
        // each look its own ripple.
        for (double y = 0; y <= c.h; y += 60) {
            double bump = std::sin(y * 0.05 + look) * 6;
            cairo_curve_to(k, inner + dir * 4 + bump, y + 20, inner - dir * 6 - bump, y + 40, inner + dir * 2,
                           y + 60);
        }
        cairo_line_to(k, outer, c.h + 20);
        cairo_close_path(k);
    };
    // The gradient starts at the outer side, so the pillar is dark at the picture's border and
    // light where it faces the pieces, whichever side it stands on.
    cairo_pattern_t* g = cairo_pattern_create_linear(left ? 0 : c.w, 0, left ? c.w : 0, 0);
    Rgb a = darker(base, 0.25), b = lighter(base, 0.15);
    cairo_pattern_add_color_stop_rgb(g, 0, a.r, a.g, a.b);
    cairo_pattern_add_color_stop_rgb(g, 1, b.r, b.g, b.b);
    cairo_new_path(c.cr);
    pillar(c.cr);
    cairo_set_source(c.cr, g);
    cairo_fill_preserve(c.cr);
    cairo_pattern_destroy(g);
    setColour(c.cr, darker(base, 0.5));
    cairo_set_line_width(c.cr, 5);
    cairo_stroke(c.cr);
    // A light inner lip along the edge facing the pieces.
    cairo_save(c.cr);
    cairo_translate(c.cr, left ? -8 : 8, 0);
    cairo_new_path(c.cr);
    pillar(c.cr);
    setColour(c.cr, withAlpha(lighter(base, 0.5), 0.5));
    cairo_set_line_width(c.cr, 5);
    cairo_stroke(c.cr);
    cairo_restore(c.cr);
    {
        // Stones of the reef wall: rounded pebbles in lighter and darker shades of the look's colour.
        std::mt19937 stones(seedOf(c.entry.path) + 1);
        // The pebbles are scattered over the whole picture, and the clip keeps them on the pillar.
        // The left column gets 70 and the narrower right one 22.
        cairo_save(c.cr);
        cairo_new_path(c.cr);
        pillar(c.cr);
        cairo_clip(c.cr);
        for (int i = 0; i < (left ? 70 : 22); ++i) {
            double x = rnd(stones) * c.w, y = rnd(stones) * c.h, r = 10 + rnd(stones) * 16;
            ellipse(c.cr, x, y, r, r * 0.75);
            setColour(c.cr, withAlpha(rnd(stones) < 0.5 ? lighter(base, 0.2) : darker(base, 0.15), 0.55));
            cairo_fill_preserve(c.cr);
            setColour(c.cr, withAlpha(darker(base, 0.4), 0.35));
            cairo_set_line_width(c.cr, 1.5);
            cairo_stroke(c.cr);
        }
        cairo_restore(c.cr);
    }
    // The decorations have an engine of their own, with the stones seeded one higher, so a change
    // in the number of stones does not move the shells and bubbles, nor do the two share
    // positions.
    std::mt19937 rng(seedOf(c.entry.path));
    if (left) {
        // A soft lighter panel behind the HUD column.
        roundedRect(c.cr, 14, 14, c.w - 44, c.h - 28, 30);
        cairo_set_source_rgba(c.cr, 1, 1, 1, boss ? 0.1 : 0.3);
        cairo_fill_preserve(c.cr);
        cairo_set_source_rgba(c.cr, 1, 1, 1, 0.5);
        cairo_set_line_width(c.cr, 3);
        cairo_stroke(c.cr);
    }
    for (int i = 0; i < (left ? 10 : 6); ++i) {
        // Keeps the decorations in a strip near the inner edge, from 24 to 54 px off it on the
        // left column and from 14 to 44 px on the right one, so they stay clear of most of the HUD
        // panel.
        double x = left ? c.w - 24 - rnd(rng) * 30 : 14 + rnd(rng) * 30;
        double y = rnd(rng) * c.h;
        if (boss) {
            cairo_move_to(c.cr, x - 6, y);
            cairo_line_to(c.cr, x + (left ? 12 : -12), y - 4);
            cairo_line_to(c.cr, x - 6, y - 10);
            cairo_close_path(c.cr);
            setColour(c.cr, rgb(40, 12, 60));
            cairo_fill(c.cr);
        } else if (i % 3 == 0) {
            drawShell(c.cr, x, y, 22, rgb(255, 210, 200), rnd(rng) * 60 - 30);
        } else {
            drawBubble(c.cr, x, y, 4 + rnd(rng) * 7, 0.8);
        }
    }
}

// A level's medallion. The middle stays plain: the map writes the level's number there, dimmed on a lock.
void levelIcon(Ctx& c) {
    std::string state = c.str("state");
    int look = static_cast<int>(c.num("look", 1));
    double cx = c.w / 2, cy = c.h / 2, r = std::min(c.w, c.h) / 2 - 8;
    // rfind with position 0 looks at the start of the string alone, so this tests for a prefix. It
    // covers "locked", "lockedboss", "lockedbonus" and "lockedtidora".
    bool locked = state.rfind("locked", 0) == 0;
    bool boss = state == "boss" || state == "lockedboss";
    Rgb base = state == "bonus" || state == "lockedbonus" ? rgb(40, 190, 200)
               : boss                                     ? rgb(110, 50, 150)
                                                          : worldHue(look);
    if (state == "tidora") base = lighter(base, 0.12);
    if (state == "lockedtidora") base = rgb(222, 200, 120);
    // Greying comes last, so it works on whatever colour the state has chosen, including the pale
    // gold of a locked Tidora level, and a trace of that colour remains to tell them apart.
    if (locked) base = mix(grey(base), base, 0.25);
    auto shell = [&](cairo_t* k) {
        cairo_new_sub_path(k);
        cairo_arc(k, cx, cy, r, 0, 2 * M_PI);
    };
    if (boss) {
        // Korvak's crest of soft spines around the boss medallion.
        cairo_new_path(c.cr);
        // 28 points alternate between 11 and 3 px outside the disc and so form 14 spines. The
        // first line_to after a new path acts as a move_to. The medallion is painted over it
        // afterwards, so only the tips show.
        for (int i = 0; i < 28; ++i) {
            double a = i * M_PI / 14, rr = i % 2 ? r + 3 : r + 11;
            cairo_line_to(c.cr, cx + std::cos(a) * rr, cy + std::sin(a) * rr);
        }
        cairo_close_path(c.cr);
        setColour(c.cr, locked ? rgb(120, 110, 125) : rgb(70, 30, 100));
        cairo_fill(c.cr);
    }
    cairo_arc(c.cr, cx + 1, cy + 1, r + 4, 0, 2 * M_PI);
    cairo_set_source_rgba(c.cr, 1, 1, 1, locked ? 0.6 : 0.95);
    cairo_fill(c.cr);
    candy(c.cr, shell, base, {3, 0.3, 0.55, true});
    // An inner ring, so the number sits on a face of its own.
    cairo_new_path(c.cr);
    cairo_arc(c.cr, cx, cy, r * 0.74, 0, 2 * M_PI);
    setColour(c.cr, withAlpha(darker(base, 0.3), 0.45));
    cairo_set_line_width(c.cr, 2.5);
    cairo_stroke(c.cr);
    if (state == "bonus" || state == "lockedbonus") {
        // Two little fish swim round the bonus number.
        drawFish(c.cr, cx - r * 0.62, cy + r * 0.5, r * 0.42, lighter(base, locked ? 0.3 : 0.6));
        drawFish(c.cr, cx + r * 0.62, cy - r * 0.52, r * 0.36, lighter(base, locked ? 0.3 : 0.6), true);
    } else if (boss) {
        // Korvak's small yellow eyes peep over the number.
        for (int s : {-1, 1}) {
            ellipse(c.cr, cx + s * r * 0.26, cy - r * 0.6, r * 0.13, r * 0.1);
            setColour(c.cr, locked ? rgb(200, 200, 200) : rgb(255, 220, 60));
            cairo_fill(c.cr);
            cairo_arc(c.cr, cx + s * r * 0.24, cy - r * 0.58, r * 0.05, 0, 2 * M_PI);
            cairo_set_source_rgb(c.cr, 0.1, 0.02, 0.15);
            cairo_fill(c.cr);
        }
    } else {
        drawShell(c.cr, cx - r * 0.62, cy + r * 0.55, r * 0.34, lighter(base, locked ? 0.3 : 0.55), -20);
    }
    if (locked) {
        // A small padlock on the rim: the number stays readable beside it.
        double lx = cx + r * 0.68, ly = cy - r * 0.66, lr = r * 0.36;
        auto disc = [&](cairo_t* k) {
            cairo_new_sub_path(k);
            cairo_arc(k, lx, ly, lr, 0, 2 * M_PI);
        };
        candy(c.cr, disc, rgb(120, 120, 135), {2, 0.25, 0.4, true});
        drawIcon(c.cr, "lock", lx, ly + 1, lr * 1.3, rgb(255, 255, 255));
        return;
    }
    if (state == "tidora") {
        cairo_new_path(c.cr);
        shell(c.cr);
        setColour(c.cr, colour("gold"));
        cairo_set_line_width(c.cr, 5);
        cairo_stroke(c.cr);
        drawSparkle(c.cr, cx + r * 0.7, cy - r * 0.7, 12, rgb(255, 250, 200));
        drawIcon(c.cr, "crown", cx, cy - r - 2, 30, colour("gold"));
    }
}

// The glowing ring behind the next level to play.
void levelHalo(Ctx& c) {
    double cx = c.w / 2, cy = c.h / 2, r = std::min(c.w, c.h) / 2;
    // Inside 0.55 r the first stop carries on, so the middle is filled almost solid and is meant
    // to lie behind a medallion. The last stop is fully transparent, so the disc ends without a
    // hard edge.
    cairo_pattern_t* g = cairo_pattern_create_radial(cx, cy, r * 0.55, cx, cy, r);
    cairo_pattern_add_color_stop_rgba(g, 0, 1, 0.97, 0.75, 0.95);
    cairo_pattern_add_color_stop_rgba(g, 0.35, 1, 0.9, 0.45, 0.7);
    cairo_pattern_add_color_stop_rgba(g, 1, 1, 0.85, 0.4, 0);
    cairo_arc(c.cr, cx, cy, r, 0, 2 * M_PI);
    cairo_set_source(c.cr, g);
    cairo_fill(c.cr);
    cairo_pattern_destroy(g);
}

// A world's road through its twenty levels and the scenery beside it, drawn to lie behind the strip: level i
// stands at x = 200 + (i - 1) * 100, at y = 140 on the upper row (odd levels) and 340 on the lower one.
void levelPath(Ctx& c) {
    int world = static_cast<int>(c.num("world", 1));
    std::mt19937 rng(seedOf(c.entry.path));
    Rgb hue = worldHue(world);
    bool abyss = world == 7;
    // Level 1 stands at 200, 140, level 2 at 300, 340 and level 20 at 2100, 340. The road is laid
    // through these points, so they have to match the places where the map puts its icons.
    auto at = [](int i) { return std::pair{200.0 + (i - 1) * 100, i % 2 ? 140.0 : 340.0}; };
    // Scenery first, on the sea floor below the lower row and in the gaps between the icons.
    for (double x = 10; x < c.w; x += 45 + rnd(rng) * 40) {
        // The plants stand 45 to 85 px apart, with their feet 4 to 18 px above the bottom edge and
        // a size of 0.9 to 1.5.
        double y = c.h - 4 - rnd(rng) * 14, s = 0.9 + rnd(rng) * 0.6;
        switch (world) {
        case 2:
            drawCoral(c.cr, x, y, 38 * s, rnd(rng) < 0.5 ? rgb(255, 120, 100) : rgb(255, 170, 90), rng);
            break;
        case 3: {
            // An anemone: a short stalk and a crown of swaying tentacles.
            const double top = y - 26 * s;
            cairo_new_path(c.cr);
            cairo_move_to(c.cr, x, y);
            cairo_line_to(c.cr, x, top);
            setColour(c.cr, rgb(150, 90, 170));
            cairo_set_line_width(c.cr, 9 * s);
            cairo_stroke(c.cr);
            const Rgb tip = rnd(rng) < 0.5 ? rgb(250, 130, 200) : rgb(255, 175, 120);
            for (int k = 0; k < 9; ++k) {
                // The nine angles run from 1.1 pi to 1.9 pi, the upper half of the circle as y
                // points down, and k = 4 points straight up. The added 3 px at the tips bends the
                // whole crown a little to the right.
                const double a = M_PI * (1.1 + 0.8 * k / 8.0);
                cairo_move_to(c.cr, x, top);
                cairo_curve_to(c.cr, x + std::cos(a) * 10 * s, top + std::sin(a) * 14 * s,
                               x + std::cos(a) * 18 * s, top + std::sin(a) * 16 * s,
                               x + std::cos(a) * 22 * s + 3, top + std::sin(a) * 24 * s);
                setColour(c.cr, tip);
                cairo_set_line_width(c.cr, 3.2 * s);
                cairo_stroke(c.cr);
            }
            break;
        }
        case 4:
            drawGem(c.cr, x, y - 8, 18 * s, rnd(rng) < 0.6 ? colour("gold") : rgb(230, 120, 60));
            break;
        case 5:
            drawShell(c.cr, x, y - 8, 26 * s, rgb(255, 190, 215), rnd(rng) * 60 - 30);
            break;
        case 6:
            drawWeed(c.cr, x, y + 4, 90 * s, rgb(60, 150, 90), rnd(rng) * 2 - 1);
            break;
        case 7:
            drawWeed(c.cr, x, y, 40 * s, rgb(90, 60, 120), rnd(rng) * 2 - 1);
            break;
        default:
            if (rnd(rng) < 0.5)
                drawStarfish(c.cr, x, y - 8, 24 * s, rgb(255, 170, 120), rnd(rng) * 70);
            else
                drawShell(c.cr, x, y - 8, 22 * s, rgb(255, 225, 205), rnd(rng) * 60 - 30);
        }
    }
    // The spot x = 200 + 100 i belongs to level i + 1, and the decoration goes on the side its row
    // leaves free. For i = 1 it is x = 300, where level 2 stands low, so y = 62 above is clear;
    // for i = 2 level 3 stands high and y = 448 below is clear.
    for (int i = 1; i < 20; ++i) {
        // Between two icons of a row: above the upper row, below the lower one's stars.
        double x = 200 + i * 100, y = i % 2 ? 62.0 : 448.0;
        if (i % 2 == 0 && i > 18) continue;
        Rgb accent = lighter(hue, 0.45);
        // Adding the world to the index shifts the sequence of shell, starfish, bubbles and fish,
        // so two neighbouring worlds do not start with the same one.
        switch ((i + world) % 4) {
        case 0:
            drawShell(c.cr, x, y, 24, accent, rnd(rng) * 60 - 30);
            break;
        case 1:
            drawStarfish(c.cr, x, y, 22, abyss ? rgb(120, 90, 150) : rgb(255, 180, 130), rnd(rng) * 70);
            break;
        case 2:
            drawBubble(c.cr, x, y, 9, 0.7);
            drawBubble(c.cr, x + 12, y - 14, 5, 0.6);
            break;
        default:
            drawFish(c.cr, x, y, 30, abyss ? rgb(150, 120, 190) : lighter(hue, 0.2), i % 3 == 0);
            break;
        }
    }
    // The road: a curve through every level, coming in from the left edge and going on past the last one.
    auto road = [&](cairo_t* k) {
        // The first and last points are not drawn to; they just give the curve its direction at
        // the ends. The line itself runs from 90, 240 through the twenty levels to w - 90, 240.
        std::vector<std::pair<double, double>> p = {{-40, 240}, {90, 240}};
        for (int i = 1; i <= 20; ++i)
            p.push_back(at(i));
        p.push_back({c.w - 90, 240});
        p.push_back({c.w + 40, 240});
        cairo_new_path(k);
        cairo_move_to(k, p[1].first, p[1].second);
        // Each segment needs one point before it and two after it, hence the start at 1 and the
        // bound i + 2. From level 1 to level 2 the control points are 200 + (300 - 90) / 6 = 235,
        // 156.7 and 300 - (400 - 200) / 6 = 266.7, 340. Neighbouring segments share the slope at
        // their common point, so the road has no corners.
        for (size_t i = 1; i + 2 < p.size(); ++i) {
            // Catmull-Rom through the points, as Bezier segments.
            auto [x0, y0] = p[i - 1];
            auto [x1, y1] = p[i];
            auto [x2, y2] = p[i + 1];
            auto [x3, y3] = p[i + 2];
            cairo_curve_to(k, x1 + (x2 - x0) / 6, y1 + (y2 - y0) / 6, x2 - (x3 - x1) / 6, y2 - (y3 - y1) / 6,
                           x2, y2);
        }
    };
    cairo_set_line_cap(c.cr, CAIRO_LINE_CAP_ROUND);
    cairo_set_line_join(c.cr, CAIRO_LINE_JOIN_ROUND);
    Rgb sand = abyss ? rgb(95, 80, 120) : world == 4 ? rgb(190, 140, 80) : mix(rgb(250, 236, 200), hue, 0.18);
    road(c.cr);
    cairo_set_source_rgba(c.cr, 0, 0, 0, 0.16);
    cairo_set_line_width(c.cr, 50);
    cairo_save(c.cr);
    cairo_translate(c.cr, 3, 6);
    cairo_stroke(c.cr);
    cairo_restore(c.cr);
    road(c.cr);
    // The road is laid again before each stroke, because a stroke consumes the path. The 48 px
    // line under the 42 px one leaves a dark border of 3 px on each side.
    setColour(c.cr, darker(sand, 0.3));
    cairo_set_line_width(c.cr, 48);
    cairo_stroke(c.cr);
    road(c.cr);
    setColour(c.cr, sand);
    cairo_set_line_width(c.cr, 42);
    cairo_stroke(c.cr);
    // Light from the top left on the road's upper edge.
    cairo_save(c.cr);
    // Shifted before road() is called, so that the path itself moves up and to the left; the light
    // line then lies off the middle, towards the upper edge.
    cairo_translate(c.cr, -3, -4);
    road(c.cr);
    setColour(c.cr, withAlpha(lighter(sand, 0.5), 0.55));
    cairo_set_line_width(c.cr, 12);
    cairo_stroke(c.cr);
    cairo_restore(c.cr);
    // Stepping stones (planks on the wreck) along the middle of the road.
    road(c.cr);
    // With round caps a dash of 0.1 becomes a dot as wide as the line: stones of 11 px, 24.1 px
    // from centre to centre. World 4 has dashes 9 long and 30 wide with flat ends, which read as
    // planks laid across the road.
    double dash[] = {world == 4 ? 9.0 : 0.1, world == 4 ? 16.0 : 24.0};
    cairo_set_dash(c.cr, dash, 2, 0);
    setColour(c.cr, world == 4 ? rgb(120, 80, 40) : withAlpha(lighter(sand, 0.7), 0.9));
    cairo_set_line_width(c.cr, world == 4 ? 30 : 11);
    cairo_set_line_cap(c.cr, world == 4 ? CAIRO_LINE_CAP_BUTT : CAIRO_LINE_CAP_ROUND);
    cairo_stroke(c.cr);
    // Puts the context back to solid lines, since the dash pattern would otherwise stay in force.
    cairo_set_dash(c.cr, nullptr, 0, 0);
}

// Thirty medals, each with its own emblem; the grey set is the same medal in stone.
void badgeIcon(Ctx& c) {
    // Must lie between 1 and 30, the length of the emblem table. The six empty names belong to
    // badges 17 to 22, which draw a girl and do not read them.
    int n = static_cast<int>(c.num("n", 1));
    bool greyed = c.flag("grey");
    // Each emblem says what earns the badge: a profile, a finished level, three stars, the boss, ...;
    // badges 17 to 22 show the girl of the world that reached its Tidora state.
    static const char* emblems[] = {"heart", "check", "star", "crown", "fish", "star",     "gem",   "next",
                                    "shell", "fish",  "grid", "plus",  "gift", "fish",     "shell", "back",
                                    "",      "",      "",     "",      "",     "",         "crown", "star",
                                    "heart", "pause", "gift", "next",  "home", "hourglass"};
    static const Rgb rims[] = {rgb(242, 98, 84),  rgb(250, 190, 40), rgb(46, 178, 120),
                               rgb(146, 88, 214), rgb(56, 160, 236), colour("magenta")};
    Rgb rim = rims[(n - 1) % 6];
    // The rims repeat in sixes, but these six badges take the colour of their world: 17 is world 1
    // and 22 is world 6. Grey comes after both, so it wins for any badge.
    if (n >= 17 && n <= 22) rim = mix(colour("world" + std::to_string(n - 16)), colour("gold"), 0.2);
    if (greyed) rim = rgb(150, 154, 162);
    double cx = c.w / 2, cy = c.h / 2, r = std::min(c.w, c.h) / 2 - 6;
    // Scalloped medal edge.
    auto medal = [&](cairo_t* k) { starPath(k, cx, cy, r, r * 0.88, 16); };
    candy(c.cr, medal, greyed ? rgb(190, 192, 198) : colour("gold"), {2.5, 0.3, 0.4, true});
    auto inner = [&](cairo_t* k) {
        cairo_new_sub_path(k);
        cairo_arc(k, cx, cy, r * 0.72, 0, 2 * M_PI);
    };
    candy(c.cr, inner, rim, {2, 0, 0.45, false});
    if (n >= 17 && n <= 22) {
        // Badge 17 gives 17 - 16 + 6 = 7, the Tidora form of world 1, and badge 22 gives 12, that
        // of world 6.
        Person girl = castMember(n - 16 + 6);
        // The girl gets her own surface so that dimSurface changes her alone and not the medal
        // already painted. The clip to the inner disc is set on that surface's context, so it
        // needs no undoing here.
        cairo_surface_t* s =
            cairo_image_surface_create(CAIRO_FORMAT_ARGB32, static_cast<int>(c.w), static_cast<int>(c.h));
        cairo_t* k = cairo_create(s);
        cairo_new_path(k);
        inner(k);
        cairo_clip(k);
        drawPerson(k, girl, cx - r * 0.95, cy - r * 0.7, r * 1.9, r * 1.75);
        cairo_destroy(k);
        if (greyed) dimSurface(s, 0.1, 1);
        cairo_set_source_surface(c.cr, s, 0, 0);
        cairo_paint(c.cr);
        cairo_surface_destroy(s);
    } else {
        drawIcon(c.cr, emblems[n - 1], cx, cy + 1, r * 0.9, greyed ? rgb(235, 235, 238) : rgb(255, 255, 255));
    }
    // The number in small figures on the rim, so two medals with one emblem still differ.
    TextStyle t{15, greyed ? rgb(120, 120, 128) : colour("deep"), rgb(255, 255, 255), 2, false};
    cairo_arc(c.cr, cx + r * 0.64, cy + r * 0.64, 12, 0, 2 * M_PI);
    setColour(c.cr, greyed ? rgb(225, 225, 230) : rgb(255, 246, 210));
    cairo_fill(c.cr);
    std::string num = std::to_string(n);
    // Digits stand 8 px apart and are centred as a group: a single digit has offset 0, and the two
    // of "12" have -4 and +4.
    double step = 8;
    for (size_t i = 0; i < num.size(); ++i)
        digitGlyph(c.cr, num[i], cx + r * 0.64 + (i - (num.size() - 1) / 2.0) * step, cy + r * 0.64, 15, t);
}

// The sixteen magic objects of the laboratory, and the sealed picture of one not yet on sale.
void object(Ctx& c) {
    int n = static_cast<int>(c.num("n", 1));
    cairo_t* cr = c.cr;
    double cx = c.w / 2, cy = c.h / 2 + 6;
    // Number 17 is the sealed jar and returns before the rest, since the colour, shape and star
    // rules below are meant for objects 1 to 16.
    if (n == 17) {
        auto jar = [&](cairo_t* k) { roundedRect(k, cx - 34, cy - 34, 68, 68, 22); };
        candy(cr, jar, rgb(160, 166, 180), {3, 0.3, 0.4, true});
        drawIcon(cr, "lock", cx, cy, 46, rgb(255, 255, 255));
        return;
    }
    // Objects 1-3 break rocks, 4-6 thaw ice, 7-10 are bombs, 11-12 add time, 13-14 rainbow,
    // 15 stops the fall, 16 ends the level as passed. Strength shows as one, two or three stars.
    Rgb liquid = n <= 3    ? rgb(240, 140, 60)
                 : n <= 6  ? rgb(120, 210, 250)
                 : n <= 9  ? rgb(242, 98, 84)
                 : n == 10 ? rgb(146, 88, 214)
                 : n <= 12 ? rgb(72, 184, 96)
                 : n <= 14 ? rgb(250, 170, 50)
                 : n == 15 ? rgb(56, 160, 236)
                           : colour("gold");
    if (n >= 7 && n <= 10) {
        auto ball = [&](cairo_t* k) {
            cairo_new_sub_path(k);
            cairo_arc(k, cx, cy + 4, 34, 0, 2 * M_PI);
        };
        candy(cr, ball, n == 10 ? darker(liquid, 0.3) : rgb(70, 70, 90), {3, 0.3, 0.5, true});
        if (n == 10) {
            // The radius grows by 2 px per radian over two and a quarter turns and ends near 30,
            // inside the ball's radius of 34.
            for (double t = 0; t < 4.5 * M_PI; t += 0.1) {
                double r = 2 + t * 2;
                if (t == 0)
                    cairo_move_to(cr, cx + r, cy + 4);
                else
                    cairo_line_to(cr, cx + std::cos(t) * r, cy + 4 + std::sin(t) * r);
            }
            cairo_set_source_rgb(cr, 0.95, 0.75, 1);
            cairo_set_line_width(cr, 4);
            cairo_stroke(cr);
        } else if (n == 9) {
            cairo_move_to(cr, cx - 20, cy + 4);
            cairo_line_to(cr, cx + 20, cy + 4);
            cairo_move_to(cr, cx, cy - 16);
            cairo_line_to(cr, cx, cy + 24);
            cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
            cairo_set_source_rgb(cr, 1, 0.8, 0.3);
            cairo_set_line_width(cr, 7);
            cairo_stroke(cr);
        } else {
            // Bombs 7 and 8 differ by the size of this ring alone, 12 against 20 px; bomb 9 has a
            // cross instead and bomb 10 a spiral.
            cairo_arc(cr, cx, cy + 4, n == 7 ? 12 : 20, 0, 2 * M_PI);
            cairo_set_source_rgba(cr, 1, 0.8, 0.3, 0.9);
            cairo_set_line_width(cr, 4);
            cairo_stroke(cr);
        }
        cairo_move_to(cr, cx + 18, cy - 24);
        cairo_curve_to(cr, cx + 24, cy - 40, cx + 34, cy - 34, cx + 36, cy - 44);
        cairo_set_source_rgb(cr, 0.45, 0.3, 0.2);
        cairo_set_line_width(cr, 4);
        cairo_stroke(cr);
        drawSparkle(cr, cx + 37, cy - 46, 10, rgb(255, 220, 100));
    } else {
        // A round potion flask with a cork.
        auto flask = [&](cairo_t* k) {
            cairo_new_sub_path(k);
            cairo_move_to(k, cx - 10, cy - 40);
            cairo_line_to(k, cx + 10, cy - 40);
            cairo_line_to(k, cx + 10, cy - 22);
            // The arc goes the long way round and leaves an opening of 0.32 radians on each side
            // of the top. At radius 32 that is 32 · sin 0.32 = 10 px to the side and 30.4 px up,
            // which meets the neck at cx ± 10, cy - 22. A change of radius needs a new angle.
            cairo_arc(k, cx, cy + 8, 32, -M_PI / 2 + 0.32, 3 * M_PI / 2 - 0.32);
            cairo_close_path(k);
        };
        candy(cr, flask, rgb(225, 240, 250), {3, 0.3, 0.2, true});
        // The liquid is a plain rectangle from cy - 4 down, and clipping it to the flask gives it
        // a level surface and the curve of the glass.
        cairo_save(cr);
        cairo_new_path(cr);
        flask(cr);
        cairo_clip(cr);
        cairo_rectangle(cr, 0, cy - 4, c.w, c.h);
        if (n == 13 || n == 14) {
            static const Rgb bands[] = {rgb(242, 98, 84), rgb(250, 200, 40), rgb(70, 190, 110),
                                        rgb(60, 160, 236), rgb(146, 88, 214)};
            // Five bands of 9 px reach from cy - 4 to cy + 41, just past the bottom of the flask
            // at cy + 40.
            for (int i = 0; i < 5; ++i) {
                cairo_rectangle(cr, 0, cy - 4 + i * 9, c.w, 9);
                setColour(cr, bands[i]);
                cairo_fill(cr);
            }
        } else {
            gradientFill(
                cr, [&](cairo_t* k) { cairo_rectangle(k, 0, cy - 4, c.w, c.h); }, liquid, 0.2, 0.2, cy - 4,
                cy + 40);
        }
        cairo_restore(cr);
        highlightOn(cr, flask, 0.55);
        roundedRect(cr, cx - 12, cy - 48, 24, 12, 4);
        setColour(cr, rgb(180, 120, 70));
        cairo_fill(cr);
        std::string icon = n <= 3    ? "cross"
                           : n <= 6  ? "sound"
                           : n <= 12 ? "clock"
                           : n <= 14 ? "star"
                           : n == 15 ? "pause"
                                     : "crown";
        if (n <= 3) {
            // A small rock with a crack.
            ellipse(cr, cx, cy + 14, 14, 11);
            setColour(cr, rgb(120, 122, 130));
            cairo_fill(cr);
            cairo_move_to(cr, cx - 6, cy + 6);
            cairo_line_to(cr, cx + 2, cy + 14);
            cairo_line_to(cr, cx - 2, cy + 22);
            cairo_set_source_rgb(cr, 1, 1, 1);
            cairo_set_line_width(cr, 2.5);
            cairo_stroke(cr);
        } else if (n <= 6) {
            drawSparkle(cr, cx, cy + 14, 16, rgb(255, 255, 255));
            drawIcon(cr, "star", cx, cy + 14, 0, rgb(255, 255, 255));
        } else {
            drawIcon(cr, icon, cx, cy + 14, 26, rgb(255, 255, 255));
        }
    }
    // Strength: one, two or three small stars along the bottom.
    int strength = n <= 9 ? (n - 1) % 3 + 1 : n == 12 || n == 14 ? 2 : 1;
    // Up to object 9 the stars count 1, 2, 3 within each group of three, so 4 has one and 6 has
    // three. Of the rest, 12 and 14 have two and 10, 11, 13 and 15 have one; this line lifts the
    // last object from one to three.
    if (n == 16) strength = 3;
    for (int i = 0; i < strength; ++i)
        drawStar(cr, cx + (i - (strength - 1) / 2.0) * 20, c.h - 12, 9, colour("gold"));
}

void slot(Ctx& c) {
    std::string state = c.str("state");
    bool small = c.flag("small");
    double m = std::min(c.w, c.h), r = small ? 14 : 26;
    auto box = [&](cairo_t* k) { roundedRect(k, 5, 5, c.w - 10, c.h - 13, r); };
    // A state other than "locked" and "full" gets the pale blue box, and "empty" adds a plus sign.
    // A full slot has no sign of its own, so its middle stays free.
    Rgb base = state == "locked" ? rgb(150, 156, 170) : state == "full" ? colour("pink") : rgb(200, 235, 250);
    candy(c.cr, box, base, {3, 0.28, 0.45, true});
    cairo_new_path(c.cr);
    roundedRect(c.cr, 13, 13, c.w - 26, c.h - 29, r * 0.7);
    cairo_set_source_rgba(c.cr, 0, 0.2, 0.4, state == "locked" ? 0.12 : 0.08);
    cairo_fill(c.cr);
    if (state == "locked")
        drawIcon(c.cr, "lock", c.w / 2, c.h / 2 - 3, m * 0.45, rgb(255, 255, 255, 0.9));
    else if (state == "empty")
        drawIcon(c.cr, "plus", c.w / 2, c.h / 2 - 3, m * 0.3, rgb(255, 255, 255, 0.8));
}

void balloon(Ctx& c) {
    int n = static_cast<int>(c.num("n", 1));
    Rgb base = n == 1 ? colour("pink") : n == 2 ? rgb(190, 150, 250) : colour("gold");
    double cx = c.w / 2, cy = c.h * 0.42, r = c.w / 2 - 10;
    cairo_move_to(c.cr, cx, cy + r);
    cairo_curve_to(c.cr, cx - 6, cy + r + 20, cx + 8, cy + r + 30, cx, c.h - 4);
    cairo_set_source_rgba(c.cr, 1, 1, 1, 0.9);
    cairo_set_line_width(c.cr, 2);
    cairo_stroke(c.cr);
    auto ball = [&](cairo_t* k) {
        cairo_new_sub_path(k);
        ellipse(k, cx, cy, r, r * 1.05);
        cairo_move_to(k, cx - 7, cy + r * 1.05 - 2);
        cairo_line_to(k, cx + 7, cy + r * 1.05 - 2);
        cairo_line_to(k, cx, cy + r * 1.05 + 9);
        cairo_close_path(k);
    };
    cairo_set_fill_rule(c.cr, CAIRO_FILL_RULE_WINDING);
    candy(c.cr, ball, base, {3, 0.28, 0.55, true});
    // Balloon 1 carries the object's icon (the game puts it on top); 2 and 3 say what they bring.
    if (n == 1) return;
    std::string text = n == 2 ? "+50" : "+300";
    TextStyle t{n == 2 ? 40.0 : 34.0, rgb(255, 255, 255), darker(base, 0.5), 3, true};
    double step = t.size * 0.5;
    // Centres the figures on the balloon: "+50" at size 40 has a step of 20 and starts at cx - 20,
    // and "+300" at size 34 has a step of 17 and starts at cx - 25.5.
    double x0 = cx - (text.size() - 1) * step / 2;
    for (size_t i = 0; i < text.size(); ++i)
        digitGlyph(c.cr, text[i], x0 + i * step, cy - 6, t.size, t);
    if (n == 2)
        drawGem(c.cr, cx, cy + 26, 22, rgb(190, 120, 255));
    else
        drawStar(c.cr, cx, cy + 24, 12, rgb(255, 255, 255));
}

void sparkle(Ctx& c) {
    drawSparkle(c.cr, c.w / 2, c.h / 2, std::min(c.w, c.h) / 2 - 1, rgb(255, 240, 170));
}

void piece(Ctx& c) {
    drawPiece(c.cr, static_cast<int>(c.num("kind")), static_cast<int>(c.num("shape")), c.w / 2, c.h / 2, 1);
}

void special(Ctx& c) {
    drawSpecial(c.cr, static_cast<int>(c.num("n")), c.w / 2, c.h / 2, 1);
}

// The glow of a selected piece: a bright soft ring just outside its outline, clear in the middle.
void glow(Ctx& c) {
    int shape = static_cast<int>(c.num("shape"));
    cairo_set_line_join(c.cr, CAIRO_LINE_JOIN_ROUND);
    // Five strokes from 25 down to 5 px wide lie over one another at 13% each. Next to the outline
    // all five add up to about 50%, and fewer overlap further away, which makes the soft falloff.
    // As nothing is filled, the middle stays clear.
    for (int i = 5; i >= 1; --i) {
        cairo_new_path(c.cr);
        shapePath(c.cr, shape, c.w / 2, c.h / 2, 1);
        cairo_set_source_rgba(c.cr, 1, 0.95, 0.6, 0.13);
        cairo_set_line_width(c.cr, i * 5.0);
        cairo_stroke(c.cr);
    }
    cairo_new_path(c.cr);
    shapePath(c.cr, shape, c.w / 2, c.h / 2, 1);
    cairo_set_source_rgba(c.cr, 1, 1, 1, 0.95);
    cairo_set_line_width(c.cr, 4);
    cairo_stroke(c.cr);
}

// A round burst of light, foam and bubbles; the long one grows bigger and fades slower.
void explosion(Ctx& c) {
    double f = c.num("frame", 1), frames = c.num("frames", 5);
    // Takes the middle of each frame: of five frames the first is at 0.1 and the last at 0.9, so
    // neither an unopened nor a wholly faded burst is drawn.
    double t = (f - 0.5) / frames; // 0..1 through the burst
    bool big = c.flag("long");
    double cx = c.w / 2, cy = c.h / 2, R = std::min(c.w, c.h) / 2 - 4;
    double fade = 1 - std::pow(t, 1.6);
    // A star of light that flares first and shrinks away.
    double flare = std::max(0.0, 1 - t * 1.6);
    if (flare > 0) {
        cairo_new_path(c.cr);
        starPath(c.cr, cx, cy, R * (0.55 + 0.4 * t), R * 0.2, big ? 10 : 8, -90 + t * 30);
        cairo_set_source_rgba(c.cr, 1, 0.92, 0.55, 0.85 * flare);
        cairo_fill(c.cr);
    }
    // The ball of light grows from about a third of R to nearly R. Its last stop is transparent
    // and carries on outwards, so the disc filled below shows no edge.
    cairo_pattern_t* g = cairo_pattern_create_radial(cx, cy, 0, cx, cy, R * (0.35 + 0.65 * t));
    cairo_pattern_add_color_stop_rgba(g, 0, 1, 1, 0.95, 0.95 * fade);
    // Hot yellow at first, cooling to a pink-white foam so the fading burst never tints the water green.
    Rgb mid = mix(rgb(255, 230, 90), rgb(255, 215, 235), t),
        rim = mix(rgb(255, 130, 140), rgb(255, 235, 245), t);
    cairo_pattern_add_color_stop_rgba(g, 0.35, mid.r, mid.g, mid.b, 0.9 * fade);
    cairo_pattern_add_color_stop_rgba(g, 0.75, rim.r, rim.g, rim.b, 0.55 * fade);
    cairo_pattern_add_color_stop_rgba(g, 1, 1, 0.45, 0.7, 0);
    cairo_arc(c.cr, cx, cy, R, 0, 2 * M_PI);
    cairo_set_source(c.cr, g);
    cairo_fill(c.cr);
    cairo_pattern_destroy(g);
    // The shock ring.
    cairo_arc(c.cr, cx, cy, R * (0.25 + 0.7 * t), 0, 2 * M_PI);
    cairo_set_source_rgba(c.cr, 1, 1, 1, 0.8 * fade);
    cairo_set_line_width(c.cr, 2 + 8 * (1 - t));
    cairo_stroke(c.cr);
    // The seed depends on the kind of burst and not on the frame, so each sparkle and bubble keeps
    // its direction from frame to frame and just moves outwards as t grows. A seed per frame would
    // make them jump about.
    std::mt19937 rng(big ? 21 : 11);
    int n = big ? 14 : 9;
    for (int i = 0; i < n; ++i) {
        double a = i * 2 * M_PI / n + rnd(rng) * 0.3;
        double d = R * (0.2 + 0.7 * t) * (0.7 + rnd(rng) * 0.3);
        double x = cx + std::cos(a) * d, y = cy + std::sin(a) * d;
        if (i % 2)
            drawSparkle(c.cr, x, y, (big ? 16 : 11) * fade + 2, rgb(255, 230, 150));
        else
            drawBubble(c.cr, x, y, (big ? 9 : 6) * (0.6 + t), fade);
    }
}

// A crackling magic link, 150 long so the game can stretch it between two pieces.
void lightning(Ctx& c) {
    // Here each frame gets its own seed, so the bolt takes a new zigzag with every frame, which
    // makes it crackle.
    std::mt19937 rng(static_cast<unsigned>(c.num("frame")) * 31);
    std::vector<std::pair<double, double>> pts;
    for (int i = 0; i <= 10; ++i) {
        double x = 4 + (c.w - 8) * i / 10;
        // The two ends stay at half height so that the link meets the pieces it joins; the nine
        // points between stray by up to 30% of the height.
        double y = c.h / 2 + (i == 0 || i == 10 ? 0 : (rnd(rng) - 0.5) * c.h * 0.6);
        pts.push_back({x, y});
    }
    auto path = [&](cairo_t* k) {
        cairo_move_to(k, pts[0].first, pts[0].second);
        for (auto& p : pts)
            cairo_line_to(k, p.first, p.second);
    };
    cairo_set_line_join(c.cr, CAIRO_LINE_JOIN_ROUND);
    cairo_set_line_cap(c.cr, CAIRO_LINE_CAP_ROUND);
    // The same path is stroked three times, from a wide faint blue to a narrow solid white, which
    // gives a glow around a bright core.
    for (auto [w, r, g, b, a] : std::vector<std::array<double, 5>>{
             {14, 0.5, 0.8, 1, 0.25}, {8, 0.6, 0.9, 1, 0.6}, {3.5, 1, 1, 1, 1}}) {
        cairo_new_path(c.cr);
        path(c.cr);
        cairo_set_source_rgba(c.cr, r, g, b, a);
        cairo_set_line_width(c.cr, w);
        cairo_stroke(c.cr);
    }
}

void worldPic(Ctx& c) {
    int world = static_cast<int>(c.num("world", 1));
    Rgb tint = colour("world" + std::to_string(world));
    double cx = c.w / 2, cy = c.h / 2;
    auto window = [&](cairo_t* k) { roundedRect(k, 10, 10, c.w - 20, c.h - 26, 60); };
    shadow(c.cr, window, 4, 7, 0.35);
    cairo_save(c.cr);
    cairo_new_path(c.cr);
    window(c.cr);
    cairo_clip(c.cr);
    cairo_save(c.cr);
    // The scene is drawn at its own size of 1420 by 660 and shown enlarged. The window sees about
    // 887 by 610 units of it, from 300, 20 to 1187, 630, so no side of the scene comes into view.
    // The translation follows the scaling and is therefore in the scene's units.
    cairo_scale(c.cr, c.w / 1420.0 * 1.6, c.h / 640.0 * 1.05);
    cairo_translate(c.cr, -300, -20);
    drawSeaScene(c.cr, 1420, 660, world, world * 101, false);
    cairo_restore(c.cr);
    // Each world's landmark in the middle.
    std::mt19937 rng(world);
    // Worlds 1 to 5 have a landmark of their own, and any other number gets the kelp forest. All
    // of it is still drawn under the window's clip.
    switch (world) {
    case 1: // the lagoon of light: a beam and a great pearl in its shell
    {
        // A beam of light falls on an open shell holding a great pearl.
        cairo_move_to(c.cr, cx - 40, 0);
        cairo_line_to(c.cr, cx + 40, 0);
        cairo_line_to(c.cr, cx + 90, c.h);
        cairo_line_to(c.cr, cx - 90, c.h);
        cairo_close_path(c.cr);
        cairo_set_source_rgba(c.cr, 1, 1, 0.9, 0.22);
        cairo_fill(c.cr);
        drawShell(c.cr, cx, cy + 20, 150, rgb(255, 220, 235));
        ellipse(c.cr, cx, cy + 95, 95, 26);
        setColour(c.cr, rgb(240, 170, 200));
        cairo_fill(c.cr);
        cairo_pattern_t* pearl = cairo_pattern_create_radial(cx - 8, cy + 74, 3, cx, cy + 82, 24);
        cairo_pattern_add_color_stop_rgb(pearl, 0, 1, 1, 1);
        cairo_pattern_add_color_stop_rgb(pearl, 1, 0.82, 0.8, 0.92);
        cairo_arc(c.cr, cx, cy + 82, 24, 0, 2 * M_PI);
        cairo_set_source(c.cr, pearl);
        cairo_fill(c.cr);
        cairo_pattern_destroy(pearl);
        drawSparkle(c.cr, cx + 12, cy + 70, 24, rgb(255, 255, 240));
        break;
    }
    case 2:
        for (int i = 0; i < 5; ++i)
            drawCoral(c.cr, cx - 150 + i * 75, c.h - 30, 120 + rnd(rng) * 50,
                      i % 2 ? rgb(255, 120, 110) : rgb(255, 170, 90), rng);
        break;
    case 3:
        for (int i = 0; i < 6; ++i) {
            double x = cx - 150 + i * 60, y = c.h - 40 - rnd(rng) * 40;
            for (int j = 0; j < 9; ++j) {
                double a = -M_PI / 2 + (j - 4) * 0.22;
                cairo_move_to(c.cr, x, y);
                cairo_curve_to(c.cr, x + std::cos(a) * 30, y + std::sin(a) * 30, x + std::cos(a) * 40 + 10,
                               y + std::sin(a) * 60, x + std::cos(a) * 50, y + std::sin(a) * 80);
                cairo_set_source_rgb(c.cr, 0.7, 0.5, 0.9);
                cairo_set_line_width(c.cr, 7);
                cairo_set_line_cap(c.cr, CAIRO_LINE_CAP_ROUND);
                cairo_stroke(c.cr);
            }
        }
        break;
    case 4: { // the golden wreck, run aground and tilted, with coins spilling out
        cairo_save(c.cr);
        // Read together, these three steps put the hull's point cx, cy + 40 at cx - 30, cy + 50
        // and turn the ship by 0.18 radians, some 10 degrees, around it. The hull can then be
        // drawn as if upright.
        cairo_translate(c.cr, cx - 30, cy + 50);
        cairo_rotate(c.cr, -0.18);
        cairo_translate(c.cr, -cx, -cy - 40);
        auto hull = [&](cairo_t* k) {
            cairo_new_sub_path(k);
            cairo_move_to(k, cx - 140, cy + 30);
            cairo_line_to(k, cx + 150, cy + 10);
            cairo_curve_to(k, cx + 120, cy + 110, cx - 90, cy + 120, cx - 140, cy + 30);
            cairo_close_path(k);
        };
        candy(c.cr, hull, rgb(160, 100, 50), {4, 0.3, 0.3, true});
        cairo_rectangle(c.cr, cx - 10, cy - 110, 14, 130);
        setColour(c.cr, rgb(130, 80, 40));
        cairo_fill(c.cr);
        cairo_move_to(c.cr, cx, cy - 100);
        cairo_line_to(c.cr, cx + 90, cy - 30);
        cairo_line_to(c.cr, cx, cy - 20);
        cairo_close_path(c.cr);
        cairo_set_source_rgba(c.cr, 1, 0.95, 0.85, 0.8);
        cairo_fill(c.cr);
        for (int i = 0; i < 6; ++i)
            drawSparkle(c.cr, cx - 100 + rnd(rng) * 200, cy + 40 + rnd(rng) * 40, 12, rgb(255, 220, 80));
        cairo_restore(c.cr);
        // The coins come after the restore, so they lie level on the sand and do not tilt with the
        // ship.
        for (int i = 0; i < 9; ++i) {
            double x = cx - 160 + rnd(rng) * 320, y = c.h - 40 - rnd(rng) * 20;
            ellipse(c.cr, x, y, 9, 6);
            setColour(c.cr, colour("gold"));
            cairo_fill_preserve(c.cr);
            setColour(c.cr, rgb(160, 110, 20));
            cairo_set_line_width(c.cr, 1.5);
            cairo_stroke(c.cr);
        }
        break;
    }
    case 5:
        for (int i = 0; i < 7; ++i)
            drawShell(c.cr, cx - 160 + i * 53, c.h - 60 - (i % 2) * 30, 70 + rnd(rng) * 20,
                      rgb(255, 170, 200), (rnd(rng) - 0.5) * 40);
        break;
    default:
        for (int i = 0; i < 9; ++i)
            drawWeed(c.cr, cx - 180 + i * 45, c.h - 10, 200 + rnd(rng) * 90, rgb(50, 160, 90),
                     (rnd(rng) - 0.5) * 60);
        break;
    }
    // Ends the clip before the frame is stroked; otherwise the outer half of its 10 px line would
    // be cut away.
    cairo_restore(c.cr);
    cairo_new_path(c.cr);
    window(c.cr);
    cairo_set_source_rgb(c.cr, 1, 1, 1);
    cairo_set_line_width(c.cr, 10);
    cairo_stroke_preserve(c.cr);
    setColour(c.cr, darker(tint, 0.4));
    cairo_set_line_width(c.cr, 3);
    cairo_stroke(c.cr);
    highlightOn(c.cr, window, 0.25);
}

void loading(Ctx& c) {
    auto window = [&](cairo_t* k) { roundedRect(k, 10, 10, c.w - 20, c.h - 26, 60); };
    candy(c.cr, window, rgb(120, 190, 230), {4, 0.3, 0.3, true});
    std::mt19937 rng(4);
    for (int i = 0; i < 16; ++i)
        drawBubble(c.cr, 40 + rnd(rng) * (c.w - 80), 40 + rnd(rng) * (c.h - 100), 5 + rnd(rng) * 14, 0.7);
    TextStyle t{44, rgb(255, 255, 255), colour("blue"), 3, true};
    ::art::lettering(c.cr, c.labels.get("loading", c.str("lang")), c.w / 2, c.h * 0.3, c.w - 80, 70, t);
    // The game writes the percentage in the lower half; a round plate holds it.
    roundedRect(c.cr, c.w / 2 - 80, c.h * 0.55, 160, 70, 35);
    cairo_set_source_rgba(c.cr, 1, 1, 1, 0.35);
    cairo_fill(c.cr);
}

void plaque(Ctx& c) {
    Rgb base = c.col("colour", "blue");
    auto body = [&](cairo_t* k) { roundedRect(k, 6, 6, c.w - 12, c.h - 16, (c.h - 16) / 2); };
    cairo_new_path(c.cr);
    roundedRect(c.cr, 2, 2, c.w - 4, c.h - 8, (c.h - 8) / 2);
    cairo_set_source_rgba(c.cr, 1, 1, 1, 0.9);
    cairo_fill(c.cr);
    candy(c.cr, body, base, {3, 0.3, 0.5, true});
    cairo_new_path(c.cr);
    roundedRect(c.cr, 14, 14, c.w - 28, c.h - 32, (c.h - 32) / 2);
    setColour(c.cr, withAlpha(darker(base, 0.25), 0.5));
    cairo_fill(c.cr);
    if (c.entry.params.count("icon")) {
        double s = c.h - 34;
        cairo_arc(c.cr, 6 + s / 2 + 6, c.h / 2 - 4, s / 2 + 4, 0, 2 * M_PI);
        setColour(c.cr, lighter(base, 0.3));
        cairo_fill(c.cr);
        drawIcon(c.cr, c.str("icon"), 6 + s / 2 + 6, c.h / 2 - 4, s * 0.8);
    }
    if (c.flag("sparkles")) {
        drawSparkle(c.cr, c.w - 16, 12, 11, rgb(255, 255, 230));
        drawSparkle(c.cr, 16, c.h - 14, 8, rgb(255, 255, 230));
    }
}

void bigLock(Ctx& c) {
    double cx = c.w / 2;
    // The arc ends on the right, from where the line runs down; the left leg is a separate piece
    // that ends where the arc began, and the round caps hide that joint. Both legs end at half
    // height, below the top edge of the body that is painted over them.
    cairo_arc(c.cr, cx, c.h * 0.42, c.w * 0.26, M_PI, 2 * M_PI);
    cairo_line_to(c.cr, cx + c.w * 0.26, c.h * 0.5);
    cairo_move_to(c.cr, cx - c.w * 0.26, c.h * 0.5);
    cairo_line_to(c.cr, cx - c.w * 0.26, c.h * 0.42);
    cairo_set_line_cap(c.cr, CAIRO_LINE_CAP_ROUND);
    cairo_set_source_rgb(c.cr, 0.45, 0.48, 0.55);
    cairo_set_line_width(c.cr, 30);
    // The darker line of 30 px under the lighter one of 20 leaves a shaded edge of 5 px on each
    // side of the shackle.
    cairo_stroke_preserve(c.cr);
    cairo_set_source_rgb(c.cr, 0.82, 0.85, 0.9);
    cairo_set_line_width(c.cr, 20);
    cairo_stroke(c.cr);
    auto body = [&](cairo_t* k) { roundedRect(k, 20, c.h * 0.45, c.w - 40, c.h * 0.5, 30); };
    candy(c.cr, body, colour("gold"), {4, 0.3, 0.5, true});
    cairo_arc(c.cr, cx, c.h * 0.65, 16, 0, 2 * M_PI);
    cairo_rectangle(c.cr, cx - 6, c.h * 0.65, 12, 34);
    cairo_set_source_rgb(c.cr, 0.45, 0.3, 0.05);
    cairo_fill(c.cr);
}

void medallion(Ctx& c) {
    bool lit = c.flag("lit");
    double cx = c.w / 2, cy = c.h / 2, r = std::min(c.w, c.h) / 2 - 10;
    auto disc = [&](cairo_t* k) { starPath(k, cx, cy, r, r * 0.9, 20); };
    // The halo is painted before the medal, so only the part beyond its edge remains visible.
    if (lit) {
        cairo_pattern_t* g = cairo_pattern_create_radial(cx, cy, r * 0.5, cx, cy, r * 1.1);
        cairo_pattern_add_color_stop_rgba(g, 0, 1, 0.95, 0.7, 0.7);
        cairo_pattern_add_color_stop_rgba(g, 1, 1, 0.9, 0.6, 0);
        cairo_arc(c.cr, cx, cy, r + 10, 0, 2 * M_PI);
        cairo_set_source(c.cr, g);
        cairo_fill(c.cr);
        cairo_pattern_destroy(g);
    }
    candy(c.cr, disc, lit ? colour("gold") : rgb(120, 110, 140), {4, 0.3, 0.45, true});
    auto inner = [&](cairo_t* k) {
        cairo_new_sub_path(k);
        cairo_arc(k, cx, cy, r * 0.72, 0, 2 * M_PI);
    };
    candy(c.cr, inner, lit ? rgb(110, 60, 160) : rgb(60, 40, 80), {3, 0, 0.4, false});
    Person k;
    k.kind = "korvak";
    cairo_save(c.cr);
    cairo_new_path(c.cr);
    inner(c.cr);
    cairo_clip(c.cr);
    if (lit) {
        drawPerson(c.cr, k, cx - r * 0.8, cy - r * 0.6, r * 1.6, r * 1.35);
    } else {
        // The figure is dimmed on its own surface, so the inner disc behind it keeps its colour.
        // The clip set on the picture's context still applies when the surface is painted.
        cairo_surface_t* s =
            cairo_image_surface_create(CAIRO_FORMAT_ARGB32, static_cast<int>(c.w), static_cast<int>(c.h));
        cairo_t* kc = cairo_create(s);
        drawPerson(kc, k, cx - r * 0.8, cy - r * 0.6, r * 1.6, r * 1.35);
        cairo_destroy(kc);
        dimSurface(s, 0.55, 0.8);
        cairo_set_source_surface(c.cr, s, 0, 0);
        cairo_paint(c.cr);
        cairo_surface_destroy(s);
    }
    cairo_restore(c.cr);
    if (!lit) drawIcon(c.cr, "lock", cx, cy + r * 0.35, r * 0.55, rgb(255, 255, 255, 0.95));
}

// A world's round badge: the girl's face when lit, a grey shell when not.
void worldIcon(Ctx& c) {
    int world = static_cast<int>(c.num("world", 1));
    bool lit = c.flag("lit");
    // Worlds 7 to 12 stand for the Tidora forms of 1 to 6: world 9 is girl 3 with tidora set. A
    // row can also ask for the form with the flag.
    bool tidora = c.flag("tidora") || world > 6;
    int girl = (world - 1) % 6 + 1;
    double cx = c.w / 2, cy = c.h / 2, r = std::min(c.w, c.h) / 2 - 6;
    Rgb base = lit ? colour("world" + std::to_string(girl)) : rgb(150, 150, 165);
    auto disc = [&](cairo_t* k) {
        cairo_new_sub_path(k);
        cairo_arc(k, cx, cy, r, 0, 2 * M_PI);
    };
    cairo_arc(c.cr, cx + 1, cy + 1, r + 4, 0, 2 * M_PI);
    cairo_set_source_rgba(c.cr, 1, 1, 1, 0.9);
    cairo_fill(c.cr);
    candy(c.cr, disc, base, {3, 0.3, 0.4, true});
    cairo_save(c.cr);
    cairo_new_path(c.cr);
    disc(c.cr);
    cairo_clip(c.cr);
    Person p = castMember(girl);
    // Set after castMember because girl is at most 6, for which castMember gives the ordinary
    // form. The hair and dress therefore keep their ordinary shades here.
    p.tidora = tidora;
    if (lit) {
        drawPerson(c.cr, p, cx - r * 1.25, cy - r * 0.95, r * 2.5, r * 2.45);
    } else {
        cairo_surface_t* s =
            cairo_image_surface_create(CAIRO_FORMAT_ARGB32, static_cast<int>(c.w), static_cast<int>(c.h));
        cairo_t* k = cairo_create(s);
        drawPerson(k, p, cx - r * 1.25, cy - r * 0.95, r * 2.5, r * 2.45);
        cairo_destroy(k);
        dimSurface(s, 0.45, 0.95);
        cairo_set_source_surface(c.cr, s, 0, 0);
        cairo_paint(c.cr);
        cairo_surface_destroy(s);
    }
    cairo_restore(c.cr);
    cairo_new_path(c.cr);
    disc(c.cr);
    // Gold marks a lit badge in Tidora form; an unlit one keeps the grey rim even if it is Tidora.
    setColour(c.cr, lit && tidora ? colour("gold") : darker(base, 0.4));
    cairo_set_line_width(c.cr, lit && tidora ? 5 : 3);
    cairo_stroke(c.cr);
}

void link(Ctx& c) {
    for (int i = 0; i < 3; ++i) {
        double x = c.w * (0.2 + i * 0.3);
        ellipse(c.cr, x, c.h / 2, c.w * 0.13, c.h * 0.36);
        cairo_set_source_rgb(c.cr, 1, 1, 1);
        cairo_set_line_width(c.cr, 6);
        cairo_stroke_preserve(c.cr);
        setColour(c.cr, colour("gold"));
        cairo_set_line_width(c.cr, 3.5);
        cairo_stroke(c.cr);
    }
}

void starCount(Ctx& c) {
    int stars = static_cast<int>(c.num("stars"));
    drawStar(c.cr, c.h / 2 + 4, c.h / 2, c.h / 2 - 6, colour("gold"));
    std::string num = std::to_string(stars);
    TextStyle t{64, rgb(255, 255, 255), colour("blue"), 5, true};
    // The star fills a square as wide as the picture is high, and the digits follow from the left
    // without being fitted. At a height of 80 the number 105 has its digits at x = 108, 144 and
    // 180, so the picture must be wide enough for the longest count.
    double step = 36, x0 = c.h + 10 + step / 2;
    for (size_t i = 0; i < num.size(); ++i)
        digitGlyph(c.cr, num[i], x0 + i * step, c.h / 2, 64, t);
}

void logo(Ctx& c) {
    double cx = c.w / 2;
    // A shell-shaped crest behind the name.
    drawShell(c.cr, cx, c.h * 0.5, c.h * 0.95, rgb(255, 160, 205));
    // The name is written here and not read from the labels, so the logo is the same in every
    // language.
    TextStyle t{150, rgb(255, 255, 255), colour("magenta"), 9, true};
    cairo_save(c.cr);
    ::art::lettering(c.cr, "Velmi", cx, c.h * 0.56, c.w - 80, c.h * 0.7, t);
    cairo_restore(c.cr);
    drawStarfish(c.cr, c.w * 0.13, c.h * 0.72, 70, rgb(255, 150, 110), 15);
    drawShell(c.cr, c.w * 0.87, c.h * 0.74, 64, rgb(255, 210, 120), -15);
    drawSparkle(c.cr, c.w * 0.8, c.h * 0.2, 22, rgb(255, 255, 230));
    drawSparkle(c.cr, c.w * 0.2, c.h * 0.25, 16, rgb(255, 255, 230));
    for (int i = 0; i < 5; ++i)
        drawBubble(c.cr, c.w * (0.08 + i * 0.02), c.h * (0.42 - i * 0.08), 6 + i * 2, 0.9);
}

// The game's icon for the desktop's menus: a rounded tile of sea with a chain of three coral pieces linked by
// the selection's light. Drawn on a 512 grid and scaled, so every size shows the same picture; the pieces are
// large, so that the chain still reads at 64 px.
void appIcon(Ctx& c) {
    cairo_t* cr = c.cr;
    cairo_scale(cr, c.w / 512, c.h / 512);
    // A maskable icon (a phone's home screen cuts it to its own shape) fills the whole square, and keeps the
    // tile inside the middle circle of 80 % that every cut leaves.
    if (c.flag("maskable")) {
        // The paint covers the whole square whatever the matrix, so the area around the shrunken
        // tile is filled too.
        setColour(cr, rgb(16, 80, 150));
        cairo_paint(cr);
        cairo_translate(cr, 256, 256);
        // Scaled about the tile's own centre at 256, 252, which lands on 256, 256. The farthest
        // point of a rounded corner is 132 · 1.414 + 96 = 283 from it, and 0.68 of that is 192,
        // inside the circle's radius of 205.
        cairo_scale(cr, 0.68, 0.68);
        cairo_translate(cr, -256, -252);
    }
    auto tile = [](cairo_t* k) { roundedRect(k, 28, 24, 456, 456, 96); };
    shadow(cr, tile, 0, 10, 0.35);
    cairo_save(cr);
    cairo_new_path(cr);
    tile(cr);
    // Water, light and sand are drawn larger than the tile and cut by this clip. The pieces and
    // bubbles come after the restore and are not cut.
    cairo_clip(cr);
    cairo_pattern_t* water = cairo_pattern_create_linear(0, 24, 0, 480);
    cairo_pattern_add_color_stop_rgb(water, 0, 0.55, 0.9, 0.96);
    cairo_pattern_add_color_stop_rgb(water, 0.55, 0.16, 0.58, 0.82);
    cairo_pattern_add_color_stop_rgb(water, 1, 0.06, 0.27, 0.55);
    cairo_set_source(cr, water);
    cairo_paint(cr);
    cairo_pattern_destroy(water);
    // Light falling from the top left.
    for (int i = 0; i < 4; ++i) {
        double x = 40 + i * 95;
        cairo_move_to(cr, x, 24);
        cairo_line_to(cr, x + 60, 24);
        cairo_line_to(cr, x + 230, 480);
        cairo_line_to(cr, x + 140, 480);
        cairo_close_path(cr);
        cairo_set_source_rgba(cr, 1, 1, 1, 0.09);
        cairo_fill(cr);
    }
    // Sand at the bottom.
    cairo_move_to(cr, 28, 430);
    cairo_curve_to(cr, 150, 395, 330, 450, 484, 410);
    cairo_line_to(cr, 484, 480);
    cairo_line_to(cr, 28, 480);
    cairo_close_path(cr);
    setColour(cr, rgb(240, 214, 160));
    cairo_fill(cr);
    cairo_restore(cr);

    const std::pair<double, double> chain[] = {{146, 322}, {256, 232}, {366, 322}};
    for (const auto& [x, y] : chain)
        drawPiece(cr, 0, 0, x, y, 1.9);
    // The link of the selection over the pieces: a soft glow, then a bright core.
    for (auto [width, alpha] : {std::pair{26.0, 0.3}, {14.0, 0.55}, {6.0, 1.0}}) {
        cairo_new_path(cr);
        cairo_move_to(cr, chain[0].first, chain[0].second);
        for (const auto& [x, y] : chain)
            cairo_line_to(cr, x, y);
        cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
        cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
        cairo_set_line_width(cr, width);
        cairo_set_source_rgba(cr, 0.85, 0.97, 1, alpha);
        cairo_stroke(cr);
    }
    drawBubble(cr, 410, 130, 26, 0.9);
    drawBubble(cr, 372, 82, 15, 0.9);
    drawBubble(cr, 96, 170, 18, 0.8);
    drawSparkle(cr, 338, 150, 28, rgb(255, 255, 230));

    cairo_new_path(cr);
    tile(cr);
    cairo_set_line_width(cr, 10);
    setColour(cr, rgb(12, 70, 130));
    cairo_stroke(cr);
}

// The band of water along the bottom of the title: seamless, as the game slides two copies side by side.
void water(Ctx& c) {
    // Only the crest is outlined: a line down the picture's sides would show where the two copies meet.
    auto crest = [&](double base, double amp, int waves, double phase) {
        cairo_new_path(c.cr);
        // Counting in steps, instead of adding to x, puts the last point exactly on the right
        // edge. The number of waves is whole, so the crest has the same height at both edges for
        // any phase, and that is what makes the join invisible.
        const int steps = 238;
        for (int i = 0; i <= steps; ++i) {
            double x = c.w * i / steps;
            double y = base + std::sin(x / c.w * 2 * M_PI * waves + phase) * amp;
            if (i == 0)
                cairo_move_to(c.cr, x, y);
            else
                cairo_line_to(c.cr, x, y);
        }
    };
    struct Layer {
        double base, amp;
        int waves;
        double phase;
        Rgb c;
    };
    // Painted from back to front: each layer starts 35 px lower than the one before and is more
    // opaque, so the nearer water covers the farther.
    for (Layer l :
         {Layer{50, 14, 5, 0, rgb(120, 200, 240, 0.75)}, Layer{85, 12, 4, 1.5, rgb(60, 160, 225, 0.85)},
          Layer{120, 10, 6, 3, rgb(30, 120, 200, 0.95)}}) {
        crest(l.base, l.amp, l.waves, l.phase);
        cairo_line_to(c.cr, c.w, c.h);
        cairo_line_to(c.cr, 0, c.h);
        cairo_close_path(c.cr);
        setColour(c.cr, l.c);
        cairo_fill(c.cr);
        // The fill used up the path, and that path included the sides and the bottom, so the crest
        // is laid anew for the outline.
        crest(l.base, l.amp, l.waves, l.phase);
        cairo_set_source_rgba(c.cr, 1, 1, 1, 0.5);
        cairo_set_line_width(c.cr, 3);
        cairo_stroke(c.cr);
    }
    std::mt19937 rng(12);
    // Bubbles stay at least 20 px from the sides and are at most 11 px in radius, so none is cut
    // at the join.
    for (int i = 0; i < 24; ++i)
        drawBubble(c.cr, 20 + rnd(rng) * (c.w - 40), 110 + rnd(rng) * (c.h - 130), 3 + rnd(rng) * 8, 0.8);
}

void rays(Ctx& c) {
    double cx = c.w / 2, cy = c.h / 2, r = std::min(c.w, c.h) / 2;
    for (int i = 0; i < 16; ++i) {
        // Sixteen rays stand 22.5 degrees apart and are 0.18 radians wide, about 10 degrees, so
        // there is a gap between them. Each fades to nothing at the radius r and so has no visible
        // end.
        double a = i * M_PI / 8;
        cairo_move_to(c.cr, cx, cy);
        cairo_arc(c.cr, cx, cy, r, a - 0.09, a + 0.09);
        cairo_close_path(c.cr);
        cairo_pattern_t* g = cairo_pattern_create_radial(cx, cy, 0, cx, cy, r);
        cairo_pattern_add_color_stop_rgba(g, 0, 1, 1, 0.9, 0.6);
        cairo_pattern_add_color_stop_rgba(g, 1, 1, 1, 0.9, 0);
        cairo_set_source(c.cr, g);
        cairo_fill(c.cr);
        cairo_pattern_destroy(g);
    }
}

void basket(Ctx& c) {
    // The basket spans the physics body: rims from x -170 to 170, bottom at y 30..40 around the centre.
    double cx = c.w / 2, cy = c.h / 2;
    // The basket comes as two pictures built around the same centre. Any value other than "front"
    // gives the back wall alone.
    bool front = c.str("part") == "front";
    Rgb wicker = rgb(230, 170, 90);
    if (!front) {
        auto back = [&](cairo_t* k) {
            cairo_new_sub_path(k);
            cairo_move_to(k, cx - 168, cy - 30);
            cairo_line_to(k, cx + 168, cy - 30);
            cairo_line_to(k, cx + 126, cy + 40);
            cairo_line_to(k, cx - 126, cy + 40);
            cairo_close_path(k);
        };
        candy(c.cr, back, darker(wicker, 0.25), {3, 0.2, 0, false});
        return;
    }
    auto rimPath = [&](cairo_t* k, int side) {
        cairo_new_sub_path(k);
        cairo_move_to(k, cx + side * 170, cy - 32);
        cairo_line_to(k, cx + side * 158, cy - 32);
        cairo_line_to(k, cx + side * 118, cy + 32);
        cairo_line_to(k, cx + side * 132, cy + 32);
        cairo_close_path(k);
    };
    auto front1 = [&](cairo_t* k) {
        cairo_new_sub_path(k);
        cairo_move_to(k, cx - 150, cy - 6);
        cairo_line_to(k, cx + 150, cy - 6);
        cairo_line_to(k, cx + 126, cy + 42);
        cairo_line_to(k, cx - 126, cy + 42);
        cairo_close_path(k);
    };
    candy(c.cr, front1, wicker, {3, 0.25, 0.4, true});
    for (int i = 0; i < 9; ++i) {
        double x = cx - 120 + i * 30;
        cairo_move_to(c.cr, x, cy - 4);
        // Moves the lower end 8% towards the centre, so the outermost rods lean from -120 at the
        // top to -110.4 at the bottom, following the basket's taper.
        cairo_line_to(c.cr, x * 0.92 + cx * 0.08, cy + 40);
    }
    cairo_move_to(c.cr, cx - 140, cy + 14);
    cairo_line_to(c.cr, cx + 140, cy + 14);
    setColour(c.cr, darker(wicker, 0.3));
    cairo_set_line_width(c.cr, 2);
    cairo_stroke(c.cr);
    // One outline serves both sides, mirrored by the sign. The rims come after the front so that
    // they cover its ends.
    for (int side : {-1, 1})
        candy(c.cr, [&](cairo_t* k) { rimPath(k, side); }, darker(wicker, 0.1), {2.5, 0.2, 0.3, false});
    drawShell(c.cr, cx, cy + 18, 30, rgb(255, 200, 220));
}

void bigShell(Ctx& c) {
    drawShell(c.cr, c.w / 2, c.h / 2 + 6, std::min(c.w, c.h * 1.4) * 0.9, rgb(255, 190, 215), 180);
}

void gem(Ctx& c) {
    drawGem(c.cr, c.w / 2, c.h / 2, std::min(c.w, c.h) - 6, rgb(40, 200, 130));
}

void fishes(Ctx& c) {
    drawFish(c.cr, c.w * 0.3, c.h * 0.4, 90, rgb(255, 160, 60));
    drawFish(c.cr, c.w * 0.7, c.h * 0.6, 80, rgb(250, 100, 150), true);
    drawFish(c.cr, c.w * 0.45, c.h * 0.78, 50, rgb(90, 190, 240));
    for (int i = 0; i < 5; ++i)
        drawBubble(c.cr, c.w * (0.82 + (i % 2) * 0.05), c.h * (0.4 - i * 0.07), 4 + i, 0.9);
}

// One fish swimming to the right, a few bubbles trailing behind it: the title screen's passer-by.
void swimmer(Ctx& c) {
    drawFish(c.cr, c.w * 0.6, c.h * 0.52, c.w * 0.7, rgb(255, 160, 60));
    for (int i = 0; i < 3; ++i)
        drawBubble(c.cr, c.w * (0.17 - i * 0.06), c.h * (0.42 - i * 0.13), 3.5 + i * 1.5, 0.85);
}

void priceTag(Ctx& c) {
    auto tag = [&](cairo_t* k) { roundedRect(k, 4, 4, c.w - 8, c.h - 10, (c.h - 10) / 2); };
    candy(c.cr, tag, colour("violet"), {2.5, 0.25, 0.4, true});
    cairo_arc(c.cr, 16, c.h / 2 - 3, 4, 0, 2 * M_PI);
    cairo_set_source_rgba(c.cr, 1, 1, 1, 0.8);
    cairo_fill(c.cr);
}

// A band of soft clouds of foam along the top of a screen.
void cloudBand(Ctx& c) {
    Rgb base = c.flag("pink") ? rgb(255, 226, 244) : rgb(235, 248, 255);
    std::mt19937 rng(c.flag("pink") ? 3 : 8);
    auto band = [&](cairo_t* k) {
        cairo_rectangle(k, 0, 0, c.w, c.h * 0.45);
        // The loop runs 40 px past the right edge so that a scallop still covers the corner there.
        // It draws from the engine for both radius and spacing, so calling the function twice in a
        // row gives two different bands.
        for (double x = 0; x <= c.w + 40; x += 70 + rnd(rng) * 40) {
            cairo_new_sub_path(k);
            cairo_arc(k, x, c.h * 0.45, 34 + rnd(rng) * 26, 0, 2 * M_PI);
        }
    };
    cairo_set_fill_rule(c.cr, CAIRO_FILL_RULE_WINDING);
    // The engine is set back before each use of the band, so that the shadow, the fill and the rim
    // get the same scallops. Without it the three would not lie on one another.
    rng.seed(c.flag("pink") ? 3 : 8);
    shadow(c.cr, band, 0, 6, 0.2);
    rng.seed(c.flag("pink") ? 3 : 8);
    cairo_new_path(c.cr);
    band(c.cr);
    setColour(c.cr, base);
    cairo_fill(c.cr);
    // A light rim along the scallops and a few bubbles rising from them.
    rng.seed(c.flag("pink") ? 3 : 8);
    cairo_save(c.cr);
    // Again the shift comes before the path is laid, so the rim stands 3 px higher than the fill.
    cairo_translate(c.cr, 0, -3);
    cairo_new_path(c.cr);
    band(c.cr);
    cairo_set_source_rgba(c.cr, 1, 1, 1, 0.7);
    cairo_set_line_width(c.cr, 3);
    cairo_stroke(c.cr);
    cairo_restore(c.cr);
    std::mt19937 bubbles(11);
    for (int i = 0; i < 14; ++i)
        drawBubble(c.cr, rnd(bubbles) * c.w, c.h * (0.8 + rnd(bubbles) * 0.15), 3 + rnd(bubbles) * 5, 0.9);
}

// Everyone together for the ending: the six Tidora around Korvak, who smiles at last.
void group(Ctx& c) {
    cairo_surface_t* s =
        cairo_image_surface_create(CAIRO_FORMAT_ARGB32, static_cast<int>(c.w), static_cast<int>(c.h));
    cairo_t* k = cairo_create(s);
    // Seven in a row inside the picture, the outer two whole; Korvak no taller than the girls, so the closing
    // texts above them stay clear.
    static const int order[] = {5, 3, 1, 13, 2, 4, 6};
    // The width of the largest figure decides the spacing. In a picture of 1000 by 500 it is 288,
    // the step is 712 / 6 = 118.7, and the centres run from 144 to 856, so a figure of that width
    // would just touch both sides.
    const double widest = c.h * 0.8 * 0.72;
    const double step = (c.w - widest) / 6;
    for (int i = 0; i < 7; ++i) {
        int who = order[i];
        bool middle = who == 13;
        // The girls alternate between 74% and 80% of the height so that the row is not stiff. Each
        // figure is placed by its feet on the bottom edge, and a later one overlaps the one to its
        // left.
        double h = middle ? c.h * 0.8 : c.h * (0.74 + (i % 2) * 0.06);
        double w = h * 0.72;
        // The order table holds worlds, and adding 6 selects the Tidora forms 7 to 12; 13 is
        // passed on unchanged.
        Person p = castMember(middle ? 13 : who + 6);
        p.mood = "cheer";
        drawPerson(k, p, widest / 2 + step * i - w / 2, c.h - h, w, h);
    }
    cairo_destroy(k);
    // Turns the figures white as a whole. This works because they are on a surface of their own,
    // where nothing else has been drawn.
    if (c.flag("white")) whitenSurface(s);
    cairo_set_source_surface(c.cr, s, 0, 0);
    cairo_paint(c.cr);
    cairo_surface_destroy(s);
}

void promo(Ctx& c) {
    int n = static_cast<int>(c.num("n", 1));
    // Two app icons in the rounded-square form of a store, marked with a small "play" ribbon.
    Rgb base = n == 1 ? rgb(255, 150, 70) : rgb(80, 200, 170);
    auto icon = [&](cairo_t* k) { roundedRect(k, 10, 10, c.w - 20, c.h - 26, 30); };
    roundedRect(c.cr, 6, 6, c.w - 12, c.h - 18, 34);
    cairo_set_source_rgba(c.cr, 1, 1, 1, 0.95);
    cairo_fill(c.cr);
    candy(c.cr, icon, base, {3, 0.3, 0.5, true});
    if (n == 1)
        drawFish(c.cr, c.w / 2, c.h / 2 - 8, c.w * 0.6, rgb(255, 230, 90));
    else
        drawStarfish(c.cr, c.w / 2, c.h / 2 - 8, c.w * 0.6, rgb(255, 120, 140), 8);
    cairo_arc(c.cr, c.w - 30, c.h - 36, 18, 0, 2 * M_PI);
    setColour(c.cr, colour("magenta"));
    cairo_fill_preserve(c.cr);
    cairo_set_source_rgb(c.cr, 1, 1, 1);
    cairo_set_line_width(c.cr, 3);
    cairo_stroke(c.cr);
    drawIcon(c.cr, "play", c.w - 29, c.h - 36, 18);
}

// The two company marks of the opening: a studio shell and a lighthouse-like pearl mark.
void studio(Ctx& c) {
    int n = static_cast<int>(c.num("n", 1));
    auto card = [&](cairo_t* k) { roundedRect(k, 8, 8, c.w - 16, c.h - 22, 26); };
    candy(c.cr, card, n == 1 ? rgb(255, 255, 255) : rgb(230, 245, 255), {3, 0.25, 0.3, true});
    if (n == 1) {
        drawShell(c.cr, c.w / 2, c.h / 2 - 6, c.h * 0.62, colour("pink"));
        drawSparkle(c.cr, c.w / 2 + 30, c.h / 2 - 30, 12, rgb(255, 240, 180));
    } else {
        cairo_arc(c.cr, c.w / 2, c.h / 2 - 6, c.h * 0.27, 0, 2 * M_PI);
        setColour(c.cr, colour("blue"));
        cairo_fill(c.cr);
        cairo_arc(c.cr, c.w / 2, c.h / 2 - 6, c.h * 0.13, 0, 2 * M_PI);
        cairo_set_source_rgb(c.cr, 1, 1, 1);
        cairo_fill(c.cr);
        // The eight rays are collected in one path, each starting with its own move_to, and
        // stroked together after the loop. They reach from 0.31 to 0.4 of the height, clear of the
        // disc, which ends at 0.27.
        for (int i = 0; i < 8; ++i) {
            double a = i * M_PI / 4;
            cairo_move_to(c.cr, c.w / 2 + std::cos(a) * c.h * 0.31, c.h / 2 - 6 + std::sin(a) * c.h * 0.31);
            cairo_line_to(c.cr, c.w / 2 + std::cos(a) * c.h * 0.4, c.h / 2 - 6 + std::sin(a) * c.h * 0.4);
        }
        setColour(c.cr, colour("gold"));
        cairo_set_line_width(c.cr, 5);
        cairo_set_line_cap(c.cr, CAIRO_LINE_CAP_ROUND);
        cairo_stroke(c.cr);
    }
}

// The pause heading: a ribbon with the pause sign between two bubbles, the same in every language.
void pauseTitle(Ctx& c) {
    auto ribbon = [&](cairo_t* k) { roundedRect(k, 10, 10, c.w - 20, c.h - 24, (c.h - 24) / 2); };
    candy(c.cr, ribbon, colour("magenta"), {3, 0.3, 0.5, true});
    drawIcon(c.cr, "pause", c.w / 2, c.h / 2 - 4, c.h * 0.55);
    drawBubble(c.cr, c.w * 0.22, c.h / 2 - 4, c.h * 0.2, 1);
    drawBubble(c.cr, c.w * 0.78, c.h / 2 - 4, c.h * 0.2, 1);
}

} // namespace

const std::map<std::string, Recipe>& recipes() {
    // Built on the first call, which C++ makes safe against several threads arriving at once, and
    // constant from then on, so threads can read it together. Names are matched exactly, including
    // the capital in "bigLock", and some differ from the function's, as "switch" does from toggle.
    // If a name were listed twice, the map would keep just one entry.
    static const std::map<std::string, Recipe> all = {
        {"blank", blank},
        {"dim", dim},
        {"vignette", vignette},
        {"gradient", gradient},
        {"fade", fade},
        {"scene", scene},
        {"texture", texture},
        {"button", button},
        {"bigbutton", bigButton},
        {"switch", toggle},
        {"panel", panel},
        {"lettering", letteringRecipe},
        {"plate", plate},
        {"credits", credits},
        {"person", person},
        {"swimmer", swimmer},
        {"portrait", portrait},
        {"bubble", bubble},
        {"dirt", dirt},
        {"digit", digit},
        {"star", star},
        {"slash", slash},
        {"dash", dash},
        {"pointer", pointer},
        {"frame", frame},
        {"levelicon", levelIcon},
        {"levelhalo", levelHalo},
        {"levelpath", levelPath},
        {"badgeicon", badgeIcon},
        {"object", object},
        {"slot", slot},
        {"balloon", balloon},
        {"sparkle", sparkle},
        {"piece", piece},
        {"special", special},
        {"glow", glow},
        {"explosion", explosion},
        {"lightning", lightning},
        {"worldpic", worldPic},
        {"loading", loading},
        {"plaque", plaque},
        {"bigLock", bigLock},
        {"medallion", medallion},
        {"worldicon", worldIcon},
        {"link", link},
        {"starcount", starCount},
        {"logo", logo},
        {"appicon", appIcon},
        {"water", water},
        {"rays", rays},
        {"basket", basket},
        {"bigshell", bigShell},
        {"gem", gem},
        {"fishes", fishes},
        {"pricetag", priceTag},
        {"cloudband", cloudBand},
        {"group", group},
        {"promo", promo},
        {"studio", studio},
        {"pausetitle", pauseTitle},
        {"edgeglow", edgeGlow},
        {"helpdiagram", helpDiagram},
        {"helpfinger", helpFinger},
    };
    return all;
}

} // namespace art
