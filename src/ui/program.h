#pragma once

#include "core/pimlet.h"

namespace ui {

// Registers every window of the game and its wiring, then creates and shows the main window.
void startProgram(core::Pimlet& g);

} // namespace ui
