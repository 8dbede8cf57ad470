#include "ui/statistics_window.h"

#include "core/stopwatch.h"
#include "ui/function_keys.h"
#include "ui/keyboard_window.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdio>

namespace ui {

using namespace platform;

namespace {

using namespace statistics;

// The figures stand in two frames side by side, above the chart and the keyboard.
struct Total {
    ControlName heading;
    const char* caption;
    ControlName value; // the bordered label beside it
};
constexpr Total totalRows[] = {
    {gamesHeading, "ゲーム数", totalGames},
    {keystrokesHeading, "打った文字", totalKeystrokes},
    {accuracyHeading, "正確率", accuracy},
    {bestTimeHeading, "ベストタイム", bestTime},
    {recentMedianHeading, "最近10回の中央値", recentMedian},
};
constexpr int rowStep = 360;
constexpr int rowHeight = 255;

// The keys of the on-screen keyboard, two and a half times their size, so that each letter
// key has room for its time under its letter.
constexpr double keyScale = 2.5;
constexpr int keysTop = 300;  // the first row's top in its frame
constexpr int keysLeft = 240; // the left edge of the keys in its frame
constexpr int keyOverlap = 15;
constexpr int keyGap = 30;

constexpr Colour white = Colour::rgb(255, 255, 255);
constexpr Colour black = Colour::rgb(0, 0, 0);
constexpr Colour timeColour = Colour::rgb(40, 90, 200);
constexpr Colour bestColour = Colour::rgb(210, 30, 30);
constexpr double tintFull = 0.30; // the miss rate painted in the full colour
constexpr double legendRates[] = {0.0, 0.1, 0.2, tintFull};
constexpr const char* legendCaptions[] = {"0%", "10%", "20%", "30%以上"};

ControlDesign label(ControlName name, ControlName parent, Rect r, std::string caption = {},
                    bool border = false) {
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
    const WindowDesign board = keyboardWindowDesign();
    int firstLeft = INT32_MAX, firstTop = INT32_MAX;
    for (const ControlDesign& c : board.controls) {
        if (c.name != keyboard::keys.name) continue;
        firstLeft = std::min(firstLeft, c.rect.left);
        firstTop = std::min(firstTop, c.rect.top);
    }
    for (ControlDesign c : board.controls) {
        if (c.name != keyboard::keys.name) continue;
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
    std::snprintf(text, sizeof text, "%.*f", digits, value);
    return text;
}

std::string timeText(double tenths) {
    const long t = std::lround(tenths);
    return core::timeTextOf(static_cast<std::int16_t>(t / 600),
                            static_cast<std::int16_t>(t / 10 % 60),
                            static_cast<std::int16_t>(t % 10));
}

std::string withThousands(std::int64_t n) {
    std::string digits = std::to_string(n);
    for (int at = static_cast<int>(digits.size()) - 3; at > 0; at -= 3)
        digits.insert(digits.begin() + at, ',');
    return digits;
}

// The time a key took to a hit, short enough for its key cap.
std::string hitTimeText(int ms) {
    return decimal(ms / 1000.0, ms < 10000 ? 2 : 1) + "秒";
}

void fillTotals(Window& w, const Statistics* s) {
    const bool any = s && s->games > 0;
    w.control(totalGames).setCaption(s ? std::to_string(s->games) + " 回" : "-");
    w.control(totalKeystrokes).setCaption(s ? withThousands(s->keystrokes) + " 文字" : "-");
    w.control(accuracy).setCaption(any && s->keystrokes > 0 ? decimal(s->accuracy * 100, 1) + " %"
                                                            : "-");
    w.control(bestTime).setCaption(any && s->bestTenths ? timeText(*s->bestTenths) : "-");
    w.control(recentMedian)
        .setCaption(any && s->medianLastTenTenths ? timeText(*s->medianLastTenTenths) : "-");
}

void fillSlips(Window& w, const Statistics* s) {
    for (int i = 0; i < slips.count; ++i) {
        std::string text;
        if (s && i < static_cast<int>(s->slips.size()))
            text = slipText(s->slips[i]);
        else if (s && s->games > 0 && i == 0 && s->slips.empty())
            text = "打ち間違いはありません。";
        w.control(slips.at(i)).setCaption(text);
    }
}

// A range of whole five seconds around every time, so that the axis reads plainly.
void fillChart(Window& w, const Statistics* s) {
    Control& chart = w.control(timesChart);
    const bool any = s && !s->recent.empty();
    chart.setVisible(any);
    for (ControlName name : {axisHigh, axisLow, axisFirst, axisLast, timesLegend, bestLegend})
        w.control(name).setVisible(any);
    Control& note = w.control(chartNote);
    note.setVisible(!any);
    note.setCaption(!s ? "記録を読めませんでした。"
                       : "まだ記録がありません。F1 で始めて 51 文字を打ち終えると記録されます。");
    if (!any) {
        chart.setChart({});
        return;
    }
    std::vector<int> tenths;
    for (const PlayedGame& p : s->recent)
        tenths.push_back(p.tenths);
    const auto [least, most] = std::minmax_element(tenths.begin(), tenths.end());
    const int step = 50;
    const int low = *least / step * step;
    int high = (*most + step - 1) / step * step;
    if (high == low) high = low + step;

    Chart c{.low = low / 10.0, .high = high / 10.0};
    ChartSeries times{.colour = timeColour, .pixels = 1};
    ChartSeries best{.colour = bestColour, .pixels = 2};
    for (const PlayedGame& p : s->recent) {
        times.values.push_back(p.tenths / 10.0);
        best.values.push_back(p.bestSoFar.value_or(p.tenths) / 10.0);
    }
    c.series = {std::move(times), std::move(best)};
    chart.setChart(std::move(c));
    w.control(axisHigh).setCaption(std::to_string(high / 10) + " 秒");
    w.control(axisLow).setCaption(std::to_string(low / 10) + " 秒");
    w.control(axisLast).setCaption(std::to_string(s->recent.back().number) + " 回目");
}

void fillKeys(Window& w, const Statistics* s) {
    for (int i = 0; i < static_cast<int>(keyLetters.size()); ++i) {
        Control& key = w.control(keys.at(firstLetterKey + i));
        const char letter = keyLetters[static_cast<std::size_t>(i)];
        std::string caption(1, static_cast<char>(std::toupper(letter)));
        Colour back = sys::ButtonFace;
        if (s) {
            const KeyFigure& f = s->keys[static_cast<std::size_t>(letter - 'a')];
            if (f.keystrokes > 0) back = missTint(f.missRate);
            if (f.medianHitMs) caption.append("\n").append(hitTimeText(*f.medianHitMs));
        }
        key.setBackColour(back);
        key.setCaption(caption);
    }
}

} // namespace

Colour missTint(double missRate) {
    const double t = std::clamp(missRate / tintFull, 0.0, 1.0);
    const int fade = static_cast<int>(std::lround(255 - t * (255 - 60)));
    return Colour::rgb(255, fade, fade);
}

std::string typedKeyName(std::string_view typed) {
    if (typed.size() != 1) return std::string(typed);
    const unsigned char c = static_cast<unsigned char>(typed[0]);
    if (c >= 'a' && c <= 'z') return std::string(1, static_cast<char>(std::toupper(c)));
    if (c >= 'A' && c <= 'Z') return "Shift+" + std::string(typed);
    switch (c) {
    case ' ': return "Space";
    case '\r': return "Enter";
    case '\b': return "BackSpace";
    case '\t': return "Tab";
    case 0x1B: return "Esc";
    default: break;
    }
    if (c < 0x20 || c == 0x7F) {
        char code[8];
        std::snprintf(code, sizeof code, "U+%04X", c);
        return code;
    }
    return std::string(typed);
}

std::string slipText(const Slip& slip) {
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
                   .placement = Placement::Centred,
                   .rect = {0, 0, 10200, 9120}};
    w.controls.push_back({.name = std::string(frame.name),
                          .kind = ControlKind::Frame,
                          .rect = {120, 0, 9960, 9060}});

