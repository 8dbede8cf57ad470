/*
 * Feeds the generator made-up clocks and checks that its numbers stay in [0, 1), go on changing
 * while the clock stands still, and spread evenly over 26 letters.
 */
#include "services/random.h"

#include <gtest/gtest.h>

#include <array>
#include <set>

namespace {

TEST(ClockSeededRandom, ReseedingWithAStoppedClockContinuesTheSequence) {
    services::ClockSeededRandom random([] { return std::uint64_t{42}; });
    std::set<float> values;
    for (int i = 0; i < 51; ++i) {
        random.reseedFromClock();
        const float v = random.next();
        ASSERT_GE(v, 0.0f);
        ASSERT_LT(v, 1.0f);
        values.insert(v);
    }
    EXPECT_GT(values.size(), 45u);
}

TEST(ClockSeededRandom, LettersComeOutEvenly) {
    std::uint64_t t = 0;
    services::ClockSeededRandom random([&t] { return t += 15625; });
    std::array<int, 26> counts{};
    for (int i = 0; i < 26000; ++i) {
        random.reseedFromClock();
        ++counts[static_cast<int>(random.next() * 26)];
    }
    // 26000 draws over 26 letters make 1000 a letter on average, with 15 percent allowed either
    // way.
    for (int c : counts) {
        EXPECT_GT(c, 850);
        EXPECT_LT(c, 1150);
    }
}

} // namespace
