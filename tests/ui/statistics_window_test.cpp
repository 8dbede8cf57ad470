/*
 * Feeds made-up figures to the statistics window through a fake history and compares the texts,
 * colours and chart series it draws from them. The window takes its figures when it opens, when a
 * slow read answers and when a game completes; a test that changes them otherwise closes and
 * reopens it. An empty `Statistics` means that no game is stored, while an absent one means that
 * the store gave no answer, and the window words the two differently. The last tests run the
 * window alone, as a program of its own.
 */
#include "core/completion.h"
#include "core/form1.h"
#include "core/game_history.h"
#include "core/pimlet.h"
#include "model/clear_place.h"
#include "support/game_fixture.h"
#include "support/statistics_sample.h"
#include "ui/command_menu.h"
#include "ui/function_keys.h"
#include "ui/keyboard_window.h"
#include "ui/picture_window.h"
#include "ui/statistics_window.h"

#include <csignal>
#include <cstdlib>
#include <ctime>
#include <map>

namespace {

using namespace model;
using namespace services;
namespace stats = ui::statistics;

const std::string alphabet = "abcdefghijklmnopqrstuvwxyz";

class StatisticsWindow : public testkit::GameFixture {
protected:
    // Each test starts with the sample, so `history.figures` holds a value that tests may change
    // in place through `->`.
    StatisticsWindow() { history.figures = testkit::sampleStatistics(); }
    void open() { chooseFromMenu(ui::Action::statistics); }
    // Finds the key's index by the letter's position in `ui::keyLetters`. The letter has to occur
    // there in small form, as `find` would otherwise return `npos` and the index would be
    // meaningless.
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
            type(state.letters[state.cursor]);
        }
    }
};

// A window's area with the room of its title bar and border, if it has one.
Rect withFrame(const Window& w) {
    const Rect r = w.rect();
    if (w.design().frame == WindowFrame::None) return r;
    const FrameRoom f = titleBarRoom;
    return {r.left - f.left, r.top - f.top, r.width + f.left + f.right,
            r.height + f.top + f.bottom};
}

// The comparisons are strict, so windows that merely touch do not overlap: one ending at 600 and
// one starting at 600 are clear of each other.
bool overlap(const Window& a, const Window& b) {
    const Rect r = withFrame(a), o = withFrame(b);
    return r.left < o.left + o.width && o.left < r.left + r.width && r.top < o.top + o.height &&
           o.top < r.top + r.height;
}

TEST_F(StatisticsWindow, OpensClearOfTheStripTheKeyboardAndThePictureWhereTheScreenHasRoom) {
    // The others are opened first, because the statistics window has to find its place around
    // them.
    press(ui::keyF7);
    press(ui::keyF6);
    open();
    const Window& w = ui.window(stats::window);
    std::vector<WindowName> others;
    for (const Registered& other : ui.registry()) {
        // Leaves out the window itself, which would overlap itself, and those not shown.
        if (other.name == stats::window || !visible(other.name)) continue;
        others.push_back(other.name);
        EXPECT_FALSE(overlap(w, ui.window(other.name))) << "covers " << other.name;
    }
    // Proves that the loop did compare with all three; without it an empty list would pass.
    EXPECT_EQ(others, (std::vector<WindowName>{ui::keyboard::window, ui::pictureWindow::window,
                                               core::mainWindow::window}))
        << "in the order of their names";
}

TEST_F(StatisticsWindow, IsADialogCalled統計InTheDesignsFonts) {
    open();
    const Window& w = ui.window(stats::window);
    EXPECT_TRUE(w.visible());
    EXPECT_EQ(active(), stats::window.name);
    EXPECT_EQ(w.caption(), "統計");
    EXPECT_EQ(w.design().frame, WindowFrame::FixedDialog);
    EXPECT_FALSE(w.design().inTaskbar);
    EXPECT_FALSE(overlap(w, ui.window(core::mainWindow::window))) << "on the strip";
    // Goes over every control so that one added with another font is noticed; the two exceptions
    // are the keys' font and the large weak-key text.
    for (const Control& c : w.controls()) {
        const bool key = c.kind() == ControlKind::Key;
        // The weakest keys stand out in large letters.
        const Font expected = c.name() == stats::weakKeys.name ? Font{gothic, 16, true}
                                                               : Font{key ? pGothic : gothic, 9};
        EXPECT_EQ(c.font(), expected) << c.name() << " " << c.index();
    }
}