    w.controls.push_back(inFrame(totals, {120, 120, 4740, 2160}, "記録"));
    for (int row = 0; const Total& t : totalRows) {
        const int top = 360 + row++ * rowStep;
        w.controls.push_back(label(t.heading, totals, {120, top, 2160, rowHeight}, t.caption));
        w.controls.push_back(label(t.value, totals, {2400, top, 2160, rowHeight}, "", true));
    }

    w.controls.push_back(inFrame(slipsFrame, {5100, 120, 4740, 2160}, "よくある打ち間違い"));
    for (int i = 0; i < slips.count; ++i)
        w.controls.push_back(
            label(slips.at(i), slipsFrame, {240, 360 + i * rowStep, 4380, rowHeight}));

    w.controls.push_back(inFrame(timesFrame, {120, 2400, 9720, 2640}, "タイムの推移"));
    w.controls.push_back({.name = std::string(timesChart.name),
                          .kind = ControlKind::Chart,
                          .parent = std::string(timesFrame.name),
                          .rect = {960, 300, 8520, 1860},
                          .back = white,
                          .border = true});
    w.controls.push_back(label(axisHigh, timesFrame, {120, 300, 780, rowHeight}));
    w.controls.push_back(label(axisLow, timesFrame, {120, 1905, 780, rowHeight}));
    w.controls.push_back(label(axisFirst, timesFrame, {960, 2220, 600, rowHeight}, "1 回目"));
    ControlDesign last = label(axisLast, timesFrame, {8280, 2220, 1200, rowHeight});
    last.align = Align::Centre;
    w.controls.push_back(last);
    ControlDesign times = label(timesLegend, timesFrame, {3000, 2220, 1800, rowHeight}, "― タイム");
    times.fore = timeColour;
    w.controls.push_back(times);
    ControlDesign best =
        label(bestLegend, timesFrame, {4920, 2220, 2400, rowHeight}, "― それまでのベスト");
    best.fore = bestColour;
    w.controls.push_back(best);
    ControlDesign note = label(chartNote, timesFrame, {240, 1080, 9240, rowHeight});
    note.align = Align::Centre;
    w.controls.push_back(note);

