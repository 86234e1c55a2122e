#pragma once
// A window that changes shape while a screen is on show (a phone turned, its address bar sliding away, a
// window dragged or made full screen): the open screen fills it again, never leaving a band of the clear
// colour.
//
// At once, the open screen keeps its layout, fitted whole into the window (so every button stays inside),
// and its backdrops grow to the window's edges. A screen that can be built again without losing anything
// (a menu with no pop-up open, while no switch is under way) is then rebuilt in place for the new shape, once
// the shape has held still for a moment (a dragged edge does not rebuild it on every frame). The others (a
// level under way, the results being counted, a dialogue, the ending) keep their layout until the next
// switch, which lays the next screen out for the new shape.
#include "engine/display.h"

namespace velmi {

// How a backdrop reaches the window's edges: a picture grows uniformly, a fill (a rectangle, the vignette)
// stretches, a horizontal band (one of a stack) only widens.
enum class Copertura { Uniforme, Stirata, Orizzontale };

// Marks a backdrop of the screen being built: it is made to reach the edges of a window of another shape.
void registraSfondo(const engine::ObjectPtr& sfondo, Copertura copertura);

// Makes every backdrop still on show reach the edges of the window as it is now.
void copriFinestra();

// Follows the window's shape from now on, every frame. Called once at start-up.
void seguiForma();

// How long a new shape must hold before the open screen is rebuilt for it.
inline constexpr double kFormaFermaMs = 250;

} // namespace velmi
