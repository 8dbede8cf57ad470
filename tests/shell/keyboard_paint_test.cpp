#include "shell/look.h"
#include "shell/qt_shell.h"
#include "support/fakes.h"
#include "support/made_game.h"
#include "ui/keyboard_window.h"

#include <QApplication>
#include <QImage>
#include <QWidget>

#include <gtest/gtest.h>

using namespace model;

namespace {

// The on-screen keyboard as the player sees it: only graphical keys show their back colour.
class KeyboardPaint : public ::testing::Test {
protected:
    KeyboardPaint() : shell(desktop, scheduler), made{desktop, scheduler, fakes.services()} {
        shell.deliver([&] {
            ui::installKeyboardWindow(game);
            desktop.show(ui::keyboard::window);
        });
    }
    ~KeyboardPaint() override { QApplication::processEvents(); }

    // A pixel of the key's face, clear of its bevel and its caption.
    QColor face(int index) {
        const Window& keyboard = desktop.window(ui::keyboard::window);
        QWidget* key =
            shell.widget(ui::keyboard::window,
                         keyboard.controlNumber(keyboard.control(ui::keyboard::keys.at(index))));
        EXPECT_NE(key, nullptr);
        if (!key) return {};
        const QImage image = key->grab().toImage();
        return image.pixelColor(3, image.height() / 2);
    }

    Desktop desktop;
    Scheduler scheduler;
    shell::QtShell shell;
    testkit::FakeServices fakes;
    testkit::MadeGame made;
    core::Pimlet& game = made.game;
};

TEST_F(KeyboardPaint, ALitLetterKeyPaintsTheLitColourAndAStandardKeyNever) {
    const QPalette palette = QApplication::palette();
    const QColor litColour = shell::toQColor(sys::InfoBackground, palette);
    const QColor buttonFace = palette.color(QPalette::Button);
    ASSERT_NE(litColour, buttonFace);
    EXPECT_EQ(face(10), buttonFace) << "Q unlit";

    shell.deliver([&] {
        ui::lightLetterKey(game, "q");
        desktop.window(ui::keyboard::window)
            .control(ui::keyboard::keys.at(38))
            .setBackColour(sys::InfoBackground);
    });
    EXPECT_EQ(face(10), litColour) << "Q lit";
    EXPECT_EQ(face(38), buttonFace) << "a standard-style key keeps the button face";

    shell.deliver([&] { ui::clearLetterKeys(game); });
    EXPECT_EQ(face(10), buttonFace) << "Q dark again";
}

} // namespace
