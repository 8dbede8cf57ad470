#pragma once

// The whole game through the real shell with the shipped fonts, and the check that what each
// window shows stands inside it: every control inside its frame and its window, every caption's
// ink inside its control as the window really draws it.

#include "core/form1.h"
#include "ranking/rank_popup.h"
#include "shell/painted_controls.h"
#include "shell/qt_shell.h"
#include "support/fakes.h"
#include "support/made_game.h"
#include "ui/function_keys.h"
#include "ui/program.h"

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPaintEngine>
#include <QPainter>
#include <QStyle>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <iterator>
#include <string>
#include <vector>

namespace shelltest {

class ShownGame : public ::testing::Test, protected testkit::FakeServices {
protected:
    ShownGame() : shell(desktop, scheduler), made{desktop, scheduler, services()} {
        desktop.setScreen(1920 * model::twipsPerPixel, 1080 * model::twipsPerPixel);
        shell.deliver([&] { ui::startProgram(game); });
    }
    ~ShownGame() override { QApplication::processEvents(); }

    void press(int key) {
        shell.deliver([&] { desktop.keyDown(desktop.activeWindow(), "", {key, 0}); });
    }
    void type(const std::string& text) {
        for (char ch : text)
            shell.deliver([&] { desktop.keyPress(desktop.activeWindow(), char16_t(ch)); });
    }
    void advance(model::Millis ms) {
        shell.deliver([&] { scheduler.advanceBy(ms); });
    }
    // A whole game of 51 letters, every one hit, `misses` of them after a miss.
    void playGame(int misses) {
        static const std::string alphabet = "abcdefghijklmnopqrstuvwxyz";
        random.values.clear();
        for (char letter : alphabet + alphabet)
            random.values.push_back((static_cast<float>(letter - 'a') + 0.5f) / 26.0f);
        random.position = 0;
        press(ui::keyF1);
        advance(4000);
        for (int i = 0; i < 51; ++i) {
            if (i < misses) type("!");
            advance(170);
            type(made.state.letters[static_cast<std::size_t>(made.state.cursor)]);
        }
    }

    // Every fault of one window on the screen, one line each.
    std::vector<std::string> faults(model::WindowName windowName) {
        const std::string window(windowName);
        const model::Window* model = desktop.find(windowName);
        QWidget* top = shell.widget(window);
        if (!model || !top || !top->isVisible()) return {window + " is not on the screen"};
        std::vector<std::string> found = outsideFaults(*model);
        const auto& controls = model->controls();
        const int scale = scaleOf(top);
        const QRect client = scaled(top->rect(), scale);
        std::vector<QRect> inks(controls.size());
        for (std::size_t i = 0; i < controls.size(); ++i) {
            const model::Control& c = controls[i];
            QWidget* w = shell.widget(window, static_cast<int>(i));
            if (!w || !w->isVisibleTo(top)) continue;
            inks[i] = wholeInk(w, scale);
            if (inks[i].isEmpty()) continue;
            const QRect inner = scaled(innerEdge(w, c), scale);
            const QRect edge = client.translated(-scaled(w->mapTo(top, QPoint(0, 0)), scale));
            // A text box scrolls a long name sideways: only its height counts.
            const bool textBox = c.kind() == model::ControlKind::TextBox;
            auto holds = [&](const QRect& r) {
                return textBox ? inks[i].top() >= r.top() && inks[i].bottom() <= r.bottom()
                               : r.contains(inks[i]);
            };
            if (!holds(inner))
                found.push_back(nameOf(*model, c) + ": ink " + span(inks[i]) +
                                " past the inner edge " + span(inner));
            if (!holds(edge))
                found.push_back(nameOf(*model, c) + ": ink " + span(inks[i]) +
                                " past the window's edge " + span(edge));
            // Drawn in its window at its own size, the caption shows all of it: nothing of the
            // control, its frame or the window cuts a row or a column of its ink.
            const QRect shown = shownInk(top, w, scale);
            const bool whole =
                textBox ? shown.top() == inks[i].top() && shown.bottom() == inks[i].bottom()
                        : shown == inks[i];
            if (!whole)
                found.push_back(nameOf(*model, c) + ": in its window it shows ink " + span(shown) +
                                " of " + span(inks[i]));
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
            const QImage line = drawn(frame, scale);
            frame->setPalette(was);
            const QRgb face = was.color(QPalette::Window).rgb();
            for (std::size_t j = 0; j < controls.size(); ++j) {
                QWidget* w = shell.widget(window, static_cast<int>(j));
                if (inks[j].isEmpty() || (j != i && w->parentWidget() != frame)) continue;
                // Where the caption shows: a text box's long name goes on past its edges.
                const QRect shows = inks[j].intersected(scaled(w->rect(), scale));
                const QRect ink = j == i ? shows : shows.translated(scaled(w->pos(), scale));
                for (int y = std::max(0, ink.top()); y <= std::min(line.height() - 1, ink.bottom());
                     ++y)
                    for (int x = std::max(0, ink.left());
                         x <= std::min(line.width() - 1, ink.right()); ++x)
                        if (!near(line.pixel(x, y), face)) {
                            found.push_back(nameOf(*model, controls[j]) + ": the line of " +
                                            nameOf(*model, controls[i]) + " crosses it at " +
                                            std::to_string(x) + "," + std::to_string(y));
                            x = y = 1 << 20;
                        }
            }
        }
        return found;
    }
    // The faults of a pop-up menu on the screen: its items' ink inside its frame, and all of it
    // shown as the menu draws itself at its size.
    static std::vector<std::string> menuFaults(QMenu* menu) {
        if (!menu || !menu->isVisible()) return {"no menu on the screen"};
        const int scale = scaleOf(menu);
        const QRect ink = wholeInk(menu, scale);
        const int frame = menu->style()->pixelMetric(QStyle::PM_MenuPanelWidth, nullptr, menu);
        const QRect inner = scaled(menu->rect().adjusted(frame, frame, -frame, -frame), scale);
        std::vector<std::string> found;
        if (ink.isEmpty()) found.push_back("the menu shows no caption");
        if (!inner.contains(ink))
            found.push_back("menu: ink " + span(ink) + " past the inner edge " + span(inner));
        const QRect shown = shownInk(menu, menu, scale);
        if (shown != ink) found.push_back("menu: it shows ink " + span(shown) + " of " + span(ink));
        return found;
    }
    void expectWhole(model::WindowName window, const std::string& state) {
        for (const std::string& fault : faults(window))
            ADD_FAILURE() << state << ": " << fault;
    }