TEST_F(StatisticsWindow, ItsKeysStandAsTheOnScreenKeyboardsDoLargerAndApart) {
    const WindowDesign keyboard = ui::keyboardWindowDesign();
    const Window& w = ui.window(stats::window);
    // Both layouts are keyed by the control index, which names the same key in either window.
    std::map<int, Rect> small, large;
    for (const ControlDesign& c : keyboard.controls)
        if (c.name == ui::keyboard::keys.name) small[c.index] = c.rect;
    for (const Control& c : w.controls())
        if (c.name() == stats::keys.name) large[c.index()] = c.rect();
    // Checked first, because `large[index]` below would quietly insert an empty rectangle for a
    // missing key.
    ASSERT_EQ(large.size(), small.size());
    for (const auto& [index, r] : small) {
        const Rect& big = large[index];
        // Distances are taken from key 10 since the two layouts start at different places. Key 11
        // is 240 to its right on the small keyboard, so 240 x 5 / 2 = 600 here.
        EXPECT_EQ(big.left - large[10].left, (r.left - small[10].left) * 5 / 2) << index;
        EXPECT_EQ(big.top - large[10].top, (r.top - small[10].top) * 5 / 2) << index;
        EXPECT_EQ(w.control(stats::keys.at(index)).kind(), ControlKind::Key);
        // Keys side by side in a row leave a gap between them.
        auto next = large.find(index + 1);
        // The next index need not be the right-hand neighbour: key 19 ends a run and key 20 starts
        // the row below. The test on top and left lets such pairs through.
        if (next != large.end() && next->second.top == big.top && next->second.left > big.left) {
            EXPECT_LT(big.left + big.width, next->second.left) << index;
        }
    }
}

TEST_F(StatisticsWindow, ShowsTheTotalsTheSlipsTheWeakestKeysAndTheChartsAxis) {
    // Asks for the line about ties: two more pairs share the count of the last slip listed, which
    // is 1.
    history.figures->slipsTiedWithLast = 2;
    open();
    // Some follow from others: 4 games of 51 letters are 204 hits, and 204 of 216 keystrokes is
    // 94.4 %. The goal is 4 misses in 30, 13.3 %, shown without decimals.
    const std::pair<ControlName, std::string> captions[] = {
        {stats::gamesHeading, "ゲーム数"},
        {stats::totalGames, "4 回"},
        {stats::keystrokesHeading, "打った文字"},
        {stats::totalKeystrokes, "216 文字"},
        {stats::accuracyHeading, "正確率"},
        {stats::accuracy, "94.4 %"},
        {stats::bestTimeHeading, "ベストタイム"},
        {stats::bestTime, "27.1 秒"},
        {stats::recentMedianHeading, "最近10回の中央値"},
        {stats::recentMedian, "30.6 秒"}, // 305.5 tenths, to the nearest tenth
        // The times run from 27.1 to 35.2 s: five lines a round 5 s apart.
        {stats::timesChart.gridValues.at(0), "45 秒"},
        {stats::timesChart.gridValues.at(1), "40"},
        {stats::timesChart.gridValues.at(4), "25"},
        {stats::timesChart.firstGame, "1 回目"},
        {stats::timesChart.lastGame, "4 回目"},
        {stats::slipTies, "ほかにも 2 組が同じ 1回"},
        // Q is missed three times in ten against the player's 4 in 30; T and A less.
        {stats::weakKeys, "Q"},
        {stats::practiceButton, "練習する"},
        // The player's 4 misses in 30; no time to stand against in these figures.
        {stats::keyGoal, "目標 (✓): ミス 13% 以下"},
    };
    for (const auto& [name, text] : captions)
        EXPECT_EQ(figure(name), text) << name.name;
    // The wanted key stands before the arrow, the typed one after it, and capitals and control
    // signs are named by the keys that give them.
    const char* slips[] = {"T → R 12回", "Q → W 3回", "M → Shift+N 2回", "E → Space 1回",
                           "O → Enter 1回"};
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ(figure(stats::slips.at(i)), slips[i]) << "slip " << i;
    EXPECT_FALSE(control(stats::window, stats::historyNote).visible()) << "the empty state";
}

