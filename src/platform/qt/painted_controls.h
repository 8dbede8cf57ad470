#pragma once

#include "platform/chart.h"

#include <QString>
#include <QWidget>

namespace platform::qt {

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

// A line chart drawn from the model's chart on the palette's window colour.
class ChartWidget final : public QWidget {
public:
    using QWidget::QWidget;
    void setChart(const Chart& chart, bool border);
    const Chart& chart() const { return chart_; }

protected:
    void paintEvent(QPaintEvent*) override;

private:
    Chart chart_;
    bool border_ = false;
};

} // namespace platform::qt
