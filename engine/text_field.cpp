/*
 * Single-line text entry kept as UTF-8. Text goes in through typeText, whether typed or set by
 * code, so filter and length limit apply to both. One shared pointer says which field has the
 * keyboard, and SDL text input is switched along with it. Drawing takes two steps: draw queues the
 * field with its transform and alpha, and drawTextFields later turns the queue into quads for box,
 * text and caret.
 */
#include <cmath>

#include <SDL.h>

#include "engine/detail/draw_list.h"
#include "engine/detail/fonts.h"
#include "engine/detail/text_fields.h"
#include "engine/detail/textures.h"
#include "engine/detail/tree.h"
#include "engine/display.h"
#include "engine/runtime.h"

namespace engine {

namespace {
// Not owned. Focusing another field just overwrites it, leaving text input on.
TextField* focused = nullptr;

// Splits UTF-8 into code points with their bytes; malformed bytes are skipped.
template <class F> void forEachCodePoint(std::string_view s, F&& f) {
    std::size_t i = 0;
    while (i < s.size()) {
        const auto c = static_cast<unsigned char>(s[i]);
        std::size_t len = c < 0x80 ? 1 : (c >> 5) == 0x6 ? 2 : (c >> 4) == 0xE ? 3 : (c >> 3) == 0x1E ? 4 : 0;
        if (len == 0 || i + len > s.size()) {
            ++i;
            continue;
        }
        // Keeps the lead byte's payload bits: for C3 A9 the mask is 0x1F, giving 3, and (3 << 6) |
        // 0x29 is U+00E9.
        char32_t cp = len == 1 ? c : c & (0x7F >> len);
        bool ok = true;
        for (std::size_t k = 1; k < len; ++k) {
            const auto cc = static_cast<unsigned char>(s[i + k]);
            if ((cc & 0xC0) != 0x80) ok = false;
            cp = (cp << 6) | (cc & 0x3F);
        }
        if (ok) f(cp, s.substr(i, len));
        // After a bad sequence only one byte is skipped, so in C3 41 the "A" still gets through.
        i += ok ? len : 1;
    }
}

void setTextInput(bool on) {
    if (!SDL_WasInit(SDL_INIT_VIDEO)) return;
    if (on)
        SDL_StartTextInput();
    else
        SDL_StopTextInput();
}

const SDL_Color fieldBackground{255, 255, 255, 242}, fieldBorder{120, 120, 120, 255},
    fieldInk{30, 30, 30, 255}, fieldHint{150, 150, 150, 255};
} // namespace

TextField* focusedTextField() {
    return focused;
}

TextField::TextField(double w, double h) : DisplayObject(Kind::TextField) {
    setSize(w, h);
}

TextField::~TextField() {
    if (focused == this) {
        // Otherwise the pointer would dangle once the field is gone.
        focused = nullptr;
        setTextInput(false);
    }
}

void TextField::setText(std::string utf8) {
    text_.clear();
    typeText(utf8);
}

void TextField::setMaxLength(std::size_t bytes) {
    maxLength_ = bytes;
    // Retyping cuts between code points: "aéé" (5 bytes) under a limit of 3 becomes "aé". A limit
    // of 0 means none.
    if (maxLength_ && text_.size() > maxLength_) setText(std::string(text_));
}

void TextField::focus() {
    if (isRemoved()) return;
    focused = this;
    setTextInput(true);
}

void TextField::blur() {
    // A field without the keyboard must not switch off input for the one that has it.
    if (focused != this) return;
    focused = nullptr;
    setTextInput(false);
}

bool TextField::isFocused() const {
    return focused == this;
}

void TextField::typeText(std::string_view utf8) {
    forEachCodePoint(utf8, [this](char32_t cp, std::string_view bytes) {
        if (cp < 0x20 || cp == 0x7F) return; // no control characters in a single line
        if (filter_ && !filter_(cp)) return;
        if (maxLength_ && text_.size() + bytes.size() > maxLength_) return;
        text_ += bytes;
    });
}

void TextField::backspace() {
    if (text_.empty()) return;
    std::size_t i = text_.size() - 1;
    // Steps back over continuation bytes to the lead byte, so "é" goes as a whole.
    while (i > 0 && (static_cast<unsigned char>(text_[i]) & 0xC0) == 0x80)
        --i;
    text_.erase(i);
}

void TextField::submit() {
    // Called through a copy, since the handler may replace onSubmit_ or destroy this field while
    // it runs.
    auto keep = onSubmit_;
    if (keep) keep();
}

void TextField::draw(detail::DrawList& list, const Affine& m, double a) const {
    // Queues a raw pointer: the field must stay alive until drawTextFields has run.
    list.fields.push_back({this, m, a});
}

void detail::drawTextFields(DrawList& list, double nowMs) {
    // Taken out first: drawing a field adds to the same list.
    auto fields = std::move(list.fields);
    list.fields.clear();
    for (const auto& f : fields) {
        const TextField& field = *f.field;
        const Box b = localBox(field);
        auto shade = [&](SDL_Color c) {
            c.a = static_cast<Uint8>(c.a * std::clamp(f.alpha, 0.0, 1.0));
            return c;
        };
        // One window pixel in content units: 0.5 at a scale of 2.
        const double border = list.pixelScale > 0 ? 1.0 / list.pixelScale : 1;
        if (field.hasBackground()) {
            list.quad(nullptr, f.world, b.x0, b.y0, b.x1, b.y1, shade(fieldBorder));
            list.quad(nullptr, f.world, b.x0 + border, b.y0 + border, b.x1 - border, b.y1 - border,
                      shade(fieldBackground));
        }

        const bool hint = field.text().empty();
        const std::string& shown = hint ? field.placeholderText() : field.text();
        // With no font size set, a height of 40 gives size 24 and padding 8; an explicit size of
        // 12 gives padding 4.
        const double size = field.fontSize() > 0 ? field.fontSize() : field.height() * 0.6;
        const double pad = std::min(field.height(), size / 0.6) * 0.2;
        const double inner = std::max(0.0, (b.x1 - b.x0) - 2 * pad);
        double textW = 0, textH = 0;
        if (TTF_Font* font = gameFont(std::max(1, static_cast<int>(std::lround(size))))) {
            int w = 0, h = 0;
            if (!shown.empty() && TTF_SizeUTF8(font, shown.c_str(), &w, &h) == 0) textW = w, textH = h;
        }
        const double cy = (b.y0 + b.y1) / 2;
        // With textW 300 and inner 184, u0 below becomes about 0.39, hiding that share of the
        // text's left side.
        const double visibleW = std::min(textW, inner);
        const double left = field.centered() ? (b.x0 + b.x1 - visibleW) / 2 : b.x0 + pad;
        if (textW > 0) {
            const int px =
                std::max(1, static_cast<int>(std::lround(size * std::clamp(list.pixelScale, 0.25, 4.0))));
            if (const Texture* t = textTexture(shown, px)) {
                // A text longer than the box shows its end, where the caret is.
                const float u0 = static_cast<float>(1 - visibleW / textW);
                const double x0 = left, x1 = x0 + visibleW, y0 = cy - textH / 2, y1 = cy + textH / 2;
                const SDL_Color ink = shade(hint ? fieldHint : fieldInk);
                const int base = list.begin(t->texture, 4, 6);
                list.vertex(f.world, x0, y0, ink, u0, 0);
                list.vertex(f.world, x1, y0, ink, 1, 0);
                list.vertex(f.world, x1, y1, ink, 1, 1);
                list.vertex(f.world, x0, y1, ink, u0, 1);
                for (int k : {0, 1, 2, 0, 2, 3})
                    list.index(base + k);
            }
        }
        // The caret blinks twice a second while the field has the keyboard.
        if (field.isFocused() && std::fmod(nowMs, 1000.0) < 500) {
            // In an empty field the caret stands before the hint, not after it.
            const double cx = left + (hint ? 0 : visibleW) + border;
            list.quad(nullptr, f.world, cx, cy - size / 2, cx + 2 * border, cy + size / 2, shade(fieldInk));
        }
    }
}

} // namespace engine
