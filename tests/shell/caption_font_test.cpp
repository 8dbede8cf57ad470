/*
 * Checks the font size and text of the labels the shell shows for the model's controls. A test
 * changes controls inside shell.deliver, then looks up the matching QLabel and measures it. Help
 * lines and ranking rows must stay at 12 pixels whatever their length, while the stopwatch shrinks
 * to fit its width. The last test calls the fitting function without a shell and holds its answers
 * against a slow search, one pixel at a time.
 */
#include "core/form1.h"
#include "ranking/best_ten.h"
#include "shell/caption_fit.h"
#include "shell/look.h"
#include "shell/qt_shell.h"
#include "support/fakes.h"
#include "support/made_game.h"
#include "ui/function_keys.h"
#include "ui/help_about.h"
#include "ui/program.h"

#include <QApplication>
#include <QFontMetrics>
#include <QLabel>

#include <gtest/gtest.h>

using namespace model;

namespace {

// Captions as the player reads them: at the size of their design, cut where the label ends.
class CaptionFont : public ::testing::Test {
protected:
    CaptionFont() : shell(desktop, scheduler), made{desktop, scheduler, fakes.services()} {
        shell.deliver([&] { ui::startProgram(game); });
    }
    // The body runs before the members are destroyed, so events still pending are handled while
    // the shell and its widgets exist.
    ~CaptionFont() override { QApplication::processEvents(); }

    // Goes from model names to the widget by way of the control's number in its window. The cast
    // gives null for a widget that is not a QLabel, so callers assert before they use the result.
    QLabel* label(WindowName window, ControlName name) {
        const Window& w = desktop.window(window);
        return qobject_cast<QLabel*>(shell.widget(window, w.controlNumber(w.control(name))));
    }
    // The key goes to whichever window is active, so its effect depends on what the earlier steps
    // left in front.
    void press(int key) {
        shell.deliver([&] { desktop.keyDown(desktop.activeWindow(), "", {key, 0}); });
    }

    // The order of the members matters: the shell and the game are built from the desktop and the
    // scheduler, and the game also from the fakes. Construction follows this order and destruction
    // reverses it, so what is referred to outlives its users.
    Desktop desktop;
    Scheduler scheduler;
    shell::QtShell shell;
    testkit::FakeServices fakes;
    testkit::MadeGame made;
    core::Pimlet& game = made.game;
};

TEST_F(CaptionFont, EveryHelpLineIsAtTheDesignSizeAlsoWithBlanksAtItsEnd) {
    press(ui::keyF8);
    const Window& help = desktop.window(ui::help::window);
    int lines = 0;
    for (const Control& c : help.controls()) {
        if (c.kind() != ControlKind::Label) continue;
        ++lines;
        auto* line = qobject_cast<QLabel*>(shell.widget(help.name(), help.controlNumber(c)));
        ASSERT_NE(line, nullptr) << c.name();
        // 9 points * 96 / 72 = 12 pixels.
        EXPECT_EQ(line->font().pixelSize(), 12) << c.name() << ": 9 points at 96 dpi";
        EXPECT_EQ(line->text().toStdString(), c.caption());
    }
    EXPECT_EQ(lines, 10) << "a line for each key and one for the menu";
    // However many blanks a caption ends with, it keeps its size.
    shell.deliver([&] {
        Control& f6 = desktop.window(ui::help::window).control(ui::help::pictureLine);
        // Six ideographic spaces and four plain ones widen the caption without adding ink; a fit
        // that measured them would shrink the font.
        f6.setCaption(f6.caption() + "\u3000\u3000\u3000\u3000\u3000\u3000    ");
    });
    EXPECT_EQ(label(ui::help::window, ui::help::pictureLine)->font().pixelSize(), 12);
}

TEST_F(CaptionFont, ALongBestTenRowIsCutAtTheLabelsEdgeNotShrunk) {
    press(ui::keyF2);
    // 21 characters of figures and 60 of name make 81. Even at 3 pixels a character they would
    // need 243 pixels, and the label has 185.
    const std::string row = "0173 00:17:03 000 51 " + std::string(60, 'W');
    shell.deliver([&] {
        desktop.window(ranking::bestTen::window)
            .control(ranking::bestTen::rows.at(0))
            .setCaption(row);
    });
    QLabel* first = label(ranking::bestTen::window, ranking::bestTen::rows.at(0));
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->font().pixelSize(),
              label(ranking::bestTen::window, ranking::bestTen::heading)->font().pixelSize())
        << "in line with the header";
    EXPECT_EQ(first->font().pixelSize(), 12);
    // The widget holds the whole row, so the cut happens in drawing and not in the text.
    EXPECT_EQ(first->text().toStdString(), row);
    EXPECT_EQ(first->size(), QSize(185, 17)) << "the label keeps its size and cuts the text";
}

