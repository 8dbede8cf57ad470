#include "shell/shell_window.h"

#include "shell/caption_fit.h"
#include "shell/look.h"
#include "shell/painted_controls.h"
#include "shell/qt_shell.h"
#include "shell/window_hints.h"

#include <QApplication>
#include <QCloseEvent>
#include <QFontMetrics>
#include <QImage>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPainter>
#include <QPixmap>
#include <QPushButton>
#include <QScopedValueRollback>
#include <QScreen>
#include <QWindow>

#include <algorithm>
#include <utility>

namespace shell {

namespace {

// A command button drawn as the game's keys are: a raised face that shows its back colour
// only in the graphical style.
class ButtonWidget final : public QPushButton {
public:
    using QPushButton::QPushButton;
    bool graphical = false;
    QColor face;

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        const QBrush fill(graphical ? face : palette().color(QPalette::Button));
        drawButtonFace(p, size(), palette(), isDown(), fill);
        p.setPen(palette().color(isEnabled() ? QPalette::Active : QPalette::Disabled,
                                 QPalette::ButtonText));
        p.drawText(rect(), Qt::AlignCenter, text());
    }
};

int virtualKey(const QKeyEvent* e) {
    const int k = e->key();
    if (k >= Qt::Key_F1 && k <= Qt::Key_F24) return 112 + (k - Qt::Key_F1);
    if (k >= Qt::Key_A && k <= Qt::Key_Z) return 'A' + (k - Qt::Key_A);
    if (k >= Qt::Key_0 && k <= Qt::Key_9) return '0' + (k - Qt::Key_0);
    switch (k) {
    case Qt::Key_Return:
    case Qt::Key_Enter: return 13;
    case Qt::Key_Backspace: return 8;
    case Qt::Key_Tab: return 9;
    case Qt::Key_Escape: return 27;
    case Qt::Key_Space: return 32;
    case Qt::Key_Left: return 37;
    case Qt::Key_Up: return 38;
    case Qt::Key_Right: return 39;
    case Qt::Key_Down: return 40;
    case Qt::Key_Delete: return 46;
    case Qt::Key_Shift: return 16;
    case Qt::Key_Control: return 17;
    case Qt::Key_Alt: return 18;
    default: return 0;
    }
}

int shiftBits(Qt::KeyboardModifiers m) {
    return (m & Qt::ShiftModifier ? model::shiftBit : 0) |
           (m & Qt::ControlModifier ? model::ctrlBit : 0) |
           (m & Qt::AltModifier ? model::altBit : 0);
}

int buttonBits(Qt::MouseButtons b) {
    return (b & Qt::LeftButton ? model::leftButton : 0) |
           (b & Qt::RightButton ? model::rightButton : 0) |
           (b & Qt::MiddleButton ? model::middleButton : 0);
}

model::Point screenTwips(const QMouseEvent* e) {
    const QPoint p = e->globalPosition().toPoint();
    return {p.x() * model::twipsPerPixel, p.y() * model::twipsPerPixel};
}

QRect pixels(const model::Rect& r) {
    return {toPixels(r.left), toPixels(r.top), toPixels(r.width), toPixels(r.height)};
}

Qt::WindowFlags flagsFor(const model::WindowDesign& d) {
    // Every window is a normal one to Qt, which would make a tool window a dialog of another
    // window (setAllowedFunctions gives it the kind a window manager needs). X11 keeps the
    // windows out of the taskbar by their window state instead; on Windows a tool window is the
    // way to do that. No window is a dialog of the strip either: Openbox minimises a window
    // together with the windows it belongs to, so the strip would go with a minimised keyboard.
#ifdef Q_OS_WIN
    const Qt::WindowFlags base = d.inTaskbar ? Qt::Window : Qt::Tool;
#else
    const Qt::WindowFlags base = Qt::Window;
#endif
    if (d.frame == model::WindowFrame::None) return base | Qt::FramelessWindowHint;
    return base | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint;
}

// The place nearest to `client` at which the window, with its frame, lies within the screen's
// available area; where it cannot fit, its top left corner stays on the screen.
QPoint insideScreen(const QRect& client, const QMargins& frame) {
    const QScreen* screen = QGuiApplication::screenAt(client.center());
    if (!screen) screen = QGuiApplication::primaryScreen();
    if (!screen) return client.topLeft();
    const QRect area = screen->availableGeometry();
    const QRect outer = client.marginsAdded(frame);
    int dx = 0, dy = 0;
    if (outer.right() > area.right()) dx = area.right() - outer.right();
    if (outer.left() + dx < area.left()) dx = area.left() - outer.left();
    if (outer.bottom() > area.bottom()) dy = area.bottom() - outer.bottom();
    if (outer.top() + dy < area.top()) dy = area.top() - outer.top();
    return client.topLeft() + QPoint(dx, dy);
}

void setFontOnce(QWidget* w, const QFont& font) {
    if (w->font() != font) w->setFont(font);
}

void setColours(QWidget* w, QColor fore, QColor back) {
    QPalette p = w->palette();
    p.setColor(QPalette::WindowText, fore);
    p.setColor(QPalette::Window, back);
    p.setColor(QPalette::ButtonText, fore);
    w->setPalette(p);
}

// A label's face; its caption's colour is the label's own (`LabelWidget::setInk`).
void setFace(QWidget* w, QColor back) {
    QPalette p = w->palette();
    p.setColor(QPalette::Window, back);
    w->setPalette(p);
}

// The toolkit's indent of a bordered label's caption from the left: half an x.
int labelIndent(const LabelWidget* label, const model::Control& c, const QFont& font) {
    return label->frameWidth() > 0 && c.align() == model::Align::Left
               ? QFontMetrics(font).horizontalAdvance(u'x') / 2
               : 0;
}

// Where a label's caption stands: inside its border and indent, and inside what its frame or
// window shows of it, where the design lets it reach past their right or bottom edge (the rank
// pop-up's "位"): its ink fits the part of it the player sees.
QSize labelInside(const LabelWidget* label, const model::Window& model, const model::Control& c,
                  const QFont& font) {
    const int border = label->frameWidth();
    const model::Control* frame = model.parentOf(c);
    const QSize around = frame ? pixels(frame->rect()).size() : pixels(model.rect()).size();
    const QRect at = pixels(c.rect());
    const QRect shown(QPoint(0, 0), QSize(std::min(at.width(), around.width() - at.left()),
                                          std::min(at.height(), around.height() - at.top())));
    return shown.adjusted(border + labelIndent(label, c, font), border, -border, -border).size();
}

} // namespace

