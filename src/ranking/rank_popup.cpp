#include "ranking/rank_popup.h"

namespace ranking {

using namespace platform;

WindowDesign rankPopupDesign() {
    WindowDesign w;
    w.name = "Dialog5";
    w.frame = WindowFrame::FixedSingle;
    w.inTaskbar = true;
    w.placement = Placement::Centred;
    w.rect = {0, 0, 960, 345};
    ControlDesign number;
    number.name = "Label1";
    number.rect = {120, 0, 495, 255};
    number.font = {gothic, 14.25};
    number.align = Align::Centre;
    number.caption = "1";
    ControlDesign counter;
    counter.name = "Label2";
    counter.rect = {600, 120, 255, 255};
    counter.font = {pGothic, 9};
    counter.caption = "位";
    w.controls = {number, counter};
    return w;
}

void installRankPopup(core::Pimlet& g) {
    g.ui.addDesign(rankPopupDesign());
    g.ui.on("Dialog5").closed = [&g] { g.showMain(); };
}

void showRankPopup(core::Pimlet& g, int place) {
    // Restarted, so that a pop-up that is still up does not take the new one down early.
    Timer& close = g.timer("Timer6");
    close.setEnabled(false);
    close.setEnabled(true);
    g.ui.window("Dialog5").control("Label1").setCaption(std::to_string(place));
    g.ui.show("Dialog5");
}

void endRankPopup(core::Pimlet& g) {
    g.ui.hide("Dialog5");
    g.timer("Timer6").setEnabled(false);
    g.showMain();
}

} // namespace ranking
