// The yardstick for the game: a bare Qt Widgets program with one borderless 184 x 71 px window
// of five labels where the game puts its five cells; every typed key changes the centre label.
// With --timer a 100 ms timer writes the running time into a sixth label as the game's stopwatch
// does: the same eight characters ("00:12:03") in the same place, size, font and alignment as
// the game's time label. --timer-digits is the first yardstick instead: a one- or two-digit
// count in the default font of the last cell.
#include "model/design.h"
#include "shell/look.h"

#include <QApplication>
#include <QFontMetrics>
#include <QKeyEvent>
#include <QLabel>
#include <QTimer>
#include <QWidget>

#include <array>

namespace {

// The game's time label: 41 x 9 px inside its frame, "ＭＳ Ｐゴシック" at 8.25 pt, centred at
// the top, its size made smaller until "00:00:00" fits, as the game's shell fits its captions.
QLabel* timeLabel(QWidget* parent) {
    auto* label = new QLabel(QStringLiteral("00:00:00"), parent);
    label->setTextFormat(Qt::PlainText);
    label->setAutoFillBackground(true);
    label->setAlignment(Qt::AlignTop | Qt::AlignHCenter);
    label->setGeometry(128, 16, 41, 9);
    QFont font = shell::toQFont({model::pGothic, 8.25});
    while (font.pixelSize() > 7 &&
           QFontMetrics(font).horizontalAdvance(label->text()) > label->contentsRect().width())
        font.setPixelSize(font.pixelSize() - 1);
    label->setFont(font);
    return label;
}

class BareWindow final : public QWidget {
public:
    BareWindow() : QWidget(nullptr, Qt::FramelessWindowHint) {
        setWindowTitle(QStringLiteral("Bare"));
        setGeometry(505, 422, 184, 71);
        // The game's five cells, in pixels of its window.
        const std::array<QRect, 5> cells{QRect{16, 40, 17, 17}, QRect{40, 32, 25, 25},
                                         QRect{72, 16, 41, 41}, QRect{120, 32, 25, 25},
                                         QRect{152, 40, 17, 17}};
        for (std::size_t i = 0; i < cells.size(); ++i) {
            labels_[i] = new QLabel(QString::number(i + 1), this);
            labels_[i]->setGeometry(cells[i]);
            labels_[i]->setFrameShape(QFrame::Box);
            labels_[i]->setAlignment(Qt::AlignCenter);
            labels_[i]->setAutoFillBackground(true);
        }
    }

    void startTimeLabel() {
        QLabel* time = timeLabel(this);
        connect(&timer_, &QTimer::timeout, this, [this, time] {
            const int tenths = ++ticks_;
            time->setText(QString::asprintf("%02d:%02d:0%d", tenths / 600 % 100, tenths / 10 % 60,
                                            tenths % 10));
        });
        timer_.start(100);
    }

    void startDigits() {
        connect(&timer_, &QTimer::timeout, this,
                [this] { labels_[4]->setText(QString::number(++ticks_ % 100)); });
        timer_.start(100);
    }

protected:
    void keyPressEvent(QKeyEvent* e) override {
        QLabel* centre = labels_[2];
        QPalette p = centre->palette();
        red_ = !red_;
        p.setColor(QPalette::WindowText, red_ ? Qt::red : Qt::black);
        centre->setPalette(p);
        centre->setText(e->text());
    }

private:
    std::array<QLabel*, 5> labels_{};
    QTimer timer_;
    int ticks_ = 0;
    bool red_ = false;
};

} // namespace

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    shell::installFontSubstitutes();
    BareWindow window;
    const QStringList arguments = QCoreApplication::arguments();
    if (arguments.contains(QStringLiteral("--timer"))) window.startTimeLabel();
    if (arguments.contains(QStringLiteral("--timer-digits"))) window.startDigits();
    window.show();
    window.activateWindow();
    return QApplication::exec();
}
