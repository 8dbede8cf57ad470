/*
 * Acts as an X client that times what windows do: it waits for a window to be mapped or for its
 * content to change, moves the focus and sends fake key presses. Both waits run through pump,
 * which reads the connection's single event queue and discards what its predicate refuses, so a
 * wait for damage also uses up map events. Each watch call has to come before its wait.
 */
#include "x_session.h"

#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>
#include <X11/extensions/Xdamage.h>
#include <poll.h>

#include <stdexcept>

namespace bench {

XSession::XSession() : display_(XOpenDisplay(nullptr)) {
    if (!display_) throw std::runtime_error("cannot open the X display");
    int error = 0, major = 0, minor = 0;
    // The server assigns extension event numbers at run time, so the base is kept for
    // waitForDamage to add XDamageNotify to.
    if (!XDamageQueryExtension(display_, &damageEvent_, &error))
        throw std::runtime_error("the X server has no DAMAGE extension");
    int xtestEvent = 0;
    if (!XTestQueryExtension(display_, &xtestEvent, &error, &major, &minor))
        throw std::runtime_error("the X server has no XTEST extension");
}

XSession::~XSession() {
    // The damage object went with its window, which is gone by now; closing frees the rest.
    XCloseDisplay(display_);
}

void XSession::watchRoot() {
    XSelectInput(display_, DefaultRootWindow(display_), SubstructureNotifyMask);
    // The round trip makes the server take the selection before this returns, so a window mapped
    // afterwards is not missed; False keeps the queued events.
    XSync(display_, False);
}

// Queued events are tried before the clock is looked at, so even a deadline already passed lets
// through an event that has arrived.
bool XSession::pump(Clock::time_point deadline, const std::function<bool(const XEvent&)>& accept) {
    for (;;) {
        while (XPending(display_)) {
            XEvent e;
            XNextEvent(display_, &e);
            if (accept(e)) return true;
        }
        const auto left =
            std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now());
        if (left.count() <= 0) return false;
        pollfd fd{ConnectionNumber(display_), POLLIN, 0};
        // The milliseconds were rounded down, so one is added: with 2.7 ms left the count is 2 and
        // poll sleeps up to 3. Its result is not needed, as the loop checks queue and clock again.
        poll(&fd, 1, static_cast<int>(left.count()) + 1);
    }
}

std::optional<std::pair<Window, Clock::time_point>>
XSession::waitForMap(Clock::time_point deadline) {
    Window mapped = 0;
    const Window root = DefaultRootWindow(display_);
    if (!pump(deadline, [&](const XEvent& e) {
            if (e.type != MapNotify || e.xmap.event != root) return false;
            mapped = e.xmap.window;
            return true;
        }))
        return std::nullopt;
    return std::make_pair(mapped, Clock::now());
}

void XSession::watchDamage(Window w) {
    if (damage_) XDamageDestroy(display_, damage_);
    damage_ = XDamageCreate(display_, w, XDamageReportRawRectangles);
    damaged_ = w;
    XSync(display_, False);
}

std::optional<Clock::time_point> XSession::waitForDamage(const Box& box,
                                                         Clock::time_point deadline) {
    if (!pump(deadline, [&](const XEvent& e) {
            if (e.type != damageEvent_ + XDamageNotify) return false;
            const auto& d = reinterpret_cast<const XDamageNotifyEvent&>(e);
            // A window watched before may still have reports on their way.
            if (d.drawable != damaged_) return false;
            // Edges that only touch do not overlap: damage at x 0 of width 10 misses a box
            // starting at x 10.
            return Box{d.area.x, d.area.y, d.area.width, d.area.height}.overlaps(box);
        }))
        return std::nullopt;
    return Clock::now();
}

void XSession::drain() {
    // The round trip brings in what the server has already sent; the deadline of now then ends
    // pump once the queue is empty.
    XSync(display_, False);
    pump(Clock::now(), [](const XEvent&) { return false; });
}

Box XSession::geometry(Window w) {
    Window root = 0;
    int x = 0, y = 0;
    unsigned width = 0, height = 0, border = 0, depth = 0;
    // A failed request gives a box of zeros; otherwise x and y are relative to the parent window.
    if (!XGetGeometry(display_, w, &root, &x, &y, &width, &height, &border, &depth)) return {};
    return {x, y, static_cast<int>(width), static_cast<int>(height)};
}

std::string XSession::name(Window w) {
    const Atom netName = XInternAtom(display_, "_NET_WM_NAME", False);
    const Atom utf8 = XInternAtom(display_, "UTF8_STRING", False);
    Atom type = 0;
    int format = 0;
    unsigned long count = 0, after = 0;
    unsigned char* data = nullptr;
    std::string title;
    if (XGetWindowProperty(display_, w, netName, 0, 1024, False, utf8, &type, &format, &count,
                           &after, &data) == Success &&
        data) {
        if (type == utf8 && format == 8) title.assign(reinterpret_cast<char*>(data), count);
        XFree(data);
    }
    return title;
}

std::optional<Window> XSession::findTopLevel(const std::string& title) {
    Window root = 0, parent = 0;
    Window* children = nullptr;
    unsigned count = 0;
    if (!XQueryTree(display_, DefaultRootWindow(display_), &root, &parent, &children, &count))
        return std::nullopt;
    std::optional<Window> found;
    // Children come in stacking order, bottom first, so the lowest window with the title wins.
    for (unsigned i = 0; i < count && !found; ++i)
        if (name(children[i]) == title) found = children[i];
    if (children) XFree(children);
    return found;
}

std::vector<unsigned long> XSession::pixelsAt(Window w,
                                              const std::vector<std::pair<int, int>>& points) {
    const Box size = geometry(w);
    std::vector<unsigned long> colours;
    XImage* image = XGetImage(display_, w, 0, 0, static_cast<unsigned>(size.width),
                              static_cast<unsigned>(size.height), AllPlanes, ZPixmap);
    if (!image) return colours;
    // A point past the right or bottom edge gives 0, which keeps the results in step with the
    // points.
    for (const auto& [x, y] : points)
        colours.push_back(x < size.width && y < size.height ? XGetPixel(image, x, y) : 0);
    XDestroyImage(image);
    return colours;
}

void XSession::focus(Window w) {
    const Box g = geometry(w);
    XTestFakeMotionEvent(display_, DefaultScreen(display_), g.x + g.width / 2, g.y + g.height / 2,
                         CurrentTime);
    XSetInputFocus(display_, w, RevertToPointerRoot, CurrentTime);
    XSync(display_, False);
}

Clock::time_point XSession::typeKey(unsigned long keysym) {
    const KeyCode code = XKeysymToKeycode(display_, keysym);
    XTestFakeKeyEvent(display_, code, True, CurrentTime);
    XFlush(display_);
    // Taken once the press has been flushed from Xlib's buffer and before the release, which is
    // thus not in the figure.
    const Clock::time_point sent = Clock::now();
    XTestFakeKeyEvent(display_, code, False, CurrentTime);
    XFlush(display_);
    return sent;
}

} // namespace bench
