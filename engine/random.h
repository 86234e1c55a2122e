#pragma once

#include <cstdint>
#include <random>

namespace engine {

// The game's one source of randomness. A run started with the same seed draws the same numbers, on every
// machine: the ranges are mapped from the raw 64-bit stream by our own code, not by the library's
// distributions, whose results differ between standard libraries.
class Random {
  public:
    explicit Random(std::uint64_t seed = 0) { reseed(seed); }

    void reseed(std::uint64_t seed);
    std::uint64_t seed() const { return seed_; }

    // A whole number in [low, high], both ends included; the bounds may come in either order.
    int integer(int low, int high);
    // A number in [0, 1).
    double real();
    // A number in [low, high).
    double real(double low, double high) { return low + (high - low) * real(); }

  private:
    std::uint64_t seed_ = 0;
    std::mt19937_64 generator_;
};

// The shared generator, seeded from --seed when the option was given, else from the clock.
Random& random();

} // namespace engine
