#include <cmath>
#include <map>

#include "engine/detail/draw_list.h"
#include "engine/detail/fonts.h"
#include "engine/detail/textures.h"
#include "engine/detail/tree.h"
#include "engine/display.h"
#include "engine/options.h"

namespace engine {

namespace {
std::map<int, TTF_Font*> fonts;
bool fontMissing = false;

constexpr const char* fontFile = "fonts/EBGaramond12-Regular.otf";
constexpr const char* systemFont = "/usr/share/fonts/opentype/ebgaramond/EBGaramond12-Regular.otf";

int pixelSizeOf(double size) {
    return std::max(1, static_cast<int>(std::lround(size)));
}
} // namespace

TTF_Font* detail::gameFont(int pixelSize) {
    if (fontMissing || pixelSize <= 0) return nullptr;
    auto it = fonts.find(pixelSize);
    if (it != fonts.end()) return it->second;
    if (!TTF_WasInit() && TTF_Init() != 0) {
        fontMissing = true;
        return nullptr;
    }
    TTF_Font* font = TTF_OpenFont(assetPath(fontFile).c_str(), pixelSize);
    if (!font) font = TTF_OpenFont(systemFont, pixelSize);
    // Without a font, text is silently empty.
    if (!font) fontMissing = true;
    fonts.emplace(pixelSize, font);
    return font;
}

void detail::closeFonts() {
    for (auto& [size, font] : fonts)
        if (font) TTF_CloseFont(font);
    fonts.clear();
    fontMissing = false;
    if (TTF_WasInit()) TTF_Quit();
}

Text::Text(std::string utf8, double size)
    : DisplayObject(Kind::Text), text_(std::move(utf8)), size_(std::max(0.0, size)) {
    measure();
}

void Text::setText(std::string utf8) {
    if (utf8 == text_) return;
    text_ = std::move(utf8);
    measure();
}

void Text::setFontSize(double size) {
    size_ = std::max(0.0, size);
    measure();
}

void Text::measure() {
    width_ = height_ = 0;
    TTF_Font* font = detail::gameFont(pixelSizeOf(size_));
    if (!font) return;
    int w = 0, h = 0;
    if (TTF_SizeUTF8(font, text_.c_str(), &w, &h) == 0) {
        width_ = w;
        height_ = h;
    }
}

void Text::draw(detail::DrawList& list, const Affine& m, double a) const {
    if (text_.empty()) return;
    // Rendered at the window's scale so it stays sharp when the content is scaled up, and stretched over
    // the measured box so what is drawn is what was measured. Object scales are left out: a text pulsing
    // in a tween would otherwise render anew every frame.
    const detail::Box b = detail::localBox(*this);
    if (list.offScreen(m, b.x0, b.y0, b.x1, b.y1)) return; // not rendered for nothing
    const int px = pixelSizeOf(size_ * std::clamp(list.pixelScale, 0.25, 4.0));
    const detail::Texture* t = detail::textTexture(text_, px);
    if (!t) return;
    list.quad(t->texture, m, b.x0, b.y0, b.x1, b.y1, detail::toSdl(fill_, a));
}

} // namespace engine
