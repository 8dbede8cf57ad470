#include "ui/command_menu.h"

#include "core/form1.h"
#include "core/pimlet.h"
#include "core/practice.h"
#include "model/desktop.h"
#include "ui/function_keys.h"
#include "ui/statistics_window.h"

#include <cstdio>
#include <cstdlib>

namespace ui {

using namespace model;

namespace {

// The commands in the order of the help window's lines, the practice game beside the game.
constexpr Command commandTable[] = {
    {Action::start, "スタート", "F1", keyF1, 0},
    {Action::practice, "苦手キー練習", "", 0, 0},
    {Action::ranking, "ランキング", "F2", keyF2, 0},
    {Action::beepOnOff, "ビープ音 ON/OFF", "F3", keyF3, 0},
    {Action::hideAll, "最小化/復元", "F5", keyF5, 0},
    {Action::picture, "画像表示/非表示", "F6", keyF6, 0},
    {Action::keyboard, "キーボード表示", "F7", keyF7, 0},
    {Action::help, "ヘルプ", "F8", keyF8, 0},
    {Action::about, "バージョン情報", "F9", keyF9, 0},
    {Action::statistics, "統計", "", 0, 0},
    {Action::quit, "終了", "Alt+F4", keyF4, altBit},
};

} // namespace

std::span<const Command> commands() {
    return commandTable;
}

const Command& command(Action action) {
    for (const Command& c : commandTable)
        if (c.action == action) return c;
    // Every action stands in the table: one missing is a fault of the program.
    std::fprintf(stderr, "pimlet: no command for action %d\n", static_cast<int>(action));
    std::abort();
}

void openCommandMenu(core::Pimlet& g, const MouseEvent& e) {
    if (e.button != rightButton) return;
    std::vector<MenuItem> items;
    for (const Command& c : commands())
        items.push_back({std::string(c.caption), std::string(c.keys)});
    g.ui.popUpMenu(core::mainWindow::window, std::move(items), e.screen);
}

void runCommand(core::Pimlet& g, Action action) {
    const Command& c = command(action);
    switch (action) {
    case Action::practice: core::startPractice(g); break;
    case Action::statistics: showStatistics(g); break;
    default: dispatchFunctionKey(g, c.keyCode, c.shift); break;
    }
}

void installCommandMenu(core::Pimlet& g) {
    // The menu lists the commands in their order: the item chosen is the command of its place.
    g.ui.on(core::mainWindow::window).menuChosen = [&g](int item) {
        if (item < 0 || item >= static_cast<int>(commands().size())) return;
        runCommand(g, commands()[static_cast<std::size_t>(item)].action);
    };
}

} // namespace ui
