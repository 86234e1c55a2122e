#pragma once
#include <string>

#include "engine/runtime.h"

namespace velmi {

// The pieces are drawn larger on phones: 1.3 for every model but "iPad", then 1 on any screen whose visible
// part is taller than 0.65 of its width (a 16:9 phone gets 1.3, a 4:3 tablet 1).
double calcolaZoomOggetti(const std::string& model, double displayWidth, double displayHeight);

// The widest and the narrowest screens the layouts are made for: 4:3 and 12:5, the whole 640 high.
inline constexpr double kLarghezzaVistaMinima = 640.0 * 4 / 3;
inline constexpr double kLarghezzaVistaMassima = 640.0 * 12 / 5;

// The part of content space a screen of that shape shows: always the whole height, and as much width as the
// shape gives. A screen no wider than the content crops its sides equally, as the content fills it; a wider
// one shows room past both sides of the content, which backgrounds fill and edge-anchored elements move into.
// Shapes past 4:3 or 12:5 keep the nearest of the two and show bands beside or above it.
engine::ContentView calcolaVista(int larghezzaSchermo, int altezzaSchermo);

// The width of the whole window about the content's middle, a notch's inset included: what a frame drawn at
// the window's edges (the vignette) spans.
double larghezzaFinestra();
// The width of a backdrop centred on the content that reaches both edges of the window: the content's own
// 1190, or the whole window where that is wider.
double larghezzaSfondo();

// The factor that shrinks a picture made whole for a 16:9 screen to fit a narrower one: 1 from 16:9 on, 0.75
// on 4:3.
double scalaSotto169();

// Lays the view of the window's present shape out (the part clear of a notch's insets) and sets the display
// metrics and `zoomOggetti` from it.
void impostaMetriche();

// True when the window has changed shape (or its insets) since the metrics were last set.
bool metricheSuperate();

} // namespace velmi
