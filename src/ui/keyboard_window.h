#pragma once

#include "model/design.h"

#include <string>
#include <string_view>

namespace core {
struct Pimlet;
} // namespace core

namespace ui {

namespace keyboard {
inline constexpr model::WindowName window{"Dialog6"};
inline constexpr int hideSlot = 6; // F5's order: model::WindowDesign::hideSlot
inline constexpr model::ControlName frame = model::windowFrame;
// The 66 key caps, numbered row by row apart from the keys around the letters.
inline constexpr model::ControlArray keys{"Command1", 0, 66};
} // namespace keyboard

// The on-screen keyboard: 66 disabled keys in a frame; the key of the letter to type next is
// lit. Only graphical keys show their colour.
model::WindowDesign keyboardWindowDesign();
void installKeyboardWindow(core::Pimlet& g);

// The 26 letters in the order of their keys 10 to 35, row by row.
inline constexpr std::string_view keyLetters = "qwertyuiopasdfghjklzxcvbnm";
inline constexpr int firstLetterKey = 10;

// All letter keys dark; the other keys are never coloured.
void clearLetterKeys(core::Pimlet& g);
// Lights the key of a single lower-case letter; any other text lights nothing.
void lightLetterKey(core::Pimlet& g, const std::string& letter);
// F7: the keyboard to the front, then the keys back to the main window.
void showKeyboard(core::Pimlet& g);

} // namespace ui