    // The text a control of a window on the screen writes as it draws itself.
    QString written(model::WindowName window, model::ControlName control) {
        const model::Window& w = desktop.window(window);
        return writtenText(shell.widget(window.name, w.controlNumber(w.control(control))));
    }

    model::Desktop desktop;
    model::Scheduler scheduler;
    shell::QtShell shell;
    testkit::MadeGame made;
    core::Pimlet& game = made.game;

private:
    // Appended piece by piece: GCC 12 warns of a false overlap in "(" + std::to_string().
    static std::string nameOf(const model::Window& w, const model::Control& c) {
        std::string name = w.name() + "." + c.name();
        if (c.index() >= 0) {
            name += '(';
            name += std::to_string(c.index());
            name += ')';
        }
        return name + " \"" + c.caption() + "\"";
    }
    static std::string span(const QRect& r) {
        return std::to_string(r.left()) + ".." + std::to_string(r.right()) + " x " +
               std::to_string(r.top()) + ".." + std::to_string(r.bottom());
    }

    // Where a design itself has a control reach past its window, and by how much, in twips:
    // the rank pop-up's counter word reaches 30 twips below the pop-up, which cuts it there. Its
    // caption's ink is held inside the window's edge like every other.
    struct Overhang {
        model::WindowName window;
        model::ControlName control;
        int right = 0, bottom = 0;
    };
    static constexpr Overhang designOverhangs[] = {
        {ranking::rankPopup::window, ranking::rankPopup::placeUnit, 0, 30}};