using Values = std::vector<std::optional<double>>;
// Marks a game that has no point in a series, such as a standard game in the practice series; the
// place stays so that all series have one entry per game.
constexpr std::nullopt_t none = std::nullopt;

TEST_F(StatisticsWindow, TheTimesChartHoldsTheLastGamesAndTheBestSoFarInSecondsOnARoundGrid) {
    open();
    const Control& chart = control(stats::window, stats::timesChart.chart);
    EXPECT_EQ(chart.kind(), ControlKind::Chart);
    EXPECT_TRUE(chart.visible());
    const Chart& c = chart.chart();
    // The axis ends on grid lines around the times: 27.1 and 35.2 lie inside 25 to 45.
    EXPECT_EQ(c.low, 25.0);
    EXPECT_EQ(c.high, 45.0);
    EXPECT_EQ(c.grid, (std::vector<double>{25, 30, 35, 40, 45}));
    ASSERT_EQ(c.series.size(), 3u);
    // The best so far under the times, so that a new best does not hide them.
    EXPECT_EQ(c.series[0].values, (Values{35.2, 29.8, 29.8, 27.1}));
    EXPECT_EQ(c.series[1].values, (Values{35.2, 29.8, 31.8, 27.1}));
    EXPECT_EQ(c.series[2].values, (Values{none, none, none, none})) << "no practice game";
    EXPECT_TRUE(c.series[1].points);
    // The legend starts with the standard games, while the series start with the best so far:
    // legends 0, 1 and 2 belong to series 1, 2 and 0.
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(control(stats::window, stats::timesChart.legend.at(i)).foreColour(),
                  c.series[static_cast<std::size_t>((i + 1) % 3)].colour)
            << "legend " << i;
}

TEST_F(StatisticsWindow, ChartsReadTrueTheBestInStepsNoBridgeOverPracticeAnOutlierAtTheEdge) {
    Statistics s = testkit::sampleStatistics();
    // In tenths of a second. 269 is the outlier among times from 58 to 63.
    s.recent = testkit::standardGames({61, 59, 63, 269, 60, 58, 62});
    // Makes the 5.8 s game practice, which leaves a gap in the standard series that the line must
    // not bridge.
    s.recent[5].kind = GameKind::Practice;
    history.figures = s;
    open();
    // `this->` is needed because the local name `control` hides the fixture's method of that name
    // in its own initialiser.
    const Control& control = this->control(stats::window, stats::timesChart.chart);
    const Chart& times = control.chart();
    ASSERT_EQ(times.series.size(), 3u);
    EXPECT_TRUE(times.series[0].steps) << "the best so far";
    EXPECT_FALSE(times.series[1].bridges) << "the standard games";
    // The 26.9 s game is kept, drawn at the top edge, and the axis spans the others.
    EXPECT_EQ(times.series[1].values[3], 26.9);
    // Bounds instead of exact ends: the axis may be rounded as it likes as long as it holds 5.8 to
    // 6.3 and leaves 26.9 out. The 1e-9 allows for rounding in the tenths.
    EXPECT_GE(times.low, 0);
    EXPECT_LE(times.low, 5.8 + 1e-9);
    EXPECT_GE(times.high, 6.3 - 1e-9);
    EXPECT_LE(times.high, 10);
    // The value cut off at the edge is told in the tip, with the game counted from 1: index 3 is
    // the 4th.
    EXPECT_EQ(control.toolTip(), "端に描いた値: 26.9 秒 (4 回目)");
    // Without the outlier nothing is cut.
    s.recent[3].tenths = 64;
    history.figures = s;
    // An open window would keep the chart of the earlier figures, so it is closed and opened anew.
    ui.closeRequest(stats::window);
    open();
    EXPECT_EQ(this->control(stats::window, stats::timesChart.chart).toolTip(), "");
}

