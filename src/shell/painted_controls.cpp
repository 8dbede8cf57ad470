#include "shell/painted_controls.h"

#include <QFontMetrics>
#include <QPaintEvent>
#include <QPainter>
#include <QPalette>
#include <QPolygonF>
#include <QTransform>
#include <qdrawutil.h>

#include <algorithm>
#include <optional>
#include <utility>

namespace shell {

void drawButtonFace(QPainter& p, QSize size, const QPalette& palette, bool sunken,
                    const QBrush& fill) {
    // Where the widget lies on the device (a window's backing store, a grab's pixmap): at a
    // scale of 150 % a widget may begin half-way into a device pixel, and lines drawn at its
    // own pixels would be cut across two.
    const QTransform toDevice = p.deviceTransform();
    const qreal scale = toDevice.m11();
    const QPointF origin = toDevice.map(QPointF(0, 0));
    const int left = qRound(origin.x()), top = qRound(origin.y());
    const int right = qRound(origin.x() + size.width() * scale);
    const int bottom = qRound(origin.y() + size.height() * scale);
    const int t = std::max(1, static_cast<int>(scale));
    const auto band = [&](int x0, int y0, int x1, int y1, const QBrush& brush) {
        if (x1 <= x0 || y1 <= y0) return;
        p.fillRect(QRectF((x0 - origin.x()) / scale, (y0 - origin.y()) / scale, (x1 - x0) / scale,
                          (y1 - y0) / scale),
                   brush);
    };
    // qDrawWinButton's colours: the outer lines light and shadow, the inner button and dark,
    // the other way round when sunken.
    const QBrush topLeft = sunken ? palette.shadow() : palette.light();
    const QBrush bottomRight = sunken ? palette.light() : palette.shadow();
    const QBrush innerTopLeft = sunken ? palette.dark() : palette.button();
    const QBrush innerBottomRight = sunken ? palette.button() : palette.dark();
    const bool antialiased = p.testRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::Antialiasing, false);
    band(left + 2 * t, top + 2 * t, right - 2 * t, bottom - 2 * t, fill);
    band(left, top, right - t, top + t, topLeft);
    band(left, top + t, left + t, bottom - t, topLeft);
    band(left, bottom - t, right, bottom, bottomRight);
    band(right - t, top, right, bottom - t, bottomRight);
    band(left + t, top + t, right - 2 * t, top + 2 * t, innerTopLeft);
    band(left + t, top + 2 * t, left + 2 * t, bottom - 2 * t, innerTopLeft);
    band(left + t, bottom - 2 * t, right - t, bottom - t, innerBottomRight);
    band(right - 2 * t, top + t, right - t, bottom - 2 * t, innerBottomRight);
    p.setRenderHint(QPainter::Antialiasing, antialiased);
}

void LabelWidget::setPlacement(int indent, int raise) {
    if (indent == indent_ && raise == raise_) return;
    indent_ = indent;
    raise_ = raise;
    update();
}

void LabelWidget::setEllipsis(bool ellipsis) {
    if (ellipsis == ellipsis_) return;
    ellipsis_ = ellipsis;
    update();
}

void LabelWidget::setInk(QColor ink) {
    if (ink == ink_) return;
    ink_ = ink;
    // The border keeps its colours.
    update(contentsRect());
}

void LabelWidget::paintEvent(QPaintEvent* e) {
    QPainter p(this);
    // A new caption or colour repaints the inside only (the toolkit's label asks no more for
    // its text either), where the border would draw nothing: the marquee's letters do not
    // draw the cells' borders again.
    if (!contentsRect().contains(e->rect())) drawFrame(&p);
    p.setPen(ink_);
    // Only the top moves: the rows a raised caption's ink comes down to stay inside the
    // rectangle, which the text is cut to.
    const QRect inside = contentsRect().adjusted(indent_, -raise_, 0, 0);
    const QString shown =
        ellipsis_ ? fontMetrics().elidedText(text(), Qt::ElideRight, inside.width()) : text();
    p.drawText(inside, static_cast<int>(alignment()), shown);
}

void KeyCapWidget::setText(const QString& text) {
    if (text == text_) return;
    text_ = text;
    update();
}

