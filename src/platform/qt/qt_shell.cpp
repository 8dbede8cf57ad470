#include "platform/qt/qt_shell.h"

#include "platform/qt/shell_window.h"

#include <QGuiApplication>

#include <algorithm>

namespace platform::qt {

QtShell::QtShell(Desktop& desktop, Scheduler& scheduler)
    : desktop_(desktop), scheduler_(scheduler) {
    clock_.start();
    timer_.setSingleShot(true);
    timer_.setTimerType(Qt::PreciseTimer);
    connect(&timer_, &QTimer::timeout, this, &QtShell::onTimer);
}

QtShell::~QtShell() {
    for (auto& [name, w] : windows_)
        delete w.data();
}

void QtShell::catchUp() {
    if (!applying_) scheduler_.runUntil(now());
}

void QtShell::settle() {
    if (applying_) return; // the running apply picks these changes up
    apply();
    rearm();
}

void QtShell::onTimer() {
    scheduler_.runUntil(now());
    settle();
}

void QtShell::rearm() {
    const std::optional<Millis> due = scheduler_.nextDue();
    if (!due) {
        timer_.stop();
        return;
    }
    // Most events (a key that changes no timer) leave the next tick where it was.
    if (timer_.isActive() && armedFor_ == *due) return;
    armedFor_ = *due;
    timer_.start(static_cast<int>(std::clamp<Millis>(*due - now(), 0, INT32_MAX)));
}

void QtShell::apply() {
    applying_ = true;
    for (std::vector<Change> changes = desktop_.takeChanges(); !changes.empty();
         changes = desktop_.takeChanges()) {
        std::string activate;
        for (const Change& c : changes)
            if (c.kind == Change::Activated) activate = c.window;

        for (const Change& c : changes) {
            const Window* model = desktop_.find(c.window);
            auto it = windows_.find(c.window);
            ShellWindow* w = it == windows_.end() ? nullptr : it->second.data();
            if (c.kind == Change::Discarded) {
                if (w) {
                    w->detach();
                    w->hide();
                    w->deleteLater();
                    windows_.erase(it);
                }
                continue;
            }
            if (!model) continue;
            if (!w) {
                // A window gets its widgets when it is first shown: one that is only touched
                // (for its colours, its visibility test or a timer) costs nothing on screen.
                if (model->visible())
                    windows_[c.window] = new ShellWindow(*this, *model, c.window == activate);
                continue;
            }
            if (c.kind == Change::WindowProps) w->applyWindow(*model, c.window == activate);
            if (c.kind == Change::ControlProps) w->applyControl(*model, c.control);
        }
        if (auto it = windows_.find(activate); it != windows_.end() && it->second->isVisible()) {
            // The offscreen platform used by the tests has no stacking order.
            if (QGuiApplication::platformName() != QLatin1String("offscreen")) it->second->raise();
            it->second->activate();
        }
    }
    applying_ = false;
}

QWidget* QtShell::widget(const std::string& window) const {
    auto it = windows_.find(window);
    return it == windows_.end() ? nullptr : it->second.data();
}

QWidget* QtShell::widget(const std::string& window, int controlNumber) const {
    auto it = windows_.find(window);
    return it == windows_.end() ? nullptr : it->second->child(controlNumber);
}

} // namespace platform::qt
