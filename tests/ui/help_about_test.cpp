/*
 * Presses F8 and F9 on a simulated desktop and compares the help and about windows that appear
 * with literal captions, sizes and positions. Both windows are reached through the fixture's `ui`,
 * and the keys go to whichever window is active. A test that wants a second function key to work
 * therefore has to close the first window or activate the main window beforehand. The later tests
 * follow that hand-over of the keys through closing, reopening and having both windows open.
 */
#include "core/form1.h"
#include "support/game_fixture.h"
#include "ui/function_keys.h"
#include "ui/help_about.h"

namespace {

using namespace model;

// The signs the captions line up with, spelt out.
const std::string ideo = "\xE3\x80\x80";  // U+3000 ideographic space
// Three bytes of UTF-8 for one sign; spelt as escapes because it is easily mistaken for the ASCII
// colon, and the captions are compared byte for byte.
const std::string colon = "\xEF\xBC\x9A"; // U+FF1A full-width colon

// Appends `s` to an empty string `n` times, so zero or a negative `n` gives "". `times(ideo, 3)`
// is nine bytes long.
std::string times(const std::string& s, int n) {
    std::string out;
    for (int i = 0; i < n; ++i)
        out += s;
    return out;
}

class HelpAndAbout : public testkit::GameFixture {
protected:
    const Window& window(WindowName name) { return ui.window(name); }
};

TEST_F(HelpAndAbout, TheHelpWindowListsTheKeysLineByLine) {
    // What differs from line to line; the left edge 240, height 255, parent and font are the same
    // for the ten lines and are checked in the loop.
    struct Line {
        ControlName label;
        int top;
        int width;
        std::string caption;
    };
    // The tops run from 240 to 2400 in steps of 240 while each label is 255 high, so neighbours
    // overlap by 15. Blanks inside and at the end of a caption count too: "F5 " and "F9" differ in
    // that way on purpose of the comparison.
    const Line lines[] = {
        {ui::help::startLine, 240, 2775,
         "開始" + times(ideo, 3) + "  " + times(ideo, 2) + colon + "F1"},
        {ui::help::rankingLine, 480, 2775, "ランキング" + ideo + " " + ideo + " " + colon + "F2"},
        {ui::help::beepLine, 720, 2775, "ビープ音設定" + times(ideo, 2) + colon + "F3 (ON/OFF)"},
        {ui::help::hideAllLine, 960, 2775, "最小化/復元" + ideo + " " + ideo + colon + "F5 "},
        {ui::help::pictureLine, 1200, 3255,
         "画像表示" + times(ideo, 4) + colon + "F6 (表示/非表示)" + ideo + " "},
        {ui::help::keyboardLine, 1440, 2775, "キーボード表示" + ideo + colon + "F7 "},
        {ui::help::helpLine, 1680, 2775, "ヘルプ    " + times(ideo, 3) + colon + "F8 "},
        {ui::help::aboutLine, 1920, 2775, "バージョン情報" + ideo + colon + "F9"},
        {ui::help::quitLine, 2160, 2775, "終了" + times(ideo, 6) + colon + "Alt + F4"},
        // The right-click menu, where 統計 and 苦手キー練習 are found.
        {ui::help::menuLine, 2400, 3255,
         "右クリック" + ideo + "  " + ideo + colon + "統計・苦手キー練習"},
    };
    press(ui::keyF8);
    const Window& help = window(ui::help::window);
    EXPECT_EQ(help.caption(), "ヘルプ");
    EXPECT_EQ(help.width(), 3840);
    EXPECT_EQ(help.height(), 2835);
    EXPECT_EQ(help.design().frame, WindowFrame::FixedDialog);
    EXPECT_FALSE(help.design().inTaskbar);
    EXPECT_EQ(help.control(windowFrame).rect(), (Rect{120, 0, 3615, 2775}));
    EXPECT_EQ(help.control(windowFrame).caption(), "");
    for (const Line& l : lines) {
        const Control& c = help.control(l.label);
        EXPECT_EQ(c.caption(), l.caption) << l.label;
        EXPECT_EQ(c.rect(), (Rect{240, l.top, l.width, 255})) << l.label;
        EXPECT_EQ(c.parent(), windowFrame.name) << l.label;
        EXPECT_EQ(c.font(), (Font{gothic, 9})) << l.label;
    }
    // Ten labels from the table plus the frame make 11, so a control added to the window without a
    // row above fails here.
    EXPECT_EQ(help.controls().size(), 11u)
        << "the frame, nine key lines (none for F4 alone) and the menu's";
}

TEST_F(HelpAndAbout, TheAboutWindowShowsNameVersionAndItsOwnPicture) {
    press(ui::keyF9);
    const Window& about = window(ui::about::window);
    EXPECT_EQ(about.caption(), "Pimlet");
    EXPECT_EQ(about.width(), 2640);
    EXPECT_EQ(about.height(), 1290);
    EXPECT_EQ(about.design().frame, WindowFrame::FixedDialog);
    EXPECT_EQ(about.control(windowFrame).caption(), "バージョン情報");
    EXPECT_EQ(about.control(windowFrame).rect(), (Rect{120, 0, 2415, 1215}));
    const Control& picture = about.control(ui::about::picture);
    EXPECT_EQ(picture.kind(), ControlKind::PictureBox);
    EXPECT_EQ(picture.rect(), (Rect{120, 240, 855, 855}));
    EXPECT_EQ(picture.resource(), "about.gif");
    // The literal is split before "00" because a hex escape takes in all hex digits that follow
    // it: `\x8E00` would be read as one escape too large for a char.
    EXPECT_EQ(about.control(ui::about::version).caption(), "ver 1\xEF\xBC\x8E"
                                                           "00"); // U+FF0E full-width full stop
    EXPECT_EQ(about.control(ui::about::licence).caption(), "フリーウェア");
    // The text is left open and just has to be there; its place is fixed by the next check.
    EXPECT_FALSE(about.control(ui::about::author).caption().empty());
    EXPECT_EQ(about.control(ui::about::author).rect(), (Rect{1200, 840, 975, 255}));
}

TEST_F(HelpAndAbout, EachOpensCentredAgainAfterItWasClosedAndKeepsItsPlaceWhileOpen) {
    struct Case {
        int key;
        WindowName window;
        Rect centred; // on a screen of 1920 x 1080 px
    };
    // The screen is 1920 x 15 = 28800 by 1080 x 15 = 16200 units. Help stands at left (28800 -
    // 3840) / 2 = 12480 and top 13365 / 2 = 6682, the half being cut off by integer division.
    const Case cases[] = {
        {ui::keyF8, ui::help::window, {(28800 - 3840) / 2, (16200 - 2835) / 2, 3840, 2835}},
        {ui::keyF9, ui::about::window, {(28800 - 2640) / 2, (16200 - 1290) / 2, 2640, 1290}},
    };
    for (const Case& c : cases) {
        press(c.key);
        EXPECT_EQ(window(c.window).rect(), c.centred) << c.window;
        EXPECT_EQ(active(), c.window);
        // A place far from the centre, so that the second key press shows whether the window was
        // merely raised or centred anew.
        ui.window(c.window).move(30, 45);
        // The key has to reach the main window, which opens these windows; the opened one is
        // active until then.
        activate(core::mainWindow::window);
        press(c.key); // already open: to the front where it is
        EXPECT_EQ(active(), c.window);
        EXPECT_EQ(window(c.window).left(), 30) << c.window;

        // Closing drops the moved position: the next press must give the centred rectangle, not
        // left 30.
        closeByBox(c.window);
        EXPECT_FALSE(visible(c.window));
        EXPECT_EQ(active(), core::mainWindow::window.name) << "closing " << c.window;
        press(c.key);
        EXPECT_EQ(window(c.window).rect(), c.centred) << c.window << " reopened";
        // Closes it again so that the next case starts with the main window active.
        closeByBox(c.window);
    }
}

TEST_F(HelpAndAbout, AfterClosingTheHelpWindowTheNextF1StartsAGame) {
    press(ui::keyF8);
    press(ui::keyF1);
    // The F1 above went to the help window, so no countdown may run yet; the same key works once
    // the window is closed.
    EXPECT_FALSE(timers.timer(core::mainWindow::countdownTimer).enabled())
        << "the help window has the keys";
    closeByBox(ui::help::window);
    press(ui::keyF1);
    EXPECT_TRUE(timers.timer(core::mainWindow::countdownTimer).enabled());
}

TEST_F(HelpAndAbout, F8ThenAClickOnTheMainWindowThenF9LeavesBothOpenTheAboutWindowActive) {
    press(ui::keyF8);
    // Without this click F9 would go to the help window, as F1 does in the test before.
    activate(core::mainWindow::window);
    press(ui::keyF9);
    EXPECT_TRUE(visible(ui::help::window));
    EXPECT_TRUE(visible(ui::about::window));
    EXPECT_EQ(active(), ui::about::window.name);
}

} // namespace
