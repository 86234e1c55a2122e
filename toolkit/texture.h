#pragma once
// The slowly moving patterned backdrop of the menus: 24 copies of "image/texture/texture_<nome>.png" in 12
// rows of two, moved by plain position changes every frame. The module holds one backdrop's frame handler at
// a time.
#include <memory>
#include <string>

#include "engine/display.h"

namespace velmi {

// Builds the backdrop, already moving: mode "obliquo" drifts up and to the right by `velocita` a frame,
// "verticale" straight up, "ferma" stands still. `spaziatura` is the distance between rows. A backdrop made
// while another still moves stops the older one's handler, so no handler outlives its screen.
std::shared_ptr<engine::Group> creaTexture(const std::string& nome, const std::string& modo,
                                           double spaziatura, double velocita);

// Stops the backdrop created last; screens call it in destroyAll.
void removeTextureEnter();

} // namespace velmi
