#pragma once

#include "model/colour.h"
#include "model/geometry.h"
#include "model/names.h"

#include <string>
#include <vector>

namespace model {

// A Key is a raised key cap that shows its back colour and its caption centred, and takes no
// input of its own; a Chart draws the control's chart (model/chart.h).
enum class ControlKind { Label, Frame, Button, TextBox, Image, PictureBox, Key, Chart };
enum class Align { Left, Centre };

struct Font {
    std::string family{}; // empty: the window's font
    double points = 0;
    bool bold = false;

    friend bool operator==(const Font&, const Font&) = default;
};

inline const std::string gothic = "ＭＳ ゴシック";
inline const std::string pGothic = "ＭＳ Ｐゴシック";

// One control as a window's design places it. `index` is >= 0 for members of a control array.
// `parent` names the frame the control lies in (its rect is then relative to that frame).
struct ControlDesign {
    std::string name{};
    int index = -1;
    ControlKind kind = ControlKind::Label;
    std::string parent{};
    Rect rect{};
    std::string caption{};
    Font font{};
    Colour fore = sys::ButtonText;
    Colour back = sys::ButtonFace;
    bool border = false;
    Align align = Align::Left;
    bool visible = true;
    bool enabled = true;
    bool graphical = false; // buttons: paint the back colour
    bool bold = false;
    std::string resource{}; // picture boxes: a picture stored with the program
    std::string toolTip{};  // plain text shown while the pointer rests on the control
    // Labels: a caption wider than the label is cut at its edge, as the design's labels are.
    // A label whose design shows its text whole gets a smaller size of the replacement font
    // where that font runs wider than the design's.
    bool shrinkToFit = false;
    // Labels: a caption wider than the label ends in "…" at its edge, so that it says it goes
    // on instead of showing half a character.
    bool ellipsis = false;
};

// Every window of the game holds its controls in one frame named Frame1.
inline constexpr ControlName windowFrame{"Frame1"};
inline ControlDesign frame1(Rect r, std::string caption = {}) {
    return {.name = std::string(windowFrame.name),
            .kind = ControlKind::Frame,
            .rect = r,
            .caption = std::move(caption)};
}

enum class WindowFrame {
    None,        // borderless: no title bar, no close box
    FixedDialog, // title bar with a close box only, not resizable
    FixedSingle, // the same frame, shown in the taskbar
};
// Where a window opens: at the place of its design, centred on the screen, or where the game
// finds it covers none of its other windows shown (model/clear_place.h).
enum class Placement { Stored, Centred, ClearOfOthers };

// F5 hides the windows that have a slot and restores them in the order of their slots, each
// raised in turn; slot 0 is the main window, whose size is kept as well as its place. A window
// without one stays as it is through F5.
inline constexpr int noHideSlot = -1;

// A window as data: made from this each time it is created. `rect` is the client area.
struct WindowDesign {
    std::string name{};
    std::string caption{};
    WindowFrame frame = WindowFrame::FixedDialog;
    bool inTaskbar = false;
    Placement placement = Placement::Stored;
    Rect rect{};
    Font font{gothic, 9};
    Colour back = sys::ButtonFace;
    bool icon = true;
    double scaleWidth = 0; // user-defined inner scale of the bare surface; 0: twips
    double scaleHeight = 0;
    // Every key goes to the window itself and typed text is never composed by an input method:
    // the window judges each key as it is struck.
    bool rawKeys = false;
    // The game's main window: every window with a title bar stands in front of it, and its
    // close request (the desktop's Alt+F4) ends the game, so the desktop keeps close for it.
    bool main = false;
    int hideSlot = noHideSlot;
    std::vector<ControlDesign> controls{};
};

} // namespace model
