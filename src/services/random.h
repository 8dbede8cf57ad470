#pragma once

#include "services/services.h"

#include <cstdint>
#include <functional>

namespace services {

// A 64-bit generator (SplitMix64 steps) whose re-seeding mixes the clock into the state: two
// re-seeds within the same clock tick continue the sequence instead of repeating a value.
class ClockSeededRandom final : public Random {
public:
    using Clock = std::function<std::uint64_t()>;
    explicit ClockSeededRandom(Clock clock, std::uint64_t seed = 0x9E3779B97F4A7C15ull);
    static Clock systemClock();

    float next() override;
    void reseedFromClock() override;

private:
    Clock clock_;
    std::uint64_t state_;
};

} // namespace services
