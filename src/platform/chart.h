#pragma once

#include "platform/colour.h"

#include <vector>

namespace platform {

// One line of a chart: a value at each of the positions 0, 1, 2, ... from left to right.
struct ChartSeries {
    std::vector<double> values{};
    Colour colour = Colour::rgb(0, 0, 0);
    int pixels = 1; // the width of the line

    friend bool operator==(const ChartSeries&, const ChartSeries&) = default;
};

// A line chart as data: `low` lies on the bottom edge and `high` on the top edge; the positions
// of the longest series span the width. The game writes the figures, the shell draws them.
struct Chart {
    double low = 0;
    double high = 1;
    std::vector<ChartSeries> series{};

    friend bool operator==(const Chart&, const Chart&) = default;
};

} // namespace platform
