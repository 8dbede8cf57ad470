/*
 * Sends Qt mouse events to a cell's label and checks that the strip's real window and the model's
 * position move together. Positions are global pixels on the Qt side and twips in the model. The
 * second test breaks off a drag with a right press and then checks that no drag state is left to
 * hold back or cause later moves.
 */
#include "core/form1.h"
#include "shell/qt_shell.h"
#include "support/fakes.h"
#include "support/made_game.h"
#include "ui/program.h"

#include <QApplication>
#include <QMenu>
#include <QMouseEvent>
#include <QWidget>

#include <gtest/gtest.h>

using namespace model;

namespace {

// The whole game behind the real shell; the mouse goes to the real label widget.
class ShellDrag : public ::testing::Test {
protected:
    ShellDrag() : shell(desktop, scheduler), made{desktop, scheduler, fakes.services()} {
        shell.deliver([&] { ui::startProgram(game); });
    }
    // Handles events still pending while the shell and the game exist, since members are destroyed
    // after this body.
    ~ShellDrag() override { QApplication::processEvents(); }

    QWidget* cell(ControlName name) {
        const Window& form = desktop.window(core::mainWindow::window);
        return shell.widget(core::mainWindow::window, form.controlNumber(form.control(name)));
    }
    // held is the set of buttons down once the event has happened, and button the one that caused
    // it. The local position is worked out anew at each call because the label moves with the
    // window. sendEvent returns after the event is handled, so a test can check the result at
    // once.
    static void send(QWidget* target, QEvent::Type type, QPoint global, Qt::MouseButtons held,
                     Qt::MouseButton button = Qt::LeftButton) {
        const QPointF local = target->mapFromGlobal(QPointF(global));
        QMouseEvent e(type, local, QPointF(global), button, held, Qt::NoModifier);
        QCoreApplication::sendEvent(target, &e);
    }

    Desktop desktop;
    Scheduler scheduler;
    shell::QtShell shell;
    testkit::FakeServices fakes;
    testkit::MadeGame made;
    core::Pimlet& game = made.game;
};

TEST_F(ShellDrag, DraggingACellWithTheMouseMovesTheRealWindow) {
    QWidget* form = shell.widget(core::mainWindow::window);
    ASSERT_NE(form, nullptr);
    const QPoint start = form->geometry().topLeft();
    QWidget* label = cell(core::mainWindow::centreCell);
    ASSERT_NE(label, nullptr);
    const QPoint grip = label->mapToGlobal(QPoint(5, 7));

    send(label, QEvent::MouseButtonPress, grip, Qt::LeftButton);
    send(label, QEvent::MouseMove, grip + QPoint(60, 40), Qt::LeftButton);
    // Both moves are measured from the grip, so the window ends at start + (90, -30) and not at
    // the sum of the two, (150, 10).
    send(label, QEvent::MouseMove, grip + QPoint(90, -30), Qt::LeftButton);
    send(label, QEvent::MouseButtonRelease, grip + QPoint(90, -30), Qt::NoButton);

    EXPECT_EQ(form->geometry().topLeft(), start + QPoint(90, -30));
    EXPECT_EQ(desktop.window(core::mainWindow::window).left(), (start.x() + 90) * twipsPerPixel);
    EXPECT_EQ(form->size(), QSize(184, 71)) << "the size stays";
}

TEST_F(ShellDrag, ARightPressDuringALeftDragOpensTheMenuAndEndsTheDrag) {
    QWidget* form = shell.widget(core::mainWindow::window);
    ASSERT_NE(form, nullptr);
    QWidget* label = cell(core::mainWindow::centreCell);
    const QPoint grip = label->mapToGlobal(QPoint(5, 7));
    send(label, QEvent::MouseButtonPress, grip, Qt::LeftButton);
    send(label, QEvent::MouseMove, grip + QPoint(40, 10), Qt::LeftButton);
    const QPoint dragged = form->geometry().topLeft();
    // The left button is still down, so both buttons are held while the right one is the cause.
    send(label, QEvent::MouseButtonPress, grip + QPoint(40, 10), Qt::LeftButton | Qt::RightButton,
         Qt::RightButton);
    ASSERT_NE(shell.menu(), nullptr) << "the right press opens the command menu";
    // The menu takes both releases; Escape closes it.
    shell.menu()->hide();
    QApplication::processEvents();
    // The label was sent no left release, so the drag must have been ended by the right press or
    // the menu.
    EXPECT_EQ(made.state.drag.dragging, 0);

    // No button is held any more: a move by the window manager reaches the model at once.
    const QPoint placed = dragged + QPoint(11, 13);
    form->move(placed);
    QApplication::processEvents();
    EXPECT_EQ(desktop.window(core::mainWindow::window).left(), placed.x() * twipsPerPixel);

    // A middle press and a move, then a move with no button: the strip stays.
    const QPoint at = label->mapToGlobal(QPoint(5, 7));
    send(label, QEvent::MouseButtonPress, at, Qt::MiddleButton, Qt::MiddleButton);
    send(label, QEvent::MouseMove, at + QPoint(70, 50), Qt::MiddleButton, Qt::NoButton);
    send(label, QEvent::MouseButtonRelease, at + QPoint(70, 50), Qt::NoButton, Qt::MiddleButton);
    send(label, QEvent::MouseMove, at + QPoint(-30, 20), Qt::NoButton, Qt::NoButton);
    EXPECT_EQ(form->geometry().topLeft(), placed);
}

} // namespace
