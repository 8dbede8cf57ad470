#pragma once

#include "core/pimlet.h"

#include <string>

namespace core {

// The results window "成績": time, misses, longest run and letters per second.
platform::WindowDesign resultsWindowDesign();
void installResultsWindow(Pimlet& g);

// The general decimal text of a number: up to 15 significant digits, no trailing zeros and
// "." as decimal separator, whatever the user's number settings say.
std::string generalText(double value);

// Letters per second of a game as the results window shows them: 50 letters over the time,
// cut to five characters. A game of 0 tenths has no speed: "-".
std::string speedTextOf(std::int16_t elapsedTenths);

// The 51st hit: end picture, main window locked, results shown, stopwatch stopped, and the
// result handed to the ranking. The cursor is 0 afterwards.
void completeGame(Pimlet& g);

} // namespace core
