#include "core/judging.h"

#include "core/completion.h"
#include "core/form1.h"
#include "core/game_history.h"
#include "core/pimlet.h"
#include "model/desktop.h"
#include "model/scheduler.h"
#include "services/services.h"

namespace core {

using namespace model;

namespace {

constexpr Colour hitFlash = Colour::rgb(225, 225, 10);
constexpr Colour missFlash = Colour::rgb(255, 0, 0);
constexpr Colour black = Colour::rgb(0, 0, 0);
constexpr int lastLetter = 50;

std::string letterAt(const GameState& s, int k) {
    return k >= 0 && k <= lastLetter ? s.letters[k] : std::string();
}

// After a hit the centre cell shows the letter to type, with the two typed last to its left.
// At the first hit the leftmost cell keeps what it held.
void moveCells(Pimlet& g, int c) {
    for (int cell = c == 1 ? 2 : 1; cell <= 5; ++cell)
        g.form1(mainWindow::cell(cell)).setCaption(letterAt(g.state, c - 3 + cell));
}

void showCombo(Pimlet& g) {
    const std::int16_t combo = g.state.combo;
    if (combo <= 2) return;
    Control& label = g.form1(mainWindow::combo);
    label.setCaption(std::to_string(combo) + " Combo!");
    if (combo > 20) label.setForeColour(Colour::rgb(0, 0, 255));
    if (combo > 30) label.setForeColour(Colour::rgb(0, 255, 0));
    if (combo > 40) label.setForeColour(Colour::rgb(255, 0, 0));
}

void hit(Pimlet& g) {
    GameState& s = g.state;
    if (s.cursor < lastLetter)
        g.form1(mainWindow::frame).setCaption("残" + std::to_string(49 - s.cursor) + "文字");
    g.form1(mainWindow::centreCell).setForeColour(hitFlash);
    g.timer(mainWindow::flashTimer).setEnabled(true);
    g.events.hit();
    s.combo = bumped(s.combo);
    if (s.combo > s.maxCombo) s.maxCombo = s.combo;
    showCombo(g);
    ++s.cursor;
    if (s.cursor == lastLetter + 1)
        completeGame(g);
    else
        moveCells(g, s.cursor);
}

void miss(Pimlet& g) {
    GameState& s = g.state;
    if (s.beepOff == 0) g.sys.beeper.beep();
    g.events.missed();
    g.form1(mainWindow::centreCell).setForeColour(missFlash);
    g.timer(mainWindow::flashTimer).setEnabled(true);
    s.combo = 0;
    g.form1(mainWindow::combo).setCaption("");
    g.form1(mainWindow::combo).setForeColour(black);
    s.missCount = bumped(s.missCount);
}

} // namespace

std::string textOf(char16_t typed) {
    // A lone surrogate half is no character of its own; it stands as the replacement character.
    const char32_t c = typed >= 0xD800 && typed <= 0xDFFF ? 0xFFFD : typed;
    std::string text;
    if (c < 0x80) {
        text += static_cast<char>(c);
    } else if (c < 0x800) {
        text += static_cast<char>(0xC0 | c >> 6);
        text += static_cast<char>(0x80 | (c & 0x3F));
    } else {
        text += static_cast<char>(0xE0 | c >> 12);
        text += static_cast<char>(0x80 | (c >> 6 & 0x3F));
        text += static_cast<char>(0x80 | (c & 0x3F));
    }
    return text;
}

void judgeKey(Pimlet& g, char16_t typed, Millis pressedAt) {
    g.events.letterWithdrawn();
    // An empty entry, before the first letters are drawn, equals no typed character.
    const std::string wanted = letterAt(g.state, g.state.cursor);
    const std::string text = textOf(typed);
    const bool isHit = !wanted.empty() && text == wanted;
    logKeystroke(g, wanted, text, isHit, pressedAt);
    if (isHit)
        hit(g);
    else
        miss(g);
    g.events.letterAsked(g.form1(mainWindow::centreCell).caption());
}

} // namespace core
