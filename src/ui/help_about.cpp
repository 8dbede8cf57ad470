/*
 * Builds the designs of two small information windows, a list of the key commands and a version
 * notice, and ties them to the desktop. The install step registers each design function under its
 * window name, and the show functions later ask for the windows by those same names, so it has to
 * run first. The texts are fixed: nothing here reads or changes the state of the game.
 */
#include "ui/help_about.h"

#include "core/pimlet.h"
#include "model/desktop.h"

namespace ui {

using namespace model;

namespace {

// Both windows open centred at every new opening.
WindowDesign infoWindow(WindowName name, std::string caption, int width, int height, int hideSlot) {
    // Left and top stay 0 because the centred placement decides the position; only width and
    // height carry meaning here.
    return {.name = std::string(name.name),
            .caption = std::move(caption),
            .placement = Placement::Centred,
            .rect = {0, 0, width, height},
            .hideSlot = hideSlot};
}

ControlDesign label(ControlName name, Rect r, std::string caption) {
    return {.name = std::string(name.name),
            .parent = std::string(windowFrame.name),
            .rect = r,
            .caption = std::move(caption)};
}

// The key lines, top to bottom. The spacing lines the colons up in the window's gothic font:
// ideographic spaces (U+3000) and ASCII spaces as they stand, and a full-width colon.
struct HelpLine {
    ControlName name;
    int top;
    int width;
    const char* caption;
};
constexpr HelpLine helpLines[] = {
    {help::startLine, 240, 2775, "開始\u3000\u3000\u3000  \u3000\u3000\uFF1AF1"},
    {help::rankingLine, 480, 2775, "ランキング\u3000 \u3000 \uFF1AF2"},
    {help::beepLine, 720, 2775, "ビープ音設定\u3000\u3000\uFF1AF3 (ON/OFF)"},
    {help::hideAllLine, 960, 2775, "最小化/復元\u3000 \u3000\uFF1AF5 "},
    {help::pictureLine, 1200, 3255,
     "画像表示\u3000\u3000\u3000\u3000\uFF1AF6 (表示/非表示)\u3000 "},
    {help::keyboardLine, 1440, 2775, "キーボード表示\u3000\uFF1AF7 "},
    {help::helpLine, 1680, 2775, "ヘルプ    \u3000\u3000\u3000\uFF1AF8 "},
    {help::aboutLine, 1920, 2775, "バージョン情報\u3000\uFF1AF9"},
    {help::quitLine, 2160, 2775, "終了\u3000\u3000\u3000\u3000\u3000\u3000\uFF1AAlt + F4"},
    {help::menuLine, 2400, 3255, "右クリック\u3000  \u3000\uFF1A統計・苦手キー練習"},
};

} // namespace

WindowDesign helpWindowDesign() {
    WindowDesign w = infoWindow(help::window, "ヘルプ", 3840, 2835, help::hideSlot);
    w.controls.push_back(frame1({120, 0, 3615, 2775}));
    for (const HelpLine& line : helpLines)
        w.controls.push_back(label(line.name, {240, line.top, line.width, 255}, line.caption));
    return w;
}

WindowDesign aboutWindowDesign() {
    WindowDesign w = infoWindow(about::window, "Pimlet", 2640, 1290, about::hideSlot);
    w.controls.push_back(frame1({120, 0, 2415, 1215}, "バージョン情報"));
    w.controls.push_back({.name = std::string(about::picture.name),
                          .kind = ControlKind::PictureBox,
                          .parent = std::string(windowFrame.name),
                          .rect = {120, 240, 855, 855},
                          .resource = "about.gif"});
    // The escape ends after FF0E, a full-width full stop, so the two zeros behind it are text.
    w.controls.push_back(label(about::version, {1200, 360, 1095, 255}, "ver 1\uFF0E00"));
    w.controls.push_back(label(about::licence, {1200, 600, 1095, 255}, "フリーウェア"));
    w.controls.push_back(label(about::author, {1200, 840, 975, 255}, "Pim 工房"));
    return w;
}

void installHelpAndAbout(core::Pimlet& g) {
    // The desktop gets the function rather than a finished design, so it can build the window
    // again after a close.
    g.ui.addDesign(help::window, helpWindowDesign, help::hideSlot);
    g.ui.addDesign(about::window, aboutWindowDesign, about::hideSlot);
    // Both handlers keep a reference to g, which therefore has to outlive them.
    g.ui.on(help::window).closed = [&g] { g.showMain(); };
    g.ui.on(about::window).closed = [&g] { g.showMain(); };
}

// No showMain follows, unlike in showKeyboard; adding one would take the keys away from the window
// just opened.
void showHelp(core::Pimlet& g) {
    g.ui.show(help::window);
}

void showAbout(core::Pimlet& g) {
    g.ui.show(about::window);
}

} // namespace ui
