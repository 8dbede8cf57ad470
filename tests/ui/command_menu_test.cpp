/*
 * Checks the menu that a right-click on the strip opens: its items, its place, and that an item
 * does the same as its key. To compare two ways of giving a command, a test builds separate games,
 * sends one the key and the other the menu choice, and compares a text summary of what the player
 * would see. Separate games matter because a command such as the beep switch leaves its state
 * behind.
 */
#include "core/form1.h"
#include "support/game_fixture.h"
#include "ui/command_menu.h"
#include "ui/function_keys.h"
#include "ui/statistics_window.h"

#include <memory>

namespace {

using namespace model;

constexpr Point home{7575, 6330}; // the main window's design place
// 120 + 960 + 45 = 1125 across and 240 + 30 = 270 down from home, so the point is 8700, 6600 on
// the screen.
constexpr Point onCentreCell{home.x + 120 + 960 + 45, home.y + 240 + 30};

// A game of its own for each way of giving a command.
class Player final : public testkit::GameFixture {
public:
    // GoogleTest leaves this pure virtual; the empty body lets a test create players as plain
    // objects, without the framework running them.
    void TestBody() override {}
    using GameFixture::active;
    using GameFixture::chooseFromMenu;
    using GameFixture::press;
    using GameFixture::process;
    using GameFixture::ui;

    // What the player can tell apart after a command.
    std::string seen() {
        // The parts carry labels, so a failed comparison shows which one differs.
        std::string s = "active " + active() + "; beep off " + std::to_string(state.beepOff) +
                        "; quits " + std::to_string(process.quits) + "; countdown " +
                        std::to_string(timers.timer(core::mainWindow::countdownTimer).enabled()) +
                        "; main window " +
                        std::to_string(ui.window(core::mainWindow::window).width()) + "; shown";
        // Only visible windows are named, so a window that is loaded but hidden reads the same as
        // one never opened.
        for (const Window* w : ui.windows())
            if (w->visible()) s += " " + w->name();
        return s;
    }
};

class CommandMenu : public testkit::GameFixture {
protected:
    void rightClick(const Surface& s, Point p) {
        ui.mouseDown(core::mainWindow::window, s, rightButton, 0, p);
        ui.mouseUp(core::mainWindow::window, s, rightButton, 0, p);
    }
};

TEST_F(CommandMenu, ARightClickOnTheStripListsEveryCommandWithItsKeysAtThePointer) {
    const std::vector<MenuItem> expected = {
        {"スタート", "F1"},       {"苦手キー練習", ""},
        {"ランキング", "F2"},     {"ビープ音 ON/OFF", "F3"},
        {"最小化/復元", "F5"},    {"画像表示/非表示", "F6"},
        {"キーボード表示", "F7"}, {"ヘルプ", "F8"},
        {"バージョン情報", "F9"}, {"統計", ""},
        {"終了", "Alt+F4"},
    };
    using namespace core::mainWindow;
    // The empty surface is the window itself, outside its controls.
    const Surface surfaces[] = {{},
                                Surface::of(frame),
                                Surface::of(core::mainWindow::cell(1)),
                                Surface::of(centreCell),
                                Surface::of(stopwatch),
                                Surface::of(combo)};
    for (const Surface& s : surfaces) {
        // Closes the menu of the round before, so that the check below speaks for this click
        // alone. In the first round no menu is open and serial 0 is passed.
        ui.menuClosed(ui.menu() ? ui.menu()->serial : 0);
        const Point p = ui.window(core::mainWindow::window).origin(s);
        const Point at{home.x + p.x + 20, home.y + p.y + 20};
        rightClick(s, at);
        ASSERT_TRUE(ui.menu()) << "surface " << s.control;
        EXPECT_EQ(ui.menu()->window, core::mainWindow::window);
        EXPECT_EQ(ui.menu()->items, expected) << "surface " << s.control;
        EXPECT_EQ(ui.menu()->screen.x, at.x);
        EXPECT_EQ(ui.menu()->screen.y, at.y);
    }
}

TEST_F(CommandMenu, ARightClickStartsNoDragAndALeftClickOpensNoMenu) {
    rightClick(Surface::of(core::mainWindow::centreCell), onCentreCell);
    ui.menuClosed(ui.menu()->serial);
    EXPECT_EQ(state.drag.dragging, 0);
    // A drag started by the right press would move the strip 300 twips here.
    ui.mouseMove(core::mainWindow::window, model::Surface::of(core::mainWindow::cell(3)),
                 rightButton, 0, {onCentreCell.x + 300, onCentreCell.y});
    EXPECT_EQ(ui.window(core::mainWindow::window).left(), home.x);

    ui.mouseDown(core::mainWindow::window, model::Surface::of(core::mainWindow::cell(3)),
                 leftButton, 0, onCentreCell);
    ui.mouseUp(core::mainWindow::window, model::Surface::of(core::mainWindow::cell(3)), leftButton,
               0, onCentreCell);
    EXPECT_FALSE(ui.menu());
}

// Each item does what its key does: two games, one given the key and one the menu's item.
TEST_F(CommandMenu, EveryItemReachesTheSameCommandAsItsKey) {
    for (const ui::Command& c : ui::commands()) {
        // A command with key code 0 has no key to compare the menu with.
        if (c.keyCode == 0) continue;
        // Fresh for each command, so no earlier one colours the comparison.
        Player byKey, byMenu;
        byKey.press(c.keyCode, c.shift);
        byMenu.chooseFromMenu(c.action);
        EXPECT_EQ(byMenu.seen(), byKey.seen()) << c.caption;
        // Something happened at all: the menu was not a way of doing nothing.
        EXPECT_NE(byKey.seen(), Player().seen()) << c.caption;
    }
}

TEST_F(CommandMenu, TheStatisticsItemOpensTheStatisticsWindowWhichKeepsTheKeys) {
    Player player;
    player.chooseFromMenu(ui::Action::statistics);
    EXPECT_EQ(player.active(), ui::statistics::window.name);
    player.ui.closeRequest(ui::statistics::window);
    EXPECT_EQ(player.active(), core::mainWindow::window.name);
}

// The keys past F9 have no command: held with any modifier they change nothing and open no
// menu, so the menu is the only new way to a command.
TEST_F(CommandMenu, F10ToF12DoNothingWhateverIsHeld) {
    const std::string untouched = Player().seen();
    for (int key = 121; key <= 123; ++key)
        for (int shift : {0, shiftBit, ctrlBit, altBit, altBit | shiftBit}) {
            // A new game for each of the fifteen pairs of key and modifier, so an effect is pinned
            // to the pair that caused it.
            Player player;
            player.press(key, shift);
            EXPECT_EQ(player.seen(), untouched) << "key " << key << " shift " << shift;
            EXPECT_FALSE(player.ui.menu()) << "key " << key << " shift " << shift;
        }
}

TEST_F(CommandMenu, NoFunctionKeyOpensTheStatistics) {
    for (int key = 112; key <= 123; ++key) {
        Player player;
        player.press(key);
        // A window that was never made gives null here, which counts as not open.
        const Window* statistics = player.ui.find(ui::statistics::window);
        EXPECT_FALSE(statistics && statistics->visible()) << "key " << key;
    }
}

} // namespace
