#include "engine/random.h"

#include "engine/options.h"
#include "engine/runtime.h"

#include <chrono>
#include <utility>

namespace engine {

void Random::reseed(std::uint64_t seed) {
    seed_ = seed;
    generator_.seed(seed);
}

int Random::integer(int low, int high) {
    if (low > high) std::swap(low, high);
    const std::uint64_t span = static_cast<std::uint64_t>(static_cast<std::int64_t>(high) - low) + 1;
    // Rejection sampling keeps every value equally likely: draws from the incomplete top slice are retried.
    const std::uint64_t limit = UINT64_MAX - UINT64_MAX % span;
    std::uint64_t draw;
    do {
        draw = generator_();
    } while (draw >= limit);
    return static_cast<int>(static_cast<std::int64_t>(low) + static_cast<std::int64_t>(draw % span));
}

double Random::real() {
    // The top 53 bits fill a double's mantissa exactly.
    return static_cast<double>(generator_() >> 11) * 0x1.0p-53;
}

namespace {
std::uint64_t seedFromOptions() {
    if (options().seed) return *options().seed;
    return static_cast<std::uint64_t>(std::chrono::steady_clock::now().time_since_epoch().count()) ^
           static_cast<std::uint64_t>(std::chrono::system_clock::now().time_since_epoch().count());
}
} // namespace

Random& random() {
    static Random shared(seedFromOptions());
    // Each run starts the generator over from its own --seed, so one seed and one input replay one game.
    static bool startedForRuntime = false;
    if (!startedForRuntime && hasRuntime()) {
        startedForRuntime = true;
        shared.reseed(seedFromOptions());
        runtime().addShutdownHook([] { startedForRuntime = false; });
    }
    return shared;
}

} // namespace engine
