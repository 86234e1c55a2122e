#pragma once
// Single-line and word-wrapped text in the game font. Both pass their text through CodificaUTF8. On Android
// and Windows a text sits as placed; on every other platform (the desktop "Linux" among them) it moves
// vertically by 20 - size / 2.
#include <memory>
#include <string>

#include "engine/display.h"

namespace velmi {

// One line centred on x with its top edge at y - 25 (before the platform shift). `allineamento` "right" puts
// its right edge at x, "left" its left edge at x; anything else keeps it centred. The game has one font, and
// `font` (every caller passes G.font) names it.
std::shared_ptr<engine::Text> testoSingolaRiga(const std::string& testo, const std::string& font, double x,
                                               double y, engine::Color colore,
                                               const std::string& allineamento, double size);

// A group of lines, one text object each, wrapped at single spaces so that no line is wider than `larghezza`
// (a word wider on its own keeps a line to itself). Line k has its top edge at y + (k - 1) * interlinea - 25
// and is aligned on x as in testoSingolaRiga. `ancora` "top", "middle" or "bottom" then places the block by
// its height h: + size / 2, -h / 2 + size / 2 or -h + size / 2.
std::shared_ptr<engine::Group> testoMultiriga(const std::string& testo, const std::string& font, double x,
                                              double y, double larghezza, engine::Color colore,
                                              const std::string& allineamento, const std::string& ancora,
                                              double size, double interlinea);

// True on the platforms that place text as given (Android and Windows), by the engine's platform name.
bool testoSenzaSpostamento();

} // namespace velmi
