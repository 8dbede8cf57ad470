/*
 * Runs a QtShell over a small model desktop and checks the traffic both ways. Going out, a test
 * changes the model inside shell.deliver and then reads the matching widget's text, geometry,
 * colours or visibility. Coming in, key events sent to the widget end up in the handlers the
 * fixture installed, which record them in keys, typed and pressed. The remaining tests pump the Qt
 * event loop to see when paints, work queued after a frame and timer ticks run in relation to each
 * other. Those loops carry a time limit, so a missing event shows up as a failed check.
 */
#include "shell/painted_controls.h"
#include "shell/qt_shell.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QKeyEvent>
#include <QLabel>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <functional>
#include <thread>

#include <gtest/gtest.h>

using namespace model;

namespace {

constexpr WindowName form1{"Form1"};
constexpr WindowName keyboardWindow{"Dialog6"};
constexpr ControlName label3{"Label3"};

class Shell : public ::testing::Test {
protected:
    // The handlers are installed before the window is first shown, and the show goes through
    // deliver so that the widgets exist when a test body starts.
    Shell() : shell(desktop, scheduler) {
        WindowDesign w;
        w.name = form1.name;
        w.frame = WindowFrame::None;
        // Model rectangles are in twips, 15 to a pixel here: 7575 / 15 = 505 and 2760 / 15 = 184.
        w.rect = {7575, 6330, 2760, 1065};
        ControlDesign label;
        label.name = label3.name;
        label.rect = {960, 240, 615, 615};
        label.back = Colour::rgb(255, 255, 255);
        w.controls = {label};
        desktop.addDesign(w);
        WindowHandlers& h = desktop.on(form1);
        h.keyDown = [this](const std::string&, const KeyDown& k) { keys.push_back(k.keyCode); };
        h.keyPress = [this](char16_t c, KeyMoment at) {
            typed += c;
            pressed.push_back(at);
        };
        shell.deliver([&] { desktop.show(form1); });
    }
    // This body runs before the members are destroyed, so events still pending are handled while
    // the desktop, scheduler and shell exist.
    ~Shell() override { QApplication::processEvents(); }

    // The label is the design's only control, hence index 0.
    QLabel* label() { return static_cast<QLabel*>(shell.widget(form1, 0)); }
    Control& model() { return desktop.window(form1).control(label3); }

