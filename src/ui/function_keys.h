#pragma once

namespace core {
struct Pimlet;
} // namespace core

namespace ui {

// Virtual-key codes of the function keys.
inline constexpr int keyF1 = 112;
inline constexpr int keyF2 = 113;
inline constexpr int keyF3 = 114;
inline constexpr int keyF4 = 115;
inline constexpr int keyF5 = 116;
inline constexpr int keyF6 = 117;
inline constexpr int keyF7 = 118;
inline constexpr int keyF8 = 119;
inline constexpr int keyF9 = 120;

// The key-down handler of the main window: every command of the game is a function key.
void dispatchFunctionKey(core::Pimlet& g, int keyCode, int shift);

// F3: a miss beeps or not, until the next countdown tick sets it back.
void toggleBeep(core::Pimlet& g);

// Every end of the program: Alt+F4, the desktop's close request, and a signal (SIGTERM and
// SIGHUP when the session ends, SIGINT for Ctrl+C), which passes its number. The only things
// written are a result whose name was confirmed but not yet stored, then a completed game the
// history was about to keep, then whatever the history still holds; then the program ends at
// once, no close handler runs: with status 0, or by the signal.
void endProgram(core::Pimlet& g, int signal = 0);

} // namespace ui
