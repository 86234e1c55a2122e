#pragma once
// The phone's on-screen keyboard for the game's text fields (engine/web/keyboard.cpp).

namespace engine::web {

// Shows the keyboard when a text field has taken the focus, hides it when none has. Once a frame.
void syncKeyboard();

} // namespace engine::web
