#pragma once

#include "model/design.h"

namespace core {
struct Pimlet;
} // namespace core

namespace ranking {

namespace rankPopup {
inline constexpr model::WindowName window{"Dialog5"};
inline constexpr int hideSlot = 5; // F5's order: model::WindowDesign::hideSlot
inline constexpr model::ControlName place{"Label1"};
inline constexpr model::ControlName placeUnit{"Label2"};
} // namespace rankPopup

// The small window that announces a place from 11 to 100 for three seconds.
model::WindowDesign rankPopupDesign();
void installRankPopup(core::Pimlet& g);

// Shows the place for three seconds, counted from now.
void showRankPopup(core::Pimlet& g, int place);

// Tick of Timer6: hides the pop-up and gives the keys back to the main window. The timer is
// on in the main window's design, so this also runs once three seconds after start.
void endRankPopup(core::Pimlet& g);

} // namespace ranking
