#pragma once

#include "platform/desktop.h"
#include "platform/scheduler.h"

#include <QElapsedTimer>
#include <QObject>
#include <QPointer>
#include <QTimer>

#include <map>
#include <string>

class QMenu;
class QWidget;

namespace platform::qt {

class ShellWindow;

// Mirrors the model's windows into real widgets and feeds key, mouse, close, activation and
// timer events back into it. After every event it applies only what changed.
class QtShell final : public QObject {
    Q_OBJECT
public:
    QtShell(Desktop& desktop, Scheduler& scheduler);
    ~QtShell() override;

    // The monotonic clock the scheduler runs on, in ms since the shell started.
    Millis now() const { return clock_.elapsed(); }

    // Runs f as one event of the game: ticks that are already due go first, then f, then the
    // changes reach the widgets and the timer is set to the next due tick.
    template <class F> void deliver(F&& f) {
        catchUp();
        f();
        settle();
    }
    // Applies what changed and re-arms the timer; for changes made outside an event.
    void settle();

    QWidget* widget(const std::string& window) const;
    QWidget* widget(const std::string& window, int controlNumber) const;
    Desktop& desktop() { return desktop_; }
    // The pop-up menu on the screen, if any.
    QMenu* menu() const;

private:
    void catchUp();
    void onTimer();
    void apply();
    void rearm();
    void showMenu(const PopupMenu& m);

    Desktop& desktop_;
    Scheduler& scheduler_;
    QElapsedTimer clock_;
    QTimer timer_;
    Millis armedFor_ = -1; // the due time the timer is set to
    std::map<std::string, QPointer<ShellWindow>> windows_;
    bool applying_ = false;
    QPointer<QMenu> menu_;
};

} // namespace platform::qt
