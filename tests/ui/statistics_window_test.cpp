#include "core/game_history.h"
#include "support/game_fixture.h"
#include "support/statistics_sample.h"
#include "ui/command_menu.h"
#include "ui/function_keys.h"
#include "ui/keyboard_window.h"
#include "ui/statistics_window.h"

#include <map>

namespace {

using namespace platform;

const std::string alphabet = "abcdefghijklmnopqrstuvwxyz";

class StatisticsWindow : public testkit::GameFixture {
protected:
    StatisticsWindow() { history.figures = testkit::sampleStatistics(); }
    void open() {
        const auto& items = ui::commands();
        for (std::size_t i = 0; i < items.size(); ++i)
            if (items[i].caption == "統計") {
                ui.mouseDown("Form1", {"Label3"}, rightButton, 0, {9000, 6800});
                ui.menuChosen(ui.menu()->serial, static_cast<int>(i));
            }
    }
    const Control& key(char letter) {
        return control("Dialog9", "Command1",
                       ui::firstLetterKey + static_cast<int>(ui::keyLetters.find(letter)));
    }
    std::string figure(const std::string& name, int index = -1) {
        return caption("Dialog9", name, index);
    }
    // The letters and times of a whole game, hit by hit.
    void playAGame() {
        scriptLetters(alphabet);
        startTyping();
        for (int i = 0; i < 51; ++i) {
            advance(300);
            type(game.state.letters[game.state.cursor]);
        }
    }
};

TEST_F(StatisticsWindow, IsACentredDialogCalled統計InTheDesignsFonts) {
    open();
    const Window& w = ui.window("Dialog9");
    EXPECT_TRUE(w.visible());
    EXPECT_EQ(active(), "Dialog9");
    EXPECT_EQ(w.caption(), "統計");
    EXPECT_EQ(w.design().frame, WindowFrame::FixedDialog);
    EXPECT_FALSE(w.design().inTaskbar);
    EXPECT_EQ(w.left(), (1920 * twipsPerPixel - w.width()) / 2);
    for (const Control& c : w.controls()) {
        const bool key = c.kind() == ControlKind::Key;
        EXPECT_EQ(c.font(), (Font{key ? pGothic : gothic, 9})) << c.name() << " " << c.index();
    }
}

TEST_F(StatisticsWindow, ItsKeysStandAsTheOnScreenKeyboardsDoLargerAndApart) {
    const WindowDesign keyboard = ui::keyboardWindowDesign();
    const Window& w = ui.window("Dialog9");
    std::map<int, Rect> small, large;
    for (const ControlDesign& c : keyboard.controls)
        if (c.name == "Command1") small[c.index] = c.rect;
    for (const Control& c : w.controls())
        if (c.name() == "Command1") large[c.index()] = c.rect();
    ASSERT_EQ(large.size(), small.size());
    for (const auto& [index, r] : small) {
        const Rect& big = large[index];
        EXPECT_EQ(big.left - large[10].left, (r.left - small[10].left) * 5 / 2) << index;
        EXPECT_EQ(big.top - large[10].top, (r.top - small[10].top) * 5 / 2) << index;
        EXPECT_EQ(w.control("Command1", index).kind(), ControlKind::Key);
        // Keys side by side in a row leave a gap between them.
        auto next = large.find(index + 1);
        if (next != large.end() && next->second.top == big.top && next->second.left > big.left) {
            EXPECT_LT(big.left + big.width, next->second.left) << index;
        }
    }
}

TEST_F(StatisticsWindow, ShowsTheTotalsTheSlipsAndTheChartsAxis) {
    open();
    const std::pair<std::string, std::string> captions[] = {
        {"Label1", "ゲーム数"},     {"Label2", "4 回"},     {"Label3", "打った文字"},
        {"Label4", "216 文字"},     {"Label5", "正確率"},   {"Label6", "94.4 %"},
        {"Label7", "ベストタイム"}, {"Label8", "00:27:01"}, {"Label9", "最近10回の中央値"},
        {"Label10", "00:30:06"}, // 305.5 tenths, to the nearest tenth
        {"Label12", "40 秒"},       {"Label13", "25 秒"},   {"Label14", "1 回目"},
        {"Label15", "4 回目"},
    };
    for (const auto& [name, text] : captions)
        EXPECT_EQ(figure(name), text) << name;
    const char* slips[] = {"T → R 12回", "Q → W 3回", "M → Shift+N 2回", "E → Space 1回",
                           "O → Enter 1回"};
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ(figure("Label11", i), slips[i]) << "slip " << i;
    EXPECT_FALSE(control("Dialog9", "Label18").visible()) << "the empty state";
}

TEST_F(StatisticsWindow, TheChartHoldsEveryGamesTimeAndTheBestSoFarInSeconds) {
    open();
    const Control& chart = control("Dialog9", "Chart1");
    EXPECT_EQ(chart.kind(), ControlKind::Chart);
    EXPECT_TRUE(chart.visible());
    const Chart& c = chart.chart();
    EXPECT_EQ(c.low, 25.0);
    EXPECT_EQ(c.high, 40.0);
    ASSERT_EQ(c.series.size(), 2u);
    EXPECT_EQ(c.series[0].values, (std::vector<double>{35.2, 29.8, 31.8, 27.1}));
    EXPECT_EQ(c.series[1].values, (std::vector<double>{35.2, 29.8, 29.8, 27.1}));
    EXPECT_NE(c.series[0].colour, c.series[1].colour);
    EXPECT_EQ(control("Dialog9", "Label16").foreColour(), c.series[0].colour) << "legend";
    EXPECT_EQ(control("Dialog9", "Label17").foreColour(), c.series[1].colour) << "legend";
}

TEST_F(StatisticsWindow, LetterKeysAreTintedByMissRateAndCaptionedWithTheirMedianTime) {
    open();
    struct Case {
        char letter;
        std::string caption;
        Colour back;
    };
    const Case cases[] = {
        {'q', "Q\n0.81秒", Colour::rgb(255, 60, 60)},   // 3 misses in 10
        {'t', "T\n12.3秒", Colour::rgb(255, 201, 201)}, // 1 in 12
        {'a', "A\n0.24秒", Colour::rgb(255, 255, 255)}, // never missed
        {'z', "Z", sys::ButtonFace},                    // never wanted
    };
    for (const Case& c : cases) {
        EXPECT_EQ(key(c.letter).caption(), c.caption) << c.letter;
        EXPECT_EQ(key(c.letter).backColour(), c.back) << c.letter;
    }
    EXPECT_EQ(control("Dialog9", "Command1", 38).backColour(), sys::ButtonFace) << "not a letter";
    EXPECT_EQ(control("Dialog9", "Command1", 38).caption(), "");
}

TEST_F(StatisticsWindow, TheTintRunsFromWhiteToAFullRedAtThirtyPercent) {
    const std::pair<double, Colour> cases[] = {
        {0.0, Colour::rgb(255, 255, 255)},  {0.15, Colour::rgb(255, 158, 158)},
        {0.3, Colour::rgb(255, 60, 60)},    {1.0, Colour::rgb(255, 60, 60)},
        {-1.0, Colour::rgb(255, 255, 255)},
    };
    for (const auto& [rate, colour] : cases)
        EXPECT_EQ(ui::missTint(rate), colour) << rate;
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(control("Dialog9", "Command2", i).backColour(), ui::missTint(0.1 * i))
            << "legend " << i;
}

TEST_F(StatisticsWindow, TypedCharactersAreNamedAsTheirKeys) {
    const std::pair<std::string, std::string> cases[] = {
        {"r", "R"},          {"R", "Shift+R"}, {" ", "Space"},  {"\r", "Enter"},
        {"\b", "BackSpace"}, {"\t", "Tab"},    {"\x1b", "Esc"}, {"\x01", "U+0001"},
        {"1", "1"},          {";", ";"},       {"ア", "ア"},    {"<b>", "<b>"},
    };
    for (const auto& [typed, name] : cases)
        EXPECT_EQ(ui::typedKeyName(typed), name) << typed;
}

TEST_F(StatisticsWindow, WithNoGameStoredItSaysSoAndShowsNoFigure) {
    history.figures = Statistics{};
    open();
    EXPECT_TRUE(control("Dialog9", "Label18").visible());
    EXPECT_EQ(figure("Label18"),
              "まだ記録がありません。F1 で始めて 51 文字を打ち終えると記録されます。");
    EXPECT_FALSE(control("Dialog9", "Chart1").visible());
    EXPECT_FALSE(control("Dialog9", "Label12").visible()) << "no axis without a chart";
    EXPECT_EQ(figure("Label2"), "0 回");
    EXPECT_EQ(figure("Label4"), "0 文字");
    for (const char* name : {"Label6", "Label8", "Label10"})
        EXPECT_EQ(figure(name), "-") << name;
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ(figure("Label11", i), "") << "slip " << i;
    EXPECT_EQ(key('q').backColour(), sys::ButtonFace);
    EXPECT_EQ(key('q').caption(), "Q");
}

TEST_F(StatisticsWindow, AStoreThatCannotBeReadIsNamedAndNoFigureIsMadeUp) {
    history.figures = std::nullopt;
    open();
    EXPECT_EQ(figure("Label18"), "記録を読めませんでした。");
    for (const char* name : {"Label2", "Label4", "Label6", "Label8", "Label10"})
        EXPECT_EQ(figure(name), "-") << name;
}

TEST_F(StatisticsWindow, GamesWithoutAMissListNoSlip) {
    Statistics s = testkit::sampleStatistics();
    s.slips.clear();
    history.figures = s;
    open();
    EXPECT_EQ(figure("Label11", 0), "打ち間違いはありません。");
    EXPECT_EQ(figure("Label11", 1), "");
}

TEST_F(StatisticsWindow, AnOpenWindowShowsTheNewFiguresWhenAGameCompletes) {
    history.figures = Statistics{};
    open();
    activate("Form1");
    history.figures = testkit::sampleStatistics();
    playAGame();
    EXPECT_TRUE(visible("Dialog"));
    advance(core::historyDelayMs); // the game is stored just after its results are shown
    EXPECT_EQ(history.games.size(), 1u);
    EXPECT_EQ(figure("Label2"), "4 回");
    EXPECT_TRUE(control("Dialog9", "Chart1").visible());
}

TEST_F(StatisticsWindow, AClosedWindowStaysClosedWhenAGameCompletes) {
    open();
    closeByBox("Dialog9");
    EXPECT_EQ(active(), "Form1");
    playAGame();
    EXPECT_TRUE(visible("Dialog"));
    EXPECT_FALSE(ui.exists("Dialog9"));
}

TEST_F(StatisticsWindow, F5HidesAnOpenWindowWithTheOthersAndBringsItBack) {
    open();
    activate("Form1");
    press(ui::keyF5);
    EXPECT_FALSE(visible("Dialog9"));
    press(ui::keyF5);
    EXPECT_TRUE(visible("Dialog9"));
    EXPECT_EQ(figure("Label2"), "4 回");
}

// `pimlet --stats`: the statistics window alone, and the program ends with it.
class StatisticsAlone : public ::testing::Test, protected testkit::FakeServices {
protected:
    StatisticsAlone() : game{{}, ui, timers, services()} {
        history.figures = testkit::sampleStatistics();
        ui::startStatisticsProgram(game);
    }
    platform::Desktop ui;
    platform::Scheduler timers;
    core::Pimlet game;
};

TEST_F(StatisticsAlone, IsTheOnlyWindowStandsInTheTaskbarAndEndsTheProgramWhenClosed) {
    ASSERT_EQ(ui.windows().size(), 1u);
    const Window& w = *ui.windows()[0];
    EXPECT_EQ(w.name(), "Dialog9");
    EXPECT_TRUE(w.visible());
    EXPECT_EQ(ui.activeWindow(), "Dialog9");
    EXPECT_TRUE(w.design().inTaskbar);
    EXPECT_EQ(w.control("Label2").caption(), "4 回");
    ui.closeRequest("Dialog9");
    EXPECT_EQ(process.quits, 1);
    EXPECT_FALSE(ui.exists("Form1"));
}

} // namespace
