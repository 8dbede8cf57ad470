#pragma once

#include "model/colour.h"

#include <optional>
#include <vector>

namespace model {

// One series of a chart: a value, or none, at each of the positions 0, 1, 2, ... from left to
// right. A line joins the values there are, over the positions without one unless it does not
// bridge them; points mark each. A value beyond the chart's range is drawn at its edge.
struct ChartSeries {
    std::vector<std::optional<double>> values{};
    Colour colour = Colour::rgb(0, 0, 0);
    int pixels = 1; // the width of the line, and of the points with it
    bool line = true;
    bool points = false;
    // A step line: across at each value to the next position, then up or down to its value.
    bool steps = false;
    // false: the line breaks at a position without a value instead of joining over it.
    bool bridges = true;

    friend bool operator==(const ChartSeries&, const ChartSeries&) = default;
};

// A chart as data: `low` lies on the bottom edge and `high` on the top edge, with a light line
// across at each value of `grid`; the positions of the longest series span the width. The
// series are drawn in their order, the last on top. The game writes the figures, the shell
// draws them.
struct Chart {
    double low = 0;
    double high = 1;
    std::vector<double> grid{};
    std::vector<ChartSeries> series{};

    friend bool operator==(const Chart&, const Chart&) = default;
};

// Round steps for an axis from `least` to `most`: `low` a whole number of steps, `step` one
// of 1, 2 and 5 times a power of ten, and `low + lines * step` at or above `most`.
struct Axis {
    double low = 0;
    double step = 1;
    int lines = 4;

    double high() const { return low + lines * step; }
    // The decimals that write every value of the axis exactly.
    int decimals() const;
};
Axis roundAxis(double least, double most, int lines = 4);

} // namespace model
