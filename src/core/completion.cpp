#include "core/completion.h"

#include "core/game_history.h"
#include "core/pimlet.h"
#include "core/stopwatch.h"
#include "model/desktop.h"

#include <charconv>

namespace core {

using namespace model;

WindowDesign resultsWindowDesign() {
    using namespace resultsWindow;
    WindowDesign w{
        .name = std::string(window.name), .caption = "成績", .rect = {8025, 4635, 3360, 1800}};
    ControlDesign strip = frame1({120, 0, 3135, 1695});
    strip.fore = Colour::rgb(0, 0, 0);
    w.controls.push_back(strip);

    // The design captions each value label with its own name until a game fills it.
    auto label = [](ControlName name, Rect r, std::string caption, bool border) {
        return ControlDesign{.name = std::string(name.name),
                             .parent = std::string(frame.name),
                             .rect = r,
                             .caption = std::move(caption),
                             .border = border};
    };
    auto value = [&label](ControlName name, Rect r) {
        return label(name, r, std::string(name.name), true);
    };
    // Four rows, 360 apart and 255 high: the last ends at 1320 + 255 = 1575, inside the frame's
    // height of 1695.
    w.controls.push_back(label(timeHeading, {120, 240, 975, 255}, "タイム", false));
    w.controls.push_back(value(time, {1200, 240, 1695, 255}));
    w.controls.push_back(label(missesHeading, {120, 600, 735, 255}, "ミス", false));
    w.controls.push_back(value(misses, {1200, 600, 1695, 255}));
    w.controls.push_back(label(maxComboHeading, {120, 960, 975, 255}, "MAXコンボ", false));
    w.controls.push_back(value(maxCombo, {1200, 960, 1695, 255}));
    w.controls.push_back(label(speedHeading, {120, 1320, 975, 255}, "タイプ速度", false));
    w.controls.push_back(value(speed, {1200, 1320, 1695, 255}));
    return w;
}

void installResultsWindow(Pimlet& g) {
    g.ui.addDesign(resultsWindow::window, resultsWindowDesign);
    // The close box is the only way out of the results: it gives the main window back.
    g.ui.on(resultsWindow::window).closed = [&g] { unlockMainWindow(g); };
}

void unlockMainWindow(Pimlet& g) {
    g.form1().setEnabled(true);
    g.showMain();
}

std::string generalText(double value) {
    // Fifteen digits with sign, point and an exponent such as e-308 take at most 22 characters, so
    // the conversion cannot run out of room.
    char text[32];
    const auto end = std::to_chars(text, text + sizeof text, value, std::chars_format::general, 15);
    return std::string(text, end.ptr);
}

std::string speedTextOf(std::int16_t elapsedTenths) {
    if (elapsedTenths == 0) return "-";
    // 123 tenths are 12.3 s, and 50 / 12.3 = 4.06504... is cut, not rounded, to "4.065". Even
    // 32767 tenths give 0.01525..., with no exponent for the cut to lose.
    const double speed = 50.0 / (static_cast<double>(elapsedTenths) / 10.0);
    return generalText(speed).substr(0, 5);
}

void completeGame(Pimlet& g) {
    const GameState& s = g.state;
    g.events.completing();
    g.form1().setEnabled(false);
    g.ui.show(resultsWindow::window);
    Window& results = g.ui.window(resultsWindow::window);
    // A practice game says so: it is not placed and asks for no name.
    results.setCaption(g.practice ? "成績 (練習)" : "成績");
    results.control(resultsWindow::frame).setCaption(g.practice ? "練習" : "");
    results.control(resultsWindow::misses).setCaption(std::to_string(s.missCount) + " 回");
    results.control(resultsWindow::maxCombo).setCaption(std::to_string(s.maxCombo) + " COMBO");
    results.control(resultsWindow::speed)
        .setCaption("秒間 " + speedTextOf(s.elapsedTenths) + " 文字");
    stopStopwatch(g);
    results.control(resultsWindow::time).setCaption(s.timeText);
    // The next pass of the letters begins at the first one, whatever becomes of the result.
    g.state.cursor = 0;
    // The ranking places the result; a practice game leaves the ranking file alone.
    if (!g.practice) g.events.resultReady();
    keepCompletedGame(g);
}

} // namespace core
