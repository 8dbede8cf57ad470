#pragma once

namespace core {
struct Pimlet;
} // namespace core

namespace ui {

// The square the main window shrinks to while everything is hidden, in twips.
inline constexpr int hiddenSquare = 100;

// F5: shrinks the main window to a blinking square in the corner and hides every open window
// whose design has a hide slot, or puts them all back where they were, in the order of their
// slots. The results window has none and stays as it is.
void hideOrRestoreAll(core::Pimlet& g);

// Tick of Timer8: the square alternates between button face and button shadow.
void blinkTick(core::Pimlet& g);

} // namespace ui
