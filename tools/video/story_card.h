#pragma once

// One world's story card: the world's Velmi girl under water, the light gathering around her, her change
// into Tidora with a flash, and Korvak fleeing into the deep. Drawn frame by frame with Cairo.

#include <cairo.h>

#include <filesystem>
#include <memory>

namespace velmi::video {

inline constexpr double kStorySeconds = 7.0;
inline constexpr int kStoryFps = 25;

struct Rgb {
    double r, g, b; // 0..1
};

// The world colours of the game, one per world 1..6.
Rgb worldColour(int world);

using Surface = std::unique_ptr<cairo_surface_t, decltype(&cairo_surface_destroy)>;

// The three portraits a card needs, read from the game's own artwork.
struct Cast {
    Surface girl{nullptr, cairo_surface_destroy};
    Surface tidora{nullptr, cairo_surface_destroy};
    Surface korvak{nullptr, cairo_surface_destroy};
    bool complete() const { return girl && tidora && korvak; }
};

// Loads the portraits of world `world` from <assets>/image/dialogo; incomplete when a file is missing.
Cast loadCast(const std::filesystem::path& assets, int world);

// Draws the card at time `t` seconds on a surface of any size (the picture is laid out on 1280 x 720).
void drawStoryFrame(cairo_t* cr, int width, int height, int world, double t, const Cast& cast);

} // namespace velmi::video
