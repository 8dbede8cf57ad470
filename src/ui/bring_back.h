#pragma once

namespace core {
struct Pimlet;
} // namespace core

namespace ui {

// The player started the game again while it runs (the desktop menu, the command line): every
// window the game shows comes to the front as it stands, and the window that takes the keys
// last, with the keys: the strip, or while the results lock it the name entry or the results.
// While F5 hides everything, F5's restore brings it all back first.
void bringBack(core::Pimlet& g);

} // namespace ui
