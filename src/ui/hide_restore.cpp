/*
 * Puts the windows away and brings them back on alternate calls, with allHidden telling which half
 * is due. Hiding writes each visible window's place into savedPlaces, indexed by hide slot, and
 * restoring reads the same entries. The main window is never made invisible: it shrinks to a small
 * square, and the blink timer that runs only meanwhile drives blinkTick.
 */
#include "ui/hide_restore.h"

#include "core/form1.h"
#include "core/pimlet.h"
#include "model/desktop.h"
#include "model/scheduler.h"

#include <cmath>

namespace ui {

using namespace model;

namespace {

// A float holds whole numbers exactly up to 16,777,216, so saved twips come back unchanged;
// rounding only matters for a fractional value.
int twips(float saved) {
    return static_cast<int>(std::lround(saved));
}

// Grows the list on demand: slot 7 on an empty list makes eight entries. The slot must not be
// negative, and a later call that grows the list invalidates the reference returned earlier.
core::GameState::SavedPlace& savedPlace(core::GameState& s, int slot) {
    const auto at = static_cast<std::size_t>(slot);
    if (s.savedPlaces.size() <= at) s.savedPlaces.resize(at + 1);
    return s.savedPlaces[at];
}

void hideAll(core::Pimlet& g) {
    core::GameState& s = g.state;
    Window& form = g.form1();
    if (form.visible()) {
        // The place is saved before the shrinking below; the other way round, the square's own
        // size and corner would be restored.
        core::GameState::SavedPlace& saved = savedPlace(s, core::mainWindow::hideSlot);
        saved.shown = 1;
        saved.height = static_cast<float>(form.height());
        saved.width = static_cast<float>(form.width());
        saved.top = static_cast<float>(form.top());
        saved.left = static_cast<float>(form.left());
        form.setWidth(hiddenSquare);
        form.setHeight(hiddenSquare);
        form.setTop(0);
        form.setLeft(0);
        g.timer(core::mainWindow::blinkTimer).setEnabled(true);
    }
    for (const Registered& slotted : g.ui.hideSlots()) {
        // The main window is already a square by now; going on would overwrite its saved place and
        // hide it altogether.
        if (slotted.hideSlot == core::mainWindow::hideSlot) continue;
        // Asking whether a window is visible makes it, hidden, if it does not exist yet.
        Window& w = g.ui.window(slotted.name);
        if (!w.visible()) continue;
        core::GameState::SavedPlace& saved = savedPlace(s, slotted.hideSlot);
        saved.shown = 1;
        // Hiding leaves the size alone, so only the position is kept for these windows.
        saved.top = static_cast<float>(w.top());
        saved.left = static_cast<float>(w.left());
        w.setVisible(false);
    }
    s.allHidden = 1;
}

// Every window that was open at any hide comes back, also one closed since, made anew.
void restoreAll(core::Pimlet& g) {
    core::GameState& s = g.state;
    for (const Registered& slotted : g.ui.hideSlots()) {
        const auto slot = static_cast<std::size_t>(slotted.hideSlot);
        // The list reaches only to the highest slot saved so far, so the size is checked before
        // the entry is read. Nothing here sets shown back to 0, so an entry once saved stays valid
        // for later restores.
        if (slot >= s.savedPlaces.size() || s.savedPlaces[slot].shown != 1) continue;
        const core::GameState::SavedPlace& saved = s.savedPlaces[slot];
        if (slotted.hideSlot == core::mainWindow::hideSlot) {
            Window& form = g.form1();
            form.setHeight(twips(saved.height));
            form.setWidth(twips(saved.width));
            form.setTop(twips(saved.top));
            form.setLeft(twips(saved.left));
            g.showMain();
            // The last blink may have left the shadow colour, so the normal one is put back as the
            // timer stops.
            form.setBackColour(sys::ButtonFace);
            g.timer(core::mainWindow::blinkTimer).setEnabled(false);
            continue;
        }
        Window& w = g.ui.window(slotted.name);
        w.setTop(twips(saved.top));
        w.setLeft(twips(saved.left));
        w.setVisible(true);
        g.showMain();
    }
    s.allHidden = 0;
}

} // namespace

void hideOrRestoreAll(core::Pimlet& g) {
    if (g.state.allHidden == 0)
        hideAll(g);
    else if (g.state.allHidden == 1)
        restoreAll(g);
}

// blinkDark tells which colour comes next, not which one shows: at 0 the tick paints ButtonFace
// and sets 1, and the following tick paints ButtonShadow.
void blinkTick(core::Pimlet& g) {
    if (g.state.blinkDark == 0) {
        g.form1().setBackColour(sys::ButtonFace);
        g.state.blinkDark = 1;
    } else {
        g.form1().setBackColour(sys::ButtonShadow);
        g.state.blinkDark = 0;
    }
}

} // namespace ui
