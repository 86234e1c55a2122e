/*
 * Computes six curves as plain functions that share no state, and finds one by name. Each gives b
 * + c when d is zero or less, which also avoids dividing by zero. Only the exponential curves hold
 * that end value once t passes d.
 */
#include "engine/easing.h"

#include <cmath>
#include <utility>

namespace engine {

// A zero duration means the change is already complete.
namespace easing {
double linear(double t, double d, double b, double c) {
    return d <= 0 ? b + c : c * t / d + b;
}

double inQuad(double t, double d, double b, double c) {
    if (d <= 0) return b + c;
    t /= d;
    return c * t * t + b;
}

double outQuad(double t, double d, double b, double c) {
    if (d <= 0) return b + c;
    t /= d;
    return -c * t * (t - 2) + b;
}

double inOutQuad(double t, double d, double b, double c) {
    if (d <= 0) return b + c;
    // Each half of d now spans 1: with t = 75, d = 100, b = 0 and c = 10, t becomes 1.5 and the
    // second half gives 8.75.
    t /= d / 2;
    if (t < 1) return c / 2 * t * t + b;
    t -= 1;
    return -c / 2 * (t * (t - 2) - 1) + b;
}

double outExpo(double t, double d, double b, double c) {
    // Without the t >= d case the curve would stop at 1 - 2^-10 of c.
    if (d <= 0 || t >= d) return b + c;
    return c * (1 - std::pow(2, -10 * t / d)) + b;
}

double inOutExpo(double t, double d, double b, double c) {
    if (d <= 0 || t >= d) return b + c;
    if (t <= 0) return b;
    t /= d / 2;
    if (t < 1) return c / 2 * std::pow(2, 10 * (t - 1)) + b;
    t -= 1;
    return c / 2 * (2 - std::pow(2, -10 * t)) + b;
}
} // namespace easing

Easing easingFromName(std::string_view name) {
    static constexpr std::pair<std::string_view, Easing> curves[] = {
        {"linear", easing::linear},       {"inQuad", easing::inQuad},   {"outQuad", easing::outQuad},
        {"inOutQuad", easing::inOutQuad}, {"outExpo", easing::outExpo}, {"inOutExpo", easing::inOutExpo}};
    for (const auto& [n, f] : curves)
        if (n == name) return f;
    return nullptr;
}

} // namespace engine
