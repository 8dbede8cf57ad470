/*
 * Checks both directions between the desktop model and the Qt widgets on a small window with one
 * label. Model changes are made inside deliver, after which the tests read the widgets straight
 * away; key events go the other way, from a widget to handlers that record them in the fixture.
 * The last test lets the Qt event loop drive a scheduler timer.
 */
#include "platform/qt/qt_shell.h"

#include <QApplication>
#include <QKeyEvent>
#include <QLabel>

#include <gtest/gtest.h>

using namespace platform;

namespace {

class Shell : public ::testing::Test {
protected:
    Shell() : shell(desktop, scheduler) {
        WindowDesign w;
        w.name = "Form1";
        w.frame = WindowFrame::None;
        // Twips, 15 to the pixel: 7575 / 15 = 505, 6330 / 15 = 422, 2760 / 15 = 184 and 1065 / 15
        // = 71, the form geometry expected below.
        w.rect = {7575, 6330, 2760, 1065};
        ControlDesign label;
        label.name = "Label3";
        label.rect = {960, 240, 615, 615};
        label.back = Colour::rgb(255, 255, 255);
        w.controls = {label};
        desktop.addDesign(w);
        WindowHandlers& h = desktop.on("Form1");
        h.keyDown = [this](const std::string&, const KeyDown& k) { keys.push_back(k.keyCode); };
        h.keyPress = [this](char16_t c) { typed += c; };
        shell.deliver([&] { desktop.show("Form1"); });
    }
    ~Shell() override { QApplication::processEvents(); }

    // Number 0 is Label3, the design's only control. The cast is unchecked, so it relies on the
    // shell showing that control as a QLabel.
    QLabel* label() { return static_cast<QLabel*>(shell.widget("Form1", 0)); }
    Control& model() { return desktop.window("Form1").control("Label3"); }

    Desktop desktop;
    Scheduler scheduler;
    qt::QtShell shell;
    std::vector<int> keys;
    std::u16string typed;
};

TEST_F(Shell, ModelChangesReachTheWidgets) {
    QWidget* form = shell.widget("Form1");
    ASSERT_NE(form, nullptr);
    EXPECT_TRUE(form->isVisible());
    EXPECT_EQ(form->geometry(), QRect(505, 422, 184, 71));
    EXPECT_EQ(label()->geometry(), QRect(64, 16, 41, 41));

    shell.deliver([&] {
        model().setCaption("a");
        model().setForeColour(Colour::rgb(225, 225, 10));
        desktop.window("Form1").move(0, 150);
    });
    EXPECT_EQ(label()->text(), "a");
    EXPECT_EQ(label()->palette().color(QPalette::WindowText), QColor(225, 225, 10));
    EXPECT_EQ(label()->palette().color(QPalette::Window), QColor(255, 255, 255));
    EXPECT_EQ(form->geometry().topLeft(), QPoint(0, 10));

    shell.deliver([&] { model().setVisible(false); });
    EXPECT_FALSE(label()->isVisible());
    shell.deliver([&] { desktop.hide("Form1"); });
    EXPECT_FALSE(form->isVisible());
}

TEST_F(Shell, CaptionsShowAsPlainTextNeverAsMarkup) {
    shell.deliver([&] { model().setCaption("<b>x</b>"); });
    EXPECT_EQ(label()->textFormat(), Qt::PlainText);
    EXPECT_EQ(label()->text(), "<b>x</b>");
}

TEST_F(Shell, KeysOnTheMainWindowReachTheHandlers) {
    QWidget* form = shell.widget("Form1");
    desktop.userActivated("Form1");
    QKeyEvent f1(QEvent::KeyPress, Qt::Key_F1, Qt::NoModifier);
    QApplication::sendEvent(form, &f1);
    QKeyEvent a(QEvent::KeyPress, Qt::Key_A, Qt::NoModifier, "a");
    QApplication::sendEvent(form, &a);
    QKeyEvent enter(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier, "\r", true);
    QApplication::sendEvent(form, &enter);
    // F1 carries no text, so it adds a key code but no character. The Return is marked as an
    // auto-repeat and still counts in both lists.
    EXPECT_EQ(keys, (std::vector<int>{112, 'A', 13}));
    EXPECT_EQ(typed, u"a\r");
}

TEST_F(Shell, TimerTicksAreDeliveredByTheEventLoop) {
    int ticks = 0;
    Timer& t = scheduler.add("T", 20, true);
    t.onTick([&] { ++ticks; });
    // The timer was added outside deliver, so the shell is settled by hand before the loop waits
    // for ticks.
    shell.settle();
    QElapsedTimer wait;
    wait.start();
    // The limit of five seconds turns a timer that never ticks into a failed check instead of an
    // endless loop.
    while (ticks < 3 && wait.elapsed() < 5000)
        QApplication::processEvents(QEventLoop::WaitForMoreEvents, 50);
    EXPECT_GE(ticks, 3);
}

} // namespace
