/*
 * Checks that bringing the program back raises its shown windows and gives the keys to the right
 * one. The tests open windows, let another program take the focus or hide everything with F5, call
 * ui::bringBack and then read the active window and the stacking order, which runs from back to
 * front.
 */
#include "../ranking/ranking_fixture.h"
#include "ui/bring_back.h"
#include "ui/function_keys.h"
#include "ui/help_about.h"
#include "ui/keyboard_window.h"
#include "ui/picture_window.h"

namespace {

using namespace model;

class BringBack : public testkit::RankingFixture {};

TEST_F(BringBack, EveryWindowShownComesForwardInItsOrderTheStripLastWithTheKeys) {
    press(ui::keyF7);
    press(ui::keyF6);
    press(ui::keyF8);    // the help keeps the keys
    activateElsewhere(); // another program took them
    ui::bringBack(game);
    // The three windows keep the order they were opened in, with the strip on top of them.
    EXPECT_EQ(ui.stacking(),
              (std::vector<WindowName>{ui::keyboard::window, ui::pictureWindow::window,
                                       ui::help::window, core::mainWindow::window}));
    EXPECT_EQ(active(), core::mainWindow::window);
    type("q");
    EXPECT_EQ(state.missCount, 1) << "the keys reach the strip";
}

TEST_F(BringBack, WhileF5HidesEverythingItAllComesBackAsF5Would) {
    press(ui::keyF7);
    // Taken before F5 changes the strip, to compare with its rectangle after the return.
    const Rect strip = ui.window(core::mainWindow::window).rect();
    press(ui::keyF5);
    ASSERT_FALSE(visible(ui::keyboard::window));
    ui::bringBack(game);
    EXPECT_TRUE(visible(ui::keyboard::window));
    EXPECT_EQ(ui.window(core::mainWindow::window).rect(), strip);
    EXPECT_EQ(active(), core::mainWindow::window);
    // Had the hidden state outlived the return, this F5 would show the windows instead of hiding
    // them.
    press(ui::keyF5);
    EXPECT_FALSE(visible(ui::keyboard::window)) << "the next F5 hides again";
}

TEST_F(BringBack, WhileTheResultsLockTheStripTheNameEntryOrTheResultsTakeTheKeys) {
    struct Case {
        const char* what;
        int tenths;
        WindowName keys;
    };
    const Case cases[] = {
        {"a best-ten result asks for the name", 155, ranking::nameEntry::window},
        {"a result of place 11 to 100 shows the results", 255, core::resultsWindow::window},
    };
    for (const Case& c : cases) {
        store(testkit::ladder());
        complete(c.tenths);
        ASSERT_FALSE(mainEnabled()) << c.what;
        activateElsewhere();
        ui::bringBack(game);
        EXPECT_EQ(active(), c.keys) << c.what;
        EXPECT_EQ(ui.stacking().back(), c.keys) << c.what;
        // Both cases share one game, so the windows still open are dealt with before the next
        // result.
        closeByBox(core::resultsWindow::window);
        if (visible(ranking::nameEntry::window)) enterInName();
        advance(3000);
    }
}

} // namespace