ShellWindow::ShellWindow(QtShell& shell, const model::Window& model, bool activate)
    : QWidget(nullptr, flagsFor(model.design())), shell_(shell), name_(model.name()) {
    setAttribute(Qt::WA_DeleteOnClose, false);
    // The real window exists from here on, so that its title and states can be set before
    // it is first shown.
    winId();
    // Qt tells a widget nothing of its window's exposure.
    window_ = windowHandle();
    window_->installEventFilter(this);
    setAllowedFunctions(this, model.design().frame != model::WindowFrame::None,
                        model.design().main);
    setAutoFillBackground(true);
    setFont(toQFont(model.design().font));
    if (model.design().rawKeys) {
        setFocusPolicy(Qt::StrongFocus);
        setAttribute(Qt::WA_InputMethodEnabled, false);
    }

    const auto& controls = model.controls();
    for (const model::Control& c : controls) {
        QWidget* w = nullptr;
        switch (c.kind()) {
        case model::ControlKind::Label: {
            auto* label = new LabelWidget(this);
            label->setTextFormat(Qt::PlainText);
            label->setAutoFillBackground(true);
            // Labels write their text from the top of the inside of their border; captions
            // from the left keep the toolkit's indent from a border (applyControl sets it with
            // the caption's raise).
            label->setAlignment(Qt::AlignTop | (c.align() == model::Align::Centre ? Qt::AlignHCenter
                                                                                  : Qt::AlignLeft));
            if (c.border()) label->setFrameStyle(QFrame::Panel | QFrame::Sunken);
            w = label;
            break;
        }
        case model::ControlKind::Frame: w = new FrameWidget(this); break;
        case model::ControlKind::Button: {
            auto* button = new ButtonWidget(this);
            button->graphical = c.graphical();
            const int number = model.controlNumber(c);
            connect(button, &QPushButton::clicked, this, [this, number] {
                if (!attached_) return;
                const model::Surface s = surfaces_[number];
                shell_.deliver([&] { shell_.desktop().click(name_, s); });
            });
            w = button;
            break;
        }
        case model::ControlKind::TextBox: {
            auto* edit = new QLineEdit(this);
            const int number = model.controlNumber(c);
            connect(edit, &QLineEdit::textEdited, this, [this, number](const QString& text) {
                if (!attached_) return;
                if (model::Window* live = shell_.desktop().windowNamed(name_))
                    live->controls()[number].takeTypedText(text.toStdString());
            });
            edit->installEventFilter(this);
            w = edit;
            break;
        }
        case model::ControlKind::Image:
        case model::ControlKind::PictureBox: {
            auto* image = new QLabel(this);
            image->setScaledContents(c.kind() == model::ControlKind::PictureBox);
            w = image;
            break;
        }
        case model::ControlKind::Key: w = new KeyCapWidget(this); break;
        case model::ControlKind::Chart: w = new ChartWidget(this); break;
        }
        if (c.kind() != model::ControlKind::Button && c.kind() != model::ControlKind::TextBox)
            w->installEventFilter(this);
        children_.push_back(w);
        surfaces_.push_back({c.name(), c.index()});
        applied_.emplace_back();
    }
    // Controls in a frame are the frame's children, placed from its corner.
    for (const model::Control& c : controls) {
        if (c.parent().empty()) continue;
        QWidget* parent = children_[model.controlNumber(*model.parentOf(c))];
        children_[model.controlNumber(c)]->setParent(parent);
    }
    for (std::size_t i = 0; i < controls.size(); ++i)
        applyControl(model, static_cast<int>(i));
    applyWindow(model, activate);
}

