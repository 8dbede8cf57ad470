/*
 * Checks what the function keys do through the desktop's key events, from quitting and the beep
 * switch to the windows they bring up. A key counts only while the main window is active and
 * enabled, so after F8 opens the help the tests activate the main window before the next key.
 * Stacking order is read from the end of the list, where the front window stands.
 */
#include "core/form1.h"
#include "ranking/best_ten.h"
#include "support/game_fixture.h"
#include "ui/function_keys.h"
#include "ui/help_about.h"
#include "ui/keyboard_window.h"
#include "ui/picture_window.h"

namespace {

using namespace model;

class FunctionKeys : public testkit::GameFixture {};

TEST_F(FunctionKeys, F4QuitsOnlyWithAltWhateverElseIsHeld) {
    struct Case {
        int key;
        int shift;
        int quits;
    };
    const Case cases[] = {
        {ui::keyF4, 0, 0},
        {ui::keyF4, shiftBit, 0},
        {ui::keyF4, ctrlBit, 0},
        {ui::keyF4, altBit, 1},
        {ui::keyF4, altBit | shiftBit, 1},
        {ui::keyF4, altBit | ctrlBit, 1},
        {121, altBit, 0}, // F10
        {122, 0, 0},      // F11
        {123, 0, 0},      // F12
    };
    for (const Case& c : cases) {
        // One game serves all the cases, so the count is cleared to show what this key alone did.
        process.quits = 0;
        press(c.key, c.shift);
        EXPECT_EQ(process.quits, c.quits) << "key " << c.key << " shift " << c.shift;
    }
}

TEST_F(FunctionKeys, F3SwitchesTheBeepOffAndOnAgain) {
    press(ui::keyF3);
    EXPECT_EQ(state.beepOff, 1);
    // Shift is held to show that it makes no difference to F3.
    press(ui::keyF3, shiftBit);
    EXPECT_EQ(state.beepOff, 0);
}

TEST_F(FunctionKeys, ADesktopCloseRequestOnTheMainWindowQuits) {
    closeByBox(core::mainWindow::window);
    EXPECT_EQ(process.quits, 1);
}

TEST_F(FunctionKeys, KeysReachTheDispatcherOnlyWhileTheMainWindowIsActiveAndEnabled) {
    activateElsewhere();
    press(ui::keyF3);
    // The press above went to the empty window name. This one names the main window outright and
    // is still dropped, because that window isn't active.
    ui.keyDown(core::mainWindow::window, "", {ui::keyF3, 0});
    EXPECT_EQ(state.beepOff, 0);
    activate(core::mainWindow::window);
    ui.window(core::mainWindow::window).setEnabled(false);
    ui.keyDown(core::mainWindow::window, "", {ui::keyF4, altBit});
    EXPECT_EQ(process.quits, 0);
}

TEST_F(FunctionKeys, AKeyThatShowsACoveredWindowBringsItBeforeTheOthersAndTheMainWindowFirst) {
    struct Case {
        int key;
        WindowName window;
    };
    for (const Case& c :
         {Case{ui::keyF7, ui::keyboard::window}, Case{ui::keyF2, ranking::bestTen::window}}) {
        press(c.key);
        press(ui::keyF8); // the help window covers it
        activate(core::mainWindow::window);
        press(c.key);
        const std::vector<WindowName> order = ui.stacking();
        // Sizes are unsigned, so with a shorter list the index below would wrap round.
        ASSERT_GE(order.size(), 3u) << c.window;
        // Counted from the end, as the second round still has windows of the first one open
        // further back.
        EXPECT_EQ(order[order.size() - 3], ui::help::window) << c.window;
        EXPECT_EQ(order[order.size() - 2], c.window);
        EXPECT_EQ(order.back(), core::mainWindow::window) << c.window;
        EXPECT_EQ(active(), core::mainWindow::window.name) << c.window;
    }
    press(ui::keyF6);
    press(ui::keyF8);
    activate(core::mainWindow::window);
    // The picture window is still shown behind the help, so this press hides it.
    press(ui::keyF6);
    press(ui::keyF6); // hidden and shown again: in front of the help window
    const std::vector<WindowName> order = ui.stacking();
    ASSERT_GE(order.size(), 2u);
    EXPECT_EQ(order[order.size() - 2], ui::pictureWindow::window);
    EXPECT_EQ(order.back(), core::mainWindow::window);
}

} // namespace
