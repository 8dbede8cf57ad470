#include "core/completion.h"
#include "core/form1.h"
#include "ranking/best_ten.h"
#include "ranking/name_entry.h"
#include "ranking/rank_popup.h"
#include "ranking/save_failed.h"
#include "shell/painted_controls.h"
#include "shell/qt_shell.h"
#include "support/fakes.h"
#include "support/statistics_sample.h"
#include "ui/function_keys.h"
#include "ui/help_about.h"
#include "ui/keyboard_window.h"
#include "ui/program.h"
#include "ui/statistics_window.h"

#include <QAbstractButton>
#include <QApplication>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QStyle>

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

using namespace model;
using namespace services;

namespace {

const std::string alphabet = "abcdefghijklmnopqrstuvwxyz";
constexpr WindowName strip = core::mainWindow::window;

// Every caption as the shell draws it with the shipped fonts: its ink found by drawing the
// control once with its caption and once without, on a control grown on every side so that
// nothing of the ink is cut, and then held against the control's inner edge as it really is.
class CaptionInk : public ::testing::Test, protected testkit::FakeServices {
protected:
    CaptionInk() : shell(desktop, scheduler), game{{}, desktop, scheduler, services()} {
        desktop.setScreen(1920 * twipsPerPixel, 1080 * twipsPerPixel);
        shell.deliver([&] { ui::startProgram(game); });
    }
    ~CaptionInk() override { QApplication::processEvents(); }

    void press(int key) {
        shell.deliver([&] { desktop.keyDown(desktop.activeWindow(), "", {key, 0}); });
    }
    void type(const std::string& text) {
        for (char ch : text)
            shell.deliver([&] { desktop.keyPress(desktop.activeWindow(), char16_t(ch)); });
    }
    void advance(Millis ms) {
        shell.deliver([&] { scheduler.advanceBy(ms); });
    }
    // A whole game of 51 letters, every one hit, `misses` of them after a miss.
    void playGame(int misses) {
        random.values.clear();
        for (char letter : alphabet + alphabet)
            random.values.push_back((static_cast<float>(letter - 'a') + 0.5f) / 26.0f);
        random.position = 0;
        press(ui::keyF1);
        advance(4000);
        for (int i = 0; i < 51; ++i) {
            if (i < misses) type("!");
            advance(170);
            type(game.state.letters[static_cast<std::size_t>(game.state.cursor)]);
        }
    }

    // What the control shows, read and written on the widget alone.
    static QString shownText(QWidget* w) {
        if (auto* label = qobject_cast<QLabel*>(w)) return label->text();
        if (auto* button = qobject_cast<QAbstractButton*>(w)) return button->text();
        if (auto* edit = qobject_cast<QLineEdit*>(w)) return edit->text();
        if (auto* key = dynamic_cast<shell::KeyCapWidget*>(w)) return key->text();
        if (auto* frame = dynamic_cast<shell::FrameWidget*>(w)) return frame->title();
        return {};
    }
    static void setShownText(QWidget* w, const QString& text) {
        if (auto* label = qobject_cast<QLabel*>(w)) label->setText(text);
        if (auto* button = qobject_cast<QAbstractButton*>(w)) button->setText(text);
        if (auto* edit = qobject_cast<QLineEdit*>(w)) edit->setText(text);
        if (auto* key = dynamic_cast<shell::KeyCapWidget*>(w)) key->setText(text);
        if (auto* frame = dynamic_cast<shell::FrameWidget*>(w)) frame->setTitle(text);
    }
    // The widget alone, without its children.
    static QImage drawn(QWidget* w) {
        QImage image(w->size(), QImage::Format_ARGB32);
        image.fill(QColor(255, 0, 255));
        w->render(&image, QPoint(), QRegion(), QWidget::DrawWindowBackground);
        return image;
    }
    static QRect differing(const QImage& a, const QImage& b) {
        QRect r;
        for (int y = 0; y < a.height(); ++y)
            for (int x = 0; x < a.width(); ++x)
                if (a.pixel(x, y) != b.pixel(x, y)) r |= QRect(x, y, 1, 1);
        return r;
    }

    // A caption drawn in the face's own colour still tints its smoothed edges a little.
    static bool near(QRgb a, QRgb b) {
        return std::abs(qRed(a) - qRed(b)) < 40 && std::abs(qGreen(a) - qGreen(b)) < 40 &&
               std::abs(qBlue(a) - qBlue(b)) < 40;
    }

