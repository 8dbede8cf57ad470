/*
 * Looks up the main window, its controls and any timer by name at each call, caching nothing.
 */
#include "core/pimlet.h"

#include "core/form1.h"
#include "model/desktop.h"
#include "model/scheduler.h"

namespace core {

model::Window& Pimlet::form1() {
    return ui.window(mainWindow::window);
}

// "Label1" also names a control of the results window; this reaches the main window's.
model::Control& Pimlet::form1(model::ControlName control) {
    return form1().control(control);
}

model::Timer& Pimlet::timer(model::TimerName name) {
    return timers.timer(name);
}

void Pimlet::showMain() {
    ui.show(mainWindow::window);
}

} // namespace core
