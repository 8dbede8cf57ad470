#include "core/game_history.h"
#include "support/game_fixture.h"
#include "support/statistics_sample.h"
#include "ui/command_menu.h"
#include "ui/function_keys.h"
#include "ui/keyboard_window.h"
#include "ui/statistics_window.h"

#include <csignal>
#include <map>

namespace {

using namespace platform;
namespace stats = ui::statistics;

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
        return control(
            stats::window,
            stats::keys.at(ui::firstLetterKey + static_cast<int>(ui::keyLetters.find(letter))));
    }
    std::string figure(ControlName name) { return caption(stats::window, name); }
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
    const Window& w = ui.window(stats::window);
    EXPECT_TRUE(w.visible());
    EXPECT_EQ(active(), stats::window.name);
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
    const Window& w = ui.window(stats::window);
    std::map<int, Rect> small, large;
    for (const ControlDesign& c : keyboard.controls)
        if (c.name == ui::keyboard::keys.name) small[c.index] = c.rect;
    for (const Control& c : w.controls())
        if (c.name() == stats::keys.name) large[c.index()] = c.rect();
    ASSERT_EQ(large.size(), small.size());
    for (const auto& [index, r] : small) {
        const Rect& big = large[index];
        EXPECT_EQ(big.left - large[10].left, (r.left - small[10].left) * 5 / 2) << index;
        EXPECT_EQ(big.top - large[10].top, (r.top - small[10].top) * 5 / 2) << index;
        EXPECT_EQ(w.control(stats::keys.at(index)).kind(), ControlKind::Key);
        // Keys side by side in a row leave a gap between them.
        auto next = large.find(index + 1);
        if (next != large.end() && next->second.top == big.top && next->second.left > big.left) {
            EXPECT_LT(big.left + big.width, next->second.left) << index;
        }
    }
}

TEST_F(StatisticsWindow, ShowsTheTotalsTheSlipsAndTheChartsAxis) {
    open();
    const std::pair<ControlName, std::string> captions[] = {
        {stats::gamesHeading, "ゲーム数"},
        {stats::totalGames, "4 回"},
        {stats::keystrokesHeading, "打った文字"},
        {stats::totalKeystrokes, "216 文字"},
        {stats::accuracyHeading, "正確率"},
        {stats::accuracy, "94.4 %"},
        {stats::bestTimeHeading, "ベストタイム"},
        {stats::bestTime, "00:27:01"},
        {stats::recentMedianHeading, "最近10回の中央値"},
        {stats::recentMedian, "00:30:06"}, // 305.5 tenths, to the nearest tenth
        {stats::axisHigh, "40 秒"},
        {stats::axisLow, "25 秒"},
        {stats::axisFirst, "1 回目"},
        {stats::axisLast, "4 回目"},
    };
    for (const auto& [name, text] : captions)
        EXPECT_EQ(figure(name), text) << name.name;
    const char* slips[] = {"T → R 12回", "Q → W 3回", "M → Shift+N 2回", "E → Space 1回",
                           "O → Enter 1回"};
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ(figure(stats::slips.at(i)), slips[i]) << "slip " << i;
    EXPECT_FALSE(control(stats::window, stats::chartNote).visible()) << "the empty state";
}

