/*
 * Follows a game from F1 through three numbered ticks, one second apart, to a fourth that draws
 * the letters and starts the stopwatch. The tests press keys, move the simulated clock and read
 * captions, colours, timers and state. Much depends on when things are reset: F1 clears the window
 * and the counts at once, but letters and cursor stay until the fourth tick, so keys typed in
 * between still act on the old letters.
 */
#include "core/form1.h"
#include "support/game_fixture.h"
#include "ui/function_keys.h"
#include "ui/keyboard_window.h"

namespace {

using model::Colour;
namespace sys = model::sys;

const Colour black = Colour::rgb(0, 0, 0);

class Countdown : public testkit::GameFixture {
protected:
    Colour cellColour(int n) {
        return control(core::mainWindow::window, core::mainWindow::cell(n)).foreColour();
    }
    void expectCells(const std::string& caption, Colour fore, const std::string& when) {
        for (int n = 1; n <= 5; ++n) {
            EXPECT_EQ(cell(n), caption) << when << ", Label" << n;
            EXPECT_EQ(cellColour(n), fore) << when << ", Label" << n;
        }
    }
    // Letter keys start at slot 10 in the order of the string: 'k' has index 17 and so slot 27.
    // The letter must be a lower-case one, since anything else is not found and gives no letter's
    // slot.
    bool keyLit(char letter) {
        const auto at = std::string_view("qwertyuiopasdfghjklzxcvbnm").find(letter);
        return control(ui::keyboard::window, ui::keyboard::keys.at(10 + static_cast<int>(at)))
                   .backColour() == sys::InfoBackground;
    }
};

TEST_F(Countdown, F1ClearsTheWindowAndStopsTheMarqueeForGood) {
    press(ui::keyF1);
    expectCells("", sys::ButtonText, "at F1");
    EXPECT_EQ(caption(core::mainWindow::window, core::mainWindow::frame), "");
    EXPECT_EQ(caption(core::mainWindow::window, core::mainWindow::combo), "");
    EXPECT_TRUE(control(core::mainWindow::window, core::mainWindow::stopwatch).visible());
    EXPECT_EQ(caption(core::mainWindow::window, core::mainWindow::stopwatch), "00:00:00");
    EXPECT_FALSE(timers.timer(core::mainWindow::marqueeTimer).enabled());
    EXPECT_FALSE(timers.timer(core::mainWindow::stopwatchTimer).enabled());
    EXPECT_TRUE(timers.timer(core::mainWindow::countdownTimer).enabled());
    EXPECT_EQ(active(), core::mainWindow::window.name);
    // Long enough to pass the whole countdown and go well into typing, so no later step may switch
    // the marquee on again.
    advance(60000);
    EXPECT_FALSE(timers.timer(core::mainWindow::marqueeTimer).enabled());
}

TEST_F(Countdown, F1GetsTheSoundReadyForTheFirstMissAndTheAttractScreenNeedsNone) {
    advance(60000);
    EXPECT_EQ(beeper.preparations, 0) << "a minute of the attract screen";
    press(ui::keyF1);
    EXPECT_EQ(beeper.preparations, 1) << "at F1, four seconds before the first letter";
    EXPECT_EQ(beeper.beeps, 0);
    // Runs through the whole countdown, so the second preparation can only come from the second F1
    // and not from a tick.
    advance(4000);
    press(ui::keyF1);
    EXPECT_EQ(beeper.preparations, 2) << "every game's start";
}

TEST_F(Countdown, CountsThreeTwoOneInBluesAndThenShowsTheFirstLetters) {
    scriptLetters("kyoto");
    press(ui::keyF1);
    struct Tick {
        const char* caption;
        Colour fore;
    };
    const Tick ticks[] = {
        {"3", Colour::rgb(0, 0, 255)},
        {"2", Colour::rgb(128, 128, 255)},
        {"1", Colour::rgb(192, 192, 255)},
    };
    for (const Tick& t : ticks) {
        // Stopping 1 ms short and then stepping 1 ms pins the tick to the exact second.
        advance(999);
        EXPECT_NE(cell(3), t.caption) << "1 ms early";
        advance(1);
        expectCells(t.caption, t.fore, std::string("tick ") + t.caption);
        EXPECT_EQ(caption(core::mainWindow::window, core::mainWindow::frame), "");
        EXPECT_FALSE(timers.timer(core::mainWindow::stopwatchTimer).enabled());
        EXPECT_EQ(caption(core::mainWindow::window, core::mainWindow::stopwatch), "00:00:00");
    }
    advance(999);
    EXPECT_EQ(cell(3), "1");
    advance(1);
    // The cursor stands in the centre cell: nothing comes before the first letter, so the two
    // cells left of it are empty, and the next two letters follow on the right.
    const std::string shown[] = {"", "", "k", "y", "o"};
    for (int n = 1; n <= 5; ++n) {
        EXPECT_EQ(cell(n), shown[n - 1]) << "Label" << n;
        EXPECT_EQ(cellColour(n), black) << "Label" << n;
    }
    // The letter in the centre is not counted: 51 - 1 = 50.
    EXPECT_EQ(caption(core::mainWindow::window, core::mainWindow::frame), "残50文字");
    EXPECT_TRUE(timers.timer(core::mainWindow::stopwatchTimer).enabled());
    EXPECT_FALSE(timers.timer(core::mainWindow::countdownTimer).enabled());
    EXPECT_EQ(state.countdown, -1);
    EXPECT_EQ(state.cursor, 0);
    EXPECT_TRUE(keyLit('k'));

    // The stopwatch starts from the fourth tick, so its first tenth is due 100 ms after the
    // letters appear and not earlier.
    advance(99);
    EXPECT_EQ(caption(core::mainWindow::window, core::mainWindow::stopwatch), "00:00:00");
    advance(1);
    EXPECT_EQ(caption(core::mainWindow::window, core::mainWindow::stopwatch), "00:00:01");
    advance(10000);
    EXPECT_EQ(cell(3), "k") << "no fifth tick";
}

TEST_F(Countdown, DrawsFiftyOneLettersReseedingBeforeEveryDraw) {
    // A draw picks letter number value * 26, cut to a whole number: 0.999 gives 25, "z", and 0.5
    // gives 13, "n". The last two lie just above a letter's lower edge and just below an upper
    // one: 0.0385 gives 1.001, "b", and 0.9615 gives 24.999, "y". The five values repeat for all
    // 51 letters.
    random.values = {0.0f, 0.999f, 0.5f, 0.0385f, 0.9615f};
    startTyping();
    EXPECT_EQ(random.reseeds, 51);
    EXPECT_EQ(random.position, 51u);
    const std::string expected = "aznby";
    for (int i = 0; i < 51; ++i)
        EXPECT_EQ(state.letters[i], std::string(1, expected[i % 5])) << "letter " << i;
}

TEST_F(Countdown, EveryTickSwitchesTheBeepOnAgain) {
    press(ui::keyF3);
    press(ui::keyF1);
    advance(1000);
    EXPECT_EQ(state.beepOff, 0);
    press(ui::keyF3);
    advance(1000);
    type("!");
    EXPECT_EQ(beeper.beeps, 1) << "F3 during the countdown holds only until the next tick";
    // Reaches the fourth tick, the last one that switches the beep on; an F3 after it has nothing
    // to undo it.
    advance(2000);
    press(ui::keyF3);
    advance(5000);
    type("!");
    EXPECT_EQ(beeper.beeps, 1) << "F3 during typing holds";
}

TEST_F(Countdown, F1DuringTheCountdownStartsItOverAtThree) {
    press(ui::keyF1);
    advance(2000);
    EXPECT_EQ(cell(3), "2");
    press(ui::keyF1);
    expectCells("", sys::ButtonText, "second F1");
    // A full second passes again before the "3", so the second F1 restarts the timer's interval as
    // well as the count.
    advance(1000);
    EXPECT_EQ(cell(3), "3");
    EXPECT_EQ(cellColour(3), Colour::rgb(0, 0, 255));
}

TEST_F(Countdown, F1DuringTypingAbandonsTheGameButKeepsItsLettersUntilTheNewDraw) {
    scriptLetters("abc");
    startTyping();
    type("ab");
    advance(1000);
    EXPECT_EQ(caption(core::mainWindow::window, core::mainWindow::stopwatch), "00:01:00");
    // The new script is set while the old letters are still in play, so the checks below can tell
    // by "a" and "x" when the new draw happens.
    scriptLetters("xyz");
    press(ui::keyF1);
    EXPECT_FALSE(timers.timer(core::mainWindow::stopwatchTimer).enabled())
        << "the stopwatch stops at once";
    EXPECT_EQ(caption(core::mainWindow::window, core::mainWindow::stopwatch), "00:00:00");
    EXPECT_EQ(state.timeText, "00:01:00") << "the text waits for the first tick";
    EXPECT_EQ(state.cursor, 2);
    EXPECT_EQ(state.letters[0], "a");
    advance(4000);
    EXPECT_EQ(state.cursor, 0);
    EXPECT_EQ(state.letters[0], "x");
}

TEST_F(Countdown, F1EmptiesTheComboLabelButKeepsItsColour) {
    scriptLetters("abcdefghijklmnopqrstuvwxyz");
    startTyping();
    type("abcdefghijklmnopqrstu"); // 21 hits: blue
    EXPECT_EQ(control(core::mainWindow::window, core::mainWindow::combo).foreColour(),
              Colour::rgb(0, 0, 255));
    // No key is hit after this second start, so the blue seen below is left from the 21st hit,
    // although the combo itself is back at 0.
    startTyping();
    EXPECT_EQ(caption(core::mainWindow::window, core::mainWindow::combo), "");
    EXPECT_EQ(control(core::mainWindow::window, core::mainWindow::combo).foreColour(),
              Colour::rgb(0, 0, 255));
    EXPECT_EQ(state.combo, 0);
    EXPECT_EQ(state.maxCombo, 0);
}

TEST_F(Countdown, CountsMadeDuringTheCountdownStayInTheNewGame) {
    type("!!"); // attract: misses that F1 clears
    press(ui::keyF1);
    EXPECT_EQ(state.missCount, 0);
    // The miss falls between the first and second tick. The remaining 2500 ms complete the four
    // seconds, and none of the ticks on the way may clear the count as F1 did.
    advance(1500);
    type("!");
    advance(2500);
    EXPECT_EQ(state.missCount, 1);
}

TEST_F(Countdown, TheFlashOfTheCentreCellEndsAfterTwoHundredMilliseconds) {
    scriptLetters("ab");
    startTyping();
    type("a");
    EXPECT_EQ(cellColour(3), Colour::rgb(225, 225, 10));
    advance(199);
    EXPECT_EQ(cellColour(3), Colour::rgb(225, 225, 10));
    advance(1);
    EXPECT_EQ(cellColour(3), black);
    EXPECT_FALSE(timers.timer(core::mainWindow::flashTimer).enabled());
}

TEST_F(Countdown, TheFourthTickCutsAFlashOff) {
    press(ui::keyF1);
    // The miss at 3.9 s starts a flash that would last until 4.1 s; the tick at 4.0 s has to stop
    // its timer too, not just repaint the cell.
    advance(3900);
    type("!");
    advance(100);
    EXPECT_EQ(cellColour(3), black);
    EXPECT_FALSE(timers.timer(core::mainWindow::flashTimer).enabled());
}

} // namespace
