#pragma once

#include "core/letter_shares.h"
#include "model/colour.h"

#include <cstdint>

namespace core {

struct Pimlet;

// F1: clears the main window, resets the counters and the stopwatch, stops the marquee for
// good and starts the countdown of a standard game. It leaves the letters and the cursor of an
// earlier game alone.
void startGame(Pimlet& g);

// Tick of Timer3: three ticks show 3, 2, 1 in shades of blue; the fourth draws the letters,
// shows the first three, asks for the first (its key is lit) and starts the stopwatch.
void countdownTick(Pimlet& g);

// The 51 letters of a game, "a" to "z" at random: evenly, or by the shares of a practice game.
void drawLetters(Pimlet& g);
// The letter 1 ("a") to 26 ("z") that a draw r in [0, 1) gives with these shares.
int drawnLetter(float r, const LetterShares& shares);

// Tick of Timer1: the flash of the centre cell is over.
void endFlash(Pimlet& g);

// The fore colour of the five cells at a countdown tick showing this number (0: the letters).
model::Colour countdownColour(std::int16_t countdown);

} // namespace core
