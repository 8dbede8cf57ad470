#include "core/countdown.h"

#include "core/form1.h"
#include "core/game_history.h"
#include "core/pimlet.h"
#include "core/practice.h"
#include "core/stopwatch.h"
#include "model/desktop.h"
#include "model/scheduler.h"
#include "services/services.h"

#include <algorithm>

namespace core {

using namespace model;

namespace {

constexpr int lettersPerGame = 51;

void setCells(Pimlet& g, Colour fore) {
    for (ControlName cell : mainWindow::cells)
        g.form1(cell).setForeColour(fore);
}

void setCellCaptions(Pimlet& g, const std::string& caption) {
    for (ControlName cell : mainWindow::cells)
        g.form1(cell).setCaption(caption);
}

} // namespace

Colour countdownColour(std::int16_t countdown) {
    switch (countdown) {
    case 3: return Colour::rgb(0, 0, 255);
    case 2: return Colour::rgb(128, 128, 255);
    case 1: return Colour::rgb(192, 192, 255);
    default: return Colour::rgb(0, 0, 0);
    }
}

void startGame(Pimlet& g) {
    GameState& s = g.state;
    g.practice.reset();
    g.practiceAwaitsFigures = false;
    g.practiceHeldMs = 0;
    g.events.letterWithdrawn();
    g.form1(mainWindow::frame).setCaption("");
    g.timer(mainWindow::marqueeTimer).setEnabled(false);
    s.marqueeFrame = 0;
    // The combo label keeps its colour: a game may begin with the colour the last one reached.
    g.form1(mainWindow::combo).setCaption("");
    setCells(g, sys::ButtonText);
    setCellCaptions(g, "");
    s.combo = s.maxCombo = s.missCount = 0;
    resetStopwatch(g);
    s.countdown = 3;
    // F1 while a practice's letters waited for its figures: the countdown's own pace again.
    if (model::Timer& t = g.timer(mainWindow::countdownTimer);
        t.interval() != mainWindow::countdownTickMs)
        t.setInterval(mainWindow::countdownTickMs);
    g.timer(mainWindow::countdownTimer).setEnabled(true);
    // A game's start gets the sound ready too, should it not be yet: four seconds before the
    // first letter.
    g.sys.beeper.prepare();
    g.events.started();
    dropGameLog(g);
}

void countdownTick(Pimlet& g) {
    GameState& s = g.state;
    // The strip goes on showing 1, painting and answering, while a practice's figures come.
    if (s.countdown == 0 && holdForPracticeFigures(g)) return;
    setCells(g, countdownColour(s.countdown));
    // The caption counts the letters after the one in the centre cell: 50 of the 51.
    if (s.countdown == 0) g.form1(mainWindow::frame).setCaption("残50文字");
    if (s.countdown != 0) {
        setCellCaptions(g, std::to_string(s.countdown));
    } else {
        g.form1(mainWindow::cell(1)).setCaption("");
        g.form1(mainWindow::cell(2)).setCaption("");
    }
    if (s.countdown == 0) {
        startStopwatch(g);
        g.timer(mainWindow::countdownTimer).setEnabled(false);
        takePracticeFigures(g);
        drawLetters(g);
        g.timer(mainWindow::flashTimer).setEnabled(false);
        g.form1(mainWindow::cell(3)).setCaption(s.letters[0]);
        g.form1(mainWindow::cell(4)).setCaption(s.letters[1]);
        g.form1(mainWindow::cell(5)).setCaption(s.letters[2]);
        // A key lit by a hit during the countdown stays lit beside this one.
        g.events.letterAsked(s.letters[0]);
        beginGameLog(g);
    }
    --s.countdown;
    s.beepOff = 0;
}

void drawLetters(Pimlet& g) {
    GameState& s = g.state;
    for (int i = 0; i < lettersPerGame; ++i) {
        s.cursor = 0;
        // Re-seeding mixes the clock in without restarting the sequence, so draws within one
        // tick of the clock still differ.
        g.sys.random.reseedFromClock();
        const float r = g.sys.random.next();
        const int n = g.practice ? drawnLetter(r, *g.practice)
                                 : std::clamp(static_cast<int>(r * 26.0f) + 1, 1, 26);
        s.letters[i] = std::string(1, static_cast<char>('a' + n - 1));
    }
}

int drawnLetter(float r, const LetterShares& shares) {
    // Each letter takes its share of [0, 1) in alphabetical order.
    double upTo = 0;
    for (int n = 1; n < 26; ++n) {
        upTo += shares[static_cast<std::size_t>(n - 1)];
        if (r < upTo) return n;
    }
    return 26;
}

void endFlash(Pimlet& g) {
    g.form1(mainWindow::centreCell).setForeColour(Colour::rgb(0, 0, 0));
    g.timer(mainWindow::flashTimer).setEnabled(false);
}

} // namespace core
