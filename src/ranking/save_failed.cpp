/*
 * Tells the player, in a small window with an OK button, that a result could not be stored.
 * tellSaveFailed only shows it; the handlers set at installation return to the main window after
 * OK or the close box.
 */
#include "ranking/save_failed.h"

#include "core/pimlet.h"
#include "model/desktop.h"

namespace ranking {

using namespace model;
using namespace saveFailed;

WindowDesign saveFailedDesign() {
    return {.name = std::string(window.name),
            .caption = "Pimlet",
            .placement = Placement::Centred,
            .rect = {0, 0, 3240, 1095},
            .controls = {{.name = std::string(message.name),
                          .rect = {120, 120, 3000, 255},
                          .caption = "成績を保存できませんでした。",
                          .align = Align::Centre},
                         {.name = std::string(ok.name),
                          .kind = ControlKind::Button,
                          .rect = {1185, 540, 870, 375},
                          .caption = "OK"}}};
}

void installSaveFailed(core::Pimlet& g) {
    g.ui.addDesign(window, saveFailedDesign);
    WindowHandlers& on = g.ui.on(window);
    on.click = [&g](const Surface& s) {
        // A click on anything but OK leaves the message up.
        if (s != ok) return;
        g.ui.hide(window);
        g.showMain();
    };
    // Nothing to hide here: the close box has already removed the window.
    on.closed = [&g] { g.showMain(); };
}

void tellSaveFailed(core::Pimlet& g) {
    g.ui.show(window);
}

} // namespace ranking
