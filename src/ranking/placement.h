#pragma once

#include "core/game_state.h"
#include "ranking/rank_file.h"

namespace core {
struct Pimlet;
} // namespace core

namespace ranking {

// Registers the ranking's windows: best ten, name entry and the message of a failed save.
void installRanking(core::Pimlet& g);

// The end of a completed standard game: the name entry gets the time, and the result is placed
// among the 101 records. Among the best ten it waits for a name, in places 11 to 100 the pop-up
// tells the place, and slower than all it is stored at once as the last line.
void placeResult(core::Pimlet& g);

// The state record takes a ranking with the new result placed in it: its lines, its keys (as
// read and as sorted, the same once placed) and the new result's line.
void keepPlaced(core::GameState& s, Placed placed);

} // namespace ranking