void KeyCapWidget::paintEvent(QPaintEvent*) {
    QPainter p(this);
    const QBrush face(palette().color(QPalette::Window));
    drawButtonFace(p, size(), palette(), false, face);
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
    const int line = metrics.height() / 2;
    qDrawShadeRect(&p, QRect(0, line, width(), height() - line), palette(), true, 1, 0);
    if (title_.isEmpty()) return;
    // The caption starts where the controls inside do, a gap of the face on either side.
    constexpr int left = 8, gap = 2;
    const int textWidth = std::min(metrics.horizontalAdvance(title_), width() - left - gap);
    p.fillRect(QRect(left - gap, 0, textWidth + 2 * gap, metrics.height()), face);
    p.setPen(palette().color(QPalette::WindowText));
    p.drawText(QRect(left, 0, width() - left, metrics.height()), Qt::AlignLeft | Qt::AlignTop,
               title_);
}

void ChartWidget::setChart(const model::Chart& chart, bool border) {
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
    for (const model::ChartSeries& s : chart_.series)
        positions = std::max(positions, s.values.size());
    const double span = chart_.high - chart_.low;
    if (!(span > 0) || area.width() <= 0 || area.height() <= 0) return;

    auto yOf = [&](double v) {
        const double share = std::clamp((v - chart_.low) / span, 0.0, 1.0);
        return area.bottom() - share * area.height();
    };
    // The grid: a light line across at each of its values, under the series.
    p.setPen(QPen(QColor(222, 222, 222), 1));
    for (const double v : chart_.grid) {
        const double y = std::round(yOf(v)) + 0.5;
        p.drawLine(QPointF(area.left(), y), QPointF(area.right(), y));
    }
    if (positions == 0) return;

    const double step = positions > 1 ? area.width() / static_cast<double>(positions - 1) : 0;
    auto at = [&](std::size_t i, double v) {
        const double x =
            positions > 1 ? area.left() + step * static_cast<double>(i) : area.center().x();
        return QPointF(x, yOf(v));
    };
    p.setRenderHint(QPainter::Antialiasing);
    const auto columns = static_cast<std::size_t>(area.width());
    for (const model::ChartSeries& s : chart_.series) {
        const QColor colour(s.colour.red(), s.colour.green(), s.colour.blue());
        // The values there are, with their positions.
        std::vector<std::pair<std::size_t, double>> present;
        present.reserve(s.values.size());
        for (std::size_t i = 0; i < s.values.size(); ++i)
            if (s.values[i]) present.emplace_back(i, *s.values[i]);
        if (present.empty()) continue;

        if (s.line && present.size() > 1) {
            QPolygonF line;
            // The pieces a line not bridging a missing value breaks into, before the last.
            std::vector<QPolygonF> pieces;
            if (present.size() <= 2 * columns) {
                line.reserve(static_cast<qsizetype>(present.size()));
                std::optional<std::pair<std::size_t, double>> last;
                for (const auto& [i, v] : present) {
                    if (last && !s.bridges && i != last->first + 1)
                        pieces.push_back(std::exchange(line, {}));
                    // A step: across at the last value, then up or down to this one.
                    else if (last && s.steps)
                        line.append(at(i, last->second));
                    line.append(at(i, v));
                    last = {i, v};
                }
            } else {
                // More values than pixels across: each column of pixels draws the lowest and
                // the highest of its values in their order, which keeps every spike at a
                // fraction of the cost of thousands of segments.
                line.reserve(2 * static_cast<qsizetype>(columns) + 2);
                std::size_t first = 0;
                const std::size_t n = present.size();
                while (first < n) {
                    const std::size_t column = first * columns / n;
                    std::size_t end = first, low = first, high = first;
                    while (end < n && end * columns / n == column) {
                        if (present[end].second < present[low].second) low = end;
                        if (present[end].second > present[high].second) high = end;
                        ++end;
                    }
                    for (const std::size_t k : {std::min(low, high), std::max(low, high)})
                        line.append(at(present[k].first, present[k].second));
                    first = end;
                }
            }
            p.setPen(QPen(colour, s.pixels, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
            p.setBrush(Qt::NoBrush);
            for (const QPolygonF& piece : pieces)
                p.drawPolyline(piece);
            p.drawPolyline(line);
        }
        // A value alone is a point even when the series is a line; points closer than two
        // pixels would only blot the line out.
        if ((s.points && 2 * positions <= columns) || present.size() == 1) {
            const double radius = s.pixels + 1.5;
            p.setPen(Qt::NoPen);
            p.setBrush(colour);
            for (const auto& [i, v] : present)
                p.drawEllipse(at(i, v), radius, radius);
        }
    }
}

} // namespace shell
