/*
 * Announces a place in a small window that goes away by itself. showRankPopup restarts the timer,
 * sets the number and shows the window; endRankPopup hides it, stops the timer and returns to the
 * main window. Closing the window by hand leads back there too.
 */
#include "ranking/rank_popup.h"

#include "core/form1.h"
#include "core/pimlet.h"
#include "model/desktop.h"
#include "model/scheduler.h"

namespace ranking {

using namespace model;

WindowDesign rankPopupDesign() {
    using namespace rankPopup;
    return {.name = std::string(window.name),
            .frame = WindowFrame::FixedSingle,
            .inTaskbar = true,
            .placement = Placement::Centred,
            .rect = {0, 0, 960, 345},
            .hideSlot = hideSlot,
            .controls = {{.name = std::string(place.name),
                          .rect = {120, 0, 495, 255},
                          .caption = "1",
                          .font = {gothic, 14.25},
                          .align = Align::Centre},
                         {.name = std::string(placeUnit.name),
                          .rect = {600, 120, 255, 255},
                          .caption = "位",
                          .font = {pGothic, 9}}}};
}

void installRankPopup(core::Pimlet& g) {
    g.ui.addDesign(rankPopup::window, rankPopupDesign, rankPopup::hideSlot);
    g.ui.on(rankPopup::window).closed = [&g] { g.showMain(); };
}

void showRankPopup(core::Pimlet& g, int place) {
    // Restarted, so that a pop-up that is still up does not take the new one down early.
    Timer& close = g.timer(core::mainWindow::rankPopupTimer);
    close.setEnabled(false);
    close.setEnabled(true);
    // Set before the window is shown, so that neither the design's "1" nor an earlier place
    // appears first.
    g.ui.window(rankPopup::window).control(rankPopup::place).setCaption(std::to_string(place));
    g.ui.show(rankPopup::window);
}

void endRankPopup(core::Pimlet& g) {
    g.ui.hide(rankPopup::window);
    // Turned off with the window, so no further tick takes the player back to the main window
    // until another place is announced.
    g.timer(core::mainWindow::rankPopupTimer).setEnabled(false);
    g.showMain();
}

} // namespace ranking
