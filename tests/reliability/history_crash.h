#pragma once

#include <cstdint>

namespace reliability {

// Kills a process that keeps storing games in the history database, at random moments of the
// writes, `kills` times. After every kill the database must pass SQLite's integrity check and
// hold every game whose store returned, each whole and once, in order, and at most the one
// game that was being stored besides; the next copy must store on from there. Prints the
// figures and returns the exit status.
int killHistoryWriters(int kills, std::uint64_t seed);

} // namespace reliability
