/*
 * Draws a label, a key cap, a titled frame and a line chart with QPainter in the colours of the
 * widget's palette. The setters store what they are given and call update(), which queues a
 * repaint instead of painting at once; the paint events then draw everything afresh from the
 * stored values. A setter given what it already holds returns early, so repeated model updates
 * cost no repaint.
 */
#include "platform/qt/painted_controls.h"

#include <QFontMetrics>
#include <QPainter>
#include <QPolygonF>
#include <qdrawutil.h>

#include <algorithm>

namespace platform::qt {

void LabelWidget::setPlacement(int indent, int raise) {
    if (indent == indent_ && raise == raise_) return;
    indent_ = indent;
    raise_ = raise;
    update();
}

void LabelWidget::paintEvent(QPaintEvent*) {
    QPainter p(this);
    drawFrame(&p);
    p.setPen(
        palette().color(isEnabled() ? QPalette::Active : QPalette::Disabled, QPalette::WindowText));
    // The indent moves the left edge alone, so left-aligned text shifts by all of it and centred
    // text by half. The raise moves top and bottom together: with 2 the text sits two pixels
    // higher in any vertical alignment.
    p.drawText(contentsRect().adjusted(indent_, -raise_, 0, -raise_), alignment(), text());
}

void KeyCapWidget::setText(const QString& text) {
    if (text == text_) return;
    text_ = text;
    update();
}

void KeyCapWidget::paintEvent(QPaintEvent*) {
    QPainter p(this);
    const QBrush face(palette().color(QPalette::Window));
    qDrawWinButton(&p, rect(), palette(), false, &face);
    p.setPen(palette().color(QPalette::WindowText));
    p.drawText(rect(), Qt::AlignCenter, text_);
}

void FrameWidget::setTitle(const QString& title) {
    if (title == title_) return;
    title_ = title;
    update();
}

void FrameWidget::paintEvent(QPaintEvent*) {
    QPainter p(this);
    const QColor face = palette().color(QPalette::Window);
    p.fillRect(rect(), face);
    const QFontMetrics metrics(font());
    // The frame's top edge runs through the middle of the caption: with a font 16 pixels high it
    // lies at y = 8.
    const int line = metrics.height() / 2;
    qDrawShadeRect(&p, QRect(0, line, width(), height() - line), palette(), true, 1, 0);
    if (title_.isEmpty()) return;
    // The caption starts where the controls inside do, a gap of the face on either side.
    constexpr int left = 8, gap = 2;
    const int textWidth = std::min(metrics.horizontalAdvance(title_), width() - left - gap);
    // Painted after the frame and before the text, to break the line behind the caption. In a
    // frame 100 pixels wide the text width is capped at 90, so the patch ends at the right edge.
    p.fillRect(QRect(left - gap, 0, textWidth + 2 * gap, metrics.height()), face);
    p.setPen(palette().color(QPalette::WindowText));
    p.drawText(QRect(left, 0, width() - left, metrics.height()), Qt::AlignLeft | Qt::AlignTop,
               title_);
}

void ChartWidget::setChart(const Chart& chart, bool border) {
    if (chart == chart_ && border == border_) return;
    chart_ = chart;
    border_ = border;
    update();
}

void ChartWidget::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.fillRect(rect(), palette().color(QPalette::Window));
    if (border_) qDrawShadePanel(&p, rect(), palette(), true, 1);

    // Two pixels inside the border, so that a line along an edge stays whole.
    const QRectF area = QRectF(rect()).adjusted(3, 3, -3, -3);
    std::size_t positions = 0;
    for (const ChartSeries& s : chart_.series)
        positions = std::max(positions, s.values.size());
    const double span = chart_.high - chart_.low;
    // Written as !(span > 0) so that a NaN bound is turned away along with an empty or reversed
    // range; the division by span below relies on it.
    if (positions == 0 || !(span > 0) || area.width() <= 0 || area.height() <= 0) return;

    // Five positions across 100 pixels lie 25 apart. A single position has no step and goes to the
    // centre.
    const double step = positions > 1 ? area.width() / static_cast<double>(positions - 1) : 0;
    auto at = [&](std::size_t i, double v) {
        const double x =
            positions > 1 ? area.left() + step * static_cast<double>(i) : area.center().x();
        // Values outside the range are held at the nearer edge: with low 0 and high 10, a value of
        // 15 is drawn at the top. The share is taken off the bottom because y grows downwards.
        const double share = std::clamp((v - chart_.low) / span, 0.0, 1.0);
        return QPointF(x, area.bottom() - share * area.height());
    };
    p.setRenderHint(QPainter::Antialiasing);
    for (const ChartSeries& s : chart_.series) {
        const QColor colour(s.colour.red(), s.colour.green(), s.colour.blue());
        // One value makes no line, so it is drawn as a dot. If another series is longer, the dot
        // sits at the left edge, since the positions are shared.
        if (s.values.size() == 1) {
            p.setPen(Qt::NoPen);
            p.setBrush(colour);
            p.drawEllipse(at(0, s.values[0]), s.pixels + 1.5, s.pixels + 1.5);
            continue;
        }
        QPolygonF line;
        const auto columns = static_cast<std::size_t>(area.width());
        if (s.values.size() <= 2 * columns) {
            line.reserve(static_cast<qsizetype>(s.values.size()));
            for (std::size_t i = 0; i < s.values.size(); ++i)
                line.append(at(i, s.values[i]));
        } else {
            // More values than pixels across: each column of pixels draws the lowest and the
            // highest of its values in their order, which keeps every spike at a fraction of
            // the cost of thousands of segments.
            line.reserve(static_cast<qsizetype>(2 * columns + 2));
            std::size_t first = 0;
            while (first < s.values.size()) {
                // Integer division groups the values: with 1000 values and 100 columns, indices 0
                // to 9 give column 0 and 10 to 19 column 1. The inner loop takes at least the
                // value at first, so the outer loop moves on each time.
                const std::size_t column = first * columns / s.values.size();
                std::size_t end = first, low = first, high = first;
                while (end < s.values.size() && end * columns / s.values.size() == column) {
                    if (s.values[end] < s.values[low]) low = end;
                    if (s.values[end] > s.values[high]) high = end;
                    ++end;
                }
                line.append(at(std::min(low, high), s.values[std::min(low, high)]));
                line.append(at(std::max(low, high), s.values[std::max(low, high)]));
                first = end;
            }
        }
        p.setPen(QPen(colour, s.pixels, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
        p.setBrush(Qt::NoBrush);
        p.drawPolyline(line);
    }
}

} // namespace platform::qt
