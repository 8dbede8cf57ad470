#include "model/chart.h"

#include <gtest/gtest.h>

namespace {

TEST(RoundAxis, FiveLinesAtRoundStepsFromAWholeStepBelowTheLeastToAtLeastTheMost) {
    struct Case {
        double least, most;
        double low, step;
        int decimals;
    };
    const Case cases[] = {
        {27.1, 35.2, 25, 5, 0},  // 25 30 35 40 45
        {1.8, 2.6, 1.8, 0.2, 1}, // 1.8 2.0 2.2 2.4 2.6
        {85.2, 100, 85, 5, 0},   // an accuracy: 85 to 105, the window keeps it under 100
        {0.5, 99.5, 0, 50, 0},   // 0 50 100 150 200
        {5.1, 5.1, 4.5, 0.5, 1}, // one value alone: room around it
        {0.2, 0.2, 0, 0.2, 1},   // never below zero for a value that is not
        {-3, 7, -5, 5, 0},       // below zero when a value is
        {35.2, 27.1, 25, 5, 0},  // either order
    };
    for (const Case& c : cases) {
        const model::Axis a = model::roundAxis(c.least, c.most);
        const std::string name = std::to_string(c.least) + " to " + std::to_string(c.most);
        EXPECT_NEAR(a.low, c.low, 1e-9) << name;
        EXPECT_NEAR(a.step, c.step, 1e-9) << name;
        EXPECT_EQ(a.lines, 4) << name;
        EXPECT_EQ(a.decimals(), c.decimals) << name;
        EXPECT_LE(a.low, std::min(c.least, c.most) + 1e-9) << name;
        EXPECT_GE(a.high(), std::max(c.least, c.most) - 1e-9) << name;
    }
}

} // namespace
