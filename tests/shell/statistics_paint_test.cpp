/*
 * Paints the statistics window through the real Qt shell and checks the result as pixels, tooltips
 * and visibility. The fixture puts figures into the fake history, shows the window inside a
 * delivery to the shell, and the tests then find a control's widget by way of the model's control
 * number. A test that wants other figures replaces them and shows the statistics again in one
 * delivery.
 */
#include "shell/qt_shell.h"
#include "support/fakes.h"
#include "support/made_game.h"
#include "support/statistics_sample.h"
#include "ui/statistics_window.h"

#include <QApplication>
#include <QImage>
#include <QWidget>

#include <gtest/gtest.h>

using namespace model;
using namespace services;
namespace stats = ui::statistics;

namespace {

// The statistics window as the player sees it: the chart's lines and the tinted keys.
class StatisticsPaint : public ::testing::Test {
protected:
    StatisticsPaint() : shell(desktop, scheduler), made{desktop, scheduler, fakes.services()} {
        // The fake history hands out whatever figures it holds when asked, so they are set before
        // the window is shown.
        fakes.history.figures = testkit::sampleStatistics();
        shell.deliver([&] {
            ui::installStatisticsWindow(game, ui::StatisticsOpening::FromGame);
            ui::showStatistics(game);
        });
    }
    // Events still queued are handled here, while the shell and the desktop exist; the members are
    // destroyed only after this body.
    ~StatisticsPaint() override { QApplication::processEvents(); }

    // A missing widget fails the test but still returns, with a null image, so callers check
    // isNull() before they read pixels.
    QImage grab(ControlName control) {
        const Window& w = desktop.window(stats::window);
        QWidget* widget =
            shell.widget(std::string(stats::window.name), w.controlNumber(w.control(control)));
        EXPECT_NE(widget, nullptr) << control.name;
        return widget ? widget->grab().toImage() : QImage();
    }
    // Pixels of a line: the smoothed edges of a line mix its colour with the white behind it.
    static int count(const QImage& image, bool (*of)(QColor)) {
        int n = 0;
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x)
                if (of(image.pixelColor(x, y))) ++n;
        return n;
    }
    // White has equal parts and fails both tests. A half-faded (255, 154, 154) still counts as
    // red, while (255, 155, 155) does not.
    static bool blueish(QColor c) { return c.blue() > c.red() + 60; }
    static bool reddish(QColor c) { return c.red() > c.green() + 100 && c.red() > c.blue() + 100; }
    // A pixel of a key's face, clear of its bevel and its caption.
    QColor face(ControlName control) {
        const QImage image = grab(control);
        // A null image gives an invalid colour, which equals none of the expected ones.
        return image.isNull() ? QColor() : image.pixelColor(4, image.height() / 2);
    }

    // Members are built in this order: the shell needs the desktop and scheduler, and the made
    // game needs the services of the fakes.
    Desktop desktop;
    Scheduler scheduler;
    shell::QtShell shell;
    testkit::FakeServices fakes;
    testkit::MadeGame made;
    core::Pimlet& game = made.game;
};

TEST_F(StatisticsPaint, TheChartDrawsTheTimesAndTheBestSoFar) {
    const QImage chart = grab(stats::timesChart.chart);
    ASSERT_FALSE(chart.isNull());
    EXPECT_GT(count(chart, blueish), 100) << "the line of the times";
    EXPECT_GT(count(chart, reddish), 200) << "the line of the best so far";

    shell.deliver([&] {
        fakes.history.figures = Statistics{};
        ui::showStatistics(game);
    });
    // Visibility is asked directly, because grabbing a hidden widget would still render it.
    EXPECT_FALSE(
        shell
            .widget(
                std::string(stats::window.name),
                desktop.window(stats::window)
                    .controlNumber(desktop.window(stats::window).control(stats::timesChart.chart)))
            ->isVisible())
        << "no chart without a game";
}

TEST_F(StatisticsPaint, AChartOfManyMoreGamesThanPixelsStillDrawsBothLinesAcross) {
    Statistics many = testkit::sampleStatistics();
    std::vector<int> tenths;
    tenths.reserve(10000);
    // The product runs through 0 to 199 once in every 200 games, and the last term takes off one
    // tenth per 100 games, so the best keeps improving late into the run. Game 0 gives 300, game 1
    // gives 337 and game 9999 gives 300 + 163 - 99 = 364.
    for (int i = 0; i < 10000; ++i)
        tenths.push_back(300 + (i * 37) % 200 - i / 100);
    many.recent = testkit::standardGames(tenths);
    many.games = 10000;
    shell.deliver([&] {
        fakes.history.figures = many;
        ui::showStatistics(game);
    });
    const QImage chart = grab(stats::timesChart.chart);
    ASSERT_FALSE(chart.isNull());
    // The times span every column but the edges, the best so far reaches the right end.
    int columnsWithTime = 0;
    for (int x = 0; x < chart.width(); ++x)
        for (int y = 0; y < chart.height(); ++y)
            if (blueish(chart.pixelColor(x, y))) {
                ++columnsWithTime;
                // One blue pixel is enough; without the break a steep stretch of line would count
                // its column many times.
                break;
            }
    EXPECT_GT(columnsWithTime, chart.width() - 10);
    bool bestAtTheEnd = false;
    for (int y = 0; y < chart.height(); ++y)
        bestAtTheEnd = bestAtTheEnd || reddish(chart.pixelColor(chart.width() - 5, y));
    EXPECT_TRUE(bestAtTheEnd);
}

TEST_F(StatisticsPaint, ALetterKeyCarriesItsFiguresInItsTooltip) {
    const Window& w = desktop.window(stats::window);
    QWidget* q = shell.widget(std::string(stats::window.name),
                              w.controlNumber(w.control(stats::keys.at(10))));
    ASSERT_NE(q, nullptr);
    // Three misses in ten make the 30.0%. The comparison is in UTF-8, which toStdString() yields.
    EXPECT_EQ(q->toolTip().toStdString(),
              "Q: 10 回のうちミス 3 回 (30.0%)、当たるまで 0.81 秒 (中央値)");
}

TEST_F(StatisticsPaint, LetterKeysPaintTheirMissRateTint) {
    struct Case {
        const char* what;
        ControlName control;
        QColor colour;
    };
    const QColor buttonFace = QApplication::palette().color(QPalette::Button);
    // The expected tints fit a straight scale from white to full colour at 30%: one miss in twelve
    // is 8.3%, so green and blue fall by 195 * 8.3 / 30, about 54, from 255 to 201. A letter never
    // wanted has no rate and keeps the plain button face, unlike one never missed, which is white.
    const Case cases[] = {
        {"Q, missed three times in ten", stats::keys.at(10), QColor(255, 60, 60)},
        {"T, missed once in twelve", stats::keys.at(14), QColor(255, 201, 201)},
        {"A, never missed", stats::keys.at(20), QColor(255, 255, 255)},
        {"Z, never wanted", stats::keys.at(29), buttonFace},
        {"a key that is no letter", stats::keys.at(38), buttonFace},
        {"the legend's full colour", stats::tintLegend.at(3), QColor(255, 60, 60)},
    };
    for (const Case& c : cases)
        EXPECT_EQ(face(c.control), c.colour) << c.what;
}

} // namespace
