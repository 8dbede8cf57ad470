#pragma once

#include "services/history.h"

#include <cstdint>
#include <vector>

namespace bench {

// Games as a player types them: 51 letters drawn evenly, each letter with its own pace and
// its own share of misses, a miss usually a neighbour on the keyboard, times getting better
// over the games. The same seed gives the same games.
std::vector<services::GameRecord> realisticGames(int count, std::uint64_t seed, int first = 0);

// Games of a player with no weak key: the letters in turn, "a" to "z" and again, the turn going
// on from game to game, every one hit at once 250 ms after it came. Standard games.
std::vector<services::GameRecord> evenGames(int count, int first = 0);

} // namespace bench
