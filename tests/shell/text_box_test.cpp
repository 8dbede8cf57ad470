/*
 * Sends key and mouse events straight to the Qt line edit of the name entry and checks that the
 * widget and the model's control hold the same text. The window is installed and shown in one
 * delivery, and only then is the widget looked up.
 */
#include "ranking/name_entry.h"
#include "shell/qt_shell.h"
#include "support/fakes.h"
#include "support/made_game.h"

#include <QApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMouseEvent>

#include <gtest/gtest.h>

using namespace model;

namespace {

// The name box of the name entry, typed into and clicked as any text box.
class NameBox : public ::testing::Test {
protected:
    NameBox() : shell(desktop, scheduler), made{desktop, scheduler, fakes.services()} {
        shell.deliver([&] {
            ranking::installNameEntry(game);
            desktop.show(ranking::nameEntry::window);
        });
        const Window& entry = desktop.window(ranking::nameEntry::window);
        // The cast leaves null if the widget is missing or is no line edit, so each test asserts
        // the box before using it.
        box = qobject_cast<QLineEdit*>(
            shell.widget(ranking::nameEntry::window,
                         entry.controlNumber(entry.control(ranking::nameEntry::nameBox))));
    }
    ~NameBox() override { QApplication::processEvents(); }

    void type(const QString& text) {
        for (QChar ch : text) {
            // The text of the event carries the character, not the key code. Each QChar goes
            // alone, so a character outside the basic plane would arrive as two halves.
            QKeyEvent e(QEvent::KeyPress, Qt::Key_unknown, Qt::NoModifier, QString(ch));
            QApplication::sendEvent(box, &e);
        }
    }
    void mouse(QEvent::Type type, QPoint at) {
        // Qt reports the buttons held after the event, so a release has none.
        const Qt::MouseButtons held =
            type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::LeftButton;
        QMouseEvent e(type, QPointF(at), QPointF(box->mapToGlobal(at)), Qt::LeftButton, held,
                      Qt::NoModifier);
        QApplication::sendEvent(box, &e);
    }
    std::string modelText() {
        return desktop.window(ranking::nameEntry::window)
            .control(ranking::nameEntry::nameBox)
            .caption();
    }

    Desktop desktop;
    Scheduler scheduler;
    testkit::FakeServices fakes;
    shell::QtShell shell;
    testkit::MadeGame made;
    core::Pimlet& game = made.game;
    QLineEdit* box = nullptr;
};

TEST_F(NameBox, AClickMovesTheCaretAndADoubleClickSelects) {
    ASSERT_NE(box, nullptr);
    type("abc");
    // One pixel from the left edge lies before the first letter, so the caret goes to 0 and the X
    // lands in front of abc.
    const QPoint beforeText(1, box->height() / 2);
    mouse(QEvent::MouseButtonPress, beforeText);
    mouse(QEvent::MouseButtonRelease, beforeText);
    EXPECT_EQ(box->cursorPosition(), 0);
    type("X");
    EXPECT_EQ(box->text(), "Xabc");
    EXPECT_EQ(modelText(), "Xabc");

    const QPoint onText(box->width() / 4, box->height() / 2);
    mouse(QEvent::MouseButtonPress, onText);
    mouse(QEvent::MouseButtonRelease, onText);
    // Events sent directly are not paired into double clicks by Qt, so the whole sequence of
    // press, release, double click and release is spelled out.
    mouse(QEvent::MouseButtonDblClick, onText);
    mouse(QEvent::MouseButtonRelease, onText);
    EXPECT_EQ(box->selectedText(), "Xabc");
}

TEST_F(NameBox, TheNameTypedLastIsOfferedSelectedSoThatTypingReplacesIt) {
    ASSERT_NE(box, nullptr);
    type("Taro");
    // OK: the window is only hidden, and shown again at the next name entry.
    shell.deliver([&] { desktop.hide(ranking::nameEntry::window); });
    // The hiding is carried through before the window is shown again, so that the two do not
    // merge.
    QApplication::processEvents();
    shell.deliver([&] { desktop.show(ranking::nameEntry::window); });
    QApplication::processEvents();
    EXPECT_EQ(box->text(), "Taro");
    EXPECT_EQ(box->selectedText(), "Taro");
    EXPECT_EQ(modelText(), "Taro") << "Enter keeps it";
    // The H replaces the selected Taro, and the remaining letters follow it.
    type("Hanako");
    EXPECT_EQ(box->text(), "Hanako");
    EXPECT_EQ(modelText(), "Hanako");
}

} // namespace
