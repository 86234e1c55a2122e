#pragma once
// The easing curves, as the standard equations: f(t, d, b, c) is the value at time t of a change from b by c
// that lasts d. Each is b at t = 0 and b + c at t = d.
#include <string_view>

namespace engine {

using Easing = double (*)(double t, double d, double b, double c);

namespace easing {
double linear(double t, double d, double b, double c);
double inQuad(double t, double d, double b, double c);
double outQuad(double t, double d, double b, double c);
double inOutQuad(double t, double d, double b, double c);
double outExpo(double t, double d, double b, double c);
double inOutExpo(double t, double d, double b, double c);
} // namespace easing

// "linear", "inQuad", "outQuad", "inOutQuad", "outExpo", "inOutExpo"; nullptr for any other name.
Easing easingFromName(std::string_view name);

} // namespace engine
