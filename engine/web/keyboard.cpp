// Typing in the browser goes through a real input element of the page, kept out of sight: focusing it opens
// a phone's on-screen keyboard, and it does what phones' keyboards need (composed words, corrections,
// pasting). The element holds the field's whole text; each change hands the whole text back, so whatever
// the keyboard did lands as it shows there, through the field's own length limit and filter.
#include "engine/web/keyboard.h"

#include <emscripten.h>

#include <string>

#include "engine/display.h"
#include "engine/runtime.h"

namespace engine::web {

namespace {
TextField* shown = nullptr;
std::string lastText;
} // namespace

void syncKeyboard() {
    TextField* field = focusedTextField();
    if (field != shown) {
        shown = field;
        if (field) {
            lastText = field->text();
            EM_ASM({ Module.velmiKeyboard.show(UTF8ToString($0)); }, lastText.c_str());
        } else {
            EM_ASM({ Module.velmiKeyboard.hide(); });
        }
    } else if (field && field->text() != lastText) {
        // The field refused some of it (too long, a character it does not take), or the game set it.
        lastText = field->text();
        EM_ASM({ Module.velmiKeyboard.set(UTF8ToString($0)); }, lastText.c_str());
    }
}

} // namespace engine::web

extern "C" {

EMSCRIPTEN_KEEPALIVE void velmi_web_text_changed(const char* utf8) {
    if (engine::TextField* f = engine::focusedTextField()) f->setText(utf8);
}

EMSCRIPTEN_KEEPALIVE void velmi_web_text_submitted() {
    if (engine::hasRuntime()) engine::runtime().injectSubmit();
}
}
