#pragma once

#include "tools/sound/synth.h"

namespace velmi::video {

// The sound of a world's story card, in step with its picture: the water, the girl rising, the light
// gathering, the chime of the change, Korvak sliding away and Tidora's little theme. Each world in its own
// key.
sound::Stereo storySound(int world, double seconds);

} // namespace velmi::video