    // How a caption stands in its control: from the left or the top, or centred.
    struct Anchor {
        bool centredX, centredY;
    };
    static Anchor anchorOf(const Control& c) {
        switch (c.kind()) {
        case ControlKind::Button:
        case ControlKind::Key: return {true, true};
        case ControlKind::TextBox: return {false, true};
        case ControlKind::Frame: return {false, false};
        default: return {c.align() == Align::Centre, false};
        }
    }
    // Where the caption may go: inside a border, a bevel or a text box's frame.
    static QRect innerEdge(QWidget* w, const Control& c) {
        switch (c.kind()) {
        case ControlKind::Button:
        case ControlKind::Key: return w->rect().adjusted(2, 2, -2, -2);
        case ControlKind::TextBox: {
            const int f = w->style()->pixelMetric(QStyle::PM_DefaultFrameWidth, nullptr, w);
            return w->rect().adjusted(f, f, -f, -f);
        }
        case ControlKind::Frame: return w->rect();
        default: {
            // Charts are painted widgets with no frame of their own.
            const auto* frame = qobject_cast<QFrame*>(w);
            const int f = frame ? frame->frameWidth() : 0;
            return w->rect().adjusted(f, f, -f, -f);
        }
        }
    }
    // The caption's ink in the control's own coordinates; empty when it shows nothing.
    static QRect inkOf(QWidget* w, const Control& c) {
        constexpr int grow = 24;
        const QString text = shownText(w);
        if (text.trimmed().isEmpty()) return {};
        const QRect was = w->geometry();
        w->setGeometry(was.adjusted(-grow, -grow, grow, grow));
        const QImage with = drawn(w);
        setShownText(w, QString());
        const QImage without = drawn(w);
        setShownText(w, text);
        w->setGeometry(was);
        const Anchor a = anchorOf(c);
        return differing(with, without).translated(a.centredX ? -grow : 0, a.centredY ? -grow : 0);
    }

    // Every fault of one window, one line each.
    std::vector<std::string> faults(WindowName windowName) {
        const std::string window(windowName);
        std::vector<std::string> found;
        const Window* model = desktop.find(windowName);
        QWidget* top = shell.widget(window);
        if (!model || !top || !top->isVisible()) return {window + " is not on the screen"};
        const auto& controls = model->controls();
        std::vector<QRect> inks(controls.size());
        // Appended piece by piece: GCC 12 warns of a false overlap in "(" + std::to_string().
        auto nameOf = [&](const Control& c) {
            std::string name = window + "." + c.name();
            if (c.index() >= 0) {
                name += '(';
                name += std::to_string(c.index());
                name += ')';
            }
            return name + " \"" + c.caption() + "\"";
        };
        for (std::size_t i = 0; i < controls.size(); ++i) {
            const Control& c = controls[i];
            QWidget* w = shell.widget(window, static_cast<int>(i));
            if (!w || !w->isVisibleTo(top)) continue;
            inks[i] = inkOf(w, c);
            const QRect inner = innerEdge(w, c);
            // A text box scrolls a long name sideways: only its height counts.
            const bool fits =
                c.kind() == ControlKind::TextBox
                    ? inks[i].top() >= inner.top() && inks[i].bottom() <= inner.bottom()
                    : inner.contains(inks[i]);
            if (!inks[i].isEmpty() && !fits) {
                const QRect& k = inks[i];
                found.push_back(
                    nameOf(c) + ": ink " + std::to_string(k.left()) + ".." +
                    std::to_string(k.right()) + " x " + std::to_string(k.top()) + ".." +
                    std::to_string(k.bottom()) + " past the inner edge " +
                    std::to_string(inner.left()) + ".." + std::to_string(inner.right()) + " x " +
                    std::to_string(inner.top()) + ".." + std::to_string(inner.bottom()));
            }
        }
        // A frame's line, drawn with its caption in the frame's own colour, crosses no caption.
        for (std::size_t i = 0; i < controls.size(); ++i) {
            auto* frame =
                dynamic_cast<shell::FrameWidget*>(shell.widget(window, static_cast<int>(i)));
            if (!frame || !frame->isVisibleTo(top)) continue;
            const QPalette was = frame->palette();
            QPalette hidden = was;
            hidden.setColor(QPalette::WindowText, was.color(QPalette::Window));
            frame->setPalette(hidden);
            const QImage line = drawn(frame);
            frame->setPalette(was);
            const QRgb face = was.color(QPalette::Window).rgb();
            for (std::size_t j = 0; j < controls.size(); ++j) {
                QWidget* w = shell.widget(window, static_cast<int>(j));
                if (inks[j].isEmpty() || (j != i && w->parentWidget() != frame)) continue;
                const QRect ink = j == i ? inks[j] : inks[j].translated(w->pos());
                for (int y = std::max(0, ink.top()); y <= std::min(line.height() - 1, ink.bottom());
                     ++y)
                    for (int x = std::max(0, ink.left());
                         x <= std::min(line.width() - 1, ink.right()); ++x)
                        if (!near(line.pixel(x, y), face)) {
                            found.push_back(nameOf(controls[j]) + ": the line of " +
                                            nameOf(controls[i]) + " crosses it at " +
                                            std::to_string(x) + "," + std::to_string(y));
                            x = y = 1 << 20;
                        }
            }
        }
        return found;
    }
    void expectWhole(WindowName window, const std::string& state) {
        for (const std::string& fault : faults(window))
            ADD_FAILURE() << state << ": " << fault;
    }

