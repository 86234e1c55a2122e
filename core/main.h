#pragma once
// The start-up module: runs the start-up sequence once and exposes the shared game state to the automation
// interface.
#include <nlohmann/json.hpp>

namespace velmi {

// The whole start-up sequence, from hiding the status bar to showing the title screen.
void avviaApp();

// Every shared game-state member by its name, for the automation interface's `state`.
nlohmann::json statoGlobali();

} // namespace velmi