void ShellWindow::applyWindow(const model::Window& model, bool activateAfter) {
    if (!title_ || *title_ != model.caption()) {
        title_ = model.caption();
        setWindowTitle(QString::fromStdString(model.caption()));
        if (model.caption().empty()) clearTitle(this);
    }
    QPalette p = palette();
    p.setColor(QPalette::Window, toQColor(model.backColour(), QApplication::palette()));
    setPalette(p);
    setEnabled(model.enabled());
    const QRect r = pixels(model.rect());
    setFixedSize(std::max(1, r.width()), std::max(1, r.height()));
    if (!shownOnce_ || geometry().topLeft() != r.topLeft()) place(r.topLeft());
    if (model.visible() && !isVisible()) {
        setAttribute(Qt::WA_ShowWithoutActivating, !activateAfter);
        // Qt hands the attribute to the window system only when it makes the real window,
        // which the constructor did before: told here, X11 maps the window with a user time
        // of 0, so that window managers that focus new windows leave the keys where they are.
        windowHandle()->setProperty("_q_showWithoutActivating", !activateAfter);
        const model::WindowDesign& d = model.design();
        setSkipStates(this, !d.inTaskbar, d.frame == model::WindowFrame::None);
        const bool first = !shownOnce_;
        shownOnce_ = true;
        unminimise(this);
        {
            const QScopedValueRollback<bool> own(placing_, true);
            show();
        }
        if (first) keepInsideScreen();
        for (std::size_t i = 0; i < children_.size(); ++i)
            if (applied_[i].pictureStale) applyControl(model, static_cast<int>(i));
        // A text box keeps its text from one showing to the next and offers it selected:
        // Enter keeps it, typing replaces it.
        for (QWidget* child : children_)
            if (auto* edit = qobject_cast<QLineEdit*>(child)) edit->selectAll();
    } else if (!model.visible() && isVisible()) {
        hide();
    }
}