TEST_F(StatisticsWindow, ASlowFirstReadFillsTheWindowAsSoonAsItAnswersWithoutBeingAskedAgain) {
    // Kept aside to be handed over later as the late answer.
    const std::optional<Statistics> sample = history.figures;
    history.figures = std::nullopt;
    // Together with the absent figures this means a read still going on. `unreadable` already
    // holds a timeout text, which must not be shown as a failure.
    history.underway = true;
    history.unreadable = "記録の読み込みが 500 ミリ秒で終わりませんでした";
    open();
    EXPECT_EQ(figure(stats::totalGames), "-");
    EXPECT_EQ(figure(stats::historyNote), "記録を読んでいます…") << "slow is not failed";
    // The count after opening; waiting has to ask for the outstanding answer and not begin another
    // read.
    const int reads = history.reads;
    advance(1000);
    EXPECT_EQ(history.reads, reads) << "no new read while the first has not answered";
    // The migration ends: the answer is there.
    history.figures = sample;
    history.answered = true;
    // One polling interval is enough for the window to notice the answer and fill itself.
    advance(ui::answerPollMs);
    EXPECT_EQ(figure(stats::totalGames), "4 回");
    EXPECT_FALSE(control(stats::window, stats::historyNote).visible());
    EXPECT_FALSE(game.timer(ui::answerTimer).enabled()) << "nothing more to wait for";
}

TEST_F(StatisticsWindow, SpeedAndAccuracyChartsTellPracticeApartWithAMovingAverage) {
    Statistics s = testkit::sampleStatistics();
    // Tenths of a second, oldest first: 30, 25, 40 and 20 s.
    s.recent = testkit::standardGames({300, 250, 400, 200});
    s.recent[2].kind = GameKind::Practice;
    s.recent[2].keystrokes = 60; // 51 hits: 85 %
    history.figures = s;
    open();
    const Chart& speed = control(stats::window, stats::speedChart.chart).chart();
    // Series 0 is the moving average, 1 the standard games and 2 the practice games.
    ASSERT_EQ(speed.series.size(), 3u);
    // 50 letters over 30, 25 and 20 s; the practice game's 40 s apart, out of the average.
    EXPECT_EQ(speed.series[1].values, (Values{50.0 / 30, 2.0, none, 2.5}));
    EXPECT_EQ(speed.series[2].values, (Values{none, none, 1.25, none}));
    // The average grows with the standard games so far: 1.67, then (1.67 + 2) / 2, then all three
    // over 3. The practice game has no average of its own and does not count in the last one.
    EXPECT_EQ(speed.series[0].values,
              (Values{50.0 / 30, (50.0 / 30 + 2) / 2, none, (50.0 / 30 + 2 + 2.5) / 3}));
    EXPECT_NE(speed.series[1].colour, speed.series[2].colour);
    const Chart& accuracy = control(stats::window, stats::accuracyChart.chart).chart();
    EXPECT_EQ(accuracy.series[2].values, (Values{none, none, 85.0, none}));
    // The scale would leave room above the highest value, but an accuracy cannot go past 100.
    EXPECT_EQ(accuracy.high, 100.0) << "no grid line above 100 %";
    EXPECT_EQ(accuracy.low, 80.0);
    EXPECT_NEAR(*accuracy.series[1].values[0], 100.0 * 51 / 54, 1e-9);
    // Row 0 is the newest game, so the practice game, third of four, stands in row 1.
    EXPECT_EQ(figure(stats::gameKinds.at(1)), "練習");
    EXPECT_EQ(figure(stats::gameKinds.at(0)), "通常");
}

TEST_F(StatisticsWindow, TheLastGamesAreListedNewestFirst) {
    Statistics s = testkit::sampleStatistics();
    // Oldest first, while the list starts with the newest: index 1 fills row 0.
    s.recent = testkit::standardGames({352, 101});
    s.recent[1].maxCombo = 51;
    s.recent[1].misses = 0;
    history.figures = s;
    open();
    // The speed is 50 / 10.1 = 4.95. Row 2 has no game and must be blank, not show zeros.
    const std::pair<ControlName, std::string> rows[] = {
        {stats::gameKinds.at(0), "通常"},  {stats::gameTimes.at(0), "10.1 秒"},
        {stats::gameMisses.at(0), "0"},    {stats::gameCombos.at(0), "51"},
        {stats::gameSpeeds.at(0), "4.95"}, {stats::gameTimes.at(1), "35.2 秒"},
        {stats::gameMisses.at(1), "3"},    {stats::gameTimes.at(2), ""},
        {stats::gameDates.at(2), ""},
    };
    for (const auto& [name, text] : rows)
        EXPECT_EQ(figure(name), text) << name.name << " " << name.index;
    // Compared with the function's own text, because it depends on the machine's time zone; the
    // format itself is checked in the next test.
    EXPECT_EQ(figure(stats::gameDates.at(0)), ui::playedAtText(s.recent[1].playedAt));
}

