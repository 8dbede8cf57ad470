#pragma once

#include "model/chart.h"
#include "model/design.h"
#include "model/names.h"
#include "model/picture.h"
#include "model/scheduler.h"

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace model {

class Desktop;
class Window;

// Shift bits of key and mouse events.
inline constexpr int shiftBit = 1;
inline constexpr int ctrlBit = 2;
inline constexpr int altBit = 4;

// Mouse buttons.
inline constexpr int leftButton = 1;
inline constexpr int rightButton = 2;
inline constexpr int middleButton = 4;

// When a key was pressed, on the scheduler's clock: the moment the window system stamped it,
// which a busy program may handle a good while later. None for a key with no stamp (a
// synthetic event's, a test's): it was pressed when it is handled.
using KeyMoment = std::optional<Millis>;

struct KeyDown {
    // The time is most often left out: a test's key, and a key down nothing times.
    KeyDown(int keyCode = 0, int shift = 0, KeyMoment pressedAt = {})
        : keyCode(keyCode), shift(shift), pressedAt(pressedAt) {}

    int keyCode;
    int shift;
    KeyMoment pressedAt;
};

// Where a mouse event happened: a control, or the window's bare surface (empty name).
struct Surface {
    std::string control;
    int index = -1;

    friend bool operator==(const Surface&, const Surface&) = default;
    static Surface of(ControlName c) { return {std::string(c.name), c.index}; }
    friend bool operator==(const Surface& s, ControlName c) {
        return s.control == c.name && s.index == c.index;
    }
};

// x and y are relative to the surface: twips on controls, the window's inner scale on a bare
// surface that has one.
struct MouseEvent {
    Surface surface;
    int button = 0;
    int shift = 0;
    float x = 0;
    float y = 0;
    Point screen{}; // the pointer on the screen, in twips
};

// One command of a pop-up menu: what it does and the keys that do the same ("F1"), if any.
struct MenuItem {
    std::string caption;
    std::string keys;

    friend bool operator==(const MenuItem&, const MenuItem&) = default;
};

// A pop-up menu a window opened at a point of the screen; `serial` tells one opening from the
// next, so that a late answer about an older menu is not taken for the newer one.
struct PopupMenu {
    int serial = 0;
    std::string window;
    std::vector<MenuItem> items;
    Point screen{};
};

// The game's handlers of one window, by window name; they outlive the window's instances.
struct WindowHandlers {
    std::function<void()> load;
    std::function<void(const std::string& control, const KeyDown&)> keyDown;
    std::function<void(char16_t, KeyMoment pressedAt)> keyPress;
    std::function<void(const MouseEvent&)> mouseDown;
    std::function<void(const MouseEvent&)> mouseMove;
    std::function<void(const MouseEvent&)> mouseUp;
    std::function<void(const Surface&)> click;
    // The player closed the window by its close box (or the desktop asked it to close). For
    // windows whose design has a close box the window is discarded before this runs.
    std::function<void()> closed;
    // The player chose item `item` of the window's pop-up menu.
    std::function<void(int item)> menuChosen;
    // The press the window held the mouse for gets no release of its own: a pop-up menu took
    // the pointer, the window stopped taking input, or it was discarded. What the press began
    // ends here, as at a release.
    std::function<void()> captureLost;
};

class Control {
public:
    Control(Window& owner, const ControlDesign& design);

    const std::string& name() const { return d_.name; }
    int index() const { return d_.index; }
    ControlKind kind() const { return d_.kind; }
    const std::string& parent() const { return d_.parent; }
    const Font& font() const { return d_.font; }
    bool border() const { return d_.border; }
    Align align() const { return d_.align; }
    bool graphical() const { return d_.graphical; }
    const std::string& resource() const { return d_.resource; }
    bool shrinkToFit() const { return d_.shrinkToFit; }
    bool ellipsis() const { return d_.ellipsis; }

    const std::string& toolTip() const { return d_.toolTip; }
    void setToolTip(std::string text);

    // Caption of labels, frames and buttons; the text of a text box.
    const std::string& caption() const { return d_.caption; }
    void setCaption(std::string caption);
    Colour foreColour() const { return d_.fore; }
    void setForeColour(Colour c);
    Colour backColour() const { return d_.back; }
    void setBackColour(Colour c);
    bool visible() const { return d_.visible; }
    void setVisible(bool v);
    bool enabled() const { return d_.enabled; }
    void setEnabled(bool e);
    const Rect& rect() const { return d_.rect; }
    void setRect(const Rect& r);

    // Images take the natural size of the picture they are given; nullptr shows nothing.
    const PicturePtr& picture() const { return picture_; }
    void setPicture(PicturePtr p);

    // What a chart control draws.
    const Chart& chart() const { return chart_; }
    void setChart(Chart c);

    // The shell reports text the player typed; the model does not echo it back.
    void takeTypedText(std::string text) { d_.caption = std::move(text); }

private:
    void changed();

    Window* owner_;
    ControlDesign d_;
    PicturePtr picture_;
    Chart chart_;
};

class Window {
public:
    Window(Desktop& desktop, const WindowDesign& design);
    Window(const Window&) = delete;
    Window& operator=(const Window&) = delete;

    const std::string& name() const { return design_.name; }
    const WindowDesign& design() const { return design_; }

    Control& control(ControlName c) { return controlNamed(c.name, c.index); }
    const Control& control(ControlName c) const { return controlNamed(c.name, c.index); }
    // The `count` members of a control array from `from` on, in the order of their indexes,
    // found in one look; one missing is a fault of the program, as a misspelt name is.
    std::vector<Control*> members(ControlName from, int count);
    // The frame the control lies in, or nullptr for a control on the window itself.
    const Control* parentOf(const Control& c) const;
    std::vector<Control>& controls() { return controls_; }
    const std::vector<Control>& controls() const { return controls_; }
    int controlNumber(const Control& c) const { return static_cast<int>(&c - controls_.data()); }

    const std::string& caption() const { return caption_; }
    void setCaption(std::string caption);
    bool visible() const { return visible_; }
    void setVisible(bool v);
    bool enabled() const { return enabled_; }
    void setEnabled(bool e);
    Colour backColour() const { return back_; }
    void setBackColour(Colour c);

    const Rect& rect() const { return rect_; }
    int left() const { return rect_.left; }
    int top() const { return rect_.top; }
    int width() const { return rect_.width; }
    int height() const { return rect_.height; }
    void setLeft(int v);
    void setTop(int v);
    void setWidth(int v);
    void setHeight(int v);
    void move(int left, int top);

    // The surface's origin relative to the window's client area, in twips.
    Point origin(const Surface& s) const;
    // Converts x of the bare surface between its inner scale and twips.
    double scaleXToTwips(double x) const;
    double scaleYToTwips(double y) const;

private:
    friend class Control;
    friend class Desktop;
    void changed(int controlNumber);
    Control& controlNamed(std::string_view name, int index = -1);
    const Control& controlNamed(std::string_view name, int index = -1) const;

    Desktop* desktop_;
    WindowDesign design_;
    std::vector<Control> controls_;
    // The controls' numbers in the order of their names and indexes, for a quick lookup: a key
    // looks up a few dozen controls.
    struct Named {
        std::string_view name;
        int index;
        int number;
    };
    std::vector<Named> byName_;
    std::string caption_;
    bool visible_ = false;
    bool enabled_ = true;
    Colour back_;
    Rect rect_;
    bool windowDirty_ = false;
    bool anyDirty_ = false; // a change of the window or of a control since the last take
    std::vector<bool> controlDirty_;
};

// What changed in the model since the shell last looked, in the order it happened.
struct Change {
    // Raised: the window went to the front of the others (shown, or made visible).
    enum Kind { Created, Discarded, WindowProps, ControlProps, Raised, Activated, MenuOpened };
    Kind kind;
    std::string window;
    int control = -1; // ControlProps: index into Window::controls()
};

// A window the desktop has a design for, made or not, and its slot in F5's hiding.
struct Registered {
    WindowName name;
    int hideSlot = noHideSlot;
};

// All windows by name: made from their design at first touch, discarded when closed; the
// active window; routing of input to the game's handlers.
class Desktop {
public:
    void addDesign(WindowDesign design);
    // The design of a window that is made only when the window is first touched: a window the
    // player never opens costs nothing. Its hide slot is given here, since F5 must know it
    // before the window is made; the design made must have the same.
    void addDesign(WindowName name, std::function<WindowDesign()> make, int hideSlot = noHideSlot);
    // Every window with a design, in the order of their names, none of them made for it.
    std::vector<Registered> registry() const;
    // The windows with a hide slot, in the order of their slots.
    std::vector<Registered> hideSlots() const;
    WindowHandlers& on(WindowName window) {
        return handlers_.try_emplace(std::string(window.name)).first->second;
    }

    // The screen's size in twips, used to centre windows.
    void setScreen(int widthTwips, int heightTwips);

    // Touching a window creates it, hidden, from its design.
    Window& window(WindowName name) { return touch(name.name); }
    bool exists(WindowName name) const { return windows_.count(name.name) != 0; }
    // The window if it exists, without making it.
    const Window* find(WindowName name) const { return windowNamed(name.name); }
    std::vector<const Window*> windows() const;
    // The shell's own lookup: it knows each window by the name in the changes it applies and
    // mirrors it under that name. The game names its windows by their WindowName.
    Window* windowNamed(std::string_view name);
    const Window* windowNamed(std::string_view name) const;

    // Makes the window visible, frontmost and active.
    void show(WindowName name);
    // The visible windows, back to front.
    std::vector<WindowName> stacking() const;
    void hide(WindowName name) { window(name).setVisible(false); }
    // The window as the player closes it: discarded, then its closed handler runs.
    void discard(std::string_view name);
    const std::string& activeWindow() const { return active_; }

    // Input, as the shell (or a test) delivers it. Mouse positions are on the screen, in twips.
    void load(std::string_view name);
    void keyDown(std::string_view window, const std::string& control, KeyDown key);
    void keyPress(std::string_view window, char16_t ch, KeyMoment pressedAt = {});
    void mouseDown(std::string_view window, const Surface& s, int button, int shift, Point screen);
    void mouseMove(std::string_view window, const Surface& s, int buttons, int shift, Point screen);
    void mouseUp(std::string_view window, const Surface& s, int button, int shift, Point screen);
    void click(std::string_view window, const Surface& s);
    void closeRequest(std::string_view window);
    void userActivated(std::string_view window); // "" when another program took the focus
    // The window stands elsewhere than the model put it (the player dragged its title bar, the
    // window manager placed it): its left and top become the real ones, with no change to
    // apply, since the real window is there already.
    void userMoved(std::string_view window, Point leftTop);

    // Opens a pop-up menu for the window at a point of the screen (twips), in place of one that
    // is still open. The shell shows it and answers with the item chosen or with its closing.
    void popUpMenu(WindowName window, std::vector<MenuItem> items, Point screen);
    const std::optional<PopupMenu>& menu() const { return menu_; }
    // The player chose an item: the menu closes, then the window's menuChosen handler runs.
    void menuChosen(int serial, int item);
    // The menu closed without a choice (Escape, a click elsewhere).
    void menuClosed(int serial);

    std::vector<Change> takeChanges();

private:
    friend class Window;
    Window& touch(std::string_view name);
    void record(Change c) { changes_.push_back(std::move(c)); }
    void raise(std::string_view name);
    // Ends the mouse capture, if any, and tells its window when no release reaches it.
    void endCapture(bool released);
    bool accepts(std::string_view window) const;
    MouseEvent mouseEvent(const Window& w, const Surface& s, int button, int shift,
                          Point screen) const;

    // A design given, or the function that builds it at the window's first touch.
    struct Design {
        int hideSlot = noHideSlot;
        std::optional<WindowDesign> made;
        std::function<WindowDesign()> make;
    };
    void enter(std::string_view name, Design design);
    // Never erased: the names the registry hands out are its keys.
    std::map<std::string, Design, std::less<>> designs_;
    std::map<std::string, WindowHandlers, std::less<>> handlers_;
    std::map<std::string, std::unique_ptr<Window>, std::less<>> windows_;
    std::string active_;
    std::vector<std::string> stack_; // back to front, hidden windows among them
    int screenWidth_ = 1920 * twipsPerPixel;
    int screenHeight_ = 1080 * twipsPerPixel;
    std::vector<Change> changes_;
    struct Capture {
        std::string window;
        Surface surface;
    };
    std::optional<Capture> capture_;
    std::optional<PopupMenu> menu_;
    int menuSerial_ = 0;
};

} // namespace model
