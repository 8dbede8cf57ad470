/*
 * Shows a picture for each moment of the game in a window of its own. The game's events choose a
 * file name, setPicture loads it into the image, and pictureStep remembers which picture of the
 * cycle the next hit gets. The events work whether the window is shown or not; togglePictureWindow
 * alone changes that and sizes the window.
 */
#include "ui/picture_window.h"

#include "core/pimlet.h"
#include "model/desktop.h"
#include "services/game_folder.h"
#include "services/services.h"

namespace ui {

using namespace model;

namespace {
constexpr int cycleLength = 14;
} // namespace

// The small size only stands until togglePictureWindow takes the size of a loaded picture.
WindowDesign pictureWindowDesign() {
    // The title is never seen: the window has no title bar.
    return {.name = std::string(pictureWindow::window.name),
            .caption = "ﾀﾞｲｱﾛｸﾞ ｷｬﾌﾟｼｮﾝ",
            .frame = WindowFrame::None,
            .rect = {7035, 7410, 135, 120},
            .back = sys::ButtonFace,
            .icon = false,
            .hideSlot = pictureWindow::hideSlot,
            .controls = {{.name = std::string(pictureWindow::image.name),
                          .kind = ControlKind::Image,
                          .rect = {0, 0, 0, 0}}}};
}

void installPictureWindow(core::Pimlet& g) {
    g.ui.addDesign(pictureWindow::window, pictureWindowDesign, pictureWindow::hideSlot);
}

void setPicture(core::Pimlet& g, const std::string& fileName) {
    PicturePtr picture = g.sys.pictures.load(fileName);
    // The insert succeeds only for a name not yet in the set, which keeps a missing file from
    // warning at every hit.
    if (!picture && g.pictureFilesReported.insert(fileName).second)
        g.sys.diagnostics.warn("picture " + fileName + " is missing or unreadable");
    g.ui.window(pictureWindow::window).control(pictureWindow::image).setPicture(std::move(picture));
}

// Steps count from 0 and files from 1: step 0 is pic1.gif, step 13 is pic14.gif, and -1 or 14 give
// an empty name.
std::string stepPictureName(std::int16_t step) {
    if (step < 0 || step >= cycleLength) return "";
    return "pic" + std::to_string(step + 1) + ".gif";
}

void pictureOnStart(core::Pimlet& g) {
    setPicture(g, services::firstPictureName);
    g.state.pictureStep = 1;
}

void pictureOnHit(core::Pimlet& g) {
    const std::string name = stepPictureName(g.state.pictureStep);
    // A step outside the cycle keeps both picture and step until a start or a miss sets the step
    // again.
    if (name.empty()) return;
    setPicture(g, name);
    // After step 13 the remainder of 14 by 14 is 0, so the cycle begins again.
    g.state.pictureStep = static_cast<std::int16_t>((g.state.pictureStep + 1) % cycleLength);
}

void pictureOnMiss(core::Pimlet& g) {
    setPicture(g, services::missPictureName);
    // The next hit shows pic1.gif, whereas after a start it shows pic2.gif.
    g.state.pictureStep = 0;
}

void pictureOnFinish(core::Pimlet& g) {
    setPicture(g, services::endPictureName);
}

void togglePictureWindow(core::Pimlet& g) {
    if (g.state.pictureShown != 0) {
        g.ui.hide(pictureWindow::window);
        g.showMain();
        g.state.pictureShown = 0;
        return;
    }
    // Loaded before the size is read from the image below. pictureStep is untouched, so a game
    // under way goes on with its cycle at the next hit.
    setPicture(g, services::firstPictureName);
    Window& window = g.ui.window(pictureWindow::window);
    const Control& image = window.control(pictureWindow::image);
    // Without a picture there is no size to take: the window stays as it was.
    if (image.picture()) {
        window.setWidth(image.rect().width);
        window.setHeight(image.rect().height);
    }
    g.ui.show(pictureWindow::window);
    g.showMain();
    g.state.pictureShown = 1;
}

} // namespace ui