TEST(StatisticsTexts, TimesInSecondsWithOneDecimalAndTheMomentInLocalTime) {
    // The argument counts tenths of a second and may be a fraction, as a median of two games is:
    // 305.5 is 30.55 s, shown as 30.6.
    EXPECT_EQ(ui::secondsText(51), "5.1 秒");
    EXPECT_EQ(ui::secondsText(305.5), "30.6 秒");
    EXPECT_EQ(ui::secondsText(0), "0.0 秒");
    EXPECT_EQ(ui::secondsText(32767), "3276.7 秒");
#ifdef _WIN32
    // The local time is fixed to UTC so that the expected texts hold on any machine. The C library
    // takes over a changed TZ for certain once tzset has run.
    _putenv_s("TZ", "UTC");
    _tzset();
#else
    ::setenv("TZ", "UTC", 1);
    ::tzset();
#endif
    EXPECT_EQ(ui::playedAtText(1766620800), "12/25 00:00");
    // Sixty seconds earlier falls on the day before, which checks the date and the time together.
    EXPECT_EQ(ui::playedAtText(1766620800 - 60), "12/24 23:59");
}

TEST_F(StatisticsWindow, PractiseStartsThePracticeGameOnTheStrip) {
    open();
    ui.click(stats::window, {std::string(stats::practiceButton.name), -1});
    // The window has to make way, as the practice game is played on the main window and needs its
    // keys.
    EXPECT_FALSE(visible(stats::window));
    EXPECT_EQ(active(), core::mainWindow::window.name);
    EXPECT_TRUE(game.practice.has_value());
    EXPECT_TRUE(timers.timer(core::mainWindow::countdownTimer).enabled()) << "the countdown runs";
}

TEST_F(StatisticsWindow, LetterKeysAreTintedByMissRateAndCaptionedWithTheirMedianTime) {
    open();
    struct Case {
        char letter;
        std::string caption;
        Colour back;
    };
    // The second line is the median time, with two decimals below ten seconds and one at 12.3. T
    // gets its tint from 1 / 12 = 8.3 %: 255 - 195 x 0.083 / 0.3 rounds to 201.
    const Case cases[] = {
        {'q', "Q 30%\n0.81秒", Colour::rgb(255, 60, 60)}, // 3 misses in 10
        // At the goal of the player's 4 misses in 30 (no time to stand against): marked.
        {'t', "T 8%✓\n12.3秒", Colour::rgb(255, 201, 201)}, // 1 in 12
        {'a', "A 0%✓\n0.24秒", Colour::rgb(255, 255, 255)}, // never missed
        {'z', "Z", sys::ButtonFace},                        // never wanted
    };
    for (const Case& c : cases) {
        EXPECT_EQ(key(c.letter).caption(), c.caption) << c.letter;
        // A key without a single keystroke keeps the button face, which tells it apart from the
        // white of a key never missed.
        EXPECT_EQ(key(c.letter).backColour(), c.back) << c.letter;
    }
    EXPECT_EQ(key('q').toolTip(), "Q: 10 回のうちミス 3 回 (30.0%)、当たるまで 0.81 秒 (中央値)");
    EXPECT_EQ(key('z').toolTip(), "Z: まだ出ていません");
    // Key 38 lies outside the letters, so it gets neither tint nor text.
    EXPECT_EQ(control(stats::window, stats::keys.at(38)).backColour(), sys::ButtonFace)
        << "not a letter";
    EXPECT_EQ(control(stats::window, stats::keys.at(38)).caption(), "");
}

