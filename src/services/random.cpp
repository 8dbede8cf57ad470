/*
 * Draws step a 64-bit counter and scramble it into a float, while a re-seed alters that same
 * counter.
 */
#include "services/random.h"

#include <chrono>

namespace services {

namespace {
// Every step is invertible, so different inputs never give the same result.
std::uint64_t mix(std::uint64_t z) {
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
    return z ^ (z >> 31);
}
} // namespace

ClockSeededRandom::ClockSeededRandom(Clock clock, std::uint64_t seed)
    : clock_(std::move(clock)), state_(seed) {}

ClockSeededRandom::Clock ClockSeededRandom::systemClock() {
    return [] {
        return static_cast<std::uint64_t>(
            std::chrono::system_clock::now().time_since_epoch().count());
    };
}

float ClockSeededRandom::next() {
    state_ += 0x9E3779B97F4A7C15ull;
    // 24 random bits give every float in [0, 1) on a 2^-24 grid, never 1 itself.
    return static_cast<float>(mix(state_) >> 40) * (1.0f / 16777216.0f);
}

// Mixing first spreads neighbouring ticks, which differ in few bits, over the whole state.
void ClockSeededRandom::reseedFromClock() {
    state_ ^= mix(clock_());
}

} // namespace services
