#include "engine/detail/asset_arrival.h"

// On the desktop every asset is on disk before the game starts.
std::vector<std::string> engine::detail::assetsToCome() {
    return {};
}