void ShellWindow::applyControl(const model::Window& model, int controlNumber) {
    const model::Control& c = model.controls()[controlNumber];
    QWidget* w = children_[controlNumber];
    Applied& a = applied_[controlNumber];
    const bool fresh = std::exchange(a.fresh, false);
    if (fresh || a.font != c.font()) a.qfont = toQFont(c.font());

    if (fresh || a.rect != c.rect()) w->setGeometry(pixels(c.rect()));
    if (fresh || a.visible != c.visible()) w->setVisible(c.visible());
    if (fresh || a.toolTip != c.toolTip()) w->setToolTip(QString::fromStdString(c.toolTip()));
    const bool coloured = fresh || a.fore != c.foreColour() || a.back != c.backColour();
    const bool text = fresh || a.caption != c.caption() || a.font != c.font() ||
                      a.rect.width != c.rect().width || a.rect.height != c.rect().height ||
                      a.visible != c.visible();
    const QString caption = text ? QString::fromStdString(c.caption()) : QString();
    const QPalette desktop = coloured ? QApplication::palette() : QPalette();
    switch (c.kind()) {
    case model::ControlKind::Label: {
        auto* label = static_cast<LabelWidget*>(w);
        if (coloured) {
            label->setInk(toQColor(c.foreColour(), desktop));
            // A label in the colour of what it lies on paints no face of its own: where the
            // design lets two such labels overlap by a row (the best ten's places), the one in
            // front would paint over the caption of the one behind.
            const model::Control* frame = model.parentOf(c);
            w->setAutoFillBackground(c.backColour() !=
                                     (frame ? frame->backColour() : model.backColour()));
        }
        if (fresh || a.back != c.backColour()) setFace(w, toQColor(c.backColour(), desktop));
        if (text) {
            const CaptionFit fit = fittedCaption(
                a, c, caption, labelInside(label, model, c, a.qfont), CaptionPlace::Top);
            QFont font = a.qfont;
            font.setPixelSize(fit.pixels);
            setFontOnce(w, font);
            label->setPlacement(labelIndent(label, c, a.qfont), fit.raise);
            label->setEllipsis(c.ellipsis());
            label->setText(caption);
        }
        break;
    }
    case model::ControlKind::Frame:
        if (coloured)
            setColours(w, toQColor(c.foreColour(), desktop), toQColor(c.backColour(), desktop));
        if (text) {
            setFontOnce(w, a.qfont);
            static_cast<FrameWidget*>(w)->setTitle(caption);
        }
        break;
    case model::ControlKind::Button: {
        auto* b = static_cast<ButtonWidget*>(w);
        if (text) {
            const QSize inside = b->rect().adjusted(2, 2, -2, -2).size();
            QFont font = a.qfont;
            font.setPixelSize(fittedCaption(a, c, caption, inside, CaptionPlace::Centred).pixels);
            setFontOnce(b, font);
            b->setText(caption);
        }
        if (fresh || a.enabled != c.enabled()) b->setEnabled(c.enabled());
        if (coloured) {
            b->face = toQColor(c.backColour(), desktop);
            b->update();
        }
        break;
    }
    case model::ControlKind::TextBox: {
        auto* edit = static_cast<QLineEdit*>(w);
        if (fresh) setFontOnce(edit, a.qfont);
        // The player's typing reaches the model without a change: compare with the widget.
        const QString typed = QString::fromStdString(c.caption());
        if (edit->text() != typed) edit->setText(typed);
        break;
    }
    case model::ControlKind::Image:
        // A hidden window's picture waits until the window is shown.
        if (!model.visible()) {
            a.picture = nullptr;
            a.pictureStale = true;
            break;
        }
        if (a.pictureStale || a.picture != c.picture().get()) {
            const auto* pixmap =
                c.picture() ? static_cast<const QPixmap*>(c.picture()->pixels.get()) : nullptr;
            static_cast<QLabel*>(w)->setPixmap(pixmap ? *pixmap : QPixmap());
            a.pictureStale = false;
        }
        break;
    case model::ControlKind::PictureBox:
        if (fresh)
            static_cast<QLabel*>(w)->setPixmap(
                QPixmap(QStringLiteral(":/pimlet/") + QString::fromStdString(c.resource())));
        break;
    case model::ControlKind::Key:
        if (coloured)
            setColours(w, toQColor(c.foreColour(), desktop), toQColor(c.backColour(), desktop));
        if (text) {
            const QSize inside = w->rect().adjusted(2, 2, -2, -2).size();
            QFont font = a.qfont;
            font.setPixelSize(fittedCaption(a, c, caption, inside, CaptionPlace::Centred).pixels);
            setFontOnce(w, font);
            static_cast<KeyCapWidget*>(w)->setText(caption);
        }
        break;
    case model::ControlKind::Chart:
        if (coloured)
            setColours(w, toQColor(c.foreColour(), desktop), toQColor(c.backColour(), desktop));
        static_cast<ChartWidget*>(w)->setChart(c.chart(), c.border());
        break;
    }
    a.caption = c.caption();
    a.toolTip = c.toolTip();
    a.fore = c.foreColour();
    a.back = c.backColour();
    a.rect = c.rect();
    a.font = c.font();
    a.visible = c.visible();
    a.enabled = c.enabled();
    if (c.kind() != model::ControlKind::Image || model.visible()) a.picture = c.picture().get();
}

