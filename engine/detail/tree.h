#pragma once
// Engine-internal bookkeeping of the display tree that the runtime drives.
#include <memory>

#include "engine/display.h"

namespace engine::detail {

// Object ids start again with each runtime (the stage is 0), so the same run names the same objects.
void resetObjectIds();
// Playing frame animations, moved on once a frame; removed or released images drop out.
void trackAnimation(const std::shared_ptr<Image>& image);
void advanceAnimations(double dtMs);
void clearAnimations();
// The local box of an object (before its transform), from its size and anchor.
struct Box {
    double x0, y0, x1, y1;
};
Box localBox(const DisplayObject& o);

} // namespace engine::detail
