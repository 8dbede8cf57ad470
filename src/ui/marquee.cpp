#include "ui/marquee.h"

#include "core/form1.h"
#include "core/pimlet.h"
#include "model/desktop.h"

namespace ui {

// Not one text shifted evenly: the "!" after PUSH shows in some frames only, and F1 runs
// straight into KEY.
const std::array<MarqueeFrame, marqueeFrameCount> marqueeFrames = {{
    {"", "", "", "", "P"},
    {"", "", "", "P", "U"},
    {"", "", "P", "U", "S"},
    {"", "P", "U", "S", "H"},
    {"P", "U", "S", "H", "!"},
    {"U", "S", "H", "", "F"},
    {"S", "H", "", "F", "1"},
    {"H", "!", "F", "1", "K"},
    {"!", "F", "1", "K", "E"},
    {"F", "1", "K", "E", "Y"},
    {"1", "K", "E", "Y", ""},
    {"K", "E", "Y", "", "P"},
    {"E", "Y", "", "P", "U"},
    {"Y", "", "P", "U", "S"},
}};

void marqueeTick(core::Pimlet& g) {
    for (model::ControlName cell : core::mainWindow::cells)
        g.form1(cell).setForeColour(model::sys::Light3D);
    // A frame number out of range (never written so by the game) starts the loop over.
    std::int16_t& frame = g.state.marqueeFrame;
    if (frame < 0 || frame >= marqueeFrameCount) frame = marqueeLoopStart;
    const MarqueeFrame& row = marqueeFrames[static_cast<std::size_t>(frame)];
    for (std::size_t i = 0; i < row.size(); ++i)
        g.form1(core::mainWindow::cells[i]).setCaption(std::string(row[i]));
    frame =
        static_cast<std::int16_t>(frame + 1 == marqueeFrameCount ? marqueeLoopStart : frame + 1);
}

} // namespace ui
