#pragma once
// Assets still on their way. The browser starts the game with what the title screen needs and loads the
// rest after it (one second package); on the desktop every asset is on disk from the start and nothing is
// ever on its way. A picture or a sound asked for before its file has arrived must not read as missing: the
// texture cache holds the game until a screen's pictures are here, the mixer starts a loop once its file is.
#include <functional>
#include <string>
#include <vector>

namespace engine::detail {

// The files (full paths, as assetPath() gives them) this platform delivers after the start; asked once.
std::vector<std::string> assetsToCome();

// True when the file, or any file under the folder, is still on its way.
bool assetOnItsWay(const std::string& path);
// Runs `then` when the assets on their way have arrived (nothing is run when none is on its way).
void whenAssetsArrive(std::function<void()> then);
// The same, and the game holds meanwhile: the browser's frame loop runs no frame of it until they are here.
void holdUntilAssetsArrive(std::function<void()> then);
bool holdingForAssets();

// The platform's side: what is on its way (replacing assetsToCome(), for tests), and that it has arrived.
void expectAssets(std::vector<std::string> files);
void assetsArrived();

} // namespace engine::detail
