#include "ui/hide_restore.h"

#include <cmath>

namespace ui {

using namespace model;

namespace {

int twips(float saved) {
    return static_cast<int>(std::lround(saved));
}

void hideAll(core::Pimlet& g) {
    core::GameState& s = g.state;
    Window& form = g.form1();
    if (form.visible()) {
        s.savedShown[0] = 1;
        s.savedTop[0] = static_cast<float>(form.height());
        s.savedLeft[0] = static_cast<float>(form.width());
        s.savedTop[mainPlaceSlot] = static_cast<float>(form.top());
        s.savedLeft[mainPlaceSlot] = static_cast<float>(form.left());
        form.setWidth(hiddenSquare);
        form.setHeight(hiddenSquare);
        form.setTop(0);
        form.setLeft(0);
        g.timer(core::mainWindow::blinkTimer).setEnabled(true);
    }
    // Asking whether a window is visible makes it, hidden, if it does not exist yet.
    for (std::size_t slot = 1; slot < hideSlots.size(); ++slot) {
        Window& w = g.ui.window(hideSlots[slot]);
        if (!w.visible()) continue;
        s.savedShown[slot] = 1;
        s.savedTop[slot] = static_cast<float>(w.top());
        s.savedLeft[slot] = static_cast<float>(w.left());
        w.setVisible(false);
    }
    s.savedShown[hiddenFlagSlot] = 1;
}

// Every window that was open at any hide comes back, also one closed since, made anew.
void restoreAll(core::Pimlet& g) {
    core::GameState& s = g.state;
    for (std::size_t slot = 0; slot < hideSlots.size(); ++slot) {
        if (s.savedShown[slot] != 1) continue;
        if (slot == 0) {
            Window& form = g.form1();
            form.setHeight(twips(s.savedTop[0]));
            form.setWidth(twips(s.savedLeft[0]));
            form.setTop(twips(s.savedTop[mainPlaceSlot]));
            form.setLeft(twips(s.savedLeft[mainPlaceSlot]));
            g.showMain();
            form.setBackColour(sys::ButtonFace);
            g.timer(core::mainWindow::blinkTimer).setEnabled(false);
            continue;
        }
        Window& w = g.ui.window(hideSlots[slot]);
        w.setTop(twips(s.savedTop[slot]));
        w.setLeft(twips(s.savedLeft[slot]));
        w.setVisible(true);
        g.showMain();
    }
    s.savedShown[hiddenFlagSlot] = 0;
}

} // namespace

void hideOrRestoreAll(core::Pimlet& g) {
    if (g.state.savedShown[hiddenFlagSlot] == 0)
        hideAll(g);
    else if (g.state.savedShown[hiddenFlagSlot] == 1)
        restoreAll(g);
}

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
