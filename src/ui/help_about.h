#pragma once

#include "core/pimlet.h"

namespace ui {

// The help window: the function keys, one line each.
platform::WindowDesign helpWindowDesign();
// The about window: name, version and a picture stored with the program.
platform::WindowDesign aboutWindowDesign();

// Registers both windows; closing either gives the keys back to the main window.
void installHelpAndAbout(core::Pimlet& g);

// F8 and F9: the window to the front, made anew and centred if it was closed. It keeps the
// keys; the main window takes them back when the player clicks it or closes this one.
void showHelp(core::Pimlet& g);
void showAbout(core::Pimlet& g);

} // namespace ui
