/*
 * Checks how keys are painted, at two levels. The fixture runs the keyboard window through the
 * model and the shell, changes key colours inside `shell.deliver`, and reads a pixel back from the
 * grabbed widget. The remaining tests call `drawButtonFace` directly on images: at full size
 * against Qt's own button, and at larger scales against a string of letters that stands for the
 * expected row or column of device pixels.
 */
#include "shell/look.h"
#include "shell/painted_controls.h"
#include "shell/qt_shell.h"
#include "support/fakes.h"
#include "support/made_game.h"
#include "ui/keyboard_window.h"

#include <QApplication>
#include <QImage>
#include <QPainter>
#include <QWidget>

#include <gtest/gtest.h>

#include <qdrawutil.h>

#include <string>

using namespace model;

namespace {

// The on-screen keyboard as the player sees it: only graphical keys show their back colour.
class KeyboardPaint : public ::testing::Test {
protected:
    // The initialisers rely on the order of the members below: the shell takes the desktop and
    // scheduler, and the made game also takes the fake services, so those must be built first.
    KeyboardPaint() : shell(desktop, scheduler), made{desktop, scheduler, fakes.services()} {
        shell.deliver([&] {
            ui::installKeyboardWindow(game);
            desktop.show(ui::keyboard::window);
        });
    }
    // Runs pending events while the members still exist; they are destroyed after this body.
    ~KeyboardPaint() override { QApplication::processEvents(); }

    // A pixel of the key's face, clear of its bevel and its caption.
    QColor face(int index) {
        const Window& keyboard = desktop.window(ui::keyboard::window);
        QWidget* key =
            shell.widget(ui::keyboard::window,
                         keyboard.controlNumber(keyboard.control(ui::keyboard::keys.at(index))));
        // The method returns a colour, so a fatal ASSERT cannot be used here. The check records
        // the failure and the invalid colour returned next avoids a null dereference.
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
    // If the palette gave both the same colour, the comparisons below could not tell a lit key
    // from an unlit one.
    ASSERT_NE(litColour, buttonFace);
    EXPECT_EQ(face(10), buttonFace) << "Q unlit";

    // Key 38 gets the lit colour straight in the model, so the later check shows that painting
    // ignores it, not that nobody set it.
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

// Four distinct colours, so that a bevel line in the wrong place or order shows up in the pixels.
QPalette bevelColours() {
    QPalette palette;
    palette.setColor(QPalette::Light, QColor(0xff, 0xff, 0xff));
    palette.setColor(QPalette::Button, QColor(0xd4, 0xd0, 0xc8));
    palette.setColor(QPalette::Dark, QColor(0x80, 0x80, 0x80));
    palette.setColor(QPalette::Shadow, QColor(0x40, 0x40, 0x40));
    return palette;
}

// At 100 % a key's face is the toolkit's Windows button, pixel for pixel.
TEST(ButtonFace, AtFullSizeIsTheToolkitsWindowsButton) {
    const QPalette palette = bevelColours();
    const QBrush fill(QColor(0xff, 0xff, 0xe1));
    // The smallest, 6 x 5, leaves a face of just 2 x 1 pixels inside a bevel two pixels thick on
    // every side.
    for (const QSize size : {QSize(17, 17), QSize(25, 17), QSize(89, 25), QSize(6, 5)}) {
        for (const bool sunken : {false, true}) {
            // Both images start in the same colour, which the button does not use, so a pixel that
            // one painter leaves out differs from the other's.
            QImage mine(size, QImage::Format_RGB32), theirs(size, QImage::Format_RGB32);
            mine.fill(Qt::magenta);
            theirs.fill(Qt::magenta);
            {
                QPainter p(&mine);
                shell::drawButtonFace(p, size, palette, sunken, fill);
            }
            {
                QPainter p(&theirs);
                qDrawWinButton(&p, QRect(QPoint(0, 0), size), palette, sunken, &fill);
            }
            EXPECT_EQ(mine, theirs) << size.width() << "x" << size.height() << " sunken " << sunken;
        }
    }
}

// At 150 % and 200 %, wherever the key begins on the device (at a whole or half device pixel),
// each bevel line covers whole device pixels, as thick on every side: across the middle row,
// light, button, the face, dark, shadow; nothing drawn outside the key, no colour between.
TEST(ButtonFace, ScaledItsLinesLieOnWholeDevicePixels) {
    const QPalette palette = bevelColours();
    const QColor face(0xff, 0xff, 0xe1);
    // Turns a pixel into a letter, leaving alpha out of the comparison. Any blend, such as an
    // antialiased edge would leave, becomes 'x' and so fails the match.
    const auto letter = [&](QRgb c) {
        c &= 0xFFFFFF;
        if (c == (palette.color(QPalette::Light).rgb() & 0xFFFFFF)) return 'l';
        if (c == (palette.color(QPalette::Button).rgb() & 0xFFFFFF)) return 'b';
        if (c == (palette.color(QPalette::Dark).rgb() & 0xFFFFFF)) return 'd';
        if (c == (palette.color(QPalette::Shadow).rgb() & 0xFFFFFF)) return 's';
        if (c == (face.rgb() & 0xFFFFFF)) return 'f';
        if (c == (QColor(Qt::magenta).rgb() & 0xFFFFFF)) return '.';
        return 'x';
    };
    for (const qreal scale : {1.5, 2.0}) {
        // Device pixels per bevel line: one logical pixel is 1.5 device pixels at 150 %, cut to 1,
        // and 2 at 200 %.
        const int t = scale < 2 ? 1 : 2;
        // At 150 % the key begins at 3 * 1.5 = 4.5 device pixels unshifted, and at 4 * 1.5 = 6
        // shifted: the half and the whole case.
        for (const int shift : {0, 1}) {
            QImage image(QSize(40, 40) * scale, QImage::Format_RGB32);
            image.setDevicePixelRatio(scale);
            image.fill(Qt::magenta);
            {
                QPainter p(&image);
                p.translate(3 + shift, 3);
                shell::drawButtonFace(p, QSize(17, 17), palette, false, face);
            }
            // Edges are rounded separately, so the width depends on the position. At 150 %
            // unshifted they are 4.5 -> 5 and 30, 25 pixels wide; shifted, 6 and 31.5 -> 32, 26
            // wide.
            const int left = qRound((3 + shift) * scale), right = qRound((20 + shift) * scale);
            const int top = qRound(3 * scale), bottom = qRound(20 * scale);
            std::string row, column;
            for (int x = 0; x < image.width(); ++x)
                row += letter(image.pixel(x, (top + bottom) / 2));
            for (int y = 0; y < image.height(); ++y)
                column += letter(image.pixel((left + right) / 2, y));
            // Four bevel lines come off the width and the face takes the rest. For 5 to 30 with t
            // = 1 that is 5 dots, l, b, 21 f, d, s and 30 dots: 60 in all. The image is square, so
            // its width serves for the column too.
            const auto expected = [&](int from, int to) {
                const auto n = static_cast<std::size_t>(t);
                const std::size_t inside = static_cast<std::size_t>(to - from) - 4 * n;
                return std::string(static_cast<std::size_t>(from), '.') + std::string(n, 'l') +
                       std::string(n, 'b') + std::string(inside, 'f') + std::string(n, 'd') +
                       std::string(n, 's') +
                       std::string(static_cast<std::size_t>(image.width() - to), '.');
            };
            EXPECT_EQ(row, expected(left, right)) << scale << " shifted " << shift;
            EXPECT_EQ(column, expected(top, bottom)) << scale << " shifted " << shift;
        }
    }
}

} // namespace
