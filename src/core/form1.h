#pragma once

#include "core/pimlet.h"

namespace core {

platform::WindowDesign form1Design();

// Registers the main window's design, its seven timers and the wiring of its events.
void installForm1(Pimlet& g);

// The load handler: runs when the main window is created, before it is first shown.
void loadForm1(Pimlet& g);

} // namespace core
