#pragma once

namespace velmi {

// Registers every screen module with the screen switch under its name, and the exit pop-up with the back
// key. Called once by the executable before start-up, so core never includes a screen.
void registraSchermate();

} // namespace velmi
