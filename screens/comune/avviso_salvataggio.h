#pragma once
// The notice that progress is not being kept, drawn along the bottom of the screen for a few seconds over
// whatever screen is open; it takes no touch and stops nothing. Core decides when it is said.
#include <string>

namespace velmi {

void mostraAvvisoSalvataggio(const std::string& chiave);

} // namespace velmi
