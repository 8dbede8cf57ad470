#pragma once

#include "model/design.h"

#include <cstdint>
#include <string>

namespace core {

struct Pimlet;

// The results window, each figure a heading and the bordered value beside it.
namespace resultsWindow {
inline constexpr model::WindowName window{"Dialog"};
inline constexpr model::ControlName frame = model::windowFrame;
inline constexpr model::ControlName timeHeading{"Label1"};
inline constexpr model::ControlName time{"Label3"};
inline constexpr model::ControlName missesHeading{"Label2"};
inline constexpr model::ControlName misses{"Label4"};
inline constexpr model::ControlName maxComboHeading{"Label5"};
inline constexpr model::ControlName maxCombo{"Label6"};
inline constexpr model::ControlName speedHeading{"Label7"};
inline constexpr model::ControlName speed{"Label8"};
} // namespace resultsWindow

// The results window "成績": time, misses, longest run and letters per second.
model::WindowDesign resultsWindowDesign();
void installResultsWindow(Pimlet& g);

// The general decimal text of a number: up to 15 significant digits, no trailing zeros and
// "." as decimal separator, whatever the user's number settings say.
std::string generalText(double value);

// Letters per second of a game as the results window shows them: 50 letters over the time,
// cut to five characters. A game of 0 tenths has no speed: "-".
std::string speedTextOf(std::int16_t elapsedTenths);

// The results are done with (their close box, or the name entry closed): the main window,
// locked while they stood, takes the keys again.
void unlockMainWindow(Pimlet& g);

// The 51st hit: reported first (the end picture), then the main window locked, the results
// shown, the stopwatch stopped and the cursor back at 0; a standard game's result is then
// reported ready for the ranking.
void completeGame(Pimlet& g);

} // namespace core
