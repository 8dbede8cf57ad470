#include "core/completion.h"

#include "core/game_history.h"
#include "core/stopwatch.h"
#include "ranking/placement.h"
#include "ui/picture_window.h"

#include <charconv>

namespace core {

using namespace platform;

WindowDesign resultsWindowDesign() {
    WindowDesign w{.name = "Dialog", .caption = "成績", .rect = {8025, 4635, 3360, 1800}};
    ControlDesign frame = frame1({120, 0, 3135, 1695});
    frame.fore = Colour::rgb(0, 0, 0);
    w.controls.push_back(frame);

    auto label = [](std::string name, Rect r, std::string caption, bool border) {
        return ControlDesign{.name = std::move(name),
                             .parent = "Frame1",
                             .rect = r,
                             .caption = std::move(caption),
                             .border = border};
    };
    w.controls.push_back(label("Label1", {120, 240, 975, 255}, "タイム", false));
    w.controls.push_back(label("Label3", {1200, 240, 1695, 255}, "Label3", true));
    w.controls.push_back(label("Label2", {120, 600, 735, 255}, "ミス", false));
    w.controls.push_back(label("Label4", {1200, 600, 1695, 255}, "Label4", true));
    w.controls.push_back(label("Label5", {120, 960, 975, 255}, "MAXコンボ", false));
    w.controls.push_back(label("Label6", {1200, 960, 1695, 255}, "Label6", true));
    w.controls.push_back(label("Label7", {120, 1320, 975, 255}, "タイプ速度", false));
    w.controls.push_back(label("Label8", {1200, 1320, 1695, 255}, "Label8", true));
    return w;
}

void installResultsWindow(Pimlet& g) {
    g.ui.addDesign(resultsWindowDesign());
    // The close box is the only way out of the results: it gives the main window back.
    g.ui.on("Dialog").closed = [&g] {
        g.form1().setEnabled(true);
        g.showMain();
    };
}

std::string generalText(double value) {
    char text[32];
    const auto end = std::to_chars(text, text + sizeof text, value, std::chars_format::general, 15);
    return std::string(text, end.ptr);
}

std::string speedTextOf(std::int16_t elapsedTenths) {
    if (elapsedTenths == 0) return "-";
    const double speed = 50.0 / (static_cast<double>(elapsedTenths) / 10.0);
    return generalText(speed).substr(0, 5);
}

void completeGame(Pimlet& g) {
    const GameState& s = g.state;
    ui::pictureOnFinish(g);
    g.form1().setEnabled(false);
    g.ui.show("Dialog");
    Window& results = g.ui.window("Dialog");
    // A practice game says so: it is not placed and asks for no name.
    results.setCaption(g.practice ? "成績 (練習)" : "成績");
    results.control("Frame1").setCaption(g.practice ? "練習" : "");
    results.control("Label4").setCaption(std::to_string(s.missCount) + " 回");
    results.control("Label6").setCaption(std::to_string(s.maxCombo) + " COMBO");
    results.control("Label8").setCaption("秒間 " + speedTextOf(s.elapsedTenths) + " 文字");
    stopStopwatch(g);
    results.control("Label3").setCaption(s.timeText);
    // The ranking places the result here; a practice game leaves the ranking file alone.
    if (g.practice)
        g.state.cursor = 0;
    else
        ranking::placeResult(g);
    keepCompletedGame(g);
}

} // namespace core
