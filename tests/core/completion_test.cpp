#include "core/completion.h"
#include "support/game_fixture.h"
#include "ui/function_keys.h"

namespace {

using platform::Rect;
namespace sys = platform::sys;

TEST(SpeedText, IsFiftyLettersOverTheTimeCutToFiveCharacters) {
    struct Case {
        std::int16_t tenths;
        const char* text;
    };
    const Case cases[] = {
        {123, "4.065"}, {250, "2"}, {75, "6.666"}, {600, "0.833"},   {32, "15.62"},
        {3, "166.6"},   {1, "500"}, {100, "5"},    {32767, "0.015"}, {0, "-"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(core::speedTextOf(c.tenths), c.text) << c.tenths << " tenths";
}

TEST(GeneralText, WritesUpToFifteenSignificantDigitsWithoutTrailingZeros) {
    EXPECT_EQ(core::generalText(50.0 / 12.3), "4.0650406504065");
    EXPECT_EQ(core::generalText(2.0), "2");
    EXPECT_EQ(core::generalText(0.5), "0.5");
    EXPECT_EQ(core::generalText(50.0 / 0.3), "166.666666666667");
}

const std::string alphabet = "abcdefghijklmnopqrstuvwxyz";

class Completion : public testkit::GameFixture {
protected:
    Completion() { scriptLetters(alphabet); }
    void hit(int n) {
        for (int i = 0; i < n; ++i)
            type(game.state.letters[game.state.cursor]);
    }
    std::string result(const char* label) { return caption("Dialog", label); }
};

TEST_F(Completion, TheLastHitLocksTheMainWindowAndShowsTheResults) {
    startTyping();
    hit(24);
    type("!!!");
    hit(24);
    advance(12300 - 100); // the last hit comes at 12.3 s
    type("!!");
    hit(2);
    advance(100);
    hit(1);

    EXPECT_FALSE(ui.window("Form1").enabled());
    EXPECT_TRUE(visible("Dialog"));
    EXPECT_NE(active(), "Form1");
    EXPECT_EQ(result("Label3"), "00:12:03");
    EXPECT_EQ(result("Label4"), "5 回");
    EXPECT_EQ(result("Label6"), "24 COMBO");
    EXPECT_EQ(result("Label8"), "秒間 4.065 文字");
    EXPECT_FALSE(timers.timer("Timer2").enabled());
    EXPECT_EQ(game.state.cursor, 0);
    EXPECT_EQ(cell(3), "y") << "the centre cell keeps the 51st letter";
    EXPECT_EQ(pictures.loads.back(), "picE.gif");

    advance(5000);
    EXPECT_EQ(caption("Form1", "Label6"), "00:12:03");
    press(ui::keyF1);
    ui.keyDown("Form1", "", {ui::keyF1, 0});
    EXPECT_FALSE(timers.timer("Timer3").enabled()) << "no F1 while the results are open";
}

TEST_F(Completion, ClosingTheResultsGivesTheKeysBackToTheMainWindow) {
    startTyping();
    hit(51);
    closeByBox("Dialog");
    EXPECT_TRUE(ui.window("Form1").enabled());
    EXPECT_EQ(active(), "Form1");
    EXPECT_FALSE(ui.exists("Dialog"));
    press(ui::keyF1);
    EXPECT_TRUE(timers.timer("Timer3").enabled());
    EXPECT_EQ(caption("Dialog", "Label8"), "Label8") << "made anew from its design";
}

TEST_F(Completion, OldLettersTypedOnDuringACountdownCompleteWithNoSpeed) {
    startTyping();
    advance(2500);
    hit(51);
    closeByBox("Dialog");
    press(ui::keyF1);
    hit(51);
    EXPECT_TRUE(visible("Dialog"));
    EXPECT_EQ(result("Label8"), "秒間 - 文字");
    EXPECT_EQ(result("Label3"), "00:02:05") << "the time text of the finished game";
}

TEST_F(Completion, TheResultsWindowIsAFixedDialogAtItsPlace) {
    const platform::Window& results = ui.window("Dialog");
    EXPECT_EQ(results.caption(), "成績");
    EXPECT_EQ(results.rect(), (Rect{8025, 4635, 3360, 1800}));
    EXPECT_EQ(results.design().frame, platform::WindowFrame::FixedDialog);
    EXPECT_FALSE(results.design().inTaskbar);
    EXPECT_EQ(results.control("Frame1").rect(), (Rect{120, 0, 3135, 1695}));
    EXPECT_EQ(results.control("Frame1").caption(), "");
    struct Row {
        const char* name;
        const char* label;
        const char* value;
        int top;
        int labelWidth;
    };
    const Row rows[] = {
        {"タイム", "Label1", "Label3", 240, 975},
        {"ミス", "Label2", "Label4", 600, 735},
        {"MAXコンボ", "Label5", "Label6", 960, 975},
        {"タイプ速度", "Label7", "Label8", 1320, 975},
    };
    for (const Row& r : rows) {
        const platform::Control& label = results.control(r.label);
        const platform::Control& value = results.control(r.value);
        EXPECT_EQ(label.caption(), r.name);
        EXPECT_EQ(label.rect(), (Rect{120, r.top, r.labelWidth, 255})) << r.name;
        EXPECT_FALSE(label.border()) << r.name;
        EXPECT_EQ(value.rect(), (Rect{1200, r.top, 1695, 255})) << r.name;
        EXPECT_TRUE(value.border()) << r.name;
        EXPECT_EQ(value.parent(), "Frame1");
        EXPECT_EQ(value.font(), (platform::Font{platform::gothic, 9}));
    }
}

} // namespace
