/*
 * Checks the main window as it stands before any game: its place, its empty cells, which timers
 * run, and how it takes the keys back once. The fixture has the window open before a test's body
 * begins, so the tests only read it, move the clock or take the keys away.
 */
#include "core/form1.h"
#include "ranking/rank_popup.h"
#include "support/game_fixture.h"

namespace {

using model::Colour;
using model::Rect;

class MainWindow : public testkit::GameFixture {};

TEST_F(MainWindow, OpensBorderlessAtItsPlaceWithEmptyCellsAndNoTime) {
    const model::Window& form = ui.window(core::mainWindow::window);
    EXPECT_TRUE(form.visible());
    EXPECT_EQ(active(), core::mainWindow::window.name);
    EXPECT_EQ(form.rect(), (Rect{7575, 6330, 2760, 1065}));
    EXPECT_EQ(form.design().frame, model::WindowFrame::None);
    EXPECT_FALSE(form.design().inTaskbar);
    for (int n = 1; n <= 5; ++n)
        EXPECT_EQ(cell(n), "") << "Label" << n;
    EXPECT_EQ(caption(core::mainWindow::window, core::mainWindow::frame), "");
    EXPECT_EQ(caption(core::mainWindow::window, core::mainWindow::combo), "");
    EXPECT_FALSE(control(core::mainWindow::window, core::mainWindow::stopwatch).visible());
}

TEST_F(MainWindow, TheFiveCellsStandOnOneBottomLine) {
    for (int n = 1; n <= 5; ++n) {
        const Rect r = control(core::mainWindow::window, core::mainWindow::cell(n)).rect();
        // The cells may differ in size, so their tops may differ; only top plus height has to
        // agree.
        EXPECT_EQ(r.top + r.height, 855) << "Label" << n;
        EXPECT_EQ(r.width, r.height);
    }
}

TEST_F(MainWindow, FlashStopwatchAndCountdownNeverTickBeforeTheFirstGame) {
    using namespace core::mainWindow;
    for (model::TimerName name : {flashTimer, stopwatchTimer, countdownTimer})
        EXPECT_FALSE(timers.timer(name).enabled()) << name;
    EXPECT_TRUE(timers.timer(core::mainWindow::marqueeTimer).enabled());
    EXPECT_FALSE(timers.timer(core::mainWindow::nameCommitTimer).enabled());
    EXPECT_FALSE(timers.timer(core::mainWindow::blinkTimer).enabled());
}

TEST_F(MainWindow, TakesTheKeysBackOnceAboutThreeSecondsAfterStart) {
    activateElsewhere();
    // An empty name means that no window of the program is active. The return comes at exactly
    // 3000 ms and its timer is then off, so the second loss of the keys below is left alone even
    // after ten more seconds.
    advance(2999);
    EXPECT_EQ(active(), "");
    advance(1);
    EXPECT_EQ(active(), core::mainWindow::window.name);
    EXPECT_FALSE(visible(ranking::rankPopup::window));
    EXPECT_FALSE(timers.timer(core::mainWindow::rankPopupTimer).enabled());
    activateElsewhere();
    advance(10000);
    EXPECT_EQ(active(), "");
}

} // namespace
