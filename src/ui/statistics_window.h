#pragma once

#include "core/pimlet.h"

#include <string>
#include <string_view>

namespace ui {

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
