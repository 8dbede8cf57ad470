#pragma once

#include <functional>
#include <string>

namespace core {

// What the game reports to the windows beside it. The game runs the strip, its timers, the
// results and the log of each game by itself; the keyboard, the picture, the ranking and the
// statistics window show what the game is at by reacting here. Each is called at its moment
// inside the game's own steps, so that what the windows do falls in between as if written
// there. The program fills them in when it puts the game together (ui/program.cpp); until
// then each does nothing.
struct GameEvents {
    // The letter the centre cell asked for is asked for no more: first of all at F1, and at
    // every typed key before it is judged. Until the next `letterAsked`.
    std::function<void()> letterWithdrawn = [] {};
    // The centre cell asks for this letter: the end of the countdown, and the end of every
    // judged key (after the 51st hit the last letter still stands there). Any text that is not
    // one letter "a" to "z" asks for nothing.
    std::function<void(const std::string& letter)> letterAsked = [](const std::string&) {};
    // F1, last of all: the counters are reset and the countdown runs.
    std::function<void()> started = [] {};
    // A hit, once the strip flashes and before the run grows.
    std::function<void()> hit = [] {};
    // A miss, after its beep and before the strip flashes.
    std::function<void()> missed = [] {};
    // The 51st hit, before the main window is locked and the results are shown.
    std::function<void()> completing = [] {};
    // A standard game's results are shown, its stopwatch stopped and the cursor back at 0: its
    // result is to be placed. A practice game is never placed.
    std::function<void()> resultReady = [] {};
    // A completed game was handed to the history.
    std::function<void()> gameStored = [] {};
};

} // namespace core
