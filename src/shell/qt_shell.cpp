#include "shell/qt_shell.h"

#include "shell/shell_window.h"
#include "shell/window_hints.h"

#include <QApplication>
#include <QMenu>

#include <algorithm>
#include <utility>

namespace shell {

std::vector<std::string> raisesNeeded(const std::vector<std::string>& raised,
                                      const std::vector<std::string>& mapped,
                                      const std::string& activate, bool activeHasKeys) {
    // Each window where its last raise puts it, the front one last.
    std::vector<std::string> order;
    for (const std::string& name : raised) {
        std::erase(order, name);
        order.push_back(name);
    }
    if (!activeHasKeys || order.empty() || order.back() != activate) return raised;
    std::vector<std::string> mappedRaised;
    for (const std::string& name : mapped)
        if (std::ranges::find(order, name) != order.end()) mappedRaised.push_back(name);
    std::size_t placed = 0;
    while (placed < mappedRaised.size() && order[placed] == mappedRaised[placed] &&
           order[placed] != activate)
        ++placed;
    return {order.begin() + static_cast<std::ptrdiff_t>(placed), order.end()};
}

QtShell::QtShell(model::Desktop& desktop, model::Scheduler& scheduler)
    : desktop_(desktop), scheduler_(scheduler) {
    clock_.start();
    // The offscreen platform used by the tests has no stacking order.
    stacking_ = QGuiApplication::platformName() != QLatin1String("offscreen");
    timer_.setSingleShot(true);
    timer_.setTimerType(Qt::PreciseTimer);
    connect(&timer_, &QTimer::timeout, this, &QtShell::onTimer);
}

QtShell::~QtShell() {
    for (auto& [name, w] : windows_)
        delete w.data();
}

void QtShell::catchUp() {
    // While an event waits (keepWindowsAlive), what the window system sends meanwhile (a move,
    // an activation) reaches the model, but the game's ticks wait for that event's end.
    if (!applying_ && waiting_ == 0) scheduler_.runUntil(now());
}

void QtShell::settle() {
    if (applying_) return; // the running apply picks these changes up
    apply();
    rearm();
    askAfterFrame();
}

void QtShell::onTimer() {
    // The event that waits re-arms the timer when it ends.
    if (waiting_ > 0) return;
    scheduler_.runUntil(now());
    settle();
}

void QtShell::holdTicksUntilFirstFrame() {
    holdTicks_ = true;
    // A window that is never drawn (a desktop that maps nothing) holds no tick for long.
    QTimer::singleShot(1000, this, [this] { releaseTicks(); });
}

void QtShell::releaseTicks() {
    if (!std::exchange(holdTicks_, false)) return;
    onTimer();
}

void QtShell::rearm() {
    if (holdTicks_) {
        timer_.stop();
        return;
    }
    const std::optional<model::Millis> due = scheduler_.nextDue();
    if (!due) {
        timer_.stop();
        return;
    }
    // Most events (a key that changes no timer) leave the next tick where it was.
    if (timer_.isActive() && armedFor_ == *due) return;
    armedFor_ = *due;
    timer_.start(static_cast<int>(std::clamp<model::Millis>(*due - now(), 0, INT32_MAX)));
}

void QtShell::apply() {
    applying_ = true;
    for (std::vector<model::Change> changes = desktop_.takeChanges(); !changes.empty();
         changes = desktop_.takeChanges()) {
        std::string activate;
        std::vector<std::string> raised; // in the order the game showed them
        for (const model::Change& c : changes) {
            if (c.kind == model::Change::Activated) activate = c.window;
            if (c.kind == model::Change::Raised && (raised.empty() || raised.back() != c.window))
                raised.push_back(c.window);
        }

        // The window with the keys goes in this round and one already shown takes them over:
        // the keys go first. A window manager that sees the window with the keys go hands them
        // to a window of its choosing, and xfwm4 may then leave them with none, to its mind
        // with the window the game asked for.
        bool handedFirst = false;
        if (auto it = activate.empty() ? windows_.end() : windows_.find(activate);
            !launch_ && it != windows_.end() && it->second->isVisible() &&
            !it->second->isActiveWindow())
            if (const model::Window* next = desktop_.windowNamed(activate); next && next->visible())
                if (keysHolderGoes(changes)) {
                    it->second->activate();
                    handedFirst = true;
                }

        const bool stacking = stacking_;
        std::vector<std::string> mapped; // in the order the shell maps them
        for (const model::Change& c : changes) {
            const model::Window* model = desktop_.windowNamed(c.window);
            auto it = windows_.find(c.window);
            ShellWindow* w = it == windows_.end() ? nullptr : it->second.data();
            if (c.kind == model::Change::Discarded) {
                if (w) {
                    w->detach();
                    w->hide();
                    w->deleteLater();
                    windows_.erase(it);
                }
                continue;
            }
            if (c.kind == model::Change::MenuOpened) {
                if (desktop_.menu() && desktop_.menu()->window == c.window)
                    showMenu(*desktop_.menu());
                continue;
            }
            if (!model) continue;
            if (!w) {
                // A window gets its widgets when it is first shown: one that is only touched
                // (for its colours, its visibility test or a timer) costs nothing on screen.
                if (model->visible()) {
                    windows_[c.window] = new ShellWindow(*this, *model, c.window == activate);
                    if (model->design().main) main_ = c.window;
                    if (!painted_ && !holdTicks_) holdTicksUntilFirstFrame();
                    mapped.push_back(c.window);
                }
                continue;
            }
            if (c.kind == model::Change::WindowProps) {
                const bool mapping = model->visible() && !w->isVisible();
                // Without a window manager a window shown again keeps its old place in the
                // stack: it is raised before it is mapped, while no window manager manages it
                // and so takes the raise for nothing else.
                if (mapping && stacking && std::ranges::find(raised, c.window) != raised.end())
                    w->raise();
                w->applyWindow(*model, c.window == activate);
                if (mapping) mapped.push_back(c.window);
            }
            if (c.kind == model::Change::ControlProps) w->applyControl(*model, c.control);
        }
        // A window shown again that the player or the desktop minimised comes back first.
        bool restored = false;
        for (const std::string& name : raised)
            if (auto it = windows_.find(name); it != windows_.end() && it->second->isVisible())
                restored = unminimise(it->second) || restored;
        if (!stacking) raised.clear();
        const QWidget* next = widget(activate);
        const bool nextHasKeys = next && next->isActiveWindow();
        // Window managers raise a window they are asked to activate: the main window that has
        // the keys already is not asked again while a window with a title bar is shown (unless
        // the desktop started the game again and waits for it to answer, or a window came back
        // from minimised, which some window managers hand the keys). The one window with a
        // title bar the round mapped is raised too, in case the window manager mapped it just
        // behind the window with the keys; a window manager that takes a raise for an
        // activation does not for the window it mapped last.
        const bool keep =
            activate == main_ && nextHasKeys && !launch_ && !restored && titledWindowShown();
        std::vector<std::string> raises = raisesNeeded(raised, mapped, activate, nextHasKeys);
        std::string mappedBehind;
        if (keep && mapped.size() == 1 && std::ranges::find(raises, mapped.front()) == raises.end())
            if (const model::Window* shown = desktop_.windowNamed(mapped.front());
                shown && shown->design().frame != model::WindowFrame::None)
                raises.push_back(mappedBehind = mapped.front());
        for (const std::string& name : raises)
            if (auto it = windows_.find(name); it != windows_.end() && it->second->isVisible()) {
                // The main window never comes before a window with a title bar: what the game
                // shows there is there to be read.
                if (name == main_ && titledWindowShown()) continue;
                if (name == mappedBehind) {
                    it->second->raiseNowAndWhenShown();
                    continue;
                }
                // While the window to be made active has the keys, another window comes in
                // front by a restack above the frontmost of the others (the window to be made
                // active follows it anyway): xfwm4 takes a plain raise of a window it did not
                // put in front itself for a request to give it the keys.
                QWidget* front = nullptr;
                const std::vector<model::WindowName> order = desktop_.stacking();
                for (auto s = order.rbegin(); s != order.rend() && !front; ++s)
                    if (auto f = windows_.find(s->name); *s != name && *s != activate &&
                                                         f != windows_.end() &&
                                                         f->second->isVisible())
                        front = f->second;
                if (!(nextHasKeys && name != activate && front && restackAbove(it->second, front)))
                    it->second->raise();
            }
        if (auto it = windows_.find(activate);
            !keep && !handedFirst && it != windows_.end() && it->second->isVisible()) {
            if (const std::optional<services::Launch> launch =
                    std::exchange(launch_, std::nullopt)) {
                if (it->second->isMinimized()) it->second->activateWhenShown();
                unminimise(it->second);
                activateForLaunch(it->second, launch->startupId, launch->activationToken);
                frontFor_ = activate;
                frontAskedAt_ = now();
                if (it->second->isActiveWindow()) activated(activate);
            } else {
                it->second->activate();
            }
        }
    }
    applying_ = false;
}

void QtShell::activated(std::string_view window) {
    // The window manager answers a launch's activation soon or never (it may refuse it): a
    // later activation, the player's click, stacks nothing.
    constexpr model::Millis answerWait = 5000;
    if (frontFor_.empty() || window != frontFor_) return;
    frontFor_.clear();
    if (now() - frontAskedAt_ > answerWait) return;
    // In the game's order, except that the windows with a title bar stay in front of the main
    // window, which the window manager put in front as it activated it: what they show is
    // there to be read.
    std::vector<QWidget*> backToFront, titled;
    for (const model::WindowName& name : desktop_.stacking()) {
        const auto it = windows_.find(name.name);
        const model::Window* model = desktop_.windowNamed(name.name);
        if (it == windows_.end() || !it->second || !it->second->isVisible() || !model) continue;
        const bool read = name.name != main_ && model->design().frame != model::WindowFrame::None;
        (read ? titled : backToFront).push_back(it->second);
    }
    backToFront.insert(backToFront.end(), titled.begin(), titled.end());
    bringForward(backToFront, widget(window));
}

bool QtShell::keysHolderGoes(const std::vector<model::Change>& changes) const {
    const QWidget* holder = QApplication::activeWindow();
    if (!holder) return false;
    return std::ranges::any_of(changes, [&](const model::Change& c) {
        const auto it = windows_.find(c.window);
        if (it == windows_.end() || it->second.data() != holder) return false;
        const model::Window* model = desktop_.windowNamed(c.window);
        return c.kind == model::Change::Discarded || !model || !model->visible();
    });
}

// Qt's own menu, so that it looks and behaves as every other menu of the desktop. The items
// carry no shortcuts of their own: the keys stay the window's.
void QtShell::showMenu(const model::PopupMenu& m) {
    // One menu at a time: hiding the last one answers for it through its aboutToHide.
    if (menu_ && menu_->isVisible()) menu_->hide();
    // The menu takes the pointer, and with it the release of a button held on the window.
    if (auto it = windows_.find(m.window); it != windows_.end() && it->second)
        it->second->pointerTaken();
    auto* menu = new QMenu(widget(m.window));
    const int serial = m.serial;
    for (int i = 0; i < static_cast<int>(m.items.size()); ++i) {
        const model::MenuItem& item = m.items[static_cast<std::size_t>(i)];
        QString text = QString::fromStdString(item.caption).replace(u'&', QStringLiteral("&&"));
        if (!item.keys.empty()) text += u'\t' + QString::fromStdString(item.keys);
        connect(menu->addAction(text), &QAction::triggered, this,
                [this, serial, i] { deliver([&] { desktop_.menuChosen(serial, i); }); });
    }
    // Qt hides a menu (Escape, a click elsewhere, an item chosen) without closing it, and
    // reports the item chosen after the hiding: the menu goes, and the model hears of its
    // closing, only once that is done.
    connect(menu, &QMenu::aboutToHide, this, [this, serial, menu] {
        menu->deleteLater();
        QMetaObject::invokeMethod(
            this, [this, serial] { deliver([&] { desktop_.menuClosed(serial); }); },
            Qt::QueuedConnection);
    });
    menu_ = menu;
    menu->popup(QPoint(m.screen.x / model::twipsPerPixel, m.screen.y / model::twipsPerPixel));
}

void QtShell::afterFirstFrame(std::function<void()> f) {
    afterFirstFrame_ = std::move(f);
}

void QtShell::painting() {
    // The paint is part of the expose or update that also flushes the frame to the window
    // system; a queued call runs once that is done.
    if (!std::exchange(painted_, true))
        QMetaObject::invokeMethod(
            this,
            [this] {
                for (const auto& [name, w] : windows_)
                    if (const model::Window* model = desktop_.windowNamed(name); w && model)
                        w->fitHiddenCaptions(*model);
                if (afterFirstFrame_) std::exchange(afterFirstFrame_, {})();
                releaseTicks();
            },
            Qt::QueuedConnection);
}

void QtShell::afterNextFrame(std::function<void()> f) {
    afterNextFrame_.push_back(std::move(f));
    // Inside an event of the game its changes are yet to be applied: settle() asks then.
    if (delivering_ == 0) askAfterFrame();
}

// The toolkit paints and flushes the changes of an event in an update request it posts at low
// priority; an event posted after it at the same priority comes after the frame is out, or at
// once where nothing changed on the screen.
void QtShell::askAfterFrame() {
    if (afterNextFrame_.empty() || std::exchange(afterFrameAsked_, true)) return;
    QCoreApplication::postEvent(this, new QEvent(afterFrameEvent), Qt::LowEventPriority);
}

void QtShell::keepWindowsAlive() {
    ++waiting_;
    timer_.stop();
    QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents |
                                    QEventLoop::ExcludeSocketNotifiers);
    --waiting_;
}

bool QtShell::event(QEvent* e) {
    if (e->type() != afterFrameEvent) return QObject::event(e);
    afterFrameAsked_ = false;
    // Asked for again as the event that waits ends.
    if (waiting_ > 0) return true;
    for (auto& f : std::exchange(afterNextFrame_, {}))
        f();
    return true;
}

bool QtShell::titledWindowShown() const {
    for (const auto& [name, w] : windows_) {
        const model::Window* model = desktop_.windowNamed(name);
        if (w && w->isVisible() && name != main_ && model &&
            model->design().frame != model::WindowFrame::None)
            return true;
    }
    return false;
}

QMenu* QtShell::menu() const {
    return menu_.data();
}

QWidget* QtShell::widget(std::string_view window) const {
    auto it = windows_.find(window);
    return it == windows_.end() ? nullptr : it->second.data();
}

QWidget* QtShell::widget(std::string_view window, int controlNumber) const {
    auto it = windows_.find(window);
    return it == windows_.end() ? nullptr : it->second->child(controlNumber);
}

} // namespace shell
