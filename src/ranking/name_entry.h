#pragma once

#include "model/design.h"

namespace core {
struct Pimlet;
} // namespace core

namespace ranking {

namespace nameEntry {
inline constexpr model::WindowName window{"Dialog4"};
inline constexpr int hideSlot = 4; // F5's order: model::WindowDesign::hideSlot
// The frame's caption is the place.
inline constexpr model::ControlName frame = model::windowFrame;
inline constexpr model::ControlName time{"Label1"};
inline constexpr model::ControlName nameBox{"Text1"};
inline constexpr model::ControlName ok{"Command1"};
} // namespace nameEntry

// The name entry of a result among the best ten: its place, its time and a box for the name.
model::WindowDesign nameEntryDesign();
void installNameEntry(core::Pimlet& g);

// Asks for the name of the result at `rankIndex`; Timer5 stores it once the window is gone.
void openNameEntry(core::Pimlet& g);

// OK, Enter in the name box, or the close box: the name entry and the results go, and the
// main window takes the keys again.
void closeNameEntry(core::Pimlet& g);

// Tick of Timer5: stores the waiting result under the name typed, unless the name entry is
// still on the screen.
void commitNameEntry(core::Pimlet& g);

// A result is waiting for its name (the name entry is open or was closed moments ago).
bool namePending(core::Pimlet& g);

// Before the program ends, by any road: stores now what the next tick of Timer5 would store,
// a result whose name was confirmed. A name entry still on the screen stays unstored.
void storeConfirmedName(core::Pimlet& g);

// Stores the waiting result now, under what the name box holds, and takes the name entry away.
// A new result is placed only after this, so the two never share the placement's lines.
void commitPendingNow(core::Pimlet& g);

} // namespace ranking
