#pragma once

namespace velmi {

// Registers every screen module with the screen switch under its name. Called once by the executable before
// start-up, so core never includes a screen.
void registraSchermate();

} // namespace velmi
