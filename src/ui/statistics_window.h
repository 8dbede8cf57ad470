#pragma once

#include "model/design.h"
#include "services/history.h"
#include "ui/keyboard_window.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace model {
class Window;
} // namespace model

namespace core {
struct Pimlet;
} // namespace core

namespace ui {

// The statistics window and its controls, named in the model as here.
namespace statistics {
inline constexpr model::WindowName window{"statistics"};
inline constexpr int hideSlot = 8; // F5's order: model::WindowDesign::hideSlot
inline constexpr model::ControlName frame{"frame"};

// The totals, each a heading and the bordered figure beside it.
inline constexpr model::ControlName totals{"totals"};
inline constexpr model::ControlName gamesHeading{"gamesHeading"};
inline constexpr model::ControlName totalGames{"totalGames"};
inline constexpr model::ControlName keystrokesHeading{"keystrokesHeading"};
inline constexpr model::ControlName totalKeystrokes{"totalKeystrokes"};
inline constexpr model::ControlName accuracyHeading{"accuracyHeading"};
inline constexpr model::ControlName accuracy{"accuracy"};
inline constexpr model::ControlName bestTimeHeading{"bestTimeHeading"};
inline constexpr model::ControlName bestTime{"bestTime"};
inline constexpr model::ControlName recentMedianHeading{"recentMedianHeading"};
inline constexpr model::ControlName recentMedian{"recentMedian"};

// The most frequent slips, one a row, the most frequent first, and how many more pairs were
// made as often as the last one shown.
inline constexpr model::ControlName slipsFrame{"slipsFrame"};
inline constexpr model::ControlArray slips{"slips", 0, 5};
inline constexpr model::ControlName slipTies{"slipTies"};

// The weakest keys by the practice game's weights, and the button that practises them.
inline constexpr model::ControlName weakFrame{"weakFrame"};
inline constexpr model::ControlName weakKeysHeading{"weakKeysHeading"};
inline constexpr model::ControlName weakKeys{"weakKeys"};
inline constexpr model::ControlName practiceButton{"practiceButton"};
inline constexpr model::ControlArray practiceNote{"practiceNote", 0, 2};
// The goal each key stands against, and the keys that reached it after being weak.
inline constexpr model::ControlName keyGoal{"keyGoal"};

// A chart over the last games, with the values of its grid beside it, the numbers of its
// first and last game under it and its legend.
struct ChartControls {
    model::ControlName frame;
    model::ControlName chart;
    model::ControlArray gridValues;
    model::ControlName firstGame;
    model::ControlName lastGame;
    model::ControlArray legend;
};
inline constexpr ChartControls timesChart{{"timesFrame"}, {"timesChart"}, {"timesGrid", 0, 5},
                                          {"timesFirst"}, {"timesLast"},  {"timesLegend", 0, 3}};
inline constexpr ChartControls speedChart{{"speedFrame"}, {"speedChart"}, {"speedGrid", 0, 5},
                                          {"speedFirst"}, {"speedLast"},  {"speedLegend", 0, 3}};
inline constexpr ChartControls accuracyChart{{"accuracyFrame"},      {"accuracyChart"},
                                             {"accuracyGrid", 0, 5}, {"accuracyFirst"},
                                             {"accuracyLast"},       {"accuracyLegend", 0, 3}};

// The last games, newest first: a heading over each column, a row for each game.
inline constexpr model::ControlName gamesFrame{"gamesFrame"};
inline constexpr model::ControlArray gamesHeadings{"gamesHeadings", 0, 6};
inline constexpr int listedGames = 10;
inline constexpr model::ControlArray gameDates{"gameDates", 0, listedGames};
inline constexpr model::ControlArray gameKinds{"gameKinds", 0, listedGames};
inline constexpr model::ControlArray gameTimes{"gameTimes", 0, listedGames};
inline constexpr model::ControlArray gameMisses{"gameMisses", 0, listedGames};
inline constexpr model::ControlArray gameCombos{"gameCombos", 0, listedGames};
inline constexpr model::ControlArray gameSpeeds{"gameSpeeds", 0, listedGames};

// The keyboard's keys, numbered as on the keyboard window, tinted by their miss rate, and the
// legend of the tints.
inline constexpr model::ControlName keysFrame{"keysFrame"};
inline constexpr model::ControlArray keys{"keys", keyboard::keys.first, keyboard::keys.count};
inline constexpr model::ControlName tintHeading{"tintHeading"};
inline constexpr model::ControlArray tintLegend{"tintLegend", 0, 4};

// One line under everything for the state of the history: nothing stored yet, a damaged file
// moved aside, or a history that cannot be read and why.
inline constexpr model::ControlName historyNote{"historyNote"};
} // namespace statistics

// How the statistics window is opened: from the game's menu, or as the program's only window
// (`pimlet --stats`), which then stands in the taskbar and ends the program when it closes.
// Looks every answerPollMs whether a read of the history that did not answer in time has
// answered since, while the window waits for it.
inline constexpr model::TimerName answerTimer{"statisticsAnswerTimer"};
inline constexpr int answerPollMs = 100;

enum class StatisticsOpening { FromGame, Alone };

// The statistics window 統計: totals, the weakest keys with the button that practises them,
// the most frequent slips, charts of the last games' times, speed and accuracy, a list of the
// last games and a keyboard showing each letter's miss rate and time to a hit.
model::WindowDesign statisticsWindowDesign(StatisticsOpening opening);
void installStatisticsWindow(core::Pimlet& g, StatisticsOpening opening);

// The window to the front with the figures of every stored game; it keeps the keys. Closing it
// gives them back to the main window.
void showStatistics(core::Pimlet& g);
// A game was stored: an open statistics window shows the new figures.
void refreshStatistics(core::Pimlet& g);
// The program with the statistics window alone.
void startStatisticsProgram(core::Pimlet& g);

// Puts the figures into the window; nullopt means the store could not be read, for the reason
// given in one line, or, while `reading`, that its read has not answered yet.
void fillStatistics(model::Window& w, const std::optional<services::Statistics>& figures,
                    std::string_view unreadable = {}, bool reading = false);

// The texts of the window: a time as seconds with one decimal ("5.1 秒"), the moment a game
// was played in local time ("12/24 23:15").
std::string secondsText(double tenths);
std::string playedAtText(std::int64_t secondsSinceEpoch);

// The tint of a letter key for a miss rate: white at none, a full red from 30 % on.
model::Colour missTint(double missRate);
// A character typed as the keys name it: letters as on the key caps, "Shift+R" for a capital,
// "Space", "Enter", ... and other characters as they are.
std::string typedKeyName(std::string_view typed);
// One slip as the window lists it: "T → R 12回".
std::string slipText(const services::Slip& slip);

} // namespace ui