TEST_F(CaptionFont, TheTimeLabelShowsItsWholeText) {
    shell.deliver([&] {
        Control& time =
            desktop.window(core::mainWindow::window).control(core::mainWindow::stopwatch);
        time.setVisible(true);
        time.setCaption("00:27:07");
    });
    QLabel* time = label(core::mainWindow::window, core::mainWindow::stopwatch);
    ASSERT_NE(time, nullptr);
    EXPECT_LE(QFontMetrics(time->font()).horizontalAdvance("00:27:07"),
              time->contentsRect().width());
    // 8.25 points * 96 / 72 = 11 pixels, the design's size; the fit may go below it but not above.
    EXPECT_LE(time->font().pixelSize(), 11) << "8.25 points at most";

    const int whole = time->font().pixelSize();
    shell.deliver([&] {
        desktop.window(core::mainWindow::window)
            .control(core::mainWindow::stopwatch)
            .setCaption("00:27:08      ");
    });
    EXPECT_EQ(time->font().pixelSize(), whole) << "blanks at the end never count";
}

TEST_F(CaptionFont, TheTimeLabelTakesTheLargestSizeThatFitsItsWidth) {
    // The reference: every size from the design's down, one at a time.
    auto largestFitting = [](QFont font, const QString& text, int width) {
        while (font.pixelSize() > 7 && QFontMetrics(font).horizontalAdvance(text) > width)
            font.setPixelSize(font.pixelSize() - 1);
        return font.pixelSize();
    };
    struct Case {
        int widthPixels;
        const char* caption;
    };
    const Case cases[] = {{41, "00:27:07"}, {36, "00:27:07"}, {30, "00:27:07"},
                          {25, "00:27:07"}, {10, "00:27:07"}, {60, "00:27:07"},
                          {41, "11:11:11"}, {41, "88:88:88"}, {24, "00:00"}};
    for (const Case& c : cases) {
        // The cases share one label, so a size left over from the case before would show: 60
        // pixels directly after 10 needs the font to grow again.
        shell.deliver([&] {
            Control& time =
                desktop.window(core::mainWindow::window).control(core::mainWindow::stopwatch);
            Rect r = time.rect();
            r.width = c.widthPixels * twipsPerPixel;
            time.setRect(r);
            time.setVisible(true);
            time.setCaption(c.caption);
        });
        QLabel* time = label(core::mainWindow::window, core::mainWindow::stopwatch);
        ASSERT_NE(time, nullptr);
        // Takes the family and style from the label. Its size may already be shrunk, so the search
        // has to start again from the design's 11 pixels.
        QFont design = time->font();
        design.setPixelSize(11); // 8.25 points at 96 dpi
        // A label wider than what its frame shows of it fits the part the player sees.
        const Window& strip = desktop.window(core::mainWindow::window);
        const Control& stopwatch = strip.control(core::mainWindow::stopwatch);
        const int frameWidth = strip.parentOf(stopwatch)->rect().width;
        // The part of the label beyond the frame's right edge, in pixels. With left 150, width 600
        // and a frame 690 wide, 60 twips are hidden, which is 4 pixels at 15 twips each. A label
        // that ends inside the frame gives 0 and not a negative width.
        const int hidden =
            std::max(0, stopwatch.rect().left + stopwatch.rect().width - frameWidth) /
            twipsPerPixel;
        EXPECT_EQ(time->font().pixelSize(), largestFitting(design, QString::fromLatin1(c.caption),
                                                           time->contentsRect().width() - hidden))
            << c.caption << " in " << c.widthPixels << " px";
    }
}

