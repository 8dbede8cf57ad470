#include "ranking/save_failed.h"

namespace ranking {

using namespace platform;

WindowDesign saveFailedDesign() {
    return {.name = "Dialog8",
            .caption = "Pimlet",
            .placement = Placement::Centred,
            .rect = {0, 0, 3240, 1095},
            .controls = {{.name = "Label1",
                          .rect = {120, 120, 3000, 255},
                          .caption = "成績を保存できませんでした。",
                          .align = Align::Centre},
                         {.name = "Command1",
                          .kind = ControlKind::Button,
                          .rect = {1185, 540, 870, 375},
                          .caption = "OK"}}};
}

void installSaveFailed(core::Pimlet& g) {
    g.ui.addDesign(saveFailedDesign());
    WindowHandlers& on = g.ui.on("Dialog8");
    on.click = [&g](const Surface& s) {
        if (s.control != "Command1") return;
        g.ui.hide("Dialog8");
        g.showMain();
    };
    on.closed = [&g] { g.showMain(); };
}

void tellSaveFailed(core::Pimlet& g) {
    g.ui.show("Dialog8");
}

} // namespace ranking