TEST_F(StatisticsWindow, EachKeyShowsRecentPlayAndHowItStandsAgainstTheGamesBefore) {
    // One letter's counts and what its key shows. An empty `tip` means that the tip is not
    // compared.
    struct Case {
        const char* name;
        services::KeyFigure figure;
        std::string caption;
        std::string tip;
    };
    // The caption goes by recent play where there is some, else by all of it: 0 of 12 gives 0 %,
    // though 20 of 80 were missed overall. An arrow needs a clear change from the earlier games:
    // 33.3 % to 0 % and 1.7 % to 40 % get one, but a single miss in 10 against 2 in 60 does not.
    // The key at the goal, 0.24 s, gets the mark in place of its arrow.
    const Case cases[] = {
        {"mended: far fewer misses lately",
         {.keystrokes = 80,
          .misses = 20,
          .missRate = 0.25,
          .medianHitMs = 500,
          .recentKeystrokes = 12,
          .recentMisses = 0,
          .recentMedianHitMs = 300,
          .earlierKeystrokes = 60,
          .earlierMisses = 20},
         "Z 0%↓\n0.30秒",
         "Z: 80 回のうちミス 20 回 (25.0%)、当たるまで 0.50 秒 (中央値)。最近: ミス 0.0%、0.30 秒 "
         "(それまで ミス 33.3%)"},
        {"worse lately",
         {.keystrokes = 80,
          .misses = 6,
          .missRate = 0.075,
          .medianHitMs = 300,
          .recentKeystrokes = 10,
          .recentMisses = 4,
          .recentMedianHitMs = 320,
          .earlierKeystrokes = 60,
          .earlierMisses = 1},
         "Z 40%↑\n0.32秒",
         ""},
        {"one miss is no change",
         {.keystrokes = 80,
          .misses = 3,
          .missRate = 0.0375,
          .medianHitMs = 300,
          .recentKeystrokes = 10,
          .recentMisses = 1,
          .recentMedianHitMs = 300,
          .earlierKeystrokes = 60,
          .earlierMisses = 2},
         "Z 10%\n0.30秒",
         ""},
        {"nothing before to stand against",
         {.keystrokes = 8,
          .misses = 4,
          .missRate = 0.5,
          .medianHitMs = 300,
          .recentKeystrokes = 6,
          .recentMisses = 1,
          .recentMedianHitMs = 300},
         "Z 17%\n0.30秒",
         "Z: 8 回のうちミス 4 回 (50.0%)、当たるまで 0.30 秒 (中央値)"},
        {"at the goal: the mark says so instead",
         {.keystrokes = 80,
          .misses = 20,
          .missRate = 0.25,
          .medianHitMs = 500,
          .recentKeystrokes = 12,
          .recentMisses = 0,
          .recentMedianHitMs = 240,
          .earlierKeystrokes = 60,
          .earlierMisses = 20},
         "Z 0%✓\n0.24秒",
         ""},
        {"not played lately",
         {.keystrokes = 8,
          .misses = 4,
          .missRate = 0.5,
          .medianHitMs = 700,
          .earlierKeystrokes = 8,
          .earlierMisses = 4},
         "Z 50%\n0.70秒",
         "Z: 8 回のうちミス 4 回 (50.0%)、当たるまで 0.70 秒 (中央値)"},
    };
    // The goal: 0.25 s, slower than every case's time but the last's, so that the arrows show.
    history.figures->recentMedianHitMs = 200;
    for (const Case& c : cases) {
        // The figures are indexed from a, so z is entry 25.
        history.figures->keys['z' - 'a'] = c.figure;
        open();
        EXPECT_EQ(key('z').caption(), c.caption) << c.name;
        if (!c.tip.empty()) {
            EXPECT_EQ(key('z').toolTip(), c.tip) << c.name;
        }
        // Closed so that the next round's `open` reads the figure of its own case.
        ui.closeRequest(stats::window);
    }
}

TEST_F(StatisticsWindow, TheTintRunsFromWhiteToAFullRedAtThirtyPercent) {
    // Green and blue fall from 255 to 60 as the rate goes from 0 to 0.3: half way, 255 - 97.5 =
    // 157.5 becomes 158. Rates outside that range are held at its ends, so 1.0 looks like 0.3 and
    // -1.0 like 0.
    const std::pair<double, Colour> cases[] = {
        {0.0, Colour::rgb(255, 255, 255)},  {0.15, Colour::rgb(255, 158, 158)},
        {0.3, Colour::rgb(255, 60, 60)},    {1.0, Colour::rgb(255, 60, 60)},
        {-1.0, Colour::rgb(255, 255, 255)},
    };
    for (const auto& [rate, colour] : cases)
        EXPECT_EQ(ui::missTint(rate), colour) << rate;
    // The four legend squares stand for 0, 10, 20 and 30 % and must use the same function as the
    // keys.
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(control(stats::window, stats::tintLegend.at(i)).backColour(),
                  ui::missTint(0.1 * i))
            << "legend " << i;
}

