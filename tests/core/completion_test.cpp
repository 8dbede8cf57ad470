/*
 * Plays games to the 51st hit and checks what follows: the main window locked, the results filled
 * in and shown, the stopwatch stopped, and everything given back once the results are closed. The
 * texts for speed and numbers are tested first, without a game. Letters are scripted and time
 * moves only by advance(), so results can be stated exactly. Letters must have been drawn by
 * startTyping() before hit() can type them.
 */
#include "core/completion.h"
#include "core/form1.h"
#include "support/game_fixture.h"
#include "ui/function_keys.h"

namespace {

using model::Rect;
namespace sys = model::sys;

TEST(SpeedText, IsFiftyLettersOverTheTimeCutToFiveCharacters) {
    struct Case {
        std::int16_t tenths;
        const char* text;
    };
    // The point counts among the five characters, and the rest is cut, not rounded: 75 tenths give
    // 50 / 7.5 = 6.666..., so "6.666", and 32 tenths give 15.625, so "15.62". 32767 is the largest
    // int16_t, and 0 gives a dash.
    const Case cases[] = {
        {123, "4.065"}, {250, "2"}, {75, "6.666"}, {600, "0.833"},   {32, "15.62"},
        {3, "166.6"},   {1, "500"}, {100, "5"},    {32767, "0.015"}, {0, "-"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(core::speedTextOf(c.tenths), c.text) << c.tenths << " tenths";
}

TEST(GeneralText, WritesUpToFifteenSignificantDigitsWithoutTrailingZeros) {
    // Fifteen digits of this quotient end in a zero, 4.06504065040650, which is dropped. The last
    // case below shows that this text is rounded, unlike the speed.
    EXPECT_EQ(core::generalText(50.0 / 12.3), "4.0650406504065");
    EXPECT_EQ(core::generalText(2.0), "2");
    EXPECT_EQ(core::generalText(0.5), "0.5");
    EXPECT_EQ(core::generalText(50.0 / 0.3), "166.666666666667");
}

const std::string alphabet = "abcdefghijklmnopqrstuvwxyz";

class Completion : public testkit::GameFixture {
protected:
    Completion() { scriptLetters(alphabet); }
    // Reads the letter afresh for each key, because every hit moves the cursor on.
    void hit(int n) {
        for (int i = 0; i < n; ++i)
            type(state.letters[state.cursor]);
    }
    std::string result(model::ControlName label) {
        return caption(core::resultsWindow::window, label);
    }
};

TEST_F(Completion, TheLastHitLocksTheMainWindowAndShowsTheResults) {
    startTyping();
    hit(24);
    // The misses split the 51 hits into runs of 24, 24 and 3, so the longest combo is 24, and 3 +
    // 2 misses make 5.
    type("!!!");
    hit(24);
    advance(12300 - 100); // the last hit comes at 12.3 s
    type("!!");
    hit(2);
    advance(100);
    hit(1);

    EXPECT_FALSE(ui.window(core::mainWindow::window).enabled());
    EXPECT_TRUE(visible(core::resultsWindow::window));
    EXPECT_NE(active(), core::mainWindow::window);
    EXPECT_EQ(result(core::resultsWindow::time), "00:12:03");
    EXPECT_EQ(result(core::resultsWindow::misses), "5 回");
    EXPECT_EQ(result(core::resultsWindow::maxCombo), "24 COMBO");
    EXPECT_EQ(result(core::resultsWindow::speed), "秒間 4.065 文字");
    EXPECT_FALSE(timers.timer(core::mainWindow::stopwatchTimer).enabled());
    // The cursor is back at the first letter while the centre cell still shows letters[50]; with a
    // to z repeated that is index 50 - 26 = 24, "y".
    EXPECT_EQ(state.cursor, 0);
    EXPECT_EQ(cell(3), "y") << "the centre cell keeps the 51st letter";
    EXPECT_EQ(pictures.loads.back(), "picE.gif");

    advance(5000);
    EXPECT_EQ(caption(core::mainWindow::window, core::mainWindow::stopwatch), "00:12:03");
    press(ui::keyF1);
    // The second F1 is sent to the main window by name, so the check does not depend on which
    // window has the keys.
    ui.keyDown(core::mainWindow::window, "", {ui::keyF1, 0});
    EXPECT_FALSE(timers.timer(core::mainWindow::countdownTimer).enabled())
        << "no F1 while the results are open";
}

TEST_F(Completion, ClosingTheResultsGivesTheKeysBackToTheMainWindow) {
    startTyping();
    hit(51);
    closeByBox(core::resultsWindow::window);
    EXPECT_TRUE(ui.window(core::mainWindow::window).enabled());
    EXPECT_EQ(active(), core::mainWindow::window.name);
    EXPECT_FALSE(ui.exists(core::resultsWindow::window));
    press(ui::keyF1);
    EXPECT_TRUE(timers.timer(core::mainWindow::countdownTimer).enabled());
    EXPECT_EQ(caption(core::resultsWindow::window, core::resultsWindow::speed), "Label8")
        << "made anew from its design";
}

TEST_F(Completion, OldLettersTypedOnDuringACountdownCompleteWithNoSpeed) {
    startTyping();
    advance(2500);
    hit(51);
    closeByBox(core::resultsWindow::window);
    // F1 leaves the old letters in place until the fourth tick, so 51 hits can run through them
    // now. The speed is the dash of zero tenths, while the time text is still that of the 2.5 s
    // game.
    press(ui::keyF1);
    hit(51);
    EXPECT_TRUE(visible(core::resultsWindow::window));
    EXPECT_EQ(result(core::resultsWindow::speed), "秒間 - 文字");
    EXPECT_EQ(result(core::resultsWindow::time), "00:02:05")
        << "the time text of the finished game";
}

TEST_F(Completion, TheResultsWindowIsAFixedDialogAtItsPlace) {
    const model::Window& results = ui.window(core::resultsWindow::window);
    EXPECT_EQ(results.caption(), "成績");
    EXPECT_EQ(results.rect(), (Rect{8025, 4635, 3360, 1800}));
    EXPECT_EQ(results.design().frame, model::WindowFrame::FixedDialog);
    EXPECT_FALSE(results.design().inTaskbar);
    EXPECT_EQ(results.control(core::resultsWindow::frame).rect(), (Rect{120, 0, 3135, 1695}));
    EXPECT_EQ(results.control(core::resultsWindow::frame).caption(), "");
    struct Row {
        const char* name;
        model::ControlName label;
        model::ControlName value;
        int top;
        int labelWidth;
    };
    const Row rows[] = {
        {"タイム", core::resultsWindow::timeHeading, core::resultsWindow::time, 240, 975},
        {"ミス", core::resultsWindow::missesHeading, core::resultsWindow::misses, 600, 735},
        {"MAXコンボ", core::resultsWindow::maxComboHeading, core::resultsWindow::maxCombo, 960,
         975},
        {"タイプ速度", core::resultsWindow::speedHeading, core::resultsWindow::speed, 1320, 975},
    };
    for (const Row& r : rows) {
        const model::Control& label = results.control(r.label);
        const model::Control& value = results.control(r.value);
        EXPECT_EQ(label.caption(), r.name);
        EXPECT_EQ(label.rect(), (Rect{120, r.top, r.labelWidth, 255})) << r.name;
        EXPECT_FALSE(label.border()) << r.name;
        EXPECT_EQ(value.rect(), (Rect{1200, r.top, 1695, 255})) << r.name;
        EXPECT_TRUE(value.border()) << r.name;
        EXPECT_EQ(value.parent(), core::resultsWindow::frame.name);
        EXPECT_EQ(value.font(), (model::Font{model::gothic, 9}));
    }
}

} // namespace
