#pragma once

namespace core {
struct Pimlet;
} // namespace core

namespace ui {

// Registers every window of the game and its wiring, then creates and shows the main window.
void startProgram(core::Pimlet& g);

} // namespace ui
