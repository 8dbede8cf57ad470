/*
 * Measures the generated miss sound sample by sample and decodes the bytes of its wave file. The
 * sound tests hold length, loudness and pitch to ranges, so the waveform can be retuned within
 * them, while the file test pins the header and the sample bytes exactly.
 */
#include "services/miss_sound.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <string>

namespace {

// Covers the half-open range from `from` up to but not including `to`, which must lie within the
// samples. Working in int lets -32768 give 32768, which 16 bits cannot hold.
int loudest(const std::vector<std::int16_t>& s, std::size_t from, std::size_t to) {
    int peak = 0;
    for (std::size_t i = from; i < to; ++i)
        peak = std::max(peak, std::abs(static_cast<int>(s[i])));
    return peak;
}

TEST(MissSound, IsAShortBipThatStartsAndEndsInSilence) {
    const std::vector<std::int16_t> sound = services::missSound();
    const std::size_t ms = services::missSoundRate / 1000;
    // Fatal, because front(), back() and the 20 ms and 10 ms windows below need that many samples.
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
    const std::vector<std::int16_t> sound = services::missSound();
    int crossings = 0;
    for (std::size_t i = 1; i < sound.size(); ++i)
        if ((sound[i - 1] < 0) != (sound[i] < 0)) ++crossings;
    // A cycle crosses zero twice, hence the half: 100 crossings in 4800 samples at a rate of 48000
    // give 500 Hz.
    const double hertz =
        crossings / 2.0 * services::missSoundRate / static_cast<double>(sound.size());
    EXPECT_GT(hertz, 400);
    EXPECT_LT(hertz, 2000);
}

// Builds a little-endian number from its last byte down: 80 bb 00 00 gives 48000. The unsigned
// char cast keeps bytes from 0x80 up from turning negative.
std::uint32_t field(const std::string& bytes, std::size_t at, int size) {
    std::uint32_t value = 0;
    for (int i = size - 1; i >= 0; --i)
        value = value << 8 | static_cast<unsigned char>(bytes[at + static_cast<std::size_t>(i)]);
    return value;
}

TEST(MissSound, AsAWaveFileHoldsEverySampleInOrder) {
    const std::vector<std::int16_t> samples = {0, 1, -1, 32767, -32768, 0x1234};
    const std::string wave = services::waveFile(samples, 48000);
    ASSERT_EQ(wave.size(), 44u + 2 * samples.size());
    EXPECT_EQ(wave.substr(0, 4), "RIFF");
    // The size leaves out the tag and itself: 44 + 12 bytes in the file, 48 in the field.
    EXPECT_EQ(field(wave, 4, 4), wave.size() - 8);
    EXPECT_EQ(wave.substr(8, 8), "WAVEfmt ");
    EXPECT_EQ(field(wave, 16, 4), 16u);
    EXPECT_EQ(field(wave, 20, 2), 1u) << "PCM";
    EXPECT_EQ(field(wave, 22, 2), 1u) << "one channel";
    EXPECT_EQ(field(wave, 24, 4), 48000u);
    EXPECT_EQ(field(wave, 28, 4), 96000u) << "bytes a second";
    EXPECT_EQ(field(wave, 32, 2), 2u);
    EXPECT_EQ(field(wave, 34, 2), 16u);
    EXPECT_EQ(wave.substr(36, 4), "data");
    EXPECT_EQ(field(wave, 40, 4), 2 * samples.size());
    for (std::size_t i = 0; i < samples.size(); ++i)
        EXPECT_EQ(static_cast<std::int16_t>(field(wave, 44 + 2 * i, 2)), samples[i]) << i;
}

} // namespace
