/*
 * Sets X11 window properties that tell the window manager how to treat a widget's window, and asks
 * whether such a manager is there. On X11 each call gets Qt's own connection from x11() and its
 * property names from atoms(), then writes to or reads from the server directly. On another
 * platform, or in a build without XCB, the setters do nothing and the query answers true. Only
 * unminimise() goes through Qt alone.
 */
#include "platform/qt/window_hints.h"

#include <QGuiApplication>
#include <QWidget>

#ifdef PIMLET_HAVE_XCB
#include <xcb/xcb.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>
#endif

namespace platform::qt {

// Qt tells the window system: on X11 it maps the minimised window again, which window managers
// take for the request to restore it.
void unminimise(QWidget* window) {
    const Qt::WindowStates state = window->windowState();
    // Only the minimised bit goes, so a window that was maximised before comes back maximised.
    if (state & Qt::WindowMinimized) window->setWindowState(state & ~Qt::WindowMinimized);
}

#ifdef PIMLET_HAVE_XCB

namespace {

// Null means "not on X11": a build with XCB may still run on another Qt platform, so callers test
// the result first. The connection stays Qt's and must not be closed here.
xcb_connection_t* x11() {
    if (QGuiApplication::platformName() != QLatin1String("xcb")) return nullptr;
    auto* native = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
    return native ? native->connection() : nullptr;
}

// Waits for the server's answer. The 0 has the server create an atom it does not know yet;
// XCB_ATOM_NONE comes back if the request fails.
xcb_atom_t intern(xcb_connection_t* c, const char* name) {
    const xcb_intern_atom_cookie_t cookie =
        xcb_intern_atom(c, 0, static_cast<std::uint16_t>(std::strlen(name)), name);
    xcb_intern_atom_reply_t* reply = xcb_intern_atom_reply(c, cookie, nullptr);
    if (!reply) return XCB_ATOM_NONE;
    const xcb_atom_t a = reply->atom;
    std::free(reply);
    return a;
}

struct Atoms {
    xcb_atom_t state, skipTaskbar, skipPager, name, utf8, motif, supportingWm;
};

// The program talks to one X server for its whole life.
const Atoms& atoms(xcb_connection_t* c) {
    // Filled on the first call and kept, so the round trips to the server are paid once.
    static const Atoms a{intern(c, "_NET_WM_STATE"),
                         intern(c, "_NET_WM_STATE_SKIP_TASKBAR"),
                         intern(c, "_NET_WM_STATE_SKIP_PAGER"),
                         intern(c, "_NET_WM_NAME"),
                         intern(c, "UTF8_STRING"),
                         intern(c, "_MOTIF_WM_HINTS"),
                         intern(c, "_NET_SUPPORTING_WM_CHECK")};
    return a;
}

} // namespace

void setSkipStates(QWidget* window, bool skipTaskbar, bool skipPager) {
    xcb_connection_t* c = x11();
    // With both flags false the property is left as it is, not emptied.
    if (!c || (!skipTaskbar && !skipPager)) return;
    const Atoms& a = atoms(c);
    std::vector<xcb_atom_t> states;
    if (skipTaskbar) states.push_back(a.skipTaskbar);
    if (skipPager) states.push_back(a.skipPager);
    // Set on the hidden window: Qt adds its own states to these when it maps the window.
    xcb_change_property(c, XCB_PROP_MODE_REPLACE, static_cast<xcb_window_t>(window->winId()),
                        a.state, XCB_ATOM_ATOM, 32, static_cast<std::uint32_t>(states.size()),
                        states.data());
}

void setAllowedFunctions(QWidget* window, bool titleBar, bool closes) {
    xcb_connection_t* c = x11();
    if (!c) return;
    // The Motif hints: flags, functions, decorations, input mode, status.
    constexpr std::uint32_t hasFunctions = 1, hasDecorations = 2;
    constexpr std::uint32_t move = 4, close = 32;
    constexpr std::uint32_t border = 2, title = 8, menu = 16;
    // A title bar gives functions 4 | 32 = 36 and decorations 2 | 8 | 16 = 26. Without one the
    // decorations are 0, and the functions are 32 if the window closes, else 0.
    const std::uint32_t hints[5] = {
        hasFunctions | hasDecorations,
        (titleBar ? move : 0u) | (titleBar || closes ? close : 0u),
        titleBar ? border | title | menu : 0u,
        0,
        0,
    };
    xcb_change_property(c, XCB_PROP_MODE_REPLACE, static_cast<xcb_window_t>(window->winId()),
                        atoms(c).motif, atoms(c).motif, 32, 5, hints);
}

bool windowManagerRuns() {
    xcb_connection_t* c = x11();
    if (!c) return true;
    const xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(c)).data->root;
    const xcb_get_property_cookie_t cookie =
        xcb_get_property(c, 0, root, atoms(c).supportingWm, XCB_ATOM_WINDOW, 0, 1);
    xcb_get_property_reply_t* reply = xcb_get_property_reply(c, cookie, nullptr);
    // The property's presence is enough; a failed request, with its null reply, counts as no
    // manager.
    const bool runs = reply && xcb_get_property_value_length(reply) > 0;
    std::free(reply);
    return runs;
}

void clearTitle(QWidget* window) {
    xcb_connection_t* c = x11();
    if (!c) return;
    const auto id = static_cast<xcb_window_t>(window->winId());
    xcb_change_property(c, XCB_PROP_MODE_REPLACE, id, atoms(c).name, atoms(c).utf8, 8, 0, "");
    xcb_change_property(c, XCB_PROP_MODE_REPLACE, id, XCB_ATOM_WM_NAME, XCB_ATOM_STRING, 8, 0, "");
    // Sends the buffered requests now instead of with some later call.
    xcb_flush(c);
}

#else

void setSkipStates(QWidget*, bool, bool) {}
void setAllowedFunctions(QWidget*, bool, bool) {}
bool windowManagerRuns() {
    return true;
}
void clearTitle(QWidget*) {}

#endif

} // namespace platform::qt
