#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace services {

// The rate the game's own sounds are made at; the sound server converts them for the device.
inline constexpr int missSoundRate = 48000;

// The short "bip" of a miss: mono, signed 16-bit samples at missSoundRate, rising from silence
// and dying away to silence, loud enough to be heard over typing and well below clipping.
std::vector<std::int16_t> missSound();

// Samples as the bytes of a WAV file (RIFF, 16-bit PCM, one channel, little-endian), the form
// Windows plays from memory.
std::string waveFile(const std::vector<std::int16_t>& samples, int rate);

} // namespace services
