#pragma once

#include <functional>
#include <string>
#include <vector>

#include "tools/sound/synth.h"

namespace velmi::sound {

struct MusicRecipe {
    std::string file;
    std::function<Stereo()> render; // exactly one loop, whole bars
};

// The three loops: the light menu tune, the livelier game tune and the tense boss tune.
const std::vector<MusicRecipe>& musicRecipes();

} // namespace velmi::sound