TEST_F(StatisticsWindow, TypedCharactersAreNamedAsTheirKeys) {
    // Letters are named by the capital on the key, so a typed capital needs "Shift+" to differ.
    // Control signs without a name of their own get their code point, and longer text, such as a
    // kana of three bytes, passes unchanged.
    const std::pair<std::string, std::string> cases[] = {
        {"r", "R"},          {"R", "Shift+R"}, {" ", "Space"},  {"\r", "Enter"},
        {"\b", "BackSpace"}, {"\t", "Tab"},    {"\x1b", "Esc"}, {"\x01", "U+0001"},
        {"1", "1"},          {";", ";"},       {"ア", "ア"},    {"<b>", "<b>"},
    };
    for (const auto& [typed, name] : cases)
        EXPECT_EQ(ui::typedKeyName(typed), name) << typed;
}

TEST_F(StatisticsWindow, WithNoGameStoredItSaysSoAndShowsNoFigure) {
    // Figures that are there but empty: the store was read and holds no game.
    history.figures = Statistics{};
    open();
    EXPECT_TRUE(control(stats::window, stats::historyNote).visible());
    EXPECT_EQ(figure(stats::historyNote),
              "まだ記録がありません。F1 で始めて 51 文字を打ち終えると記録されます。");
    for (const stats::ChartControls& c :
         {stats::timesChart, stats::speedChart, stats::accuracyChart}) {
        EXPECT_FALSE(control(stats::window, c.chart).visible()) << c.chart.name;
        EXPECT_FALSE(control(stats::window, c.gridValues.at(0)).visible()) << "no axis";
    }
    EXPECT_EQ(figure(stats::weakKeys), "-");
    // Counts can truly be 0, but accuracy, best time and median have no value without a game and
    // show "-".
    EXPECT_EQ(figure(stats::totalGames), "0 回");
    EXPECT_EQ(figure(stats::totalKeystrokes), "0 文字");
    for (ControlName name : {stats::accuracy, stats::bestTime, stats::recentMedian})
        EXPECT_EQ(figure(name), "-") << name.name;
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ(figure(stats::slips.at(i)), "") << "slip " << i;
    EXPECT_EQ(key('q').backColour(), sys::ButtonFace);
    // The caption is the letter alone, with no rate worked out from zero keystrokes.
    EXPECT_EQ(key('q').caption(), "Q");
}

TEST_F(StatisticsWindow, AStoreThatCannotBeReadIsNamedAndNoFigureIsMadeUp) {
    // No figures and no read under way, so this is a failure; the note gives the reason reported
    // by the history.
    history.figures = std::nullopt;
    open();
    EXPECT_EQ(figure(stats::historyNote), "記録を読めませんでした: pimlet.sqlite: disk I/O error");
    // Here the counts are "-" as well, unlike with an empty history: 0 would claim that nothing
    // was played.
    for (ControlName name : {stats::totalGames, stats::totalKeystrokes, stats::accuracy,
                             stats::bestTime, stats::recentMedian})
        EXPECT_EQ(figure(name), "-") << name.name;
}

TEST_F(StatisticsWindow, AHistoryMovedAsideSaysWhereItWentAndThatANewOneWasBegun) {
    history.figures = Statistics{};
    // The new history is empty too, but the note about the moved file must take precedence over
    // the one for no games.
    history.figures->movedAsideTo = "pimlet.sqlite.damaged-2";
    open();
    EXPECT_EQ(figure(stats::historyNote), "記録のファイルが壊れていたので pimlet.sqlite.damaged-2 "
                                          "に移し、新しい記録を始めました。");
    EXPECT_TRUE(control(stats::window, stats::historyNote).visible());
}

TEST_F(StatisticsWindow, GamesWithoutAMissListNoSlip) {
    Statistics s = testkit::sampleStatistics();
    // The games and their other figures stay, so the sentence comes from the empty list of slips
    // and not from an empty history.
    s.slips.clear();
    history.figures = s;
    open();
    EXPECT_EQ(figure(stats::slips.at(0)), "打ち間違いはありません。");
    EXPECT_EQ(figure(stats::slips.at(1)), "");
}