    // From the model: a control lies inside the frame it names, or inside the window's client
    // area, in twips.
    static std::vector<std::string> outsideFaults(const model::Window& w) {
        std::vector<std::string> found;
        for (const model::Control& c : w.controls()) {
            const model::Control* frame = w.parentOf(c);
            const model::Rect& r = c.rect();
            const int width = frame ? frame->rect().width : w.width();
            const int height = frame ? frame->rect().height : w.height();
            const int right = std::max(0, r.left + r.width - width);
            const int bottom = std::max(0, r.top + r.height - height);
            if (r.left >= 0 && r.top >= 0 && right == 0 && bottom == 0) continue;
            const auto designed = std::ranges::find_if(designOverhangs, [&](const Overhang& o) {
                return o.window == w.name() && o.control.name == c.name() &&
                       o.control.index == c.index();
            });
            if (designed != std::end(designOverhangs) && r.left >= 0 && r.top >= 0 &&
                designed->right == right && designed->bottom == bottom)
                continue;
            found.push_back(nameOf(w, c) + ": " + std::to_string(r.left) + ", " +
                            std::to_string(r.top) + ", " + std::to_string(r.width) + " x " +
                            std::to_string(r.height) + " reaches past " +
                            (frame ? "its frame " + frame->name() : std::string("the window")) +
                            " of " + std::to_string(width) + " x " + std::to_string(height));
        }
        return found;
    }

