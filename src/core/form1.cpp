#include "core/form1.h"

#include "core/countdown.h"
#include "core/judging.h"
#include "core/pimlet.h"
#include "core/stopwatch.h"
#include "model/desktop.h"
#include "model/scheduler.h"

#include <algorithm>

namespace core {

using namespace model;
using namespace mainWindow;

WindowDesign form1Design() {
    // The inside of the window measures 6.909085 units across and 1 down; mouse positions on
    // its bare surface come in those units.
    WindowDesign w{.name = std::string(window.name),
                   .caption = "Form1",
                   .frame = WindowFrame::None,
                   .rect = {7575, 6330, 2760, 1065},
                   .scaleWidth = 6.909085,
                   .scaleHeight = 1,
                   .rawKeys = true,
                   .main = true,
                   .hideSlot = hideSlot};
    ControlDesign strip = frame1({120, 0, 2535, 975});
    strip.font = {gothic, 9.75};
    strip.fore = sys::ButtonShadow;
    w.controls.push_back(strip);

    // The five cells grow towards the centre and stand on one bottom line.
    auto letterCell = [](int n, Rect r, Font f, Colour back, std::string caption) {
        return ControlDesign{.name = std::string(cell(n).name),
                             .parent = std::string(frame.name),
                             .rect = r,
                             .caption = std::move(caption),
                             .font = std::move(f),
                             .back = back,
                             .border = true,
                             .align = Align::Centre};
    };
    const Font big{gothic, 14.25};
    w.controls.push_back(letterCell(1, {120, 600, 255, 255}, {}, sys::Window, "1"));
    w.controls.push_back(letterCell(2, {480, 480, 375, 375}, big, sys::ButtonHighlight, "2"));
    w.controls.push_back(
        letterCell(3, {960, 240, 615, 615}, {gothic, 24, true}, Colour::rgb(255, 255, 255), "3"));
    w.controls.push_back(letterCell(4, {1680, 480, 375, 375}, big, sys::ButtonHighlight, "4"));
    w.controls.push_back(letterCell(5, {2160, 600, 255, 255}, {}, sys::Window, "5"));

    w.controls.push_back({.name = std::string(stopwatch.name),
                          .parent = std::string(frame.name),
                          .rect = {1800, 240, 615, 135},
                          .caption = "00:00:00",
                          .font = {pGothic, 8.25},
                          .align = Align::Centre,
                          .visible = false,
                          .shrinkToFit = true});
    w.controls.push_back({.name = std::string(combo.name),
                          .parent = std::string(frame.name),
                          .rect = {120, 240, 855, 135},
                          .font = {pGothic, 8.25},
                          .shrinkToFit = true});
    return w;
}

namespace {

// One row per timer, with the interval in milliseconds. The handler is a plain function pointer,
// which lets the table be constexpr; a null one gives a timer that runs without a handler.
struct TimerDesign {
    TimerName name;
    int interval;
    bool enabled; // at design; the load handler turns some off before the first tick
    void (*tick)(Pimlet&);
};

// The main window's timers and the handler of the game's own; the others tick for the windows
// beside the game, which take them when the program is put together.
constexpr TimerDesign timerDesigns[] = {
    {flashTimer, 200, true, endFlash},
    {stopwatchTimer, 100, true, stopwatchTick},
    {countdownTimer, countdownTickMs, true, countdownTick},
    {marqueeTimer, 400, true, nullptr},
    {nameCommitTimer, 2000, false, nullptr},
    {rankPopupTimer, 3000, true, nullptr},
    {blinkTimer, 250, false, nullptr},
};

} // namespace

void loadForm1(Pimlet& g) {
    Window& form = g.form1();
    for (ControlName cell : cells)
        form.control(cell).setCaption("");
    // Left running, countdownTimer would find countdown at 0 on its first tick, draw letters and
    // begin a game nobody asked for. The marquee and rank pop-up timers are not stopped here and
    // keep their enabled state from the table.
    for (TimerName timer : {flashTimer, stopwatchTimer, countdownTimer})
        g.timer(timer).setEnabled(false);
    g.state.blinkDark = 0;
    g.state.pictureStep = 0;
}

void installForm1(Pimlet& g) {
    g.ui.addDesign(form1Design());
    for (const TimerDesign& t : timerDesigns) {
        Timer& timer = g.timers.add(t.name, t.interval, t.enabled);
        if (t.tick) timer.onTick([&g, tick = t.tick] { tick(g); });
    }

    // The keys typed are the game's; the function keys, the mouse and the close request go to
    // the windows' commands, wired where the program is put together.
    WindowHandlers& on = g.ui.on(window);
    on.load = [&g] { loadForm1(g); };
    // A key is never pressed after the game handles it; one with no stamp was pressed now.
    on.keyPress = [&g](char16_t typed, KeyMoment pressedAt) {
        judgeKey(g, typed, std::min(pressedAt.value_or(g.timers.now()), g.timers.now()));
    };
}

} // namespace core
