#pragma once

#include "model/desktop.h"
#include "model/scheduler.h"
#include "services/hand_over.h"
#include "shell/key_clock.h"

#include <QElapsedTimer>
#include <QEvent>
#include <QObject>
#include <QPointer>
#include <QTimer>

#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

class QMenu;
class QWidget;

namespace shell {

class ShellWindow;

// The windows of one round of changes that the shell raises itself, in order: `raised` holds
// them in the order the game raised them (a window may come more than once), `mapped` the
// windows the round maps, in the order mapped. A window manager puts a window it maps in front
// (or just behind the window that has the keys). Some also take the raise of a window other
// than the one they last put in front for a request to activate it, while they ignore the
// game's request to activate the window that has the keys already. So when that window is the
// one to be active and ends in front, the windows the round maps first, in the order the game
// raised them, are left where the mapping puts them, and only the others are raised.
std::vector<std::string> raisesNeeded(const std::vector<std::string>& raised,
                                      const std::vector<std::string>& mapped,
                                      const std::string& activate, bool activeHasKeys);

// Mirrors the model's windows into real widgets and feeds key, mouse, close, activation and
// timer events back into it. After every event it applies only what changed.
class QtShell final : public QObject {
    Q_OBJECT
public:
    QtShell(model::Desktop& desktop, model::Scheduler& scheduler);
    ~QtShell() override;

    // The monotonic clock the scheduler runs on, in ms since the shell started.
    model::Millis now() const { return clock_.elapsed(); }
    // When the key of an input event stamped so by the window system (0 for none) was pressed,
    // on that clock: before now by as long as the event waited for the game.
    model::Millis pressedAt(std::uint64_t stamp) { return keyClock_.pressedAt(stamp, now()); }

    // Runs f as one event of the game: ticks that are already due go first, then f, then the
    // changes reach the widgets and the timer is set to the next due tick.
    template <class F> void deliver(F&& f) {
        catchUp();
        ++delivering_;
        f();
        --delivering_;
        settle();
    }
    // Applies what changed and re-arms the timer; for changes made outside an event.
    void settle();
    // The next window the game makes active takes the keys for this launch, which a later
    // start of the game handed over: with its time, so that the window manager lets it.
    void activateFor(const services::Launch& launch) { launch_ = launch; }
    // A window of the shell has the keys now: after a launch, every window of the game comes
    // in front of the other programs' windows with it.
    void activated(std::string_view window);

    // Runs f once, just after the first frame of the first window shown has gone to the window
    // system: what the player needs not see first (the window icon) waits for it, as does the
    // shell's own fitting of the hidden captions.
    void afterFirstFrame(std::function<void()> f);
    // Runs f once the frame that shows the changes of the current event has gone to the window
    // system (at once after the event where nothing changes on the screen): work that the
    // player need not see before that frame (waking the sound thread for a miss).
    void afterNextFrame(std::function<void()> f);
    // A window of the shell is being painted.
    void painting();
    // Called again and again while an event of the game waits (for a file that another program
    // holds): the windows go on painting and answering the window system, and nothing of the
    // game runs meanwhile, neither keys, clicks nor close boxes, which wait for the event's
    // end, nor ticks, a later start's hand-over or the work after a frame.
    void keepWindowsAlive();

    QWidget* widget(std::string_view window) const;
    QWidget* widget(std::string_view window, int controlNumber) const;
    // The real window of the design marked as the main window, once it is made.
    QWidget* mainWindow() const { return widget(main_); }
    model::Desktop& desktop() { return desktop_; }
    // The pop-up menu on the screen, if any.
    QMenu* menu() const;

private:
    void catchUp();
    void onTimer();
    void apply();
    void rearm();
    void showMenu(const model::PopupMenu& m);
    // Whether a window with a title bar other than the main window is on the screen.
    bool titledWindowShown() const;
    // Whether the window that has the keys is hidden or discarded by these changes.
    bool keysHolderGoes(const std::vector<model::Change>& changes) const;

    model::Desktop& desktop_;
    model::Scheduler& scheduler_;
    QElapsedTimer clock_;
    KeyClock keyClock_;
    QTimer timer_;
    model::Millis armedFor_ = -1; // the due time the timer is set to
    std::map<std::string, QPointer<ShellWindow>, std::less<>> windows_;
    bool applying_ = false;
    QPointer<QMenu> menu_;
    void askAfterFrame();
    bool event(QEvent* e) override;
    static constexpr QEvent::Type afterFrameEvent = static_cast<QEvent::Type>(QEvent::User + 22);
    // Timer ticks wait for the first frame: on a slow start a tick due before it (the marquee's)
    // is work the first frame does not need. They run, in due order, once it is out.
    void holdTicksUntilFirstFrame();
    void releaseTicks();

    std::function<void()> afterFirstFrame_;
    bool painted_ = false;
    bool stacking_ = true;
    std::string main_;
    std::optional<services::Launch> launch_;
    std::string frontFor_; // the window made active for a launch, until it has the keys
    model::Millis frontAskedAt_ = 0;
    bool holdTicks_ = false;
    std::vector<std::function<void()>> afterNextFrame_;
    bool afterFrameAsked_ = false;
    int delivering_ = 0;
    int waiting_ = 0; // inside keepWindowsAlive()
};

} // namespace shell
