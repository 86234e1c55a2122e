#pragma once
#include <string>

namespace velmi {

// The pieces are drawn larger on phones: 1.3 for every model but "iPad", then 1 on any screen whose visible
// part is taller than 0.65 of its width (a 16:9 phone gets 1.3, a 4:3 tablet 1).
double calcolaZoomOggetti(const std::string& model, double displayWidth, double displayHeight);

// Takes the visible part of the content area from the engine and sets the display metrics and `zoomOggetti`.
void impostaMetriche();

} // namespace velmi
