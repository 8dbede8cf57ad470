#pragma once

#include "model/chart.h"

#include <QLabel>
#include <QString>
#include <QWidget>

class QPainter;
class QPalette;
class QBrush;

namespace shell {

// Windows' raised (or sunken) button face, as qDrawWinButton draws it over the painter's whole
// widget of `size`: two lines of bevel on each side around the fill. Each line lies on whole
// device pixels of what the painter draws on and is as thick on every side and every key, at
// any scale of the screen (1 pixel at 100 %, at 150 % too, 2 at 200 %); at 100 % it is
// qDrawWinButton's own drawing, pixel for pixel.
void drawButtonFace(QPainter& p, QSize size, const QPalette& palette, bool sunken,
                    const QBrush& fill);

// A label that draws its plain text as the toolkit's label does, from the inside of its border,
// `indent` pixels from the left and `raise` rows higher (lower, where negative), so that the
// shell can stand a caption where its ink fits (caption_fit.h).
class LabelWidget final : public QLabel {
public:
    using QLabel::QLabel;
    void setPlacement(int indent, int raise);
    // A caption wider than the label ends in "…" where it would be cut.
    void setEllipsis(bool ellipsis);
    // The caption's colour, enabled or not. The label's own, not its palette's: the centre
    // cell flashes at every key, and setting a widget's palette costs more than all the rest
    // the key does.
    void setInk(QColor ink);
    QColor ink() const { return ink_; }

protected:
    void paintEvent(QPaintEvent* e) override;

private:
    int indent_ = 0;
    int raise_ = 0;
    bool ellipsis_ = false;
    QColor ink_ = Qt::black;
};

// A key cap: a raised face in the palette's window colour with its caption centred in the
// window-text colour. It takes no focus and no click; its mouse events go to the window.
class KeyCapWidget final : public QWidget {
public:
    using QWidget::QWidget;
    void setText(const QString& text);
    const QString& text() const { return text_; }

protected:
    void paintEvent(QPaintEvent*) override;

private:
    QString text_;
};

// A frame as the designs draw it: an etched line round its face, its caption standing in the
// top line at the left, which the line leaves open. The line runs through the middle of the
// caption's height, caption or none, so that it never moves when a caption comes or goes.
class FrameWidget final : public QWidget {
public:
    using QWidget::QWidget;
    void setTitle(const QString& title);
    const QString& title() const { return title_; }

protected:
    void paintEvent(QPaintEvent*) override;

private:
    QString title_;
};

// A line chart drawn from the model's chart on the palette's window colour.
class ChartWidget final : public QWidget {
public:
    using QWidget::QWidget;
    void setChart(const model::Chart& chart, bool border);
    const model::Chart& chart() const { return chart_; }

protected:
    void paintEvent(QPaintEvent*) override;

private:
    model::Chart chart_;
    bool border_ = false;
};

} // namespace shell
