#pragma once

#include "model/design.h"

namespace core {
struct Pimlet;
} // namespace core

namespace ui {

// The help window: one line a key, named for the command it tells of.
namespace help {
inline constexpr model::WindowName window{"Dialog2"};
inline constexpr int hideSlot = 2; // F5's order: model::WindowDesign::hideSlot
inline constexpr model::ControlName startLine{"Label1"};
inline constexpr model::ControlName rankingLine{"Label4"};
inline constexpr model::ControlName beepLine{"Label5"};
inline constexpr model::ControlName hideAllLine{"Label9"};
inline constexpr model::ControlName pictureLine{"Label8"};
inline constexpr model::ControlName keyboardLine{"Label7"};
inline constexpr model::ControlName helpLine{"Label2"};
inline constexpr model::ControlName aboutLine{"Label3"};
inline constexpr model::ControlName quitLine{"Label6"};
// The strip's right-click menu and the commands only it has.
inline constexpr model::ControlName menuLine{"menuLine"};
} // namespace help

namespace about {
inline constexpr model::WindowName window{"Dialog1"};
inline constexpr int hideSlot = 1; // F5's order: model::WindowDesign::hideSlot
inline constexpr model::ControlName picture{"Picture1"};
inline constexpr model::ControlName version{"Label1"};
inline constexpr model::ControlName licence{"Label2"};
inline constexpr model::ControlName author{"Label4"};
} // namespace about

// The help window: the function keys, one line each.
model::WindowDesign helpWindowDesign();
// The about window: name, version and a picture stored with the program.
model::WindowDesign aboutWindowDesign();

// Registers both windows; closing either gives the keys back to the main window.
void installHelpAndAbout(core::Pimlet& g);

// F8 and F9: the window to the front, made anew and centred if it was closed. It keeps the
// keys; the main window takes them back when the player clicks it or closes this one.
void showHelp(core::Pimlet& g);
void showAbout(core::Pimlet& g);

} // namespace ui
