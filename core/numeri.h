#pragma once
#include <memory>
#include <string>

#include "engine/display.h"

namespace velmi {

// A number drawn from digit images "image/numeri/<set>/numero_000<c>.png", one per character (digits, and "_"
// between the minutes and seconds of a time), `spaziatura` apart. `allineamento` -1 ends the number at the
// group's origin, 0 centres it there, anything else starts it there. The caller places and scales the group.
std::shared_ptr<engine::Group> creaNumero(const std::string& testo, const std::string& set, int allineamento,
                                          double spaziatura);

} // namespace velmi
