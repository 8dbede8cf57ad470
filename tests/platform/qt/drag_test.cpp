/*
 * Runs the whole game behind the real Qt shell and drags its window by a label, using mouse events
 * made by hand. The fixture starts the program inside the shell's deliver; cell() then finds the
 * widget that shows a named control, and send() hands it events given in screen coordinates. The
 * test checks that the window on screen and the desktop's model end up at the same place.
 */
#include "core/program.h"
#include "platform/qt/qt_shell.h"
#include "support/fakes.h"

#include <QApplication>
#include <QMouseEvent>
#include <QWidget>

#include <gtest/gtest.h>

using namespace platform;

namespace {

// The whole game behind the real shell; the mouse goes to the real label widget.
class ShellDrag : public ::testing::Test {
protected:
    ShellDrag() : shell(desktop, scheduler), game{{}, desktop, scheduler, fakes.services()} {
        shell.deliver([&] { core::startProgram(game); });
    }
    ~ShellDrag() override { QApplication::processEvents(); }

    QWidget* cell(const std::string& name) {
        const Window& form = desktop.window("Form1");
        return shell.widget("Form1", form.controlNumber(form.control(name)));
    }
    // The local position is worked out afresh for each event, because the window under the label
    // moves between them.
    static void send(QWidget* target, QEvent::Type type, QPoint global, Qt::MouseButtons held) {
        const QPointF local = target->mapFromGlobal(QPointF(global));
        QMouseEvent e(type, local, QPointF(global), Qt::LeftButton, held, Qt::NoModifier);
        QCoreApplication::sendEvent(target, &e);
    }

    Desktop desktop;
    Scheduler scheduler;
    qt::QtShell shell;
    testkit::FakeServices fakes;
    core::Pimlet game;
};

TEST_F(ShellDrag, DraggingACellWithTheMouseMovesTheRealWindow) {
    QWidget* form = shell.widget("Form1");
    ASSERT_NE(form, nullptr);
    const QPoint start = form->geometry().topLeft();
    QWidget* label = cell("Label3");
    ASSERT_NE(label, nullptr);
    const QPoint grip = label->mapToGlobal(QPoint(5, 7));

    send(label, QEvent::MouseButtonPress, grip, Qt::LeftButton);
    send(label, QEvent::MouseMove, grip + QPoint(60, 40), Qt::LeftButton);
    send(label, QEvent::MouseMove, grip + QPoint(90, -30), Qt::LeftButton);
    send(label, QEvent::MouseButtonRelease, grip + QPoint(90, -30), Qt::NoButton);

    // The offsets count from the grip, not from the previous event: (60, 40) followed by (90, -30)
    // ends at (90, -30), not at (150, 10).
    EXPECT_EQ(form->geometry().topLeft(), start + QPoint(90, -30));
    EXPECT_EQ(desktop.window("Form1").left(), (start.x() + 90) * twipsPerPixel);
    EXPECT_EQ(form->size(), QSize(184, 71)) << "the size stays";
}

} // namespace
