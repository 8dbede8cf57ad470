#include "ranking/best_ten.h"

namespace ranking {

using namespace platform;

WindowDesign bestTenDesign() {
    WindowDesign w;
    w.name = "Dialog3";
    w.caption = "BEST10";
    w.frame = WindowFrame::FixedDialog;
    w.inTaskbar = false;
    w.placement = Placement::Centred;
    w.rect = {0, 0, 3735, 3105};
    w.font = {gothic, 9};

    ControlDesign frame;
    frame.name = "Frame1";
    frame.kind = ControlKind::Frame;
    frame.rect = {120, 0, 3495, 3015};
    frame.caption = "ランキング";
    w.controls.push_back(frame);

    ControlDesign header;
    header.name = "Label2";
    header.parent = "Frame1";
    header.rect = {720, 240, 2535, 255};
    header.caption = "時間    ミス 連 名前";
    header.fore = sys::ButtonShadow;
    w.controls.push_back(header);

    for (int row = 0; row < 10; ++row) {
        ControlDesign value;
        value.name = "Label1";
        value.index = row;
        value.parent = "Frame1";
        value.rect = {600, 480 + 240 * row, 2775, 255};
        value.caption = "Label1";
        value.border = true;
        w.controls.push_back(value);
    }
    // The rank captions of the array: index 19 is the first place, 10 to 18 the second to the
    // tenth.
    for (int index = 10; index < 20; ++index) {
        const int place = index == 19 ? 1 : index - 8;
        ControlDesign rank;
        rank.name = "Label1";
        rank.index = index;
        rank.parent = "Frame1";
        rank.rect = {120, 480 + 240 * (place - 1), 495, 255};
        rank.caption = std::to_string(place) + "位";
        w.controls.push_back(rank);
    }
    return w;
}

void installBestTen(core::Pimlet& g) {
    g.ui.addDesign(bestTenDesign());
    g.ui.on("Dialog3").closed = [&g] { g.showMain(); };
}

void fillBestTen(Window& bestTen, const std::vector<std::string>& lines, DisplayMode mode) {
    for (int row = 0; row < 10; ++row) {
        const std::size_t at = static_cast<std::size_t>(row);
        bestTen.control("Label1", row)
            .setCaption(at < lines.size() ? displayText(lines[at], mode) : std::string());
    }
}

void showBestTen(core::Pimlet& g) {
    const auto lines = readRankFile(g.sys.files);
    fillBestTen(g.ui.window("Dialog3"), lines.value_or(std::vector<std::string>{}),
                DisplayMode::Cut);
    g.ui.show("Dialog3");
    g.showMain();
}

} // namespace ranking
