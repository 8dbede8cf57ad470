#pragma once

#include <array>

namespace core {

// The share of each letter "a" to "z" in a draw; they add up to 1.
using LetterShares = std::array<double, 26>;

} // namespace core
