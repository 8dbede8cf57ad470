/*
 * Keeps the running time in the shared game state, as minutes, seconds and tenths beside one count
 * of all tenths, and shows it in the label. resetStopwatch zeroes them and leaves the timer off,
 * while startStopwatch only turns the timer on, so a new game needs the reset first.
 */
#include "core/stopwatch.h"

#include "core/form1.h"
#include "core/pimlet.h"
#include "model/desktop.h"
#include "model/scheduler.h"

namespace core {

namespace {
std::string twoDigits(std::int16_t v) {
    std::string digits = std::to_string(v);
    if (v < 10) digits.insert(digits.begin(), '0');
    return digits;
}
} // namespace

std::string timeTextOf(std::int16_t minutes, std::int16_t seconds, std::int16_t tenths) {
    return twoDigits(minutes) + ":" + twoDigits(seconds) + ":0" + std::to_string(tenths);
}

void resetStopwatch(Pimlet& g) {
    GameState& s = g.state;
    s.minutes = s.seconds = s.tenths = s.elapsedTenths = 0;
    g.form1(mainWindow::stopwatch).setVisible(true);
    g.form1(mainWindow::stopwatch).setCaption("00:00:00");
    g.timer(mainWindow::stopwatchTimer).setEnabled(false);
}

void startStopwatch(Pimlet& g) {
    g.timer(mainWindow::stopwatchTimer).setEnabled(true);
}

void stopStopwatch(Pimlet& g) {
    g.timer(mainWindow::stopwatchTimer).setEnabled(false);
}

void stopwatchTick(Pimlet& g) {
    GameState& s = g.state;
    // The 16-bit count ends here; the time stays at its last value instead of wrapping.
    if (s.elapsedTenths == INT16_MAX) return;
    ++s.elapsedTenths;
    // A full field carries into the next: 00:59 and 9 tenths become 01:00:00. Minutes carry
    // nowhere, as the cap above is reached at 54.
    if (++s.tenths == 10) {
        s.tenths = 0;
        if (++s.seconds == 60) {
            s.seconds = 0;
            ++s.minutes;
        }
    }
    s.timeText = timeTextOf(s.minutes, s.seconds, s.tenths);
    g.form1(mainWindow::stopwatch).setCaption(s.timeText);
}

} // namespace core
