#pragma once

#include <span>
#include <string_view>

namespace model {
struct MouseEvent;
} // namespace model

namespace core {
struct Pimlet;
} // namespace core

namespace ui {

// What each command of the main window's pop-up menu does.
enum class Action {
    start,
    practice,
    ranking,
    beepOnOff,
    hideAll,
    picture,
    keyboard,
    help,
    about,
    statistics,
    quit
};

// One command of the main window's pop-up menu and the key that runs it. A command without a
// key (keyCode 0) is found in the menu only.
struct Command {
    Action action;
    std::string_view caption;
    std::string_view keys;
    int keyCode;
    int shift;
};

// Every command of the game, in the order of the menu.
std::span<const Command> commands();
// The command that does `action`: its caption, its keys.
const Command& command(Action action);

// A right-click on the strip opens the menu at the pointer, so that a new player finds every
// command without the help window. An item runs what its key runs.
void openCommandMenu(core::Pimlet& g, const model::MouseEvent& e);
void runCommand(core::Pimlet& g, Action action);
void installCommandMenu(core::Pimlet& g);

} // namespace ui