CaptionFit ShellWindow::fittedCaption(Applied& a, const model::Control& c, const QString& caption,
                                      QSize inside, CaptionPlace place, bool evenHidden) {
    // Measuring loads the font: an empty or hidden caption needs none. A caption the control
    // showed last keeps its fit, and so does one of the same length in a label that shows its
    // text whole (the running time, whose digits all stand alike).
    if (caption.trimmed().isEmpty() || (!c.visible() && !evenHidden))
        return {a.qfont.pixelSize(), 0};
    const bool same = a.fittedInside == inside && a.fittedFont == c.font() &&
                      (a.fittedCaption == caption ||
                       (c.shrinkToFit() && a.fittedCaption.size() == caption.size()));
    if (!same) {
        a.fit = fitCaption(a.qfont, caption, inside, place,
                           c.shrinkToFit() || place == CaptionPlace::Centred);
        a.fittedCaption = caption;
        a.fittedInside = inside;
        a.fittedFont = c.font();
    }
    return a.fit;
}

void ShellWindow::fitHiddenCaptions(const model::Window& model) {
    const auto& controls = model.controls();
    for (std::size_t i = 0; i < controls.size(); ++i) {
        const model::Control& c = controls[i];
        if (c.kind() != model::ControlKind::Label || !c.shrinkToFit() || c.visible()) continue;
        auto* label = static_cast<LabelWidget*>(children_[i]);
        fittedCaption(applied_[i], c, QString::fromStdString(c.caption()),
                      labelInside(label, model, c, applied_[i].qfont), CaptionPlace::Top, true);
    }
}

void ShellWindow::place(QPoint topLeft) {
    {
        const QScopedValueRollback<bool> own(placing_, true);
        setGeometry(QRect(topLeft, size()));
    }
    // The window system confirms each place asked for, later and in order; a confirmation
    // of an earlier place must not be taken for the window manager moving the window back.
    requested_.push_back(topLeft);
    if (requested_.size() > 64) requested_.pop_front();
}

void ShellWindow::moveEvent(QMoveEvent* e) {
    QWidget::moveEvent(e);
    if (placing_ || !attached_ || !isVisible()) return;
    const QPoint now = geometry().topLeft();
    if (auto it = std::find(requested_.begin(), requested_.end(), now); it != requested_.end()) {
        requested_.erase(requested_.begin(), it + 1);
        return;
    }
    // During a drag the game moves the window itself, and the pointer is measured from the
    // place the game asked for: a move from elsewhere is taken in when the button is let go.
    if (held_) {
        movedWhileHeld_ = true;
        return;
    }
    report(now);
}

void ShellWindow::report(QPoint topLeft) {
    requested_.clear();
    const model::Window* model = shell_.desktop().windowNamed(name_);
    if (!attached_ || !model || pixels(model->rect()).topLeft() == topLeft) return;
    const model::Point twips{topLeft.x() * model::twipsPerPixel,
                             topLeft.y() * model::twipsPerPixel};
    shell_.deliver([&] { shell_.desktop().userMoved(name_, twips); });
}

void ShellWindow::keepInsideScreen() {
    const QRect client = geometry(), outer = frameGeometry();
    const QMargins frame(client.left() - outer.left(), client.top() - outer.top(),
                         outer.right() - client.right(), outer.bottom() - client.bottom());
    const QPoint inside = insideScreen(client, frame);
    if (inside == geometry().topLeft()) return;
    report(inside);
    place(inside);
}

void ShellWindow::activate() {
    unminimise(this);
    activateWindow();
    activateWhenExposed_ = !isActiveWindow();
}

void ShellWindow::raiseNowAndWhenShown() {
    raise();
    raiseWhenExposed_ = !window_->isExposed();
}

// The window is on the screen: its window manager has mapped it.
void ShellWindow::exposed() {
    if (!attached_) return;
    // The window manager's frame is known from here on.
    if (std::exchange(checkFrameWhenExposed_, false)) keepInsideScreen();
    if (std::exchange(raiseWhenExposed_, false)) raise();
    if (std::exchange(activateWhenExposed_, false) && shell_.desktop().activeWindow() == name_)
        activateWindow();
}

