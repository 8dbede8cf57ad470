#include "services/miss_sound.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace services {

std::vector<std::int16_t> missSound() {
    constexpr double seconds = 0.12;
    constexpr double pitch = 880;    // A5, with two quieter overtones that make it less shrill
    constexpr double attack = 0.004; // a rise this short still does not click
    constexpr double decay = 0.035;  // time constant of the dying away
    constexpr double fadeOut = 0.010;
    constexpr double peak = 0.45 * 32767;

    const int count = static_cast<int>(seconds * missSoundRate);
    std::vector<std::int16_t> samples(static_cast<std::size_t>(count));
    for (int i = 0; i < count; ++i) {
        const double t = static_cast<double>(i) / missSoundRate;
        const double phase = 2 * std::numbers::pi * pitch * t;
        const double tone =
            (std::sin(phase) + 0.3 * std::sin(2 * phase) + 0.1 * std::sin(3 * phase)) / 1.4;
        double envelope = std::min(1.0, t / attack) * std::exp(-std::max(0.0, t - attack) / decay);
        const double left = seconds - t;
        if (left < fadeOut) envelope *= 0.5 - 0.5 * std::cos(std::numbers::pi * left / fadeOut);
        samples[static_cast<std::size_t>(i)] =
            static_cast<std::int16_t>(std::lround(peak * envelope * tone));
    }
    return samples;
}

namespace {

void put(std::string& out, std::uint32_t value, int bytes) {
    for (int i = 0; i < bytes; ++i)
        out += static_cast<char>(value >> (8 * i) & 0xFF);
}

} // namespace

std::string waveFile(const std::vector<std::int16_t>& samples, int rate) {
    const auto data = static_cast<std::uint32_t>(samples.size() * 2);
    std::string out = "RIFF";
    put(out, 36 + data, 4);
    out += "WAVEfmt ";
    put(out, 16, 4); // the format's size
    put(out, 1, 2);  // PCM
    put(out, 1, 2);  // one channel
    put(out, static_cast<std::uint32_t>(rate), 4);
    put(out, static_cast<std::uint32_t>(rate) * 2, 4); // bytes a second
    put(out, 2, 2);                                    // bytes a frame
    put(out, 16, 2);                                   // bits a sample
    out += "data";
    put(out, data, 4);
    for (const std::int16_t s : samples)
        put(out, static_cast<std::uint16_t>(s), 2);
    return out;
}

} // namespace services