TEST_F(StatisticsWindow, AnOpenWindowShowsTheNewFiguresWhenAGameCompletes) {
    history.figures = Statistics{};
    open();
    // The open statistics window has the keys; the game needs them on the main window.
    activate(core::mainWindow::window);
    // Changed behind the open window, which still shows the empty figures until a game completes.
    // The 4 games expected below come from this sample, not from counting the one played.
    history.figures = testkit::sampleStatistics();
    playAGame();
    EXPECT_TRUE(visible(core::resultsWindow::window));
    // Without this wait the game would not be stored yet and the window not refreshed.
    advance(core::historyDelayMs); // the game is stored just after its results are shown
    EXPECT_EQ(history.games.size(), 1u);
    EXPECT_EQ(figure(stats::totalGames), "4 回");
    EXPECT_TRUE(control(stats::window, stats::timesChart.chart).visible());
}

TEST_F(StatisticsWindow, AClosedWindowStaysClosedWhenAGameCompletes) {
    open();
    closeByBox(stats::window);
    EXPECT_EQ(active(), core::mainWindow::window.name);
    playAGame();
    EXPECT_TRUE(visible(core::resultsWindow::window));
    // `exists` is asked because looking a window up would make it. A completed game must refresh
    // an open window without bringing back a closed one.
    EXPECT_FALSE(ui.exists(stats::window));
}

TEST_F(StatisticsWindow, F5HidesAnOpenWindowWithTheOthersAndBringsItBack) {
    open();
    // F5 is handled by the main window, so it has to be active first.
    activate(core::mainWindow::window);
    press(ui::keyF5);
    EXPECT_FALSE(visible(stats::window));
    press(ui::keyF5);
    EXPECT_TRUE(visible(stats::window));
    // The restored window still has its contents and does not come back blank.
    EXPECT_EQ(figure(stats::totalGames), "4 回");
}

// `pimlet --stats`: the statistics window alone, and the program ends with it.
class StatisticsAlone : public ::testing::Test, protected testkit::FakeServices {
protected:
    // The figures are set before the start because the window is filled as it opens.
    StatisticsAlone() : game{{}, ui, timers, services()} {
        history.figures = testkit::sampleStatistics();
        ui::startStatisticsProgram(game);
    }
    // `ui` and `timers` stand before `game`, which is given them on construction: members are made
    // in the order of declaration and destroyed in reverse, so both outlast it.
    model::Desktop ui;
    model::Scheduler timers;
    core::Pimlet game;
};

TEST_F(StatisticsAlone, IsTheOnlyWindowStandsInTheTaskbarAndEndsTheProgramWhenClosed) {
    // An assertion that ends the test, since the next line takes the first window.
    ASSERT_EQ(ui.windows().size(), 1u);
    const Window& w = *ui.windows()[0];
    EXPECT_EQ(w.name(), stats::window.name);
    EXPECT_TRUE(w.visible());
    EXPECT_EQ(ui.activeWindow(), stats::window.name);
    // In the game the window stays out of the taskbar; alone, there is no main window to be found
    // by.
    EXPECT_TRUE(w.design().inTaskbar);
    EXPECT_EQ(w.control(stats::totalGames).caption(), "4 回");
    EXPECT_FALSE(w.control(stats::practiceButton).visible()) << "no game to practise in";
    ui.closeRequest(stats::window);
    // Closing the window must ask the process to end exactly once, as no other window is left to
    // do it.
    EXPECT_EQ(process.quits, 1);
    // The main window must not come into being on the way, neither at the start nor at the close.
    EXPECT_FALSE(ui.exists(core::mainWindow::window));
}

TEST_F(StatisticsAlone, EndsByTheSignalOfTheSessionsEndWithNothingToStore) {
    ui::endProgram(game, SIGTERM);
    // The signal is passed on to the process, once, so that it ends by that signal and not by an
    // ordinary quit.
    EXPECT_EQ(process.endedBy, std::vector<int>{SIGTERM});
    // No game was played, so ending must not write one to the history.
    EXPECT_TRUE(history.games.empty());
    EXPECT_FALSE(ui.exists(core::mainWindow::window));
}

} // namespace
