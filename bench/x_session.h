#pragma once

#include <X11/Xlib.h>

#include <chrono>
#include <functional>
#include <optional>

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
    // Reports every change of the window's content from now on.
    void watchDamage(Window w);
    // Waits for a change of the watched window's content that overlaps the box.
    std::optional<Clock::time_point> waitForDamage(const Box& box, Clock::time_point deadline);
    // Drops every event that has arrived so far.
    void drain();

    Box geometry(Window w);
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
};

} // namespace bench