    Desktop desktop;
    Scheduler scheduler;
    shell::QtShell shell;
    core::Pimlet game;
};

TEST_F(CaptionInk, TheStripAtRestInTheCountdownAndInEachLetterOfEachCell) {
    for (int tick = 0; tick < 12; ++tick) {
        expectWhole(strip, "marquee tick " + std::to_string(tick));
        advance(400);
    }
    press(ui::keyF1);
    for (int second = 0; second < 3; ++second) {
        expectWhole(strip, "countdown " + std::to_string(3 - second));
        advance(1000);
    }
    advance(1000);
    for (char letter : alphabet) {
        shell.deliver([&] {
            Window& form = desktop.window(strip);
            for (model::ControlName cell : core::mainWindow::cells)
                form.control(cell).setCaption(std::string(1, letter));
            form.control(core::mainWindow::stopwatch).setCaption("59:59:09");
            form.control(core::mainWindow::combo).setCaption("51 Combo!");
            form.control(core::mainWindow::frame)
                .setCaption("残" + std::to_string(letter - 'a' + 1) + "文字");
        });
        expectWhole(strip, std::string("letter ") + letter);
    }
}

TEST_F(CaptionInk, TheResultsAndTheNameEntryWithALongName) {
    playGame(12);
    expectWhole(core::resultsWindow::window, "results");
    expectWhole(strip, "the strip at the end");
    shell.deliver([&] {
        desktop.window(ranking::nameEntry::window)
            .control(ranking::nameEntry::nameBox)
            .setCaption("gjpqy漢字かなgjpqyWW");
    });
    expectWhole(ranking::nameEntry::window, "name entry");
}

TEST_F(CaptionInk, TheRankingFullOfTwelveCharacterNames) {
    std::string lines;
    for (int place = 1; place <= 101; ++place)
        lines += std::to_string(1000 + place) + " 00:" + std::to_string(10 + place % 50) + ":0" +
                 std::to_string(place % 10) + " 0" + std::to_string(10 + place % 90) + " " +
                 std::to_string(10 + place % 40) + " gjpqyWMgjpqy\r\n";
    files.bytes["pimlet.log"] = lines;
    press(ui::keyF2);
    expectWhole(ranking::bestTen::window, "ranking");
}

TEST_F(CaptionInk, HelpAboutTheRankPopUpAndTheSaveFailure) {
    press(ui::keyF8);
    expectWhole(ui::help::window, "help");
    shell.deliver([&] { desktop.closeRequest(ui::help::window); });
    press(ui::keyF9);
    expectWhole(ui::about::window, "about");
    for (int place : {11, 57, 100}) {
        shell.deliver([&] { ranking::showRankPopup(game, place); });
        expectWhole(ranking::rankPopup::window, "rank pop-up " + std::to_string(place));
    }
    shell.deliver([&] { desktop.show(ranking::saveFailed::window); });
    expectWhole(ranking::saveFailed::window, "save failed");
}

TEST_F(CaptionInk, TheKeyboardAndTheStatisticsOfManyGames) {
    press(ui::keyF7);
    expectWhole(ui::keyboard::window, "keyboard");

    Statistics s;
    s.games = 99999;
    s.keystrokes = 5'099'949;
    s.accuracy = 0.987654;
    s.bestTenths = 599;
    s.medianLastTenTenths = 9999.5;
    s.practiceGames = 9999;
    s.medianHitMs = 99999;
    for (int i = 0; i < recentGameCount; ++i)
        s.recent.push_back({.number = 99900 + i,
                            .playedAt = 4'000'000'000 + i * 3600,
                            .kind = i % 3 ? GameKind::Standard : GameKind::Practice,
                            .tenths = 600 + (i * 37) % 9000,
                            .misses = 99 + i % 900,
                            .maxCombo = i % 51,
                            .keystrokes = 9999,
                            .hits = 51,
                            .bestSoFar = 599});
    s.slipsTiedWithLast = 99;
    for (std::size_t k = 0; k < s.keys.size(); ++k)
        s.keys[k] = {.keystrokes = 99999,
                     .misses = 9999,
                     .missRate = 0.0999,
                     .medianHitMs = k % 2 ? 9999 : 99999};
    s.slips = {
        {'q', "W", 99999}, {'g', " ", 9999}, {'j', "\r", 999}, {'p', "\b", 99}, {'y', "\t", 9}};
    history.figures = s;
    shell.deliver([&] { ui::showStatistics(game); });
    expectWhole(ui::statistics::window, "statistics");
}

} // namespace