bool ShellWindow::event(QEvent* e) {
    if (e->type() == QEvent::Paint) shell_.painting();
    if (attached_ && e->type() == QEvent::WindowActivate) {
        shell_.deliver([&] { shell_.desktop().userActivated(name_); });
        shell_.activated(name_);
    } else if (attached_ && e->type() == QEvent::WindowDeactivate &&
               shell_.desktop().activeWindow() == name_)
        shell_.deliver([&] { shell_.desktop().userActivated(""); });
    return QWidget::event(e);
}

bool ShellWindow::eventFilter(QObject* watched, QEvent* e) {
    if (watched == window_) {
        if (e->type() == QEvent::Expose && window_->isExposed()) exposed();
        return false;
    }
    for (std::size_t i = 0; i < children_.size(); ++i) {
        if (children_[i] != watched) continue;
        if (e->type() == QEvent::KeyPress) {
            keyDown(surfaces_[i].control, static_cast<QKeyEvent*>(e));
            return false; // the text box goes on editing
        }
        // A text box also takes the mouse for itself: the caret, selecting.
        const bool swallow = mouse(e, surfaces_[i]);
        return swallow && !qobject_cast<QLineEdit*>(children_[i]);
    }
    return false;
}

bool ShellWindow::mouse(QEvent* e, const model::Surface& surface) {
    using Entry =
        void (model::Desktop::*)(std::string_view, const model::Surface&, int, int, model::Point);
    Entry entry = nullptr;
    switch (e->type()) {
    case QEvent::MouseButtonPress: entry = &model::Desktop::mouseDown; break;
    case QEvent::MouseMove: entry = &model::Desktop::mouseMove; break;
    case QEvent::MouseButtonRelease: entry = &model::Desktop::mouseUp; break;
    default: return false;
    }
    if (!attached_) return false;
    auto* m = static_cast<QMouseEvent*>(e);
    // A move reports the buttons held, a press or release the button that changed.
    const int buttons = buttonBits(e->type() == QEvent::MouseMove ? m->buttons() : m->button());
    if (e->type() == QEvent::MouseButtonPress) held_ = true;
    shell_.deliver([&] {
        (shell_.desktop().*entry)(name_, surface, buttons, shiftBits(m->modifiers()),
                                  screenTwips(m));
    });
    if (e->type() == QEvent::MouseButtonRelease && m->buttons() == Qt::NoButton) pointerTaken();
    return true;
}

void ShellWindow::pointerTaken() {
    held_ = false;
    // What the window manager did to the window while the game dragged it.
    if (std::exchange(movedWhileHeld_, false)) report(geometry().topLeft());
}

void ShellWindow::keyDown(const std::string& control, QKeyEvent* e) {
    if (!attached_) return;
    const model::KeyDown key{virtualKey(e), shiftBits(e->modifiers()),
                             shell_.pressedAt(e->timestamp())};
    shell_.deliver([&] { shell_.desktop().keyDown(name_, control, key); });
}

void ShellWindow::keyPressEvent(QKeyEvent* e) {
    if (!attached_) return;
    const model::KeyDown key{virtualKey(e), shiftBits(e->modifiers()),
                             shell_.pressedAt(e->timestamp())};
    // Typed characters, also Enter, Backspace, Escape and auto-repeat; none with Alt held,
    // which makes a menu key of it on the desktop.
    const QString text = e->modifiers() & Qt::AltModifier ? QString() : e->text();
    // One key is one event of the game: the key down and its characters, then one pass of the
    // changes to the widgets. A window the key down closes or disables takes no character.
    shell_.deliver([&] {
        shell_.desktop().keyDown(name_, "", key);
        for (QChar ch : text)
            shell_.desktop().keyPress(name_, ch.unicode(), key.pressedAt);
    });
}

void ShellWindow::mousePressEvent(QMouseEvent* e) {
    mouse(e, {});
}
void ShellWindow::mouseMoveEvent(QMouseEvent* e) {
    mouse(e, {});
}
void ShellWindow::mouseReleaseEvent(QMouseEvent* e) {
    mouse(e, {});
}

void ShellWindow::closeEvent(QCloseEvent* e) {
    // The game decides what a close does; the model discards the window if it has a close box.
    e->ignore();
    if (attached_) shell_.deliver([&] { shell_.desktop().closeRequest(name_); });
}

} // namespace shell
