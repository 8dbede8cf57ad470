#pragma once

#include "model/design.h"
#include "model/names.h"

namespace core {

struct Pimlet;

// The main window, its controls and its timers.
namespace mainWindow {
inline constexpr model::WindowName window{"Form1"};
inline constexpr int hideSlot = 0; // F5's order: model::WindowDesign::hideSlot
// The frame of the strip; its caption counts the letters left.
inline constexpr model::ControlName frame = model::windowFrame;
// The five letter cells, left to right; the centre one holds the letter to type.
inline constexpr model::ControlName cells[] = {
    {"Label1"}, {"Label2"}, {"Label3"}, {"Label4"}, {"Label5"},
};
inline constexpr model::ControlName centreCell = cells[2];
inline constexpr model::ControlName stopwatch{"Label6"};
inline constexpr model::ControlName combo{"Label7"};

// The cell numbered from 1 at the left.
constexpr model::ControlName cell(int number) {
    return model::numbered(cells, number, "letter cell");
}

// Ends the flash of the centre cell after a hit or a miss.
inline constexpr model::TimerName flashTimer{"Timer1"};
inline constexpr model::TimerName stopwatchTimer{"Timer2"};
inline constexpr model::TimerName countdownTimer{"Timer3"};
inline constexpr int countdownTickMs = 1000;
inline constexpr model::TimerName marqueeTimer{"Timer4"};
// Commits the name typed into the name box once the player stops typing.
inline constexpr model::TimerName nameCommitTimer{"Timer5"};
// Closes the rank pop-up.
inline constexpr model::TimerName rankPopupTimer{"Timer6"};
// Blinks the square the strip shrinks to while every window is hidden.
inline constexpr model::TimerName blinkTimer{"Timer8"};
} // namespace mainWindow

model::WindowDesign form1Design();

// Registers the main window's design and its seven timers, and wires the typing and the
// game's own timers; the commands, the mouse and the other timers are the program's to wire.
void installForm1(Pimlet& g);

// The load handler: runs when the main window is created, before it is first shown.
void loadForm1(Pimlet& g);

} // namespace core
