/*
 * Plays the game through a test fixture and checks the stopwatch in two places: the label on the
 * main window and the time held in the state. Each test starts typing and then advances the clock,
 * 100 to a tick. One covers the format, one the upper limit and one a restart by key 112.
 */
#include "core/form1.h"
#include "support/game_fixture.h"

namespace {

class Stopwatch : public testkit::GameFixture {
protected:
    std::string label() { return caption(core::mainWindow::window, core::mainWindow::stopwatch); }
};

TEST_F(Stopwatch, ShowsTenthsAsMinutesSecondsAndZeroTenths) {
    struct Case {
        int ticks;
        const char* text;
    };
    const Case cases[] = {
        {1, "00:00:01"},   {9, "00:00:09"},   {10, "00:01:00"},  {83, "00:08:03"},
        {599, "00:59:09"}, {600, "01:00:00"}, {754, "01:15:04"}, {6000, "10:00:00"},
    };
    for (const Case& c : cases) {
        startTyping();
        advance(100 * c.ticks);
        EXPECT_EQ(label(), c.text) << c.ticks << " ticks";
        EXPECT_EQ(state.timeText, c.text) << c.ticks << " ticks";
        EXPECT_EQ(state.elapsedTenths, c.ticks);
        // 754 ticks are 1 minute, 15 seconds and 4 tenths: 600 + 150 + 4.
        EXPECT_EQ(state.elapsedTenths, 600 * state.minutes + 10 * state.seconds + state.tenths);
    }
}

TEST_F(Stopwatch, StopsCountingAtTheTopOfItsRange) {
    startTyping();
    // 32767 tenths are 54 minutes (32400), 36 seconds (360) and 7 tenths.
    advance(100 * INT16_MAX);
    EXPECT_EQ(label(), "54:36:07");
    advance(100 * 600);
    EXPECT_EQ(label(), "54:36:07");
    EXPECT_EQ(state.elapsedTenths, INT16_MAX);
    EXPECT_EQ(state.minutes, 54);
}

TEST_F(Stopwatch, F1ShowsZeroAtOnceWhileTheTextKeepsTheLastGameUntilTheFirstTick) {
    startTyping();
    advance(12300);
    press(112);
    EXPECT_EQ(label(), "00:00:00");
    EXPECT_EQ(state.timeText, "00:12:03");
    EXPECT_EQ(state.elapsedTenths, 0);
    advance(4000);
    EXPECT_EQ(state.timeText, "00:12:03");
    advance(100);
    EXPECT_EQ(state.timeText, "00:00:01");
}

} // namespace
