/*
 * Checks the scrolling text in the five cells of the main window before the first game. Each 400
 * ms tick shows the next frame; after frame 13 it goes back to frame 3, skipping the opening
 * frames. The tests move simulated time on and compare the cells, then start a game and see that
 * the timer stays off.
 */
#include "core/form1.h"
#include "support/game_fixture.h"

#include <array>

namespace {

using namespace model;

using Cells = std::array<std::string, 5>;

class Marquee : public testkit::GameFixture {
protected:
    // Left to right; an empty string is a blank cell.
    Cells cells() { return {cell(1), cell(2), cell(3), cell(4), cell(5)}; }
    void ticks(int n) { advance(400 * n); }
};

TEST_F(Marquee, SpellsPushF1KeyOnceFromTheStartThenLoopsWithoutTheOpeningFrames) {
    struct Case {
        int tick; // counted from start
        Cells shown;
    };
    // Up to 14, tick n shows frame n - 1. After that frames 3 to 13 repeat every 11 ticks: tick
    // 1115 is 15 + 100 x 11, hence frame 3 like tick 15.
    const Case cases[] = {
        {1, {"", "", "", "", "P"}},     // frame 0
        {2, {"", "", "", "P", "U"}},    // frame 1
        {5, {"P", "U", "S", "H", "!"}}, // frame 4
        {6, {"U", "S", "H", "", "F"}},  // frame 5: no "!" here
        {8, {"H", "!", "F", "1", "K"}}, // frame 7
        {14, {"Y", "", "P", "U", "S"}}, // frame 13, the last
        {15, {"", "P", "U", "S", "H"}}, // frame 3 again
        {16, {"P", "U", "S", "H", "!"}},  {25, {"Y", "", "P", "U", "S"}},
        {26, {"", "P", "U", "S", "H"}},   // the loop is 11 frames
        {1115, {"", "P", "U", "S", "H"}}, // and never ends
    };
    // One millisecond before the first tick.
    advance(399);
    EXPECT_EQ(cells(), (Cells{"", "", "", "", ""})) << "nothing before the first tick";
    for (const Case& c : cases) {
        // Works from the absolute time, which takes in the 399 ms already spent: the first case
        // advances 1 ms. The cases must therefore stand in rising order of ticks.
        advance(400 * c.tick - timers.now());
        EXPECT_EQ(cells(), c.shown) << "tick " << c.tick;
    }
}

TEST_F(Marquee, EveryTickPaintsAllFiveCellsIn3DLightAlsoTheEmptyOnes) {
    // Fifteen ticks cover the 14 frames and the step back to frame 3.
    for (int tick = 1; tick <= 15; ++tick) {
        // Puts a foreign colour on the cells before the tick, so that a cell left unpainted
        // because it is blank gives itself away.
        for (int n = 1; n <= 5; ++n)
            ui.window(core::mainWindow::window)
                .control(core::mainWindow::cell(n))
                .setForeColour(Colour::rgb(1, 2, 3));
        ticks(1);
        for (int n = 1; n <= 5; ++n)
            EXPECT_EQ(control(core::mainWindow::window, core::mainWindow::cell(n)).foreColour(),
                      sys::Light3D)
                << "tick " << tick << " Label" << n;
    }
}

TEST_F(Marquee, TheFirstGameStopsItForGood) {
    scriptLetters("q");
    // Gets the marquee past its first frame, so that the 0 expected below is a reset.
    ticks(6);
    press(112); // F1
    EXPECT_FALSE(timers.timer(core::mainWindow::marqueeTimer).enabled());
    EXPECT_EQ(state.marqueeFrame, 0);
    advance(4000); // the countdown draws the letters
    // Forty ticks' worth of time after the countdown: a marquee still running would have
    // overwritten the letters.
    ticks(40);
    EXPECT_EQ(cells(), (Cells{"", "", "q", "q", "q"}));
    EXPECT_NE(control(core::mainWindow::window, core::mainWindow::cell(5)).foreColour(),
              sys::Light3D);
    // A second game must not start it again either.
    press(112);
    advance(4000 + 400 * 40);
    EXPECT_FALSE(timers.timer(core::mainWindow::marqueeTimer).enabled());
    EXPECT_EQ(cells(), (Cells{"", "", "q", "q", "q"}));
}

} // namespace
