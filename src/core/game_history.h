#pragma once

#include "model/scheduler.h"

#include <string>

namespace core {

struct Pimlet;

// A key held down through a game repeats without end: past this many misses the game's
// further misses are counted in its results but not logged key by key.
inline constexpr int maxLoggedMisses = 500;

// How long after the completion the game is written: the results window is drawn first.
inline constexpr int historyDelayMs = 100;

// Registers the timer that writes a completed game to the history.
void installGameHistory(Pimlet& g);

// The letters are drawn and the first one is in the centre cell: a new log begins.
void beginGameLog(Pimlet& g);
// F1: whatever an unfinished game logged is dropped.
void dropGameLog(Pimlet& g);
// One judged key: the letter the centre cell asked for, what was typed and when it was pressed.
// Its time runs from the letter's start, the press of the hit before it (the first letter's,
// the moment the letters were shown), to its own press: a game held up between a press and
// its handling logs the times the player took. Keys outside the typing of a game (attract,
// countdown, after the completion) are not logged.
void logKeystroke(Pimlet& g, const std::string& wanted, const std::string& typed, bool hit,
                  model::Millis pressedAt);
// The completion: the game is kept and written a moment later, after its results are shown.
void keepCompletedGame(Pimlet& g);
// Writes the kept game now, if there is one (its timer, or the program about to end), and
// reports it stored: an open statistics window shows it.
void storeKeptGame(Pimlet& g);

} // namespace core
