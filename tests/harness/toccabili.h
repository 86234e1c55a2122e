#pragma once
// The check every screen's picture test runs: each object a player can touch lies whole inside the visible
// screen, and no other touchable object drawn above it covers its centre (a tap there would go to the other).
#include <functional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "tests/harness/game_harness.h"

namespace velmi::test {

// An object the check leaves out: an element made to run past an edge (a scrolling strip's icons).
using Esclusione = std::function<bool(const nlohmann::json& oggetto)>;

// What is wrong, one line each (its image or text, its bounds and what it leaves or who covers it); empty
// when all is well. A layer as large as the whole screen (a backdrop that takes the touches of a drag, the
// veil of a pop-up) is no button: it is neither checked nor taken as a cover.
std::vector<std::string> toccabiliFuoriOCoperti(GameHarness& h, const Esclusione& escludi = {});

} // namespace velmi::test
