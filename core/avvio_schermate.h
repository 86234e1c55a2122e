#pragma once
// What start-up needs of the screen switch beyond its public face.
#include <string>

namespace velmi {

// The screen load step: destroys the current screen, builds the named one (creating its module the first
// time) and keeps the curtain and the bubbles above it. Start-up shows the first screen this way, without the
// curtain.
void caricaSchermata(const std::string& nome);

// Forgets the modules and the current screen of an earlier run (the registered factories stay).
void azzeraSchermate();

} // namespace velmi
