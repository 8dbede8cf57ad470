#pragma once

#include "core/pimlet.h"

namespace core {

// Registers every window of the game and its wiring, then creates and shows the main window.
void startProgram(Pimlet& g);

} // namespace core
