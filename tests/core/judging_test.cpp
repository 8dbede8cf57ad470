/*
 * Plays a scripted 51-letter game one character at a time and checks how each is judged against
 * the letter at the cursor. A hit moves the cursor and the five cells on and lengthens the combo;
 * a miss beeps, counts and ends the combo but leaves the cursor alone. The tests share a fixture
 * that fixes the letters, so expected cells can be written out by hand. Typing normally follows
 * startTyping(), and timed effects show only after advance() moves the clock. The later tests
 * cover input before, after and between games.
 */
#include "core/completion.h"
#include "core/form1.h"
#include "support/game_fixture.h"
#include "ui/function_keys.h"

namespace {

using model::Colour;
namespace sys = model::sys;

const std::string alphabet = "abcdefghijklmnopqrstuvwxyz";
const Colour black = Colour::rgb(0, 0, 0);
const Colour yellow = Colour::rgb(225, 225, 10);
const Colour red = Colour::rgb(255, 0, 0);

// A game whose letter k is the k-th letter of the alphabet, over and over: a, b, ..., z, a, ...
class Judging : public testkit::GameFixture {
protected:
    Judging() { scriptLetters(alphabet); }
    // The next n letters of the game, typed right.
    void hit(int n) {
        // The cursor is read afresh on each pass because every hit moves it. The 51st hit ends the
        // game and puts it back to 0. A count of zero or less types nothing.
        for (int i = 0; i < n; ++i)
            type(state.letters[state.cursor]);
    }
    // The five cells joined by bars, an empty cell leaving nothing between them. During play cell
    // n shows letter cursor + n - 3, so cell 3 holds the wanted one: at cursor 1, "|a|b|c|d" has
    // nothing on the left and b in the centre.
    std::string cells() {
        std::string all;
        for (int n = 1; n <= 5; ++n) {
            if (n > 1) all += '|';
            all += cell(n);
        }
        return all;
    }
    Colour centreColour() {
        return control(core::mainWindow::window, core::mainWindow::cell(3)).foreColour();
    }
    Colour comboColour() {
        return control(core::mainWindow::window, core::mainWindow::combo).foreColour();
    }
};

TEST_F(Judging, AHitFlashesYellowMovesTheCellsOnAndCountsDown) {
    startTyping();
    type("a");
    EXPECT_EQ(cells(), "|a|b|c|d");
    EXPECT_EQ(centreColour(), yellow);
    EXPECT_TRUE(timers.timer(core::mainWindow::flashTimer).enabled());
    EXPECT_EQ(caption(core::mainWindow::window, core::mainWindow::frame), "残49文字");
    EXPECT_EQ(state.cursor, 1);
    EXPECT_EQ(state.combo, 1);
    EXPECT_EQ(beeper.beeps, 0);
}

TEST_F(Judging, TheCellsFollowTheCursorToTheEndOfTheLetters) {
    startTyping();
    struct Row {
        int cursor;
        const char* cells;
        const char* frame;
    };
    // Letter k is alphabet[k % 26]: letters 46 to 50 are u, v, w, x, y.
    const Row rows[] = {
        {1, "|a|b|c|d", "残49文字"},  {2, "a|b|c|d|e", "残48文字"}, {25, "x|y|z|a|b", "残25文字"},
        {48, "u|v|w|x|y", "残2文字"}, {49, "v|w|x|y|", "残1文字"},  {50, "w|x|y||", "残0文字"},
        {51, "w|x|y||", "残0文字"},
    };
    int typed = 0;
    for (const Row& r : rows) {
        // Each row types only the difference from the row before, so one game runs through them
        // all. The frame shows 50 - cursor, and the 51st hit leaves both cells and frame as they
        // were.
        hit(r.cursor - typed);
        typed = r.cursor;
        EXPECT_EQ(state.cursor, r.cursor % 51) << "the completion ends at letter 0";
        EXPECT_EQ(cells(), r.cells) << "cursor " << r.cursor;
        EXPECT_EQ(caption(core::mainWindow::window, core::mainWindow::frame), r.frame)
            << "cursor " << r.cursor;
    }
}

TEST_F(Judging, AMissBeepsFlashesRedAndLeavesTheLetterWhereItIs) {
    startTyping();
    type("ab");
    const std::string before = cells();
    type("x");
    EXPECT_EQ(beeper.beeps, 1);
    EXPECT_EQ(cells(), before);
    EXPECT_EQ(caption(core::mainWindow::window, core::mainWindow::frame), "残48文字");
    EXPECT_EQ(centreColour(), red);
    EXPECT_EQ(state.missCount, 1);
    EXPECT_EQ(state.combo, 0);
    EXPECT_EQ(state.maxCombo, 2);
    EXPECT_EQ(state.cursor, 2);

    press(ui::keyF3);
    // The miss still counts with the beep off.
    type("x");
    EXPECT_EQ(beeper.beeps, 1) << "F3 switched the beep off";
    EXPECT_EQ(state.missCount, 2);
}

TEST_F(Judging, OnlyTheExactLowerCaseLetterHits) {
    scriptLetters("a");
    startTyping();
    // Built as a list of UTF-16 units so that the NUL and the lone surrogate are typed too; each
    // of the ten must count as one miss.
    const std::u16string wrong = {u'A',    u'1',  u' ',  u'\r', u'\b',
                                  u'\x1b', u'\0', u'ａ', u'あ', u'\xD800'};
    type(wrong);
    EXPECT_EQ(state.missCount, static_cast<int>(wrong.size()));
    EXPECT_EQ(state.cursor, 0);
    type(u"a");
    EXPECT_EQ(state.cursor, 1);
}

TEST_F(Judging, TheComboShowsFromTheThirdHitAndChangesColourAt21_31And41) {
    startTyping();
    struct Step {
        int run;
        const char* caption;
        Colour colour;
    };
    const Step steps[] = {
        {1, "", sys::ButtonText},
        {2, "", sys::ButtonText},
        {3, "3 Combo!", sys::ButtonText},
        {20, "20 Combo!", sys::ButtonText},
        {21, "21 Combo!", Colour::rgb(0, 0, 255)},
        {30, "30 Combo!", Colour::rgb(0, 0, 255)},
        {31, "31 Combo!", Colour::rgb(0, 255, 0)},
        {40, "40 Combo!", Colour::rgb(0, 255, 0)},
        {41, "41 Combo!", Colour::rgb(255, 0, 0)},
        {50, "50 Combo!", Colour::rgb(255, 0, 0)},
    };
    for (const Step& s : steps) {
        // Tops the current run up to the next step without breaking it. The last step makes 50
        // hits, one short of ending the game.
        hit(s.run - state.combo);
        EXPECT_EQ(caption(core::mainWindow::window, core::mainWindow::combo), s.caption)
            << "run " << s.run;
        EXPECT_EQ(comboColour(), s.colour) << "run " << s.run;
    }
}

TEST_F(Judging, AMissEmptiesTheComboAndTheNextRunStartsBlack) {
    startTyping();
    // Long enough to pass the colour change at 21, so the black checked below has to come from the
    // miss.
    hit(22);
    type("!");
    EXPECT_EQ(caption(core::mainWindow::window, core::mainWindow::combo), "");
    EXPECT_EQ(comboColour(), black);
    hit(2);
    EXPECT_EQ(caption(core::mainWindow::window, core::mainWindow::combo), "");
    hit(1);
    EXPECT_EQ(caption(core::mainWindow::window, core::mainWindow::combo), "3 Combo!");
    EXPECT_EQ(comboColour(), black);
    EXPECT_EQ(state.maxCombo, 22);
}

TEST_F(Judging, TheLongestRunIsKeptAndARunThatOnlyEqualsItChangesNothing) {
    startTyping();
    hit(5);
    type("!");
    hit(5);
    EXPECT_EQ(state.maxCombo, 5);
    type("!");
    hit(6);
    EXPECT_EQ(state.maxCombo, 6);
}

TEST_F(Judging, TheCountersStopAtTheTopOfTheirRange) {
    startTyping();
    // Starting one below the limit, the first hit reaches 32767 and the second must leave it
    // there.
    state.combo = state.maxCombo = INT16_MAX - 1;
    hit(2);
    EXPECT_EQ(state.combo, INT16_MAX);
    EXPECT_EQ(state.maxCombo, INT16_MAX);
    EXPECT_EQ(caption(core::mainWindow::window, core::mainWindow::combo), "32767 Combo!");

    // A key held down with auto-repeat piles up misses.
    state.missCount = INT16_MAX - 1;
    type("!!!");
    EXPECT_EQ(state.missCount, INT16_MAX);
}

TEST_F(Judging, BeforeTheFirstGameEveryCharacterIsAMissThatF1Clears) {
    // The script begins with a, yet even that character misses, as no game has begun.
    type("abc");
    EXPECT_EQ(beeper.beeps, 3);
    EXPECT_EQ(state.missCount, 3);
    EXPECT_EQ(centreColour(), red);
    EXPECT_EQ(pictures.loads.back(), "picX.gif");
    press(ui::keyF1);
    EXPECT_EQ(state.missCount, 0);
}

TEST_F(Judging, AfterAFinishedGameTheLettersAreJudgedFromTheFirstOnWithNothingReset) {
    startTyping();
    // Missed before the first hit, so the 51 hits form one unbroken run and the miss count is
    // already 1 when the game ends.
    type("!");
    hit(51);
    closeByBox(core::resultsWindow::window);
    ASSERT_EQ(active(), core::mainWindow::window);
    EXPECT_EQ(cells(), "w|x|y||");
    type("y"); // the letter the centre cell shows is not the one asked for
    EXPECT_EQ(state.missCount, 2);
    type("a");
    // At cursor 1 there is no letter for the leftmost cell, so it is left untouched instead of
    // emptied. The next hit gives it one.
    EXPECT_EQ(cells(), "w|a|b|c|d") << "the leftmost cell keeps letter 48";
    EXPECT_EQ(caption(core::mainWindow::window, core::mainWindow::frame), "残49文字");
    EXPECT_EQ(state.maxCombo, 51);
    EXPECT_FALSE(timers.timer(core::mainWindow::stopwatchTimer).enabled());
    type("b");
    EXPECT_EQ(cells(), "a|b|c|d|e");
}

TEST_F(Judging, AHitDuringALaterCountdownMovesTheOldLettersOnUntilTheNextTick) {
    startTyping();
    hit(3);
    press(ui::keyF1);
    advance(500);
    // F1 has cleared the combo but kept the old letters and cursor 3, so d still hits and moves to
    // cursor 4: 50 - 4 = 46. This hit also counts towards the new game's longest run.
    type("d");
    EXPECT_EQ(cells(), "c|d|e|f|g");
    EXPECT_EQ(caption(core::mainWindow::window, core::mainWindow::frame), "残46文字");
    EXPECT_EQ(state.combo, 1);
    advance(500);
    EXPECT_EQ(cells(), "3|3|3|3|3");
    EXPECT_EQ(caption(core::mainWindow::window, core::mainWindow::frame), "残46文字")
        << "only the fourth tick sets it";
    advance(3000);
    EXPECT_EQ(caption(core::mainWindow::window, core::mainWindow::frame), "残50文字");
    EXPECT_EQ(state.maxCombo, 1);
}

TEST_F(Judging, ASecondCharacterWithinTheFlashReplacesItsColour) {
    startTyping();
    type("a");
    advance(100);
    type("!");
    EXPECT_EQ(centreColour(), red);
    // Now 200 ms after the first character but only 100 ms after the second, and the colour has
    // already gone back.
    advance(100);
    EXPECT_EQ(centreColour(), black);
}

} // namespace
