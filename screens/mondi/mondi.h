#pragma once
#include <memory>

#include "core/schermate.h"

namespace velmi {

// The world map `mondi`: the seven worlds on a strip that settles on one at a time, each with its picture,
// title and completion (or its lock and the stars it still needs), the story video of a world in its Tidora
// state, and the download of a world's video pack on the way to its level map.
std::unique_ptr<Schermata> creaMondi();

} // namespace velmi
