#pragma once

#include "platform/desktop.h"

#include <QWidget>

#include <vector>

namespace platform::qt {

class QtShell;

// The real top-level widget of one model window, with one child widget per control.
class ShellWindow final : public QWidget {
    Q_OBJECT
public:
    ShellWindow(QtShell& shell, const Window& model);

    void applyWindow(const Window& model, bool activateAfter);
    void applyControl(const Window& model, int controlNumber);
    QWidget* child(int controlNumber) const { return children_.at(controlNumber); }
    // Makes the window the active one; a window just shown is activated again once it is on
    // the screen, since a window manager may not hand the focus to a window not yet mapped.
    void activate();
    // The model has discarded the window: no further event goes back to it.
    void detach() { attached_ = false; }

protected:
    bool event(QEvent* e) override;
    bool eventFilter(QObject* watched, QEvent* e) override;
    void keyPressEvent(QKeyEvent* e) override;
    void mousePressEvent(QMouseEvent* e) override;
    void mouseMoveEvent(QMouseEvent* e) override;
    void mouseReleaseEvent(QMouseEvent* e) override;
    void closeEvent(QCloseEvent* e) override;

private:
    bool mouse(QEvent* e, const Surface& surface);
    void keyDown(const std::string& control, QKeyEvent* e);

    QtShell& shell_;
    std::string name_;
    std::vector<QWidget*> children_;
    std::vector<Surface> surfaces_;
    bool attached_ = true;
    bool shownOnce_ = false;
    bool activateWhenExposed_ = false;
};

} // namespace platform::qt
