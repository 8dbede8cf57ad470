#pragma once

#include <cstdint>
#include <string>

namespace core {

struct Pimlet;

// The running time as the game shows it, MM:SS:0T: the last field is "0" and the tenths digit.
std::string timeTextOf(std::int16_t minutes, std::int16_t seconds, std::int16_t tenths);

// F1: all counters back to 0 and the label showing 00:00:00; the timer waits for the letters.
void resetStopwatch(Pimlet& g);
// The end of the countdown: the letters appear and the game is timed from now.
void startStopwatch(Pimlet& g);
// The completion: the counters and the text keep the final time.
void stopStopwatch(Pimlet& g);

// Tick of Timer2, every 100 ms: one tenth more, shown in the time label. The stopwatch counts
// ticks, not a clock, and stops counting at 32767 tenths (54:36:07).
void stopwatchTick(Pimlet& g);

} // namespace core