    w.controls.push_back(
        inFrame(keysFrame, {120, 5160, 9720, 3780}, "キー別のミス率と、当たるまでの時間 (中央値)"));
    const std::vector<ControlDesign> keyCaps = statisticsKeys();
    w.controls.insert(w.controls.end(), keyCaps.begin(), keyCaps.end());
    w.controls.push_back(label(tintHeading, keysFrame, {240, 3360, 900, rowHeight}, "ミス率"));
    for (int i = 0; i < tintLegend.count; ++i)
        w.controls.push_back({.name = std::string(tintLegend.name),
                              .index = i,
                              .kind = ControlKind::Key,
                              .parent = std::string(keysFrame.name),
                              .rect = {1200 + i * 960, 3300, 900, 360},
                              .caption = legendCaptions[i],
                              .font = {pGothic, 9},
                              .fore = black,
                              .back = missTint(legendRates[i])});
    return w;
}

void fillStatistics(Window& w, const std::optional<Statistics>& figures) {
    const Statistics* s = figures ? &*figures : nullptr;
    fillTotals(w, s);
    fillSlips(w, s);
    fillChart(w, s);
    fillKeys(w, s);
}

void installStatisticsWindow(core::Pimlet& g, StatisticsOpening opening) {
    g.ui.addDesign(window, [opening] { return statisticsWindowDesign(opening); });
    if (opening == StatisticsOpening::Alone)
        g.ui.on(window).closed = [&g] { endProgram(g); };
    else
        g.ui.on(window).closed = [&g] { g.showMain(); };
}

void showStatistics(core::Pimlet& g) {
    fillStatistics(g.ui.window(window), g.sys.history.statistics());
    g.ui.show(window);
}

void refreshStatistics(core::Pimlet& g) {
    const Window* w = g.ui.find(window);
    if (w && w->visible()) fillStatistics(g.ui.window(window), g.sys.history.statistics());
}

void startStatisticsProgram(core::Pimlet& g) {
    installStatisticsWindow(g, StatisticsOpening::Alone);
    showStatistics(g);
}

} // namespace ui
