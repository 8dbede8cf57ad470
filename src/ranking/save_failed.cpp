#include "ranking/save_failed.h"

namespace ranking {

using namespace platform;

WindowDesign saveFailedDesign() {
    WindowDesign w;
    w.name = "Dialog8";
    w.caption = "Pimlet";
    w.frame = WindowFrame::FixedDialog;
    w.inTaskbar = false;
    w.placement = Placement::Centred;
    w.rect = {0, 0, 3240, 1095};
    w.font = {gothic, 9};

    ControlDesign message;
    message.name = "Label1";
    message.rect = {120, 120, 3000, 255};
    message.caption = "成績を保存できませんでした。";
    message.align = Align::Centre;
    ControlDesign ok;
    ok.name = "Command1";
    ok.kind = ControlKind::Button;
    ok.rect = {1185, 540, 870, 375};
    ok.caption = "OK";
    w.controls = {message, ok};
    return w;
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
