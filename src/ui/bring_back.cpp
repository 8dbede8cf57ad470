#include "ui/bring_back.h"

#include "core/completion.h"
#include "core/form1.h"
#include "core/pimlet.h"
#include "model/desktop.h"
#include "ranking/name_entry.h"
#include "ui/hide_restore.h"

namespace ui {

using namespace model;

namespace {

// The window the keys belong to now.
WindowName keysWindow(core::Pimlet& g) {
    if (g.form1().enabled()) return core::mainWindow::window;
    for (const WindowName w : {ranking::nameEntry::window, core::resultsWindow::window})
        if (g.ui.exists(w) && g.ui.window(w).visible()) return w;
    return core::mainWindow::window;
}

} // namespace

void bringBack(core::Pimlet& g) {
    if (g.state.allHidden == 1) hideOrRestoreAll(g);
    const WindowName keys = keysWindow(g);
    // Back to front, so that the windows keep their order among themselves.
    for (const WindowName name : g.ui.stacking())
        if (name != keys) g.ui.show(name);
    g.ui.show(keys);
}

} // namespace ui
