#pragma once

#include <algorithm>
#include <chrono>

namespace reliability {

// Microseconds one `step()` takes on this machine, the mean of `count` of them: the crash
// injectors spread their kills over a few such steps, so that every moment of a write is hit.
template <class Step> long microsPerStep(int count, Step step) {
    const auto start = std::chrono::steady_clock::now();
    for (int i = 0; i < count; ++i)
        step(i);
    const auto spent = std::chrono::steady_clock::now() - start;
    const auto micros = std::chrono::duration_cast<std::chrono::microseconds>(spent).count();
    return std::max<long>(1, static_cast<long>(micros / count));
}

} // namespace reliability
