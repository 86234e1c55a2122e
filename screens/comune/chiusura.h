#pragma once

namespace velmi {

// The exit pop-up of the back key: asks whether to leave, and holds `inpausa` from opening until 100 ms after
// it closes. Does nothing while `inpausa` is already held (this pop-up or any other). Yes quits the game.
// Core's key handler opens it; the screens register it there at start-up.
void apriPopUpChiusura();

} // namespace velmi
