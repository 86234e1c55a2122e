#pragma once

#include <functional>
#include <string>
#include <vector>

#include "tools/sound/synth.h"

namespace velmi::sound {

struct EffectRecipe {
    std::string file; // under audio/, as the game names it
    std::function<Signal()> render;
    double peakDb; // where the finished sound peaks
};

// Every effect the game plays, by its file name.
const std::vector<EffectRecipe>& effectRecipes();

} // namespace velmi::sound
