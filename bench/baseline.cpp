// The yardstick for the game: a bare Qt Widgets program with one borderless 184 x 71 px window
// of five labels where the game puts its five cells. With --timer a 100 ms timer changes a
// label, as a running stopwatch would; every typed key changes the centre label.
#include <QApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QTimer>
#include <QWidget>

#include <array>

namespace {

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

    void startTimer100() {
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
    BareWindow window;
    if (QCoreApplication::arguments().contains(QStringLiteral("--timer"))) window.startTimer100();
    window.show();
    window.activateWindow();
    return QApplication::exec();
}
