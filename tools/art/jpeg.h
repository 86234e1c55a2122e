// JPEG output for the pictures the game names as .jpg (cairo writes only PNG).
#pragma once

#include <cairo.h>

#include <string>

namespace art {

// Writes the surface as a baseline JPEG over white; false when the file cannot be written.
bool writeJpeg(cairo_surface_t* surface, const std::string& file, int quality);

// Reads a JPEG into an opaque image surface; null when the file is missing or damaged.
cairo_surface_t* readJpeg(const std::string& file);

} // namespace art