TEST(CaptionFitSearch, FindsWhatGoingDownAPixelAtATimeFinds) {
    // No shell is built in this test, so the font substitutes are installed here, before the first
    // font is made.
    shell::installFontSubstitutes();
    // The reference: every size from the design's down to the smallest, the first that fits.
    // Whether a caption fits at a size is what the fit answers for a design of that size: the
    // size itself, or a smaller one.
    auto stepwise = [](const QFont& design, const QString& caption, QSize inside,
                       shell::CaptionPlace place, bool wholeWidth) {
        QFont font = design;
        for (;;) {
            const shell::CaptionFit here =
                shell::fitCaption(font, caption, inside, place, wholeWidth);
            // If 9 is the largest size that fits an 11 pixel design, the calls for 11 and 10
            // answer 9 and are passed over, and the call for 9 answers its own size and is
            // returned. At 7 the answer is taken as it is, which also ends the loop for captions
            // that fit nowhere.
            if (here.pixels == font.pixelSize() || font.pixelSize() <= 7) return here;
            font.setPixelSize(font.pixelSize() - 1);
        }
    };
    struct Case {
        Font font;
        const char* caption;
        QSize inside;
        shell::CaptionPlace place;
        bool wholeWidth;
    };
    const Case cases[] = {
        {{gothic, 24, true}, "3", {37, 37}, shell::CaptionPlace::Top, false},
        {{gothic, 24, true}, "3", {37, 20}, shell::CaptionPlace::Top, false},
        {{gothic, 14.25}, "2", {21, 21}, shell::CaptionPlace::Top, false},
        {{gothic, 9}, "1", {13, 13}, shell::CaptionPlace::Top, false},
        {{gothic, 9}, "1", {13, 9}, shell::CaptionPlace::Top, false},
        {{pGothic, 8.25}, "00:27:07", {41, 9}, shell::CaptionPlace::Top, true},
        {{pGothic, 8.25}, "00:27:07", {30, 9}, shell::CaptionPlace::Top, true},
        {{pGothic, 8.25}, "41 Combo!", {57, 9}, shell::CaptionPlace::Top, true},
        {{gothic, 9}, "残50文字", {60, 12}, shell::CaptionPlace::Top, true},
        {{gothic, 9}, "OK", {30, 10}, shell::CaptionPlace::Centred, true},
        {{pGothic, 9}, "W", {12, 8}, shell::CaptionPlace::Centred, true},
        {{gothic, 24, true}, "WWWW", {20, 40}, shell::CaptionPlace::Top, true},
    };
    for (const Case& c : cases) {
        // At 96 dpi the designs of 24, 14.25, 9 and 8.25 points are 32, 19, 12 and 11 pixels, so
        // the reference takes at most 25 steps down to 7.
        const QFont design = shell::toQFont(c.font);
        const QString caption = QString::fromUtf8(c.caption);
        const shell::CaptionFit found =
            shell::fitCaption(design, caption, c.inside, c.place, c.wholeWidth);
        // Compares the whole CaptionFit and not just its pixel size, so whatever else the fit
        // reports has to agree as well.
        EXPECT_EQ(found, stepwise(design, caption, c.inside, c.place, c.wholeWidth))
            << c.caption << " at " << c.font.points << " pt in " << c.inside.width() << "x"
            << c.inside.height();
    }
}

} // namespace
