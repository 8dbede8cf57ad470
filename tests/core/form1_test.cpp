#include "support/game_fixture.h"

namespace {

using platform::Colour;
using platform::Rect;

class MainWindow : public testkit::GameFixture {};

TEST_F(MainWindow, OpensBorderlessAtItsPlaceWithEmptyCellsAndNoTime) {
    const platform::Window& form = ui.window("Form1");
    EXPECT_TRUE(form.visible());
    EXPECT_EQ(active(), "Form1");
    EXPECT_EQ(form.rect(), (Rect{7575, 6330, 2760, 1065}));
    EXPECT_EQ(form.design().frame, platform::WindowFrame::None);
    EXPECT_FALSE(form.design().inTaskbar);
    for (int n = 1; n <= 5; ++n)
        EXPECT_EQ(cell(n), "") << "Label" << n;
    EXPECT_EQ(caption("Form1", "Frame1"), "");
    EXPECT_EQ(caption("Form1", "Label7"), "");
    EXPECT_FALSE(control("Form1", "Label6").visible());
}

TEST_F(MainWindow, TheFiveCellsStandOnOneBottomLine) {
    for (int n = 1; n <= 5; ++n) {
        const Rect r = control("Form1", "Label" + std::to_string(n)).rect();
        EXPECT_EQ(r.top + r.height, 855) << "Label" << n;
        EXPECT_EQ(r.width, r.height);
    }
}

TEST_F(MainWindow, FlashStopwatchAndCountdownNeverTickBeforeTheFirstGame) {
    for (const char* name : {"Timer1", "Timer2", "Timer3"})
        EXPECT_FALSE(timers.timer(name).enabled()) << name;
    EXPECT_TRUE(timers.timer("Timer4").enabled());
    EXPECT_FALSE(timers.timer("Timer5").enabled());
    EXPECT_FALSE(timers.timer("Timer8").enabled());
}

TEST_F(MainWindow, TakesTheKeysBackOnceAboutThreeSecondsAfterStart) {
    activate(""); // the player switched to another program
    advance(2999);
    EXPECT_EQ(active(), "");
    advance(1);
    EXPECT_EQ(active(), "Form1");
    EXPECT_FALSE(visible("Dialog5"));
    EXPECT_FALSE(timers.timer("Timer6").enabled());
    activate("");
    advance(10000);
    EXPECT_EQ(active(), "");
}

} // namespace
