// Drawn pictures shrunk to a palette of at most 256 colours (with its own alpha) by pngquant, where that
// keeps the picture as it looks: some two thirds less to download, decoded by every PNG reader.
#pragma once

#include <string>

namespace art {

enum class Palette { Reduced, KeptAsDrawn, Failed };

// Rewrites the PNG `file` in place with a palette when pngquant reaches its quality floor on it (a picture
// of 256 colours or fewer comes out exact); otherwise, or when the palette would be larger, the file stays
// as drawn. Failed when pngquant cannot be run or breaks off.
Palette reducePalette(const std::string& pngquant, const std::string& file);

} // namespace art
