#include "ranking/rank_popup.h"

namespace ranking {

using namespace platform;

WindowDesign rankPopupDesign() {
    return {.name = "Dialog5",
            .frame = WindowFrame::FixedSingle,
            .inTaskbar = true,
            .placement = Placement::Centred,
            .rect = {0, 0, 960, 345},
            .controls = {{.name = "Label1",
                          .rect = {120, 0, 495, 255},
                          .caption = "1",
                          .font = {gothic, 14.25},
                          .align = Align::Centre},
                         {.name = "Label2",
                          .rect = {600, 120, 255, 255},
                          .caption = "位",
                          .font = {pGothic, 9}}}};
}

void installRankPopup(core::Pimlet& g) {
    g.ui.addDesign(rankPopupDesign());
    g.ui.on("Dialog5").closed = [&g] { g.showMain(); };
}

void showRankPopup(core::Pimlet& g, int place) {
    // Restarted, so that a pop-up that is still up does not take the new one down early.
    Timer& close = g.timer(core::mainWindow::rankPopupTimer);
    close.setEnabled(false);
    close.setEnabled(true);
    g.ui.window("Dialog5").control("Label1").setCaption(std::to_string(place));
    g.ui.show("Dialog5");
}

void endRankPopup(core::Pimlet& g) {
    g.ui.hide("Dialog5");
    g.timer(core::mainWindow::rankPopupTimer).setEnabled(false);
    g.showMain();
}

} // namespace ranking
