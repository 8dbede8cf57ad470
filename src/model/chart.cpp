#include "model/chart.h"

#include <algorithm>
#include <cmath>

namespace model {

int Axis::decimals() const {
    int d = 0;
    for (double s = step; d < 6 && std::abs(s - std::round(s)) > 1e-9; s *= 10)
        ++d;
    return d;
}

Axis roundAxis(double least, double most, int lines) {
    if (most < least) std::swap(least, most);
    // One value alone gets room around it, never below zero when it is not.
    if (most - least < 1e-9) {
        const double pad = std::max(std::abs(most) * 0.1, 0.5);
        least = least >= 0 ? std::max(0.0, least - pad) : least - pad;
        most += pad;
    }
    const double span = most - least;
    // The smallest round step whose lines, from a whole step at or below the least, reach
    // the most.
    double power = std::pow(10.0, std::floor(std::log10(span / lines)) - 1);
    for (;; power *= 10)
        for (const double m : {1.0, 2.0, 5.0}) {
            const double step = m * power;
            const double low = std::floor(least / step + 1e-9) * step;
            if (low + lines * step >= most - 1e-9) return {low, step, lines};
        }
}

} // namespace model
