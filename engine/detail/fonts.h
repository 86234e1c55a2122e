#pragma once
// The game font at any pixel size, opened once per size.
#include <SDL_ttf.h>

namespace engine::detail {

TTF_Font* gameFont(int pixelSize); // null when no font file can be opened
void closeFonts();

} // namespace engine::detail