    // What the control shows, read and written on the widget alone.
    static QString shownText(QWidget* w) {
        if (auto* menu = qobject_cast<QMenu*>(w)) {
            QString items;
            for (const QAction* item : menu->actions())
                items += item->text();
            return items;
        }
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
    static QImage drawn(QWidget* w, int scale) {
        QImage image(w->size() * scale, QImage::Format_ARGB32);
        image.setDevicePixelRatio(scale);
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

    // Where the caption may go: inside a border, a bevel or a text box's frame.
    static QRect innerEdge(QWidget* w, const model::Control& c) {
        switch (c.kind()) {
        case model::ControlKind::Button:
        case model::ControlKind::Key: return w->rect().adjusted(2, 2, -2, -2);
        case model::ControlKind::TextBox: {
            const int f = w->style()->pixelMetric(QStyle::PM_DefaultFrameWidth, nullptr, w);
            return w->rect().adjusted(f, f, -f, -f);
        }
        case model::ControlKind::Frame: return w->rect();
        default: {
            // Charts are painted widgets with no frame of their own.
            const auto* frame = qobject_cast<QFrame*>(w);
            const int f = frame ? frame->frameWidth() : 0;
            return w->rect().adjusted(f, f, -f, -f);
        }
        }
    }
    // The pixels of the screen to one of the widgets' own: 2 where the desktop doubles them.
    static int scaleOf(QWidget* top) { return qRound(top->devicePixelRatioF()); }
    static QRect scaled(const QRect& r, int scale) {
        return {r.topLeft() * scale, r.size() * scale};
    }
    static QPoint scaled(const QPoint& p, int scale) { return p * scale; }

    // Paints only the text a widget draws, where it draws it and in its font and pen, and
    // nothing of its clips: the rectangle a label's text is cut to, the widget's own edges and
    // the window's. What a caption would show were nothing to cut it.
    class UncutText final : public QPaintDevice {
    public:
        UncutText(QSize size, int scale, QWidget* like)
            : image_((size + 2 * QSize(room, room)) * scale, QImage::Format_ARGB32), scale_(scale),
              like_(like), engine_(*this) {
            image_.fill(Qt::transparent);
        }
        QPaintEngine* paintEngine() const override { return &engine_; }
        // What the widget wrote, its pieces one after the other.
        const QString& text() const { return text_; }
        // The ink's bounding box in the widget's pixels (the screen's, where they differ).
        QRect ink() const {
            QRect r;
            for (int y = 0; y < image_.height(); ++y)
                for (int x = 0; x < image_.width(); ++x)
                    if (qAlpha(image_.pixel(x, y)) != 0) r |= QRect(x, y, 1, 1);
            return r.translated(-room * scale_, -room * scale_);
        }

    protected:
        int metric(PaintDeviceMetric m) const override {
            switch (m) {
            case PdmWidth: return image_.width() / scale_;
            case PdmHeight: return image_.height() / scale_;
            case PdmDevicePixelRatio: return scale_;
            case PdmDevicePixelRatioScaled:
                return static_cast<int>(scale_ * QPaintDevice::devicePixelRatioFScale());
            case PdmWidthMM: return like_->widthMM();
            case PdmHeightMM: return like_->heightMM();
            case PdmNumColors: return like_->colorCount();
            case PdmDepth: return 32;
            case PdmDpiX: return like_->logicalDpiX();
            case PdmDpiY: return like_->logicalDpiY();
            case PdmPhysicalDpiX: return like_->physicalDpiX();
            case PdmPhysicalDpiY: return like_->physicalDpiY();
            default: return 0;
            }
        }

    private:
        static constexpr int room = 24;
        class Engine final : public QPaintEngine {
        public:
            explicit Engine(UncutText& to) : QPaintEngine(AllFeatures), to_(to) {}
            bool begin(QPaintDevice*) override { return true; }
            bool end() override { return true; }
            Type type() const override { return User; }
            void updateState(const QPaintEngineState& state) override {
                if (state.state() & DirtyTransform) transform_ = state.transform();
            }
            void drawTextItem(const QPointF& at, const QTextItem& text) override {
                QPainter p(&to_.image_);
                const qreal room = UncutText::room * to_.scale_;
                p.setTransform(transform_ * QTransform::fromTranslate(room, room));
                p.setFont(text.font());
                p.setPen(Qt::black);
                p.drawText(at, text.text());
                to_.text_ += text.text();
            }
            void drawPixmap(const QRectF&, const QPixmap&, const QRectF&) override {}
            void drawRects(const QRect*, int) override {}
            void drawRects(const QRectF*, int) override {}
            void drawLines(const QLine*, int) override {}
            void drawLines(const QLineF*, int) override {}
            void drawEllipse(const QRectF&) override {}
            void drawEllipse(const QRect&) override {}
            void drawPath(const QPainterPath&) override {}
            void drawPoints(const QPointF*, int) override {}
            void drawPoints(const QPoint*, int) override {}
            void drawPolygon(const QPointF*, int, PolygonDrawMode) override {}
            void drawPolygon(const QPoint*, int, PolygonDrawMode) override {}
            void drawTiledPixmap(const QRectF&, const QPixmap&, const QPointF&) override {}
            void drawImage(const QRectF&, const QImage&, const QRectF&,
                           Qt::ImageConversionFlags) override {}

        private:
            UncutText& to_;
            QTransform transform_;
        };
        QImage image_;
        QString text_;
        int scale_;
        QWidget* like_;
        mutable Engine engine_;
    };

    // The text the control writes as it draws itself.
    static QString writtenText(QWidget* w) {
        UncutText text(w->size(), 1, w);
        w->render(&text, QPoint(), QRegion(), QWidget::DrawWindowBackground);
        return text.text();
    }

    // The caption's whole ink in the control's own pixels, as the control draws it at its own
    // size, with nothing cut; empty when it shows nothing.
    static QRect wholeInk(QWidget* w, int scale) {
        if (shownText(w).trimmed().isEmpty()) return {};
        UncutText text(w->size(), scale, w);
        w->render(&text, QPoint(), QRegion(), QWidget::DrawWindowBackground);
        return text.ink();
    }
    // The caption's ink as its window draws it, the control at its own size among the others,
    // in the control's pixels: what changes when only the caption's colour does.
    static QRect shownInk(QWidget* top, QWidget* w, int scale) {
        const QPoint at = w->mapTo(top, QPoint(0, 0));
        constexpr int around = 24;
        const QRect region = QRect(at, w->size())
                                 .adjusted(-around, -around, around, around)
                                 .intersected(top->rect());
        const QPalette was = w->palette();
        auto* label = dynamic_cast<shell::LabelWidget*>(w);
        const QColor ink = label ? label->ink() : QColor();
        auto window = [&](const QColor& text) {
            // A label writes in a colour of its own, the others in their palette's.
            if (label) label->setInk(text);
            QPalette coloured = was;
            for (const QPalette::ColorRole role :
                 {QPalette::WindowText, QPalette::ButtonText, QPalette::Text})
                if (qobject_cast<QMenu*>(w) || w->foregroundRole() == role || role == textRoleOf(w))
                    coloured.setColor(role, text);
            w->setPalette(coloured);
            QImage image(region.size() * scale, QImage::Format_ARGB32);
            image.setDevicePixelRatio(scale);
            image.fill(QColor(255, 0, 255));
            top->render(&image, QPoint(), QRegion(region));
            return image;
        };
        const QImage black = window(Qt::black);
        const QImage white = window(Qt::white);
        w->setPalette(was);
        if (label) label->setInk(ink);
        return differing(black, white).translated(scaled(region.topLeft() - at, scale));
    }
    // The colour a control writes its caption in.
    static QPalette::ColorRole textRoleOf(QWidget* w) {
        if (qobject_cast<QAbstractButton*>(w)) return QPalette::ButtonText;
        if (qobject_cast<QLineEdit*>(w)) return QPalette::Text;
        return QPalette::WindowText;
    }
};

} // namespace shelltest
