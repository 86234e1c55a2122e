#pragma once
// Starting a desktop program detached from the game: no shell, each argument passed as it stands.
#include <string>
#include <vector>

namespace engine {

// Runs argv[0] (looked up on PATH) with the given arguments, detached, so the game neither waits for it nor
// leaves it behind as a zombie. False when it could not be started.
bool spawnDetached(const std::vector<std::string>& argv);

} // namespace engine