    // The declaration order matters: the shell is constructed from the desktop and the scheduler,
    // so it must come after them and be destroyed before them.
    Desktop desktop;
    Scheduler scheduler;
    shell::QtShell shell;
    std::vector<int> keys;
    std::u16string typed;
    std::vector<KeyMoment> pressed;
};

// Records the order of the label's paints and of the work queued after a frame.
class PaintOrder : public QObject {
public:
    // Must be set before the filter is installed, since eventFilter writes through it without a
    // check.
    std::vector<std::string>* order = nullptr;

protected:
    bool eventFilter(QObject*, QEvent* e) override {
        if (e->type() == QEvent::Paint) order->push_back("paint");
        // False passes the event on, so the label still paints while it is watched.
        return false;
    }
};

TEST_F(Shell, WorkForAfterTheNextFrameWaitsForItsPaintOrAFewMilliseconds) {
    QApplication::processEvents(); // the first frame and what follows it
    std::vector<std::string> order;
    PaintOrder watch;
    watch.order = &order;
    label()->installEventFilter(&watch);
    shell.deliver([&] {
        model().setCaption("x");
        shell.afterNextFrame([&] { order.push_back("after"); });
    });
    EXPECT_TRUE(order.empty()) << "nothing before the event loop paints";
    QElapsedTimer waited;
    waited.start();
    while (std::ranges::count(order, "after") == 0 && waited.elapsed() < 2000)
        QApplication::processEvents(QEventLoop::WaitForMoreEvents);
    // The exact match also demands that the label painted only once before the work ran.
    ASSERT_EQ(order, (std::vector<std::string>{"paint", "after"}));

    // Nothing to paint: the work still runs, soon. (The platform may still repaint the label
    // on its own meanwhile, as wine does now and then; the work runs once either way.)
    order.clear();
    shell.afterNextFrame([&] { order.push_back("after"); });
    waited.restart();
    while (std::ranges::count(order, "after") == 0 && waited.elapsed() < 2000)
        QApplication::processEvents(QEventLoop::WaitForMoreEvents);
    EXPECT_EQ(std::ranges::count(order, "after"), 1) << "the work waited for a frame never made";
    label()->removeEventFilter(&watch);
}

TEST_F(Shell, ModelChangesReachTheWidgets) {
    QWidget* form = shell.widget(form1);
    ASSERT_NE(form, nullptr);
    EXPECT_TRUE(form->isVisible());
    // The design's twips divided by 15: 7575, 6330, 2760, 1065 give 505, 422, 184, 71.
    EXPECT_EQ(form->geometry(), QRect(505, 422, 184, 71));
    EXPECT_EQ(label()->geometry(), QRect(64, 16, 41, 41));

    shell.deliver([&] {
        model().setCaption("a");
        model().setForeColour(Colour::rgb(225, 225, 10));
        desktop.window(form1).move(0, 150);
    });
    EXPECT_EQ(label()->text(), "a");
    // A label's text colour is read from the widget itself, while its background is read from the
    // palette.
    EXPECT_EQ(static_cast<shell::LabelWidget*>(label())->ink(), QColor(225, 225, 10));
    EXPECT_EQ(label()->palette().color(QPalette::Window), QColor(255, 255, 255));
    // 150 twips / 15 = 10 pixels down.
    EXPECT_EQ(form->geometry().topLeft(), QPoint(0, 10));

    // The label is hidden while its form is still up; after the form's hide it would count as
    // invisible anyway and the check would prove nothing.
    shell.deliver([&] { model().setVisible(false); });
    EXPECT_FALSE(label()->isVisible());
    shell.deliver([&] { desktop.hide(form1); });
    EXPECT_FALSE(form->isVisible());
}

TEST_F(Shell, CaptionsShowAsPlainTextNeverAsMarkup) {
    shell.deliver([&] { model().setCaption("<b>x</b>"); });
    EXPECT_EQ(label()->textFormat(), Qt::PlainText);
    EXPECT_EQ(label()->text(), "<b>x</b>");
}

TEST_F(Shell, KeysOnTheMainWindowReachTheHandlers) {
    QWidget* form = shell.widget(form1);
    // sendEvent bypasses the window system's focus, so the activation is reported to the desktop
    // by hand.
    desktop.userActivated(form1);
    QKeyEvent f1(QEvent::KeyPress, Qt::Key_F1, Qt::NoModifier);
    QApplication::sendEvent(form, &f1);
    QKeyEvent a(QEvent::KeyPress, Qt::Key_A, Qt::NoModifier, "a");
    QApplication::sendEvent(form, &a);
    // The final true marks the event as an auto-repeat, which must reach both handlers like a
    // first press.
    QKeyEvent enter(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier, "\r", true);
    QApplication::sendEvent(form, &enter);
    // F1 arrives as key code 112 but carries no text, so it adds nothing to typed.
    EXPECT_EQ(keys, (std::vector<int>{112, 'A', 13}));
    EXPECT_EQ(typed, u"a\r");
}

TEST_F(Shell, EachCharacterCarriesTheMomentItsKeyWasPressedNotWhenItWasHandled) {
    QWidget* form = shell.widget(form1);
    desktop.userActivated(form1);
    const auto press = [&](std::uint64_t stamp) {
        QKeyEvent key(QEvent::KeyPress, Qt::Key_A, Qt::NoModifier, "a");
        key.setTimestamp(stamp);
        QApplication::sendEvent(form, &key);
    };
    // Only the differences between stamps are checked, so the starting value is arbitrary.
    press(5000);
    // The game held up for 500 ms: the three keys pressed meanwhile are handled at once.
    std::this_thread::sleep_for(std::chrono::milliseconds(500));
    const Millis handled = shell.now();
    for (const std::uint64_t stamp : {5020, 5320, 5470})
        press(stamp);
    QKeyEvent unstamped(QEvent::KeyPress, Qt::Key_B, Qt::NoModifier, "b");
    QApplication::sendEvent(form, &unstamped);

    // Stops the test here if a press was lost, because the checks below index up to pressed[4].
    ASSERT_EQ(pressed.size(), 5u);
    for (const KeyMoment& at : pressed)
        ASSERT_TRUE(at);
    EXPECT_EQ(*pressed[1] - *pressed[0], 20);
    EXPECT_EQ(*pressed[2] - *pressed[1], 300);
    EXPECT_EQ(*pressed[3] - *pressed[2], 150);
    // If the first key was pressed at T, the second counts as T + 20, while handled is at least
    // about T + 500. The limit is therefore about T + 100, which leaves some 80 ms of slack.
    EXPECT_LE(*pressed[1], handled - 400) << "pressed while the game was held up";
    EXPECT_GE(*pressed[4], handled) << "a key with no stamp was pressed when it was handled";
}

// An event that waits (for a file another program holds) keeps the windows painting and the
// window system answered, but runs nothing of the game inside it: a tick due meanwhile follows
// when the event ends.
TEST_F(Shell, AWaitingEventKeepsPaintingAndHoldsTheGamesOwnWork) {
    QApplication::processEvents();
    constexpr TimerName tick{"T"};
    int ticks = 0;
    Timer& t = scheduler.add(tick, 1, true);
    t.onTick([&] { ++ticks; });
    shell.settle();
    std::vector<std::string> order;
    PaintOrder watch;
    watch.order = &order;
    label()->installEventFilter(&watch);
    bool answered = false;
    shell.deliver([&] {
        // Ticks from before this event are dropped, so the check at its end sees only those run
        // inside it.
        ticks = 0;
        label()->update();
        // Queued on the application object, this runs only if keepWindowsAlive lets Qt process its
        // events.
        QMetaObject::invokeMethod(
            qApp, [&] { answered = true; }, Qt::QueuedConnection);
        QElapsedTimer waited;
        waited.start();
        // With a 1 ms timer, 200 ms leaves plenty of ticks due while the event is still running.
        while (waited.elapsed() < 200) {
            shell.keepWindowsAlive();
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
        // Checked inside the event, as ticks are free to run once it ends.
        EXPECT_EQ(ticks, 0);
    });
    label()->removeEventFilter(&watch);
    EXPECT_TRUE(answered);
    EXPECT_GE(std::ranges::count(order, "paint"), 1);
    QElapsedTimer after;
    after.start();
    while (ticks == 0 && after.elapsed() < 2000)
        QApplication::processEvents(QEventLoop::WaitForMoreEvents, 50);
    EXPECT_GT(ticks, 0);
}

TEST_F(Shell, TimerTicksAreDeliveredByTheEventLoop) {
    constexpr TimerName tick{"T"};
    int ticks = 0;
    Timer& t = scheduler.add(tick, 20, true);
    t.onTick([&] { ++ticks; });
    shell.settle();
    QElapsedTimer wait;
    wait.start();
    while (ticks < 3 && wait.elapsed() < 5000)
        QApplication::processEvents(QEventLoop::WaitForMoreEvents, 50);
    // More than three is fine, since one pass of the loop may deliver several ticks.
    EXPECT_GE(ticks, 3);
}

} // namespace

namespace {

// Each way the game shows a window again: a window minimised by the player comes back.
TEST_F(Shell, EveryShowOfAMinimisedWindowBringsItBack) {
    desktop.addDesign({.name = std::string(keyboardWindow.name),
                       .caption = "キーボード",
                       .rect = {0, 0, 3000, 2000}});
    struct Case {
        const char* what;
        WindowName window; // minimised before the show
        std::function<void()> show;
    };
    const Case cases[] = {
        {"shown while visible", keyboardWindow, [&] { desktop.show(keyboardWindow); }},
        {"the main window shown again", form1, [&] { desktop.show(form1); }},
    };
    // The keyboard window needs a first show, so that the first case really is a show of a window
    // already visible.
    shell.deliver([&] { desktop.show(keyboardWindow); });
    for (const Case& c : cases) {
        QWidget* w = shell.widget(c.window);
        ASSERT_NE(w, nullptr) << c.what;
        // Or-ing the flag in keeps the window's other state bits.
        w->setWindowState(w->windowState() | Qt::WindowMinimized);
        ASSERT_TRUE(w->isMinimized()) << c.what;
        shell.deliver(c.show);
        EXPECT_FALSE(w->isMinimized()) << c.what;
        EXPECT_TRUE(w->isVisible()) << c.what;
    }
    // Hidden while minimised (F5), made visible again: mapped as a normal window.
    QWidget* keyboard = shell.widget(keyboardWindow);
    keyboard->setWindowState(keyboard->windowState() | Qt::WindowMinimized);
    shell.deliver([&] { desktop.hide(keyboardWindow); });
    ASSERT_FALSE(keyboard->isVisible());
    // Goes through the window's own setVisible instead of desktop.show, a separate route that must
    // also clear the minimised state.
    shell.deliver([&] { desktop.window(keyboardWindow).setVisible(true); });
    EXPECT_TRUE(keyboard->isVisible());
    EXPECT_FALSE(keyboard->isMinimized()) << "made visible again after a hide";
}

} // namespace
