/*
 * Checks the on-screen keyboard: its layout of 66 indexed keys, and how the key of the letter to
 * type is lit as the game goes on. The main window's key handling sets the colours even while the
 * keyboard is hidden, and F7 merely shows the window with them. The tests read the colours back as
 * a string of letters, so two lit keys or a stray one show up at once. Scripted letters make the
 * expected key predictable.
 */
#include "core/completion.h"
#include "core/form1.h"
#include "support/game_fixture.h"
#include "ui/function_keys.h"
#include "ui/keyboard_window.h"

#include <algorithm>
#include <map>

namespace {

using model::Colour;
using model::Rect;
namespace sys = model::sys;

const std::string alphabet = "abcdefghijklmnopqrstuvwxyz";

class Keyboard : public testkit::GameFixture {
protected:
    // Scripted before a game starts, so its letters run a, b, c and so on, starting over after z.
    Keyboard() { scriptLetters(alphabet); }
    // `at` turns the index into the name of one key in the control array; valid indexes are 0 to
    // 65.
    const model::Control& key(int index) {
        return control(ui::keyboard::window, ui::keyboard::keys.at(index));
    }
    // The letters whose keys are lit, in the order of the keys.
    std::string lit() {
        std::string letters;
        // A key counts as lit when its colour is not the plain button face, whatever the colour
        // is.
        for (int i = 0; i < 66; ++i)
            if (key(i).backColour() != sys::ButtonFace) {
                const std::string& c = key(i).caption();
                // Setting bit 0x20 makes an ASCII capital small: Q is 0x51 and becomes 0x71, q. A
                // lit key without a caption gives "?", so that it is not lost from the result.
                letters += c.empty() ? "?" : std::string(1, static_cast<char>(c[0] | 0x20));
            }
        return letters;
    }
    // Reads the wanted letter afresh in each round because a hit moves the cursor on.
    void hit(int n) {
        for (int i = 0; i < n; ++i)
            type(state.letters[state.cursor]);
    }
};

TEST_F(Keyboard, IsAFixedDialogWithSixtySixDisabledKeysInAFrame) {
    // No F7 is pressed: looking the window up is enough to have it made, hidden.
    const model::Window& w = ui.window(ui::keyboard::window);
    EXPECT_EQ(w.caption(), "キーボード");
    EXPECT_EQ(w.design().frame, model::WindowFrame::FixedDialog);
    EXPECT_FALSE(w.design().inTaskbar);
    EXPECT_EQ(w.rect(), (Rect{7755, 8955, 4065, 1665}));
    EXPECT_EQ(w.control(ui::keyboard::frame).rect(), (Rect{120, 0, 3855, 1575}));
    EXPECT_EQ(w.control(ui::keyboard::frame).caption(), "");
    for (int i = 0; i < 66; ++i) {
        EXPECT_EQ(key(i).rect().height, 255) << "key " << i;
        EXPECT_FALSE(key(i).enabled()) << "key " << i;
        EXPECT_EQ(key(i).font(), (model::Font{model::pGothic, 9})) << "key " << i;
        EXPECT_EQ(key(i).backColour(), sys::ButtonFace) << "key " << i;
        EXPECT_EQ(key(i).parent(), ui::keyboard::frame.name);
    }
}

TEST_F(Keyboard, KeysStandInFiveRowsOverlappingTheirNeighboursAndEndingTogether) {
    struct Row {
        int top;
        std::vector<int> keys; // left to right
    };
    // Both ends belong to the run: `run(0, 9)` gives ten indexes.
    auto run = [](int first, int last) {
        std::vector<int> v;
        for (int i = first; i <= last; ++i)
            v.push_back(i);
        return v;
    };
    auto join = [](std::initializer_list<std::vector<int>> parts) {
        std::vector<int> v;
        for (const auto& p : parts)
            v.insert(v.end(), p.begin(), p.end());
        return v;
    };
    // The indexes follow the rows for 0 to 35 and go on with the outer keys from 36, so each row
    // is put together from pieces. The rows hold 15, 14, 14, 13 and 10 keys, 66 in all.
    const Row rows[] = {
        {240, join({{38}, run(0, 9), run(40, 43)})},
        {480, join({{39}, run(10, 19), {44, 45, 46}})},
        {720, join({{36}, run(20, 28), run(47, 50)})},
        {960, join({{37}, run(29, 35), run(51, 55)})},
        {1200, join({run(56, 60), run(61, 65)})},
    };
    // Keys missing here are 255 wide. The widths make up for the differing number of keys: the
    // first row is 15 x 255 - 14 x 15 = 3615 wide, and the last reaches the same with 1335 + 375 +
    // 8 x 255 - 9 x 15.
    std::map<int, int> wide = {{39, 375}, {46, 375},  {36, 495}, {37, 615},
                               {55, 375}, {60, 1335}, {65, 375}};
    int placed = 0;
    for (const Row& row : rows) {
        int left = 120;
        for (int index : row.keys) {
            const Rect r = key(index).rect();
            EXPECT_EQ(r.top, row.top) << "key " << index;
            EXPECT_EQ(r.left, left) << "key " << index;
            // `count` comes first since `wide[index]` alone would insert a width of 0 for an
            // ordinary key.
            const int width = wide.count(index) ? wide[index] : 255;
            EXPECT_EQ(r.width, width) << "key " << index;
            // Neighbours share 15 units, so the next key starts that much before this one ends.
            left += width - 15;
            ++placed;
        }
        // Gives back the overlap taken off after the last key: 120 + 3615 = 3735.
        EXPECT_EQ(left + 15, 3735) << "row at " << row.top;
    }
    EXPECT_EQ(placed, 66);
}

TEST_F(Keyboard, OnlyTheLetterKeysCarryCaptionsAndOnlySomeKeysShowTheirColour) {
    const std::string qwerty = "QWERTYUIOPASDFGHJKLZXCVBNM";
    for (int i = 0; i < 66; ++i) {
        // Indexes 10 to 35 are the 26 letters in the order of `qwerty`; index 20 gives `substr(10,
        // 1)`, "A".
        const bool letter = i >= 10 && i <= 35;
        EXPECT_EQ(key(i).caption(), letter ? qwerty.substr(i - 10, 1) : "") << "key " << i;
        EXPECT_EQ(key(i).graphical(), i <= 35 || i == 60 || i == 65) << "key " << i;
    }
}

TEST_F(Keyboard, TheKeyOfTheLetterToTypeIsLitAfterEveryKeyPress) {
    press(ui::keyF1);
    EXPECT_EQ(lit(), "");
    advance(4000);
    EXPECT_EQ(lit(), "a");
    type("a");
    EXPECT_EQ(lit(), "b");
    type("!");
    EXPECT_EQ(lit(), "b") << "a miss lights the same key again";
    // With the "a" before, 51 hits in all. The 51st letter has index 50, and 50 - 26 = 24 is y in
    // the alphabet.
    hit(50);
    EXPECT_EQ(lit(), "y") << "the 51st letter stays lit after the completion";
    // The results window has the keys after the completion; closing it lets "!" reach the main
    // window.
    closeByBox(core::resultsWindow::window);
    type("!");
    EXPECT_EQ(lit(), "y") << "the centre cell still shows it";
    press(ui::keyF1);
    EXPECT_EQ(lit(), "");
}

TEST_F(Keyboard, AHitDuringTheCountdownLeavesTwoKeysLitUntilTheNextKeyPress) {
    scriptLetters("pq");
    startTyping();
    // Sets the letters of the second game, while the first game's "pq" stay in place until its
    // countdown ends.
    scriptLetters("z");
    press(ui::keyF1);
    // Still a hit on the old letters, so the old q is lit.
    type("p");
    EXPECT_EQ(lit(), "q");
    // The end of the countdown lights z without clearing q; the clearing is left to the next key
    // press.
    advance(4000);
    EXPECT_EQ(lit(), "qz");
    type("!");
    EXPECT_EQ(lit(), "z");
}

TEST_F(Keyboard, NothingLightsBeforeTheFirstGame) {
    type("abc");
    EXPECT_EQ(lit(), "");
}

TEST_F(Keyboard, F7ShowsTheKeyboardWithItsColoursAndGivesTheKeysBack) {
    startTyping();
    // Lights b while the window is hidden, so that F7 has colours to show.
    type("a");
    EXPECT_FALSE(visible(ui::keyboard::window));
    press(ui::keyF7);
    EXPECT_TRUE(visible(ui::keyboard::window));
    EXPECT_EQ(active(), core::mainWindow::window.name);
    EXPECT_EQ(lit(), "b");
    press(ui::keyF7);
    EXPECT_TRUE(visible(ui::keyboard::window)) << "F7 never hides it";
}

TEST_F(Keyboard, WhileTheKeyboardIsActiveTypingDoesNothing) {
    startTyping();
    press(ui::keyF7);
    activate(ui::keyboard::window);
    type("a");
    EXPECT_EQ(state.cursor, 0);
    EXPECT_EQ(lit(), "a");
}

TEST_F(Keyboard, ClosingItDiscardsItsColoursAndTheNextUseMakesItAnew) {
    startTyping();
    press(ui::keyF7);
    activate(ui::keyboard::window);
    closeByBox(ui::keyboard::window);
    EXPECT_FALSE(ui.exists(ui::keyboard::window));
    EXPECT_EQ(active(), "") << "no handler gives the keys back";
    // The keys belong to no window after the close, so typing needs this first.
    activate(core::mainWindow::window);
    // A miss clears and lights keys, which makes the discarded window anew, still hidden.
    type("!");
    EXPECT_FALSE(visible(ui::keyboard::window));
    EXPECT_EQ(lit(), "a");
    press(ui::keyF7);
    EXPECT_TRUE(visible(ui::keyboard::window));
}

} // namespace
