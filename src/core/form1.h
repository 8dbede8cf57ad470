#pragma once

#include "core/pimlet.h"

namespace core {

// The five letter cells of the main window, left to right.
inline constexpr const char* letterCells[] = {"Label1", "Label2", "Label3", "Label4", "Label5"};

platform::WindowDesign form1Design();

// Registers the main window's design, its seven timers and the wiring of its events.
void installForm1(Pimlet& g);

// The load handler: runs when the main window is created, before it is first shown.
void loadForm1(Pimlet& g);

} // namespace core
