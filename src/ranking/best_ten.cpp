#include "ranking/best_ten.h"

namespace ranking {

using namespace platform;

WindowDesign bestTenDesign() {
    WindowDesign w{.name = "Dialog3",
                   .caption = "BEST10",
                   .placement = Placement::Centred,
                   .rect = {0, 0, 3735, 3105}};
    w.controls.push_back(frame1({120, 0, 3495, 3015}, "ランキング"));
    w.controls.push_back({.name = "Label2",
                          .parent = "Frame1",
                          .rect = {720, 240, 2535, 255},
                          .caption = "時間    ミス 連 名前",
                          .fore = sys::ButtonShadow});
    for (int row = 0; row < 10; ++row)
        w.controls.push_back({.name = "Label1",
                              .index = row,
                              .parent = "Frame1",
                              .rect = {600, 480 + 240 * row, 2775, 255},
                              .caption = "Label1",
                              .border = true});
    // The rank captions of the array: index 19 is the first place, 10 to 18 the second to the
    // tenth.
    for (int index = 10; index < 20; ++index) {
        const int place = index == 19 ? 1 : index - 8;
        w.controls.push_back({.name = "Label1",
                              .index = index,
                              .parent = "Frame1",
                              .rect = {120, 480 + 240 * (place - 1), 495, 255},
                              .caption = std::to_string(place) + "位"});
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
