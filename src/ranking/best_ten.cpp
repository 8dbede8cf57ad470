/*
 * Lays out the best-ten window and fills it from the ranking file. showBestTen reads the file,
 * passes the lines to fillBestTen, shows the window and hands control back to the main window.
 * fillBestTen takes its lines as a parameter, so lines read elsewhere can be shown without reading
 * the file again. Rows and place labels share one control name and are told apart by index alone.
 */
#include "ranking/best_ten.h"

#include "core/pimlet.h"
#include "model/desktop.h"

namespace ranking {

using namespace model;
using namespace bestTen;

WindowDesign bestTenDesign() {
    WindowDesign w{.name = std::string(window.name),
                   .caption = "BEST10",
                   .placement = Placement::Centred,
                   .rect = {0, 0, 3735, 3105},
                   .hideSlot = hideSlot};
    w.controls.push_back(frame1({120, 0, 3495, 3015}, "ランキング"));
    w.controls.push_back({.name = std::string(heading.name),
                          .parent = std::string(frame.name),
                          .rect = {720, 240, 2535, 255},
                          .caption = "時間    ミス 連 名前",
                          .fore = sys::ButtonShadow});
    // The design captions each row with the array's name until the ranking fills it. A name
    // longer than its row ends in "…" there; the file keeps all of it.
    for (int row = 0; row < rows.count; ++row)
        w.controls.push_back({.name = std::string(rows.name),
                              .index = rows.at(row).index,
                              .parent = std::string(frame.name),
                              .rect = {600, 480 + 240 * row, 2775, 255},
                              .caption = std::string(rows.name),
                              .border = true,
                              .ellipsis = true});
    for (int index = places.first; index < places.first + places.count; ++index) {
        // Index 19 is place 1, the others are index - 8: index 10 gives place 2 and top 480 + 240
        // * 1 = 720, level with the second row.
        const int place = index == 19 ? 1 : index - 8;
        w.controls.push_back({.name = std::string(places.name),
                              .index = places.at(index).index,
                              .parent = std::string(frame.name),
                              .rect = {120, 480 + 240 * (place - 1), 495, 255},
                              .caption = std::to_string(place) + "位"});
    }
    return w;
}

void installBestTen(core::Pimlet& g) {
    g.ui.addDesign(window, bestTenDesign, hideSlot);
    g.ui.on(window).closed = [&g] { g.showMain(); };
}

void fillBestTen(Window& bestTenWindow, const std::vector<std::string>& lines, DisplayMode mode) {
    for (int row = 0; row < rows.count; ++row) {
        const std::size_t at = static_cast<std::size_t>(row);
        // Rows past the end of the lines are written too, so a shorter list leaves no text of an
        // earlier one behind.
        bestTenWindow.control(rows.at(row))
            .setCaption(at < lines.size() ? displayText(lines[at], mode) : std::string());
    }
}

void showBestTen(core::Pimlet& g) {
    // Without a file to read the list is empty, and the window opens with ten blank rows.
    const auto lines = readRankFile(g.sys.files);
    fillBestTen(g.ui.window(window), lines.value_or(std::vector<std::string>{}), DisplayMode::Cut);
    g.ui.show(window);
    g.showMain();
}

} // namespace ranking
