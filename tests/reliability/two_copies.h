#pragma once

#include <cstdint>

namespace reliability {

// Two copies of the game store results in one ranking file at the same time, each through the
// ranking's own commit, and are killed at random moments, `kills` rounds of two. After every
// round the file must be whole and in key order, hold every result whose commit finished,
// once, and nothing but the round's starting ranking and results that were being stored.
// Prints the figures and returns the exit status. `readEarly` reads the file before taking the
// lock, a fault the checks must catch.
int killTwoCopies(int kills, std::uint64_t seed, bool readEarly);

} // namespace reliability
