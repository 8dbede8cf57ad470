#include "ui/statistics_window.h"

#include "core/pimlet.h"
#include "core/practice.h"
#include "model/desktop.h"
#include "ui/function_keys.h"
#include "ui/keyboard_window.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <ctime>
#include <limits>
#include <span>

namespace ui {

using namespace model;
using namespace services;

namespace {

using namespace statistics;

// The window stands in three rows: the totals, the slips and the weakest keys; the charts of
// the times, the speed and the accuracy; the keyboard and the last games. A line for the state
// of the history runs under them.
struct Total {
    ControlName heading;
    const char* caption;
    ControlName value; // the bordered label beside it
};
// The order here is the order on screen: the rows start at 360, 720, 1080, 1440 and 1800 in their
// frame.
constexpr Total totalRows[] = {
    {gamesHeading, "ゲーム数", totalGames},
    {keystrokesHeading, "打った文字", totalKeystrokes},
    {accuracyHeading, "正確率", accuracy},
    {bestTimeHeading, "ベストタイム", bestTime},
    {recentMedianHeading, "最近10回の中央値", recentMedian},
};
constexpr int rowStep = 360;
constexpr int rowHeight = 255;
constexpr int columnWidth = 4920; // the frames of the first two rows
// Each column starts 5040 after the one before: the width of 4920 and a gap of 120.
constexpr int columnLeft[] = {120, 5160, 10200};
// The rows follow from each other with a gap of 120: 120 + 2400 + 120 = 2640 and 2640 + 2700 + 120
// = 5460. The last one ends at 9360, which leaves the note line at 9480 free. A change to one
// height moves all that is below it.
constexpr int firstRowTop = 120, firstRowHeight = 2400;
constexpr int chartRowTop = 2640, chartRowHeight = 2700;
constexpr int lastRowTop = 5460, lastRowHeight = 3900;

// The keys of the on-screen keyboard, two and a half times their size, so that each letter
// key has room for its miss rate and its time under its letter.
constexpr double keyScale = 2.5;
constexpr int keysTop = 300;  // the first row's top in its frame
constexpr int keysLeft = 240; // the left edge of the keys in its frame
// A key 255 wide becomes scaled(255 - 15) - 30 = 570 wide while its neighbour starts 600 further
// on, so 30 twips stay free between the two.
constexpr int keyOverlap = 15;
constexpr int keyGap = 30;

constexpr Colour white = Colour::rgb(255, 255, 255);
constexpr Colour black = Colour::rgb(0, 0, 0);
constexpr Colour standardColour = Colour::rgb(40, 90, 200);
constexpr Colour practiceColour = Colour::rgb(20, 150, 60);
constexpr Colour bestColour = Colour::rgb(230, 90, 90);
constexpr Colour averageColour = Colour::rgb(210, 30, 30);
constexpr double tintFull = 0.30; // the miss rate painted in the full colour
// Read with the same index as legendCaptions, once for each tintLegend control, so the two lists
// have to stay equally long.
constexpr double legendRates[] = {0.0, 0.1, 0.2, tintFull};
constexpr const char* legendCaptions[] = {"0%", "10%", "20%", "30%以上"};
// How many standard games the moving average of the speed and the accuracy takes.
constexpr int averagedGames = 10;

// Where the chart stands in its frame; its grid values stand on its left.
constexpr Rect chartPlace{780, 300, 3960, 1740};
constexpr int chartInset = 45; // the three pixels the shell leaves inside the chart's edge

ControlDesign label(ControlName name, ControlName parent, Rect r, std::string caption = {},
                    bool border = false) {
    // The index is passed on, so a member of a control array such as slips.at(i) works here just
    // as a single label does.
    return {.name = std::string(name.name),
            .index = name.index,
            .parent = std::string(parent.name),
            .rect = r,
            .caption = std::move(caption),
            .border = border};
}

ControlDesign inFrame(ControlName name, Rect r, std::string caption) {
    return {.name = std::string(name.name),
            .kind = ControlKind::Frame,
            .parent = std::string(frame.name),
            .rect = r,
            .caption = std::move(caption)};
}

int scaled(int twips) {
    return static_cast<int>(std::lround(twips * keyScale));
}

// The letter keys and the keys around them, where the keyboard window has them.
std::vector<ControlDesign> statisticsKeys() {
    std::vector<ControlDesign> caps;
    // The layout is taken from the keyboard window's own design, so a key moved there moves here
    // too.
    const WindowDesign board = keyboardWindowDesign();
    // The first pass finds the top left corner of the keys, left 120 and top 240, which becomes
    // the origin. Key 0 at left 360 then lands at 240 + scaled(240) = 840.
    int firstLeft = INT32_MAX, firstTop = INT32_MAX;
    for (const ControlDesign& c : board.controls) {
        if (c.name != keyboard::keys.name) continue;
        firstLeft = std::min(firstLeft, c.rect.left);
        firstTop = std::min(firstTop, c.rect.top);
    }
    for (ControlDesign c : board.controls) {
        if (c.name != keyboard::keys.name) continue;
        // Name, kind and parent change but the index stays, which lets fillKeys find a letter by
        // the same firstLetterKey offset as the keyboard window.
        c.name = keys.name;
        c.kind = ControlKind::Key;
        c.parent = keysFrame.name;
        // The keyboard's keys overlap their neighbours by a pixel; these stand a pixel apart.
        c.rect = {keysLeft + scaled(c.rect.left - firstLeft),
                  keysTop + scaled(c.rect.top - firstTop),
                  scaled(c.rect.width - keyOverlap) - keyGap,
                  scaled(c.rect.height - keyOverlap) - keyGap};
        c.fore = black;
        caps.push_back(std::move(c));
    }
    return caps;
}

std::string decimal(double value, int digits) {
    char text[32];
    // snprintf cuts a longer text to the buffer and still ends it with a null.
    std::snprintf(text, sizeof text, "%.*f", digits, value);
    return text;
}

std::string withThousands(std::int64_t n) {
    std::string digits = std::to_string(n);
    // Works from the right, so an inserted comma does not shift the places still to come: 1234567
    // becomes 1234,567 and then 1,234,567. Three digits or fewer start at 0 or below and stay as
    // they are.
    for (int at = static_cast<int>(digits.size()) - 3; at > 0; at -= 3)
        digits.insert(digits.begin() + at, ',');
    return digits;
}

// The time a key took to a hit, short enough for its key cap.
std::string hitTimeText(int ms) {
    // 850 ms gives 0.85 and 12340 ms gives 12.3, so the longer times lose a decimal and not the
    // room on the cap.
    return decimal(ms / 1000.0, ms < 10000 ? 2 : 1) + "秒";
}

std::string percentText(double share) {
    return std::to_string(std::lround(share * 100)) + "%";
}

// 50 letters over the time, as the results window counts the speed; none for no time.
std::optional<double> speedOf(const PlayedGame& p) {
    // A missing value becomes a gap in the chart and a dash in the list, and the division by zero
    // is avoided.
    if (p.tenths <= 0) return std::nullopt;
    // The time is in tenths of a second: 250 tenths are 25 seconds, which makes 2 letters a
    // second.
    return 50.0 / (p.tenths / 10.0);
}

std::optional<double> accuracyOf(const PlayedGame& p) {
    if (p.keystrokes <= 0) return std::nullopt;
    // Starting with 100.0 keeps the sum in floating point: 48 hits in 60 keystrokes give 80.
    return 100.0 * p.hits / p.keystrokes;
}

// What each part of the window shows, and nothing else of the stored figures: `partsOf` is the
// one place they are taken from the figures. A part is given none when the history cannot be
// read.
struct TotalFigures {
    int games = 0;
    int practiceGames = 0;
    std::int64_t keystrokes = 0;
    double accuracy = 0;
    std::optional<int> bestTenths;
    std::optional<double> medianLastTenTenths;
};
struct SlipFigures {
    int games = 0;
    std::span<const Slip> slips; // the most frequent first
    int tiedWithLast = 0;
};
struct WeakKeyFigures {
    int games = 0;
    std::int64_t keystrokes = 0;
    core::PracticeInput practice;
    core::PracticeInput allTime;
};
// The charts and the list of games: the last games, oldest first.
struct LastGames {
    std::span<const PlayedGame> games;
};
struct KeyFigures {
    std::span<const KeyFigure, 26> keys; // 'a'..'z'
    core::PracticeInput recent;
};
struct NoteFigures {
    int games = 0;
    std::optional<std::string_view> movedAsideTo;
};
struct Parts {
    TotalFigures totals;
    SlipFigures slips;
    WeakKeyFigures weakKeys;
    LastGames lastGames;
    KeyFigures keys;
    NoteFigures note;
};

Parts partsOf(const Statistics& s) {
    return {.totals = {.games = s.games,
                       .practiceGames = s.practiceGames,
                       .keystrokes = s.keystrokes,
                       .accuracy = s.accuracy,
                       .bestTenths = s.bestTenths,
                       .medianLastTenTenths = s.medianLastTenTenths},
            .slips = {.games = s.games, .slips = s.slips, .tiedWithLast = s.slipsTiedWithLast},
            .weakKeys = {.games = s.games,
                         .keystrokes = s.keystrokes,
                         .practice = core::practiceInput(s),
                         .allTime = core::allTimeInput(s)},
            .lastGames = {.games = s.recent},
            .keys = {.keys = s.keys, .recent = core::practiceInput(s)},
            .note = {.games = s.games,
                     .movedAsideTo = s.movedAsideTo
                                         ? std::optional<std::string_view>(*s.movedAsideTo)
                                         : std::nullopt}};
}

void fillTotals(Window& w, const TotalFigures* s) {
    const bool any = s && s->games > 0;
    std::string games = s ? std::to_string(s->games) + " 回" : "-";
    if (s && s->practiceGames > 0) games += " (練習 " + std::to_string(s->practiceGames) + " 回)";
    w.control(totalGames).setCaption(games);
    w.control(totalKeystrokes).setCaption(s ? withThousands(s->keystrokes) + " 文字" : "-");
    w.control(accuracy).setCaption(any && s->keystrokes > 0 ? decimal(s->accuracy * 100, 1) + " %"
                                                            : "-");
    w.control(bestTime).setCaption(any && s->bestTenths ? secondsText(*s->bestTenths) : "-");
    w.control(recentMedian)
        .setCaption(any && s->medianLastTenTenths ? secondsText(*s->medianLastTenTenths) : "-");
}

void fillSlips(Window& w, const SlipFigures* s) {
    for (int i = 0; i < slips.count; ++i) {
        std::string text;
        if (s && i < static_cast<int>(s->slips.size()))
            text = slipText(s->slips[i]);
        else if (s && s->games > 0 && i == 0 && s->slips.empty())
            text = "打ち間違いはありません。";
        w.control(slips.at(i)).setCaption(text);
    }
    std::string ties;
    if (s && s->tiedWithLast > 0)
        ties = "ほかにも " + std::to_string(s->tiedWithLast) + " 組が同じ " +
               std::to_string(s->slips.back().count) + "回";
    w.control(slipTies).setCaption(ties);
}

void fillWeakKeys(Window& w, const WeakKeyFigures* s) {
    std::string named;
    if (s && s->keystrokes > 0)
        for (const char letter : core::weakestLetters(s->practice)) {
            if (!named.empty()) named += ", ";
            named += static_cast<char>(std::toupper(static_cast<unsigned char>(letter)));
        }
    w.control(weakKeys).setCaption(!named.empty()      ? named
                                   : s && s->games > 0 ? "どのキーも同じくらいです"
                                                       : "-");
    // The goal of the keys' marks, and the keys that reached it after being weak.
    std::string goal;
    if (s && s->keystrokes > 0) {
        const core::KeyGoal g = core::keyGoal(s->practice);
        goal = "目標 (✓): ミス " + percentText(g.missRate) + " 以下";
        if (g.hitMs) goal += "、" + hitTimeText(*g.hitMs) + "以内";
        std::string mended;
        for (const char letter : core::graduatedLetters(s->practice, s->allTime)) {
            if (!mended.empty()) mended += ", ";
            mended += static_cast<char>(std::toupper(static_cast<unsigned char>(letter)));
        }
        if (!mended.empty()) goal += "。" + mended + " は上達しました";
    }
    w.control(keyGoal).setCaption(goal);
}

// Fills one chart over the last games: its series, its grid at round steps and their values
// beside it, the first and the last game's number under it.
// A chart of this many values or more leaves out of its axis a value more than outlierSpreads
// times the middle half's spread beyond it.
constexpr std::size_t outlierAfterValues = 5;
constexpr double outlierSpreads = 3;

void fillChart(Window& w, const ChartControls& controls, const LastGames* s,
               std::vector<ChartSeries> series, const char* unit,
               std::optional<double> ceiling = std::nullopt) {
    const bool any = s && !s->games.empty();
    for (ControlName name : {controls.chart, controls.firstGame, controls.lastGame})
        w.control(name).setVisible(any);
    for (int i = 0; i < controls.gridValues.count; ++i)
        w.control(controls.gridValues.at(i)).setVisible(any);
    for (int i = 0; i < controls.legend.count; ++i)
        w.control(controls.legend.at(i)).setVisible(any);
    Control& chart = w.control(controls.chart);
    // The axis spans the values but for one far out of the others' range, which would flatten
    // them all: such a value is drawn at the edge, and its tooltip says it.
    std::vector<double> values;
    for (const ChartSeries& one : series)
        for (const auto& v : one.values)
            if (v) values.push_back(*v);
    std::sort(values.begin(), values.end());
    double lowFence = -std::numeric_limits<double>::infinity();
    double highFence = std::numeric_limits<double>::infinity();
    if (values.size() >= outlierAfterValues) {
        const std::size_t n = values.size();
        const double q1 = values[n / 4], q3 = values[3 * n / 4], median = values[n / 2];
        const double spread = std::max(q3 - q1, 0.05 * std::abs(median));
        lowFence = q1 - outlierSpreads * spread;
        highFence = q3 + outlierSpreads * spread;
    }
    double least = 0, most = 0;
    bool found = false;
    for (const double v : values)
        if (v >= lowFence && v <= highFence) {
            least = found ? std::min(least, v) : v;
            most = found ? std::max(most, v) : v;
            found = true;
        }
    if (!any || !found) {
        chart.setChart({});
        chart.setToolTip("");
        return;
    }
    std::string atEdge;
    for (const ChartSeries& one : series)
        for (std::size_t i = 0; i < one.values.size() && i < s->games.size(); ++i)
            if (const auto& v = one.values[i]; v && (*v < lowFence || *v > highFence)) {
                atEdge += atEdge.empty() ? "端に描いた値: " : "、";
                atEdge +=
                    decimal(*v, 1) + unit + " (" + std::to_string(s->games[i].number) + " 回目)";
            }
    chart.setToolTip(atEdge);
    Axis axis = roundAxis(least, most, controls.gridValues.count - 1);
    // No line above what a value can reach (an accuracy of 100 %).
    if (ceiling && axis.high() > *ceiling && *ceiling - axis.lines * axis.step <= least)
        axis.low = *ceiling - axis.lines * axis.step;
    Chart c{.low = axis.low, .high = axis.high(), .grid = {}, .series = std::move(series)};
    for (int i = 0; i <= axis.lines; ++i) {
        const double value = axis.low + i * axis.step;
        c.grid.push_back(value);
        // The lowest value at the bottom: the labels are numbered from the top.
        w.control(controls.gridValues.at(axis.lines - i))
            .setCaption(decimal(value, axis.decimals()) + (i == axis.lines ? unit : ""));
    }
    chart.setChart(std::move(c));
    w.control(controls.firstGame).setCaption(std::to_string(s->games.front().number) + " 回目");
    w.control(controls.lastGame).setCaption(std::to_string(s->games.back().number) + " 回目");
}

// The values of the standard games and those of the practice games, apart.
std::pair<ChartSeries, ChartSeries> byKind(const LastGames* s,
                                           std::optional<double> (*value)(const PlayedGame&)) {
    // The standard games' line joins neighbours only: a practice game between breaks it.
    ChartSeries standard{
        .colour = standardColour, .pixels = 1, .line = true, .points = true, .bridges = false};
    ChartSeries practice{.colour = practiceColour, .pixels = 1, .line = false, .points = true};
    if (s)
        for (const PlayedGame& p : s->games) {
            const bool practised = p.kind == GameKind::Practice;
            standard.values.push_back(practised ? std::nullopt : value(p));
            practice.values.push_back(practised ? value(p) : std::nullopt);
        }
    return {std::move(standard), std::move(practice)};
}

// The mean of the last `averagedGames` standard games up to each standard game.
ChartSeries movingAverage(const ChartSeries& standard) {
    ChartSeries average{.colour = averageColour, .pixels = 2, .line = true, .points = false};
    std::vector<double> last;
    for (const auto& v : standard.values) {
        // An empty entry stays empty and does not count towards the ten, so practice games neither
        // pull the average nor shorten it. The values 2, 4, none, 6 give 2, 3, none, 4.
        if (!v) {
            average.values.push_back(std::nullopt);
            continue;
        }
        last.push_back(*v);
        // The eleventh value pushes out the oldest; until then the mean is taken over the values
        // there are.
        if (static_cast<int>(last.size()) > averagedGames) last.erase(last.begin());
        double sum = 0;
        for (const double x : last)
            sum += x;
        average.values.push_back(sum / static_cast<double>(last.size()));
    }
    return average;
}

void fillCharts(Window& w, const LastGames* s) {
    auto seconds = [](const PlayedGame& p) -> std::optional<double> { return p.tenths / 10.0; };
    auto [times, practisedTimes] = byKind(s, seconds);
    // The best so far first, under the times: a game that is a new best stays in sight.
    // A step line: the best holds until a game beats it.
    ChartSeries best{
        .colour = bestColour, .pixels = 3, .line = true, .points = false, .steps = true};
    if (s)
        for (const PlayedGame& p : s->games)
            best.values.push_back(p.bestSoFar ? std::optional<double>(*p.bestSoFar / 10.0)
                                              : std::nullopt);
    fillChart(w, timesChart, s, {std::move(best), std::move(times), std::move(practisedTimes)},
              " 秒");

    auto [speeds, practisedSpeeds] = byKind(s, speedOf);
    ChartSeries speedAverage = movingAverage(speeds);
    fillChart(w, speedChart, s,
              {std::move(speedAverage), std::move(speeds), std::move(practisedSpeeds)}, "");

    auto [accuracies, practisedAccuracies] = byKind(s, accuracyOf);
    ChartSeries accuracyAverage = movingAverage(accuracies);
    fillChart(w, accuracyChart, s,
              {std::move(accuracyAverage), std::move(accuracies), std::move(practisedAccuracies)},
              " %", 100.0);
}

void fillGames(Window& w, const LastGames* s) {
    for (int row = 0; row < listedGames; ++row) {
        const PlayedGame* p = nullptr;
        if (s && row < static_cast<int>(s->games.size()))
            p = &s->games[s->games.size() - 1 - static_cast<std::size_t>(row)];
        const auto speed = p ? speedOf(*p) : std::nullopt;
        w.control(gameDates.at(row)).setCaption(p ? playedAtText(p->playedAt) : "");
        w.control(gameKinds.at(row))
            .setCaption(!p                              ? ""
                        : p->kind == GameKind::Practice ? "練習"
                                                        : "通常");
        w.control(gameKinds.at(row))
            .setForeColour(p && p->kind == GameKind::Practice ? practiceColour : black);
        w.control(gameTimes.at(row)).setCaption(p ? secondsText(p->tenths) : "");
        w.control(gameMisses.at(row)).setCaption(p ? std::to_string(p->misses) : "");
        w.control(gameCombos.at(row)).setCaption(p ? std::to_string(p->maxCombo) : "");
        w.control(gameSpeeds.at(row)).setCaption(speed ? decimal(*speed, 2) : p ? "-" : "");
    }
}

// How the recent miss rate stands against the one of the games before those weighed: "↓" when
// it fell, "↑" when it rose, by more than five points and beyond what chance gives with the
// keys behind both; nothing otherwise.
std::string changeMark(const KeyFigure& f) {
    const auto earlier = static_cast<double>(f.earlierKeystrokes);
    if (earlier < 10 || f.recentKeystrokes < 3) return {};
    const double before = static_cast<double>(f.earlierMisses) / earlier;
    const double now = f.recentMisses / f.recentKeystrokes;
    const double pooled =
        (static_cast<double>(f.earlierMisses) + f.recentMisses) / (earlier + f.recentKeystrokes);
    const double spread = std::sqrt(pooled * (1 - pooled) * (1 / earlier + 1 / f.recentKeystrokes));
    const double needed = std::max(0.05, 1.5 * spread);
    return now < before - needed ? "↓" : now > before + needed ? "↑" : "";
}

void fillKeys(Window& w, const KeyFigures* s) {
    for (int i = 0; i < static_cast<int>(keyLetters.size()); ++i) {
        Control& key = w.control(keys.at(firstLetterKey + i));
        const char letter = keyLetters[static_cast<std::size_t>(i)];
        const std::string name(1, static_cast<char>(std::toupper(letter)));
        std::string caption = name;
        std::string tip;
        Colour back = sys::ButtonFace;
        if (s) {
            const KeyFigure& f = s->keys[static_cast<std::size_t>(letter - 'a')];
            // The key shows recent play; its tooltip every game, and recent play beside it
            // once there are games before those weighed.
            const bool recent = f.recentKeystrokes > 0;
            const double rate = recent ? f.recentMisses / f.recentKeystrokes : f.missRate;
            if (f.keystrokes > 0) {
                back = missTint(rate);
                // One mark: the goal reached, or else the change against the games before.
                const bool reached = core::atGoal(s->recent, core::keyGoal(s->recent), letter);
                caption += " " + percentText(rate) + (reached ? "✓" : changeMark(f));
                tip = name + ": " + std::to_string(f.keystrokes) + " 回のうちミス " +
                      std::to_string(f.misses) + " 回 (" + decimal(f.missRate * 100, 1) + "%)";
            } else {
                tip = name + ": まだ出ていません";
            }
            if (f.medianHitMs)
                tip += "、当たるまで " + decimal(*f.medianHitMs / 1000.0, 2) + " 秒 (中央値)";
            if (const auto ms = f.recentMedianHitMs ? f.recentMedianHitMs : f.medianHitMs)
                caption.append("\n").append(hitTimeText(*ms));
            if (f.pauses > 0)
                tip += "、止まっていた " + std::to_string(f.pauses) + " 回は時間に数えず";
            if (recent && f.earlierKeystrokes > 0) {
                tip += "。最近: ミス " + decimal(rate * 100, 1) + "%";
                if (f.recentMedianHitMs)
                    tip += "、" + decimal(*f.recentMedianHitMs / 1000.0, 2) + " 秒";
                tip +=
                    " (それまで ミス " +
                    decimal(100.0 * static_cast<double>(f.earlierMisses) /
                                static_cast<double>(std::max<std::int64_t>(f.earlierKeystrokes, 1)),
                            1) +
                    "%)";
            }
        }
        key.setBackColour(back);
        key.setCaption(caption);
        key.setToolTip(tip);
    }
}

void fillNote(Window& w, const NoteFigures* s, std::string_view unreadable, bool reading) {
    std::string note;
    if (!s && reading)
        note = "記録を読んでいます…";
    else if (!s)
        note = "記録を読めませんでした: " +
               (unreadable.empty() ? std::string("理由はわかりません") : std::string(unreadable));
    else if (s->movedAsideTo)
        note = "記録のファイルが壊れていたので " + std::string(*s->movedAsideTo) +
               " に移し、新しい記録を始めました。";
    else if (s->games == 0)
        note = "まだ記録がありません。F1 で始めて 51 文字を打ち終えると記録されます。";
    w.control(historyNote).setCaption(note);
    w.control(historyNote).setVisible(!note.empty());
}

// The controls of one chart's frame: the chart, its grid values on its left, the first and
// the last game's number under it and a legend under those.
void addChart(WindowDesign& w, const ChartControls& c, int left, const char* caption,
              const char* const (&legend)[3], const Colour (&legendColours)[3]) {
    w.controls.push_back(
        inFrame(c.frame, {left, chartRowTop, columnWidth, chartRowHeight}, caption));
    w.controls.push_back({.name = std::string(c.chart.name),
                          .kind = ControlKind::Chart,
                          .parent = std::string(c.frame.name),
                          .rect = chartPlace,
                          .back = white,
                          .border = true});
    // The labels are centred on the grid lines: half a label's height is taken off, and the inset
    // is left out at both ends. The first top is 300 + 45 - 127 = 218 and the last is 300 + 45 +
    // 1650 - 127 = 1868.
    const int lines = c.gridValues.count - 1;
    for (int i = 0; i <= lines; ++i) {
        const int y = chartPlace.top + chartInset +
                      (chartPlace.height - 2 * chartInset) * i / lines - rowHeight / 2;
        w.controls.push_back(label(c.gridValues.at(i), c.frame, {60, y, 690, rowHeight}));
    }
    // The game numbers start at 300 + 1740 + 30 = 2070 and the legend 300 lower, ending at 2625
    // inside the frame's 2700.
    const int under = chartPlace.top + chartPlace.height + 30;
    constexpr int number = 960, key = 1500;
    w.controls.push_back(label(c.firstGame, c.frame, {chartPlace.left, under, number, rowHeight}));
    ControlDesign last =
        label(c.lastGame, c.frame,
              {chartPlace.left + chartPlace.width - number, under, number, rowHeight});
    last.align = Align::Centre;
    w.controls.push_back(last);
    // The captions and colours hold three entries each, so a chart's legend array may not have
    // more.
    for (int i = 0; i < c.legend.count; ++i) {
        ControlDesign l = label(c.legend.at(i), c.frame,
                                {240 + i * key, under + 300, key - 60, rowHeight}, legend[i]);
        l.fore = legendColours[i];
        w.controls.push_back(l);
    }
}

} // namespace

Colour missTint(double missRate) {
    // A rate of 0 gives white, 0.1 gives a third of the way with green and blue at 190, and 0.3 or
    // more stays at 60. Without the clamp a higher rate would fade on below that.
    const double t = std::clamp(missRate / tintFull, 0.0, 1.0);
    const int fade = static_cast<int>(std::lround(255 - t * (255 - 60)));
    return Colour::rgb(255, fade, fade);
}

std::string typedKeyName(std::string_view typed) {
    // Text of another length passes through unchanged, which covers a character of several bytes
    // as well as empty text.
    if (typed.size() != 1) return std::string(typed);
    // Unsigned, because a byte above 0x7F in a signed char would be negative and pass for a
    // control character in the test below 0x20.
    const unsigned char c = static_cast<unsigned char>(typed[0]);
    if (c >= 'a' && c <= 'z') return std::string(1, static_cast<char>(std::toupper(c)));
    // Lower case was named by its capital just above, so a real capital needs the prefix: "a"
    // gives A and "A" gives Shift+A.
    if (c >= 'A' && c <= 'Z') return "Shift+" + std::string(typed);
    switch (c) {
    case ' ': return "Space";
    case '\r': return "Enter";
    case '\b': return "BackSpace";
    case '\t': return "Tab";
    case 0x1B: return "Esc";
    default: break;
    }
    // Comes after the switch, so only control characters without a name get here: 0x01 becomes
    // U+0001, seven bytes with its null.
    if (c < 0x20 || c == 0x7F) {
        char code[8];
        std::snprintf(code, sizeof code, "U+%04X", c);
        return code;
    }
    return std::string(typed);
}

std::string slipText(const Slip& slip) {
    // Wanted "e", typed "r", three times reads "E → R 3回".
    return std::string(1,
                       static_cast<char>(std::toupper(static_cast<unsigned char>(slip.wanted)))) +
           " → " + typedKeyName(slip.typed) + " " + std::to_string(slip.count) + "回";
}

WindowDesign statisticsWindowDesign(StatisticsOpening opening) {
    const bool alone = opening == StatisticsOpening::Alone;
    WindowDesign w{.name = std::string(window.name),
                   .caption = "統計",
                   .frame = alone ? WindowFrame::FixedSingle : WindowFrame::FixedDialog,
                   .inTaskbar = alone,
                   .placement = Placement::ClearOfOthers,
                   .rect = {0, 0, 15480, 9900},
                   .hideSlot = hideSlot};
    w.controls.push_back({.name = std::string(frame.name),
                          .kind = ControlKind::Frame,
                          .rect = {120, 0, 15240, 9840}});

    // The first row: the totals, the slips, the weakest keys.
    w.controls.push_back(
        inFrame(totals, {columnLeft[0], firstRowTop, columnWidth, firstRowHeight}, "記録"));
    for (int row = 0; const Total& t : totalRows) {
        const int top = 360 + row++ * rowStep;
        w.controls.push_back(label(t.heading, totals, {120, top, 1920, rowHeight}, t.caption));
        w.controls.push_back(label(t.value, totals, {2100, top, 2640, rowHeight}, "", true));
    }

    w.controls.push_back(inFrame(slipsFrame,
                                 {columnLeft[1], firstRowTop, columnWidth, firstRowHeight},
                                 "よくある打ち間違い"));
    constexpr int slipStep = 330;
    for (int i = 0; i < slips.count; ++i)
        w.controls.push_back(
            label(slips.at(i), slipsFrame, {240, 330 + i * slipStep, 4560, rowHeight}));
    w.controls.push_back(
        label(slipTies, slipsFrame, {240, 330 + slips.count * slipStep, 4560, rowHeight}));

    w.controls.push_back(inFrame(
        weakFrame, {columnLeft[2], firstRowTop, columnWidth, firstRowHeight}, "苦手なキー"));
    w.controls.push_back(label(weakKeysHeading, weakFrame, {240, 420, 4440, rowHeight},
                               "ミスが多いキーと、当たるまでが遅いキー:"));
    ControlDesign named = label(weakKeys, weakFrame, {240, 780, 4440, 420});
    named.font = {gothic, 16, true};
    w.controls.push_back(named);
    w.controls.push_back({.name = std::string(practiceButton.name),
                          .kind = ControlKind::Button,
                          .parent = std::string(weakFrame.name),
                          .rect = {240, 1380, 1560, 420},
                          .caption = "練習する",
                          .visible = !alone});
    const char* const note[] = {alone ? "練習は、ゲームの右クリックメニューの"
                                      : "苦手なキーが多く出る 51 文字。",
                                alone ? "「苦手キー練習」から。" : "ランキングには入りません。"};
    for (int i = 0; i < practiceNote.count; ++i)
        w.controls.push_back(
            label(practiceNote.at(i), weakFrame,
                  {alone ? 240 : 1920, 1380 + i * 270, alone ? 4440 : 2880, rowHeight}, note[i]));
    ControlDesign goal = label(keyGoal, weakFrame, {240, 1980, 4680, rowHeight});
    goal.shrinkToFit = true;
    w.controls.push_back(goal);

    // The second row: the charts of the last games.
    const Colour kinds[] = {standardColour, practiceColour, bestColour};
    const Colour averaged[] = {averageColour, standardColour, practiceColour};
    addChart(w, timesChart, columnLeft[0], "タイムの推移 (最近 100 回)",
             {"● 通常", "● 練習", "― ベスト"}, kinds);
    addChart(w, speedChart, columnLeft[1], "速さ (文字/秒)", {"― 平均", "● 通常", "● 練習"},
             averaged);
    addChart(w, accuracyChart, columnLeft[2], "正確率", {"― 平均", "● 通常", "● 練習"}, averaged);

    // The last row: the keyboard and the list of the last games.
    w.controls.push_back(inFrame(keysFrame, {120, lastRowTop, 9720, lastRowHeight},
                                 "キー別のミス率と、当たるまでの時間 (中央値)"));
    const std::vector<ControlDesign> keyCaps = statisticsKeys();
    w.controls.insert(w.controls.end(), keyCaps.begin(), keyCaps.end());
    w.controls.push_back(label(tintHeading, keysFrame, {240, 3480, 900, rowHeight}, "ミス率"));
    for (int i = 0; i < tintLegend.count; ++i)
        w.controls.push_back({.name = std::string(tintLegend.name),
                              .index = i,
                              .kind = ControlKind::Key,
                              .parent = std::string(keysFrame.name),
                              .rect = {1200 + i * 960, 3420, 900, 360},
                              .caption = legendCaptions[i],
                              .font = {pGothic, 9},
                              .fore = black,
                              .back = missTint(legendRates[i])});

    w.controls.push_back(
        inFrame(gamesFrame, {9960, lastRowTop, 5160, lastRowHeight}, "最近のゲーム"));
    struct Column {
        ControlArray cells;
        const char* heading;
        int left, width;
    };
    const Column columns[] = {
        {gameDates, "日時", 120, 1140},    {gameKinds, "種類", 1320, 540},
        {gameTimes, "タイム", 1920, 900},  {gameMisses, "ミス", 2880, 540},
        {gameCombos, "コンボ", 3480, 660}, {gameSpeeds, "文字/秒", 4200, 900},
    };
    for (int c = 0; const Column& column : columns) {
        ControlDesign heading = label(gamesHeadings.at(c++), gamesFrame,
                                      {column.left, 300, column.width, rowHeight}, column.heading);
        heading.fore = Colour::rgb(90, 90, 90);
        w.controls.push_back(heading);
        for (int row = 0; row < listedGames; ++row)
            w.controls.push_back(label(column.cells.at(row), gamesFrame,
                                       {column.left, 600 + row * 320, column.width, rowHeight}));
    }

    w.controls.push_back(label(historyNote, frame, {240, 9480, 14880, rowHeight}));
    return w;
}

void fillStatistics(Window& w, const std::optional<Statistics>& figures,
                    std::string_view unreadable, bool reading) {
    const std::optional<Parts> parts =
        figures ? std::optional<Parts>(partsOf(*figures)) : std::nullopt;
    const Parts* p = parts ? &*parts : nullptr;
    fillTotals(w, p ? &p->totals : nullptr);
    fillSlips(w, p ? &p->slips : nullptr);
    fillWeakKeys(w, p ? &p->weakKeys : nullptr);
    fillCharts(w, p ? &p->lastGames : nullptr);
    fillGames(w, p ? &p->lastGames : nullptr);
    fillKeys(w, p ? &p->keys : nullptr);
    fillNote(w, p ? &p->note : nullptr, unreadable, reading);
}

std::string secondsText(double tenths) {
    // Rounded to whole tenths before it is split, so the digit after the point cannot become 10:
    // 250.5 rounds to 251 and reads 25.1.
    const long t = std::lround(tenths);
    return std::to_string(t / 10) + "." + std::to_string(t % 10) + " 秒";
}

std::string playedAtText(std::int64_t secondsSinceEpoch) {
    const std::time_t t = static_cast<std::time_t>(secondsSinceEpoch);
    // Both calls fill this local structure with the local time instead of using a shared buffer;
    // they take the same two arguments in opposite order.
    std::tm local{};
#ifdef _WIN32
    localtime_s(&local, &t);
#else
    localtime_r(&t, &local);
#endif
    char text[32];
    std::strftime(text, sizeof text, "%m/%d %H:%M", &local);
    return text;
}

namespace {

// Fills the window with what the history says now. A read that did not answer in time (a
// first read of a large history, or the migration of an old one) goes on: the window is filled
// again as soon as it answers, without being asked.
void fillFromHistory(core::Pimlet& g) {
    const auto figures = g.sys.history.statistics();
    // A read still under way is slow, not failed: the window says it is reading.
    const bool reading = !figures && g.sys.history.readUnderway();
    fillStatistics(g.ui.window(window), figures, g.sys.history.whyUnreadable(), reading);
    g.timer(answerTimer).setEnabled(reading);
}

} // namespace

void installStatisticsWindow(core::Pimlet& g, StatisticsOpening opening) {
    g.timers.add(answerTimer, answerPollMs, false).onTick([&g] {
        if (!g.sys.history.readUnderway()) {
            g.timer(answerTimer).setEnabled(false);
        } else if (g.sys.history.answerWaiting()) {
            if (const Window* w = g.ui.find(window); w && w->visible())
                fillFromHistory(g);
            else
                g.timer(answerTimer).setEnabled(false);
        }
    });
    g.ui.addDesign(
        window, [opening] { return statisticsWindowDesign(opening); }, hideSlot);
    if (opening == StatisticsOpening::Alone)
        g.ui.on(window).closed = [&g] { endProgram(g); };
    else
        g.ui.on(window).closed = [&g] { g.showMain(); };
    // 練習する: the window steps aside for the strip, where the practice game begins. While a
    // finished game's results hold the strip, nothing starts, as F1 starts nothing then.
    g.ui.on(window).click = [&g, opening](const Surface& s) {
        if (opening == StatisticsOpening::Alone || s.control != practiceButton.name) return;
        if (!g.form1().enabled()) return;
        g.ui.hide(window);
        g.showMain();
        core::startPractice(g);
    };
}

void showStatistics(core::Pimlet& g) {
    fillFromHistory(g);
    g.ui.show(window);
}

void refreshStatistics(core::Pimlet& g) {
    const Window* w = g.ui.find(window);
    if (!w || !w->visible()) return;
    fillFromHistory(g);
}

void startStatisticsProgram(core::Pimlet& g) {
    // The design and the closed handler have to be registered before the window is asked for; from
    // then on, closing it ends the program.
    installStatisticsWindow(g, StatisticsOpening::Alone);
    showStatistics(g);
}

} // namespace ui
