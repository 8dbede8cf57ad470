/*
 * Holds the game's windows and controls as plain data, apart from whatever draws them. Designs are
 * registered first, and touch makes a window from its design when it is needed. Setters change the
 * data and record what changed until takeChanges hands the list over and clears the marks. Input
 * comes the other way: key and mouse events reach the handlers registered under a window's name
 * only while it is shown and enabled. The stack, the active window, the held press and the open
 * menu are shared state, which discard clears of a window that goes.
 */
#include "model/desktop.h"

#include "model/clear_place.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <utility>

namespace model {

namespace {
// The lengths are passed to the format because a string_view need not end in a zero byte. It never
// returns, so the lookups that call it can use their result afterwards.
[[noreturn]] void missing(std::string_view what, std::string_view name) {
    // A name that is not in a design is a fault of the program itself, never of its input.
    std::fprintf(stderr, "pimlet: no %.*s named %.*s\n", static_cast<int>(what.size()), what.data(),
                 static_cast<int>(name.size()), name.data());
    std::abort();
}
} // namespace

// ---- Control

Control::Control(Window& owner, const ControlDesign& design) : owner_(&owner), d_(design) {
    // A control that names no font family takes the window's whole font, size included, with its
    // own bold flag; one that names a family keeps its font as designed.
    if (d_.font.family.empty()) {
        d_.font = owner.design().font;
        d_.font.bold = d_.bold;
    }
}

void Control::changed() {
    owner_->changed(owner_->controlNumber(*this));
}

// Writing the value already held records nothing, so a caller may repeat itself without adding
// work for the reader of the changes.
void Control::setCaption(std::string caption) {
    if (caption == d_.caption) return;
    d_.caption = std::move(caption);
    changed();
}
void Control::setToolTip(std::string text) {
    if (text == d_.toolTip) return;
    d_.toolTip = std::move(text);
    changed();
}
void Control::setForeColour(Colour c) {
    if (c == d_.fore) return;
    d_.fore = c;
    changed();
}
void Control::setBackColour(Colour c) {
    if (c == d_.back) return;
    d_.back = c;
    changed();
}
void Control::setVisible(bool v) {
    if (v == d_.visible) return;
    d_.visible = v;
    changed();
}
void Control::setEnabled(bool e) {
    if (e == d_.enabled) return;
    d_.enabled = e;
    changed();
}
void Control::setRect(const Rect& r) {
    if (r == d_.rect) return;
    d_.rect = r;
    changed();
}
// Counts as a change on each call, even with the same picture. An Image takes the picture's size,
// other kinds keep theirs, and an Image given none keeps the size it had.
void Control::setPicture(PicturePtr p) {
    picture_ = std::move(p);
    if (d_.kind == ControlKind::Image && picture_) {
        d_.rect.width = picture_->widthTwips;
        d_.rect.height = picture_->heightTwips;
    }
    changed();
}
void Control::setChart(Chart c) {
    if (c == chart_) return;
    chart_ = std::move(c);
    changed();
}

// ---- Window

Window::Window(Desktop& desktop, const WindowDesign& design)
    : desktop_(&desktop), design_(design), caption_(design.caption), back_(design.back),
      rect_(design.rect) {
    controls_.reserve(design_.controls.size());
    for (const ControlDesign& c : design_.controls)
        controls_.emplace_back(*this, c);
    controlDirty_.assign(controls_.size(), false);
    // The names live in the controls, which stay where they are for the window's life.
    byName_.reserve(controls_.size());
    for (const Control& c : controls_)
        byName_.push_back({c.name(), c.index(), controlNumber(c)});
    // Sorted by name and then index, which the binary search in controlNamed needs and which puts
    // a control array side by side for members.
    std::ranges::sort(byName_, {}, [](const Named& n) { return std::pair(n.name, n.index); });
}

Control& Window::controlNamed(std::string_view name, int index) {
    const auto it =
        std::ranges::lower_bound(byName_, std::pair(name, index), {},
                                 [](const Named& n) { return std::pair(n.name, n.index); });
    if (it == byName_.end() || it->name != name || it->index != index) missing("control", name);
    return controls_[static_cast<std::size_t>(it->number)];
}

std::vector<Control*> Window::members(ControlName from, int count) {
    const std::string_view name = from.name;
    const int first = from.index;
    std::vector<Control*> found;
    found.reserve(static_cast<std::size_t>(std::max(count, 0)));
    auto it = std::ranges::lower_bound(byName_, std::pair(name, first), {},
                                       [](const Named& n) { return std::pair(n.name, n.index); });
    // One search finds the first member and the rest follow it in the index, so a gap or a
    // repeated index ends the program. A count of 0 or less gives an empty list.
    for (int index = first; index < first + count; ++index, ++it) {
        if (it == byName_.end() || it->name != name || it->index != index) missing("control", name);
        found.push_back(&controls_[static_cast<std::size_t>(it->number)]);
    }
    return found;
}

const Control& Window::controlNamed(std::string_view name, int index) const {
    return const_cast<Window*>(this)->controlNamed(name, index);
}

const Control* Window::parentOf(const Control& c) const {
    return c.parent().empty() ? nullptr : &controlNamed(c.parent());
}

// A negative number means the window itself. The record says only what changed, not the new value,
// so a second change before takeChanges needs no second record.
void Window::changed(int controlNumber) {
    anyDirty_ = true;
    if (controlNumber < 0) {
        if (windowDirty_) return;
        windowDirty_ = true;
        desktop_->record({Change::WindowProps, name()});
        return;
    }
    if (controlDirty_[controlNumber]) return;
    controlDirty_[controlNumber] = true;
    desktop_->record({Change::ControlProps, name(), controlNumber});
}

void Window::setCaption(std::string caption) {
    if (caption == caption_) return;
    caption_ = std::move(caption);
    changed(-1);
}
void Window::setVisible(bool v) {
    if (v == visible_) return;
    visible_ = v;
    changed(-1);
    // A window that appears appears in front of the others.
    if (v) desktop_->raise(name());
}
void Window::setEnabled(bool e) {
    if (e == enabled_) return;
    enabled_ = e;
    changed(-1);
}
void Window::setBackColour(Colour c) {
    if (c == back_) return;
    back_ = c;
    changed(-1);
}

void Window::setLeft(int v) {
    move(v, rect_.top);
}
void Window::setTop(int v) {
    move(rect_.left, v);
}
void Window::setWidth(int v) {
    if (v == rect_.width) return;
    rect_.width = v;
    changed(-1);
}
void Window::setHeight(int v) {
    if (v == rect_.height) return;
    rect_.height = v;
    changed(-1);
}
void Window::move(int left, int top) {
    if (left == rect_.left && top == rect_.top) return;
    rect_.left = left;
    rect_.top = top;
    changed(-1);
}

// Adds up the places from the control out through its frames: a control at 100 in a frame at 50
// lies at 150 from the window's client edge.
Point Window::origin(const Surface& s) const {
    Point p;
    if (s.control.empty()) return p;
    const Control* c = &controlNamed(s.control, s.index);
    for (;;) {
        p.x += c->rect().left;
        p.y += c->rect().top;
        if (c->parent().empty()) return p;
        c = parentOf(*c);
    }
}

// With an inner width of 100 on a window 3000 twips wide, x = 50 becomes 1500; without an inner
// scale the value is in twips already.
double Window::scaleXToTwips(double x) const {
    return design_.scaleWidth > 0 ? x * rect_.width / design_.scaleWidth : x;
}
double Window::scaleYToTwips(double y) const {
    return design_.scaleHeight > 0 ? y * rect_.height / design_.scaleHeight : y;
}

// ---- Desktop

void Desktop::enter(std::string_view name, Design design) {
    // The name itself is left out of the check, so a design can be entered again under its own
    // name and replaces the earlier one.
    if (design.hideSlot != noHideSlot)
        for (const auto& [other, d] : designs_)
            if (d.hideSlot == design.hideSlot && other != name) {
                // Two windows in one slot would share the place F5 keeps for them.
                std::fprintf(stderr, "pimlet: windows %s and %.*s in hide slot %d\n", other.c_str(),
                             static_cast<int>(name.size()), name.data(), design.hideSlot);
                std::abort();
            }
    if (auto d = designs_.find(name); d != designs_.end())
        d->second = std::move(design);
    else
        designs_.emplace(std::string(name), std::move(design));
}

void Desktop::addDesign(WindowDesign design) {
    const std::string name = design.name;
    const int slot = design.hideSlot;
    enter(name, {.hideSlot = slot, .made = std::move(design), .make = nullptr});
}

// The slot is given beside the maker so that hideSlots can list the window before its design has
// been made.
void Desktop::addDesign(WindowName name, std::function<WindowDesign()> make, int hideSlot) {
    enter(name.name, {.hideSlot = hideSlot, .made = std::nullopt, .make = std::move(make)});
}

std::vector<Registered> Desktop::registry() const {
    std::vector<Registered> all;
    all.reserve(designs_.size());
    for (const auto& [name, d] : designs_)
        all.push_back({{name}, d.hideSlot});
    return all;
}

std::vector<Registered> Desktop::hideSlots() const {
    std::vector<Registered> slotted = registry();
    std::erase_if(slotted, [](const Registered& r) { return r.hideSlot == noHideSlot; });
    std::ranges::sort(slotted, {}, &Registered::hideSlot);
    return slotted;
}

// Only windows made afterwards are placed by the new size; those that exist stay where they are.
void Desktop::setScreen(int widthTwips, int heightTwips) {
    screenWidth_ = widthTwips;
    screenHeight_ = heightTwips;
}

// Gives the window if it exists and makes it otherwise, ending the program for a name without a
// design. A window discarded earlier is made afresh from the kept design, and its load handler
// runs again.
Window& Desktop::touch(std::string_view name) {
    if (auto it = windows_.find(name); it != windows_.end()) return *it->second;
    auto entry = designs_.find(name);
    if (entry == designs_.end()) missing("window", name);
    Design& d = entry->second;
    if (!d.made) {
        WindowDesign made = d.make();
        if (made.name != name) missing("window", name);
        if (made.hideSlot != d.hideSlot) {
            // F5 went by the slot given with the maker; the window must be the one it meant.
            std::fprintf(stderr, "pimlet: window %.*s made in hide slot %d, registered in %d\n",
                         static_cast<int>(name.size()), name.data(), made.hideSlot, d.hideSlot);
            std::abort();
        }
        d.made = std::move(made);
        d.make = nullptr;
    }
    const WindowDesign& design = *d.made;
    auto w = std::make_unique<Window>(*this, design);
    if (design.placement == Placement::Centred) {
        w->rect_.left = (screenWidth_ - w->rect_.width) / 2;
        w->rect_.top = (screenHeight_ - w->rect_.height) / 2;
    } else if (design.placement == Placement::ClearOfOthers) {
        // Only shown windows count, each widened by its frame's room. The new one is not in
        // windows_ yet and so cannot be in its own way.
        std::vector<Rect> others;
        for (const auto& [other, o] : windows_) {
            if (!o->visible()) continue;
            Rect r = o->rect();
            if (o->design().frame != WindowFrame::None)
                r = {r.left - titleBarRoom.left, r.top - titleBarRoom.top,
                     r.width + titleBarRoom.left + titleBarRoom.right,
                     r.height + titleBarRoom.top + titleBarRoom.bottom};
            others.push_back(r);
        }
        const FrameRoom frame = design.frame == WindowFrame::None ? FrameRoom{} : titleBarRoom;
        w->rect_ = clearPlace({0, 0, screenWidth_, screenHeight_}, w->rect_, frame, others);
    }
    Window& made = *w;
    // Entered before the load handler runs, so that a handler asking for this window finds it
    // instead of making a second one. The reference taken above stays good, since only the pointer
    // moves.
    windows_.emplace(name, std::move(w));
    record({Change::Created, std::string(name)});
    if (auto h = handlers_.find(name); h != handlers_.end() && h->second.load) h->second.load();
    return made;
}

// Unlike touch, never makes the window: the result is null for one not made yet or discarded.
Window* Desktop::windowNamed(std::string_view name) {
    auto it = windows_.find(name);
    return it == windows_.end() ? nullptr : it->second.get();
}

const Window* Desktop::windowNamed(std::string_view name) const {
    return const_cast<Desktop*>(this)->windowNamed(name);
}

std::vector<const Window*> Desktop::windows() const {
    std::vector<const Window*> all;
    for (const auto& [name, w] : windows_)
        all.push_back(w.get());
    return all;
}

void Desktop::show(WindowName name) {
    Window& w = window(name);
    // setVisible raises a window that appears, so either branch raises it once. Activated is
    // recorded even when the window was active already.
    if (w.visible())
        raise(name);
    else
        w.setVisible(true);
    active_ = name.name;
    record({Change::Activated, std::string(name.name)});
}

void Desktop::raise(std::string_view view) {
    // A copy: the name given may be one of the stack's own.
    const std::string name(view);
    // The end of the stack is the front; erasing first keeps each name in it once.
    std::erase(stack_, name);
    stack_.push_back(name);
    record({Change::Raised, name});
}

std::vector<WindowName> Desktop::stacking() const {
    // The names are the designs' own, which stay for the desktop's life, as the windows' do
    // not.
    std::vector<WindowName> shown;
    for (std::string_view name : stack_)
        if (const Window* w = windowNamed(name); w && w->visible())
            shown.push_back({designs_.find(name)->first});
    return shown;
}

void Desktop::discard(std::string_view view) {
    auto it = windows_.find(view);
    if (it == windows_.end()) return;
    // A copy: the name given may be the window's own, or the stack's, gone with them.
    const std::string name(view);
    // The window leaves the map and the stack before endCapture calls captureLost, so that handler
    // finds it already gone. The design and the handlers stay for the next time it is made.
    windows_.erase(it);
    std::erase(stack_, name);
    if (capture_ && capture_->window == name) endCapture(false);
    if (menu_ && menu_->window == name) menu_.reset();
    if (active_ == name) active_.clear();
    record({Change::Discarded, name});
}

void Desktop::load(std::string_view name) {
    touch(name);
}

bool Desktop::accepts(std::string_view name) const {
    const Window* w = windowNamed(name);
    return w && w->visible() && w->enabled();
}

void Desktop::keyDown(std::string_view window, const std::string& control, KeyDown key) {
    // Keys need the active window as well, where the mouse needs only one that is shown and
    // enabled.
    if (!accepts(window) || active_ != window) return;
    if (auto h = handlers_.find(window); h != handlers_.end() && h->second.keyDown)
        h->second.keyDown(control, key);
}

void Desktop::keyPress(std::string_view window, char16_t ch, KeyMoment pressedAt) {
    if (!accepts(window) || active_ != window) return;
    if (auto h = handlers_.find(window); h != handlers_.end() && h->second.keyPress)
        h->second.keyPress(ch, pressedAt);
}

MouseEvent Desktop::mouseEvent(const Window& w, const Surface& s, int button, int shift,
                               Point screen) const {
    const Point o = w.origin(s);
    float x = static_cast<float>(screen.x - w.left() - o.x);
    float y = static_cast<float>(screen.y - w.top() - o.y);
    // The bare surface of a window with an inner scale is given in that scale, the reverse of
    // scaleXToTwips; such a design must set both width and height.
    if (s.control.empty() && w.design().scaleWidth > 0) {
        x = static_cast<float>(x * w.design().scaleWidth / w.width());
        y = static_cast<float>(y * w.design().scaleHeight / w.height());
    }
    return {s, button, shift, x, y, screen};
}

void Desktop::mouseDown(std::string_view window, const Surface& s, int button, int shift,
                        Point screen) {
    if (!accepts(window)) return;
    // Set before the handler runs, so that a handler which opens a menu or discards the window can
    // end this press.
    capture_ = Capture{std::string(window), s};
    auto h = handlers_.find(window);
    if (h != handlers_.end() && h->second.mouseDown)
        h->second.mouseDown(mouseEvent(*windowNamed(window), s, button, shift, screen));
}

void Desktop::mouseMove(std::string_view window, const Surface& s, int buttons, int shift,
                        Point screen) {
    // Between a press and its release, moves go to the pressed surface.
    const Capture target = capture_.value_or(Capture{std::string(window), s});
    // When the pressed window no longer takes input the move is dropped, not passed to the window
    // under the pointer.
    if (!accepts(target.window)) return;
    auto h = handlers_.find(target.window);
    if (h != handlers_.end() && h->second.mouseMove)
        h->second.mouseMove(
            mouseEvent(*windowNamed(target.window), target.surface, buttons, shift, screen));
}

void Desktop::endCapture(bool released) {
    if (!capture_) return;
    // The press is cleared before captureLost is called, so a handler that leads back here finds
    // nothing left to end. A real release skips captureLost, because mouseUp reports it.
    const std::string window = std::exchange(capture_, std::nullopt)->window;
    if (released) return;
    if (auto h = handlers_.find(window); h != handlers_.end() && h->second.captureLost)
        h->second.captureLost();
}

void Desktop::mouseUp(std::string_view window, const Surface& s, int button, int shift,
                      Point screen) {
    const Capture target = capture_.value_or(Capture{std::string(window), s});
    // A window that stopped taking input since the press still ends what the press began.
    endCapture(accepts(target.window));
    if (!accepts(target.window)) return;
    auto h = handlers_.find(target.window);
    if (h != handlers_.end() && h->second.mouseUp)
        h->second.mouseUp(
            mouseEvent(*windowNamed(target.window), target.surface, button, shift, screen));
}

void Desktop::click(std::string_view window, const Surface& s) {
    if (!accepts(window)) return;
    if (auto h = handlers_.find(window); h != handlers_.end() && h->second.click)
        h->second.click(s);
}

void Desktop::closeRequest(std::string_view window) {
    const Window* w = windowNamed(window);
    if (!w) return;
    // A window with a close box is closed by the toolkit; a borderless one only tells the game.
    if (w->design().frame != WindowFrame::None) discard(window);
    // For a window with a title bar the handler runs after the window is gone; a borderless one is
    // still there, and closing it is left to the handler.
    if (auto h = handlers_.find(window); h != handlers_.end() && h->second.closed)
        h->second.closed();
}

void Desktop::userActivated(std::string_view view) {
    // A copy: the name given may be the stack's own.
    const std::string window(view);
    active_ = window;
    // The desktop brings the window it activates to the front.
    if (windows_.count(window) != 0) {
        // Nothing is recorded: the desktop has done this already, where show and raise ask for it.
        std::erase(stack_, window);
        stack_.emplace_back(window);
    }
}

void Desktop::userMoved(std::string_view window, Point leftTop) {
    auto it = windows_.find(window);
    if (it == windows_.end()) return;
    // Written straight to the rectangle, because move would record a change and send the user's
    // own move back.
    it->second->rect_.left = leftTop.x;
    it->second->rect_.top = leftTop.y;
}

void Desktop::popUpMenu(WindowName window, std::vector<MenuItem> items, Point screen) {
    if (!accepts(window)) return;
    // The menu takes the pointer: the press that opened it, and one held before it, get no
    // release.
    endCapture(false);
    // The new serial tells this menu from earlier ones, so menuChosen and menuClosed ignore a late
    // answer to those.
    menu_ = PopupMenu{++menuSerial_, std::string(window.name), std::move(items), screen};
    record({Change::MenuOpened, std::string(window.name)});
}

void Desktop::menuChosen(int serial, int item) {
    if (!menu_ || menu_->serial != serial) return;
    // Cleared before the handler runs, so that the handler can open another menu without losing it
    // here.
    const PopupMenu chosen = *std::exchange(menu_, std::nullopt);
    if (item < 0 || item >= static_cast<int>(chosen.items.size()) || !accepts(chosen.window))
        return;
    if (auto h = handlers_.find(chosen.window); h != handlers_.end() && h->second.menuChosen)
        h->second.menuChosen(item);
}

void Desktop::menuClosed(int serial) {
    if (menu_ && menu_->serial == serial) menu_.reset();
}

std::vector<Change> Desktop::takeChanges() {
    // The marks and the list must be cleared together: a mark left set would keep later changes to
    // that control from being recorded.
    for (auto& [name, w] : windows_) {
        if (!std::exchange(w->anyDirty_, false)) continue;
        w->windowDirty_ = false;
        w->controlDirty_.assign(w->controls_.size(), false);
    }
    std::vector<Change> taken = std::exchange(changes_, {});
    // A key makes a handful of changes: room for them at once, not grown one by one.
    changes_.reserve(16);
    return taken;
}

} // namespace model
