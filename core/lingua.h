#pragma once
#include <string>

namespace velmi {

// The game speaks it, en, ru and tr. Some devices report Italian as "Italiano (Italia)"; every other value
// means English.
std::string normalizzaLingua(const std::string& lingua);

} // namespace velmi
