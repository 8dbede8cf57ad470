#pragma once

#include <X11/Xlib.h>

#include <chrono>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace bench {

using Clock = std::chrono::steady_clock;

// Milliseconds between two points of the monotonic clock.
inline double msBetween(Clock::time_point a, Clock::time_point b) {
    return std::chrono::duration<double, std::milli>(b - a).count();
}

// A rectangle in window coordinates.
struct Box {
    int x = 0, y = 0, width = 0, height = 0;
    bool overlaps(const Box& o) const {
        return x < o.x + o.width && o.x < x + width && y < o.y + o.height && o.y < y + height;
    }
};

// The probe's connection to the X server: it sees windows being mapped on the root, sees the
// content of one window change (XDamage) and types keys (XTEST), all from events, never by
// polling the server.
class XSession {
public:
    XSession();
    ~XSession();
    XSession(const XSession&) = delete;
    XSession& operator=(const XSession&) = delete;

    // From now on MapNotify of every top-level window reaches this session.
    void watchRoot();
    // Waits for a top-level window to be mapped; returns it and when the event arrived.
    std::optional<std::pair<Window, Clock::time_point>> waitForMap(Clock::time_point deadline);
    // Reports every change of the window's content from now on (of that window alone).
    void watchDamage(Window w);
    // Waits for a change of the watched window's content that overlaps the box.
    std::optional<Clock::time_point> waitForDamage(const Box& box, Clock::time_point deadline);
    // Drops every event that has arrived so far.
    void drain();

    Box geometry(Window w);
    // The window's title (_NET_WM_NAME), empty when it has none.
    std::string name(Window w);
    // A top-level window of that title, mapped or not, if there is one.
    std::optional<Window> findTopLevel(const std::string& title);
    // The colours of the window's content at these points, as the server holds them.
    std::vector<unsigned long> pixelsAt(Window w, const std::vector<std::pair<int, int>>& points);
    // Gives the window the keyboard, as a click would with a window manager.
    void focus(Window w);
    // Presses and releases a key; returns when the press was sent to the server.
    Clock::time_point typeKey(unsigned long keysym);

private:
    // Handles events until the predicate accepts one or the deadline passes.
    bool pump(Clock::time_point deadline, const std::function<bool(const XEvent&)>& accept);

    Display* display_;
    int damageEvent_ = 0;
    unsigned long damage_ = 0;
    Window damaged_ = 0;
};

} // namespace bench
