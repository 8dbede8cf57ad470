/*
 * Checks the samples of the miss sound by measuring them, not by comparing them with a recording.
 * One test bounds its length, its peak and how loud it starts and ends; the other estimates its
 * pitch from sign changes.
 */
#include "platform/miss_sound.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace {

// Peak magnitude of the samples from one index up to, but not including, another; an empty range
// gives 0.
int loudest(const std::vector<std::int16_t>& s, std::size_t from, std::size_t to) {
    int peak = 0;
    for (std::size_t i = from; i < to; ++i)
        peak = std::max(peak, std::abs(static_cast<int>(s[i])));
    return peak;
}

TEST(MissSound, IsAShortBipThatStartsAndEndsInSilence) {
    const std::vector<std::int16_t> sound = platform::missSound();
    const std::size_t ms = platform::missSoundRate / 1000;
    ASSERT_GE(sound.size(), 50 * ms) << "too short to be heard as a beep";
    ASSERT_LE(sound.size(), 250 * ms) << "long enough to run into the next key";
    EXPECT_LE(std::abs(sound.front()), 200) << "a loud first sample clicks";
    EXPECT_LE(std::abs(sound.back()), 50) << "a loud last sample clicks";
    const int peak = loudest(sound, 0, sound.size());
    EXPECT_GE(peak, 32767 / 4) << "too quiet beside the typing";
    EXPECT_LE(peak, 32767 * 3 / 4) << "no headroom";
    EXPECT_GE(loudest(sound, 0, 20 * ms), peak / 2) << "the bip should be heard at once";
    EXPECT_LE(loudest(sound, sound.size() - 10 * ms, sound.size()), peak / 10)
        << "the bip should have died away at its end";
}

TEST(MissSound, IsATone) {
    // Sign changes per second give the pitch: a pitch the ear places, not a click or a hiss.
    const std::vector<std::int16_t> sound = platform::missSound();
    int crossings = 0;
    for (std::size_t i = 1; i < sound.size(); ++i)
        if ((sound[i - 1] < 0) != (sound[i] < 0)) ++crossings;
    // A tone changes sign twice in a cycle, so half the crossings divided by the length in seconds
    // is the pitch: 200 crossings in a tenth of a second are 1000 Hz.
    const double hertz = crossings / 2.0 * platform::missSoundRate / sound.size();
    EXPECT_GT(hertz, 400);
    EXPECT_LT(hertz, 2000);
}

} // namespace
