#pragma once
// Text fields are native widgets: drawn after the whole tree, over everything.
#include "engine/detail/draw_list.h"

namespace engine::detail {

void drawTextFields(DrawList& list, double nowMs);

} // namespace engine::detail
