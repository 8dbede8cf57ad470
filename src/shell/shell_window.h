#pragma once

#include "model/desktop.h"
#include "shell/caption_fit.h"

#include <QFont>
#include <QWidget>

#include <deque>
#include <optional>
#include <string>
#include <vector>

namespace shell {

class QtShell;

// The real top-level widget of one model window, with one child widget per control.
class ShellWindow final : public QWidget {
    Q_OBJECT
public:
    // Made when the model first shows the window, with all of its state.
    ShellWindow(QtShell& shell, const model::Window& model, bool activate);

    void applyWindow(const model::Window& model, bool activateAfter);
    void applyControl(const model::Window& model, int controlNumber);
    QWidget* child(int controlNumber) const { return children_.at(controlNumber); }
    // Makes the window the active one; a window just shown is activated again once it is on
    // the screen, since a window manager may not hand the focus to a window not yet mapped.
    void activate();
    // The same once the window is next on the screen, for a window brought back from being
    // minimised: a window manager may hand the focus to a window it restores after the
    // request that came with it.
    void activateWhenShown() { activateWhenExposed_ = true; }
    // Raises the window now and once more when it is on the screen: mutter stacks a window it
    // maps without the keys just behind the window that has them, after any raise before.
    void raiseNowAndWhenShown();
    // The model has discarded the window: no further event goes back to it.
    void detach() { attached_ = false; }
    // A pop-up menu took the pointer: the button held on the window is released to the menu.
    void pointerTaken();
    // Finds the size of each hidden caption that must show whole, which loads its font, so
    // that showing it later (the time at F1) costs no font loading.
    void fitHiddenCaptions(const model::Window& model);

protected:
    bool event(QEvent* e) override;
    bool eventFilter(QObject* watched, QEvent* e) override;
    void keyPressEvent(QKeyEvent* e) override;
    void mousePressEvent(QMouseEvent* e) override;
    void mouseMoveEvent(QMouseEvent* e) override;
    void mouseReleaseEvent(QMouseEvent* e) override;
    void moveEvent(QMoveEvent* e) override;
    void closeEvent(QCloseEvent* e) override;

private:
    // What a child widget shows, so that only what changed reaches it.
    struct Applied {
        bool fresh = true;
        std::string caption;
        std::string toolTip;
        model::Colour fore, back;
        model::Rect rect;
        model::Font font;
        QFont qfont; // the design's font as Qt's, made when it changes
        bool visible = false;
        bool enabled = false;
        const model::Picture* picture = nullptr;
        bool pictureStale = false;
        QString fittedCaption; // what `fit` was found for
        QSize fittedInside;
        model::Font fittedFont;
        CaptionFit fit;
    };

    CaptionFit fittedCaption(Applied& a, const model::Control& c, const QString& caption,
                             QSize inside, CaptionPlace place, bool evenHidden = false);
    bool mouse(QEvent* e, const model::Surface& surface);
    // Moves the real window where the model has it.
    void place(QPoint topLeft);
    // Tells the model where the real window stands, unless it knows already.
    void report(QPoint topLeft);
    // A window whose design place lies partly off the screen's available area is moved in.
    void keepInsideScreen();
    void exposed();
    void keyDown(const std::string& control, QKeyEvent* e);

    QtShell& shell_;
    std::string name_;
    std::vector<QWidget*> children_;
    std::vector<model::Surface> surfaces_;
    std::vector<Applied> applied_;
    bool attached_ = true;
    bool shownOnce_ = false;
    std::optional<std::string> title_;
    std::deque<QPoint> requested_; // places asked of the window system, not yet seen back
    bool placing_ = false;         // the move events of the shell's own calls
    bool held_ = false;            // a mouse button is down on the window
    bool movedWhileHeld_ = false;
    bool checkFrameWhenExposed_ = true;
    bool activateWhenExposed_ = false;
    bool raiseWhenExposed_ = false;
    QWindow* window_ = nullptr; // the real window, watched for its exposure
};

} // namespace shell
