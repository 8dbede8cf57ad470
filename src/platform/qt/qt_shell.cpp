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
            switch (c.kind) {
            case Change::Created:
                if (model && !w) windows_[c.window] = new ShellWindow(*this, *model);
                break;
            case Change::Discarded:
                if (w) {
                    w->detach();
                    w->hide();
                    w->deleteLater();
                    windows_.erase(it);
                }
                break;
            case Change::WindowProps:
                if (model && w) w->applyWindow(*model, c.window == activate);
                break;
            case Change::ControlProps:
                if (model && w) w->applyControl(*model, c.control);
                break;
            case Change::Activated: break;
            }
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