TEST_F(StatisticsWindow, TheChartHoldsEveryGamesTimeAndTheBestSoFarInSeconds) {
    open();
    const Control& chart = control(stats::window, stats::timesChart);
    EXPECT_EQ(chart.kind(), ControlKind::Chart);
    EXPECT_TRUE(chart.visible());
    const Chart& c = chart.chart();
    EXPECT_EQ(c.low, 25.0);
    EXPECT_EQ(c.high, 40.0);
    ASSERT_EQ(c.series.size(), 2u);
    EXPECT_EQ(c.series[0].values, (std::vector<double>{35.2, 29.8, 31.8, 27.1}));
    EXPECT_EQ(c.series[1].values, (std::vector<double>{35.2, 29.8, 29.8, 27.1}));
    EXPECT_NE(c.series[0].colour, c.series[1].colour);
    EXPECT_EQ(control(stats::window, stats::timesLegend).foreColour(), c.series[0].colour)
        << "legend";
    EXPECT_EQ(control(stats::window, stats::bestLegend).foreColour(), c.series[1].colour)
        << "legend";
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
    EXPECT_EQ(control(stats::window, stats::keys.at(38)).backColour(), sys::ButtonFace)
        << "not a letter";
    EXPECT_EQ(control(stats::window, stats::keys.at(38)).caption(), "");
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
        EXPECT_EQ(control(stats::window, stats::tintLegend.at(i)).backColour(),
                  ui::missTint(0.1 * i))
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
    EXPECT_TRUE(control(stats::window, stats::chartNote).visible());
    EXPECT_EQ(figure(stats::chartNote),
              "まだ記録がありません。F1 で始めて 51 文字を打ち終えると記録されます。");
    EXPECT_FALSE(control(stats::window, stats::timesChart).visible());
    EXPECT_FALSE(control(stats::window, stats::axisHigh).visible()) << "no axis without a chart";
    EXPECT_EQ(figure(stats::totalGames), "0 回");
    EXPECT_EQ(figure(stats::totalKeystrokes), "0 文字");
    for (ControlName name : {stats::accuracy, stats::bestTime, stats::recentMedian})
        EXPECT_EQ(figure(name), "-") << name.name;
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ(figure(stats::slips.at(i)), "") << "slip " << i;
    EXPECT_EQ(key('q').backColour(), sys::ButtonFace);
    EXPECT_EQ(key('q').caption(), "Q");
}

TEST_F(StatisticsWindow, AStoreThatCannotBeReadIsNamedAndNoFigureIsMadeUp) {
    history.figures = std::nullopt;
    open();
    EXPECT_EQ(figure(stats::chartNote), "記録を読めませんでした。");
    for (ControlName name : {stats::totalGames, stats::totalKeystrokes, stats::accuracy,
                             stats::bestTime, stats::recentMedian})
        EXPECT_EQ(figure(name), "-") << name.name;
}

TEST_F(StatisticsWindow, GamesWithoutAMissListNoSlip) {
    Statistics s = testkit::sampleStatistics();
    s.slips.clear();
    history.figures = s;
    open();
    EXPECT_EQ(figure(stats::slips.at(0)), "打ち間違いはありません。");
    EXPECT_EQ(figure(stats::slips.at(1)), "");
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
    EXPECT_EQ(figure(stats::totalGames), "4 回");
    EXPECT_TRUE(control(stats::window, stats::timesChart).visible());
}

TEST_F(StatisticsWindow, AClosedWindowStaysClosedWhenAGameCompletes) {
    open();
    closeByBox(stats::window);
    EXPECT_EQ(active(), "Form1");
    playAGame();
    EXPECT_TRUE(visible("Dialog"));
    EXPECT_FALSE(ui.exists(stats::window));
}

TEST_F(StatisticsWindow, F5HidesAnOpenWindowWithTheOthersAndBringsItBack) {
    open();
    activate("Form1");
    press(ui::keyF5);
    EXPECT_FALSE(visible(stats::window));
    press(ui::keyF5);
    EXPECT_TRUE(visible(stats::window));
    EXPECT_EQ(figure(stats::totalGames), "4 回");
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
    EXPECT_EQ(w.name(), stats::window.name);
    EXPECT_TRUE(w.visible());
    EXPECT_EQ(ui.activeWindow(), stats::window.name);
    EXPECT_TRUE(w.design().inTaskbar);
    EXPECT_EQ(w.control(stats::totalGames).caption(), "4 回");
    ui.closeRequest(stats::window);
    EXPECT_EQ(process.quits, 1);
    EXPECT_FALSE(ui.exists("Form1"));
}

TEST_F(StatisticsAlone, EndsByTheSignalOfTheSessionsEndWithNothingToStore) {
    ui::endProgram(game, SIGTERM);
    EXPECT_EQ(process.endedBy, std::vector<int>{SIGTERM});
    EXPECT_TRUE(history.games.empty());
    EXPECT_FALSE(ui.exists("Form1"));
}

} // namespace
