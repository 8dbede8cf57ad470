/*
 * Moves a window with the pointer while the left button is held. A press stores the pointer and
 * window positions in a Drag, each move shifts the window by the pointer's distance from the press
 * point, and a release or lost capture ends it. The main window and the picture window share these
 * steps but keep separate Drag states, so neither drag disturbs the other.
 */
#include "ui/dragging.h"

#include "core/form1.h"
#include "core/pimlet.h"
#include "model/desktop.h"
#include "ui/picture_window.h"

#include <cmath>

namespace ui {

using namespace model;

std::int32_t dragValue(double v) {
    return static_cast<std::int32_t>(std::nearbyint(v));
}

void dragPress(Window& w, Drag& d, int button, int, float x, float y) {
    if (button != leftButton) return;
    // -1 marks a drag in progress; dragMove ignores moves under any other value.
    d.dragging = -1;
    d.dragStartX = dragValue(x);
    d.dragStartY = dragValue(y);
    d.dragLeft = dragValue(w.left());
    d.dragTop = dragValue(w.top());
}

void dragMove(Window& w, Drag& d, int, int, float x, float y) {
    if (d.dragging != -1) return;
    // The start point stays fixed while dragLeft accumulates, which relies on x being measured
    // from the moving window. Pressed at 100 with left 1000, a move to 130 gives 1030; the pointer
    // then reads 100 again and the window rests.
    d.dragLeft = dragValue(static_cast<double>(d.dragLeft) + x - d.dragStartX);
    d.dragTop = dragValue(static_cast<double>(d.dragTop) + y - d.dragStartY);
    w.move(d.dragLeft, d.dragTop);
}

void dragRelease(Drag& d, int, int, float, float) {
    d.dragging = 0;
}

namespace {

// The bare surface, the frame and the cells drag the main window; the time and the combo do not.
bool dragsMainWindow(const Surface& s) {
    using namespace core::mainWindow;
    if (s.control.empty() || s == frame) return true;
    for (ControlName cell : cells)
        if (s == cell) return true;
    return false;
}

// The bare surface reports the pointer in the window's inner scale; the drag works in twips,
// so that the window follows the pointer there as it does on the frame and the cells.
MouseEvent inTwips(const Window& w, MouseEvent e) {
    if (!e.surface.control.empty()) return e;
    e.x = static_cast<float>(w.scaleXToTwips(e.x));
    e.y = static_cast<float>(w.scaleYToTwips(e.y));
    return e;
}

} // namespace

void form1MouseDown(core::Pimlet& g, const MouseEvent& e) {
    if (!dragsMainWindow(e.surface)) return;
    Window& form = g.form1();
    const MouseEvent t = inTwips(form, e);
    dragPress(form, g.state.drag, t.button, t.shift, t.x, t.y);
}

void form1MouseMove(core::Pimlet& g, const MouseEvent& e) {
    if (!dragsMainWindow(e.surface)) return;
    Window& form = g.form1();
    const MouseEvent t = inTwips(form, e);
    dragMove(form, g.state.drag, t.button, t.shift, t.x, t.y);
}

void form1MouseUp(core::Pimlet& g, const MouseEvent& e) {
    if (!dragsMainWindow(e.surface)) return;
    // No conversion to twips is needed here, since dragRelease ignores the coordinates.
    dragRelease(g.state.drag, e.button, e.shift, e.x, e.y);
}

void form1CaptureLost(core::Pimlet& g) {
    dragRelease(g.state.drag, 0, 0, 0, 0);
}

void installPictureDragging(core::Pimlet& g) {
    using pictureWindow::window;
    WindowHandlers& on = g.ui.on(window);
    auto onImage = [](const MouseEvent& e) { return e.surface == pictureWindow::image; };
    on.mouseDown = [&g, onImage](const MouseEvent& e) {
        if (onImage(e)) dragPress(g.ui.window(window), g.pictureDrag, e.button, e.shift, e.x, e.y);
    };
    on.mouseMove = [&g, onImage](const MouseEvent& e) {
        if (onImage(e)) dragMove(g.ui.window(window), g.pictureDrag, e.button, e.shift, e.x, e.y);
    };
    on.mouseUp = [&g, onImage](const MouseEvent& e) {
        if (!onImage(e)) return;
        dragRelease(g.pictureDrag, e.button, e.shift, e.x, e.y);
        // Runs after any button's release on the image, even without a drag; losing the capture
        // only ends the drag.
        g.showMain();
    };
    on.captureLost = [&g] { dragRelease(g.pictureDrag, 0, 0, 0, 0); };
}

} // namespace ui
