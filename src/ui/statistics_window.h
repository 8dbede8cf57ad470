#pragma once

#include "core/pimlet.h"
#include "ui/keyboard_window.h"

#include <string>
#include <string_view>

namespace ui {

// The statistics window and its controls, named in the model as here.
namespace statistics {
inline constexpr platform::WindowName window{"statistics"};
inline constexpr platform::ControlName frame{"frame"};

// The totals, each a heading and the bordered figure beside it.
inline constexpr platform::ControlName totals{"totals"};
inline constexpr platform::ControlName gamesHeading{"gamesHeading"};
inline constexpr platform::ControlName totalGames{"totalGames"};
inline constexpr platform::ControlName keystrokesHeading{"keystrokesHeading"};
inline constexpr platform::ControlName totalKeystrokes{"totalKeystrokes"};
inline constexpr platform::ControlName accuracyHeading{"accuracyHeading"};
inline constexpr platform::ControlName accuracy{"accuracy"};
inline constexpr platform::ControlName bestTimeHeading{"bestTimeHeading"};
inline constexpr platform::ControlName bestTime{"bestTime"};
inline constexpr platform::ControlName recentMedianHeading{"recentMedianHeading"};
inline constexpr platform::ControlName recentMedian{"recentMedian"};

// The most frequent slips, one a row, the most frequent first.
inline constexpr platform::ControlName slipsFrame{"slipsFrame"};
inline constexpr platform::ControlArray slips{"slips", 0, 5};

// The chart of every game's time, its axis and its legend; the note stands in its place
// while there is nothing to draw.
inline constexpr platform::ControlName timesFrame{"timesFrame"};
inline constexpr platform::ControlName timesChart{"timesChart"};
inline constexpr platform::ControlName axisHigh{"axisHigh"};
inline constexpr platform::ControlName axisLow{"axisLow"};
inline constexpr platform::ControlName axisFirst{"axisFirst"};
inline constexpr platform::ControlName axisLast{"axisLast"};
inline constexpr platform::ControlName timesLegend{"timesLegend"};
inline constexpr platform::ControlName bestLegend{"bestLegend"};
inline constexpr platform::ControlName chartNote{"chartNote"};

// The keyboard's keys, numbered as on the keyboard window, tinted by their miss rate, and the
// legend of the tints.
inline constexpr platform::ControlName keysFrame{"keysFrame"};
inline constexpr platform::ControlArray keys{"keys", keyboard::keys.first, keyboard::keys.count};
inline constexpr platform::ControlName tintHeading{"tintHeading"};
inline constexpr platform::ControlArray tintLegend{"tintLegend", 0, 4};
} // namespace statistics

// How the statistics window is opened: from the game's menu, or as the program's only window
// (`pimlet --stats`), which then stands in the taskbar and ends the program when it closes.
enum class StatisticsOpening { FromGame, Alone };

// The statistics window 統計: totals, a chart of every stored game's time with the best so
// far, a keyboard tinted by each letter's miss rate and the most frequent slips.
platform::WindowDesign statisticsWindowDesign(StatisticsOpening opening);
void installStatisticsWindow(core::Pimlet& g, StatisticsOpening opening);

// The window to the front with the figures of every stored game; it keeps the keys. Closing it
// gives them back to the main window.
void showStatistics(core::Pimlet& g);
// A game was stored: an open statistics window shows the new figures.
void refreshStatistics(core::Pimlet& g);
// The program with the statistics window alone.
void startStatisticsProgram(core::Pimlet& g);

// Puts the figures into the window; nullopt means the store could not be read.
void fillStatistics(platform::Window& w, const std::optional<platform::Statistics>& figures);

// The tint of a letter key for a miss rate: white at none, a full red from 30 % on.
platform::Colour missTint(double missRate);
// A character typed as the keys name it: letters as on the key caps, "Shift+R" for a capital,
// "Space", "Enter", ... and other characters as they are.
std::string typedKeyName(std::string_view typed);
// One slip as the window lists it: "T → R 12回".
std::string slipText(const platform::Slip& slip);

} // namespace ui
