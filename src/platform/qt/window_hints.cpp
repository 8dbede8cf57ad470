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
    if (state & Qt::WindowMinimized) window->setWindowState(state & ~Qt::WindowMinimized);
}

#ifdef PIMLET_HAVE_XCB

namespace {

xcb_connection_t* x11() {
    if (QGuiApplication::platformName() != QLatin1String("xcb")) return nullptr;
    auto* native = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
    return native ? native->connection() : nullptr;
}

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
    xcb_atom_t state, skipTaskbar, skipPager, name, utf8;
};

// The program talks to one X server for its whole life.
const Atoms& atoms(xcb_connection_t* c) {
    static const Atoms a{intern(c, "_NET_WM_STATE"), intern(c, "_NET_WM_STATE_SKIP_TASKBAR"),
                         intern(c, "_NET_WM_STATE_SKIP_PAGER"), intern(c, "_NET_WM_NAME"),
                         intern(c, "UTF8_STRING")};
    return a;
}

} // namespace

void setSkipStates(QWidget* window, bool skipTaskbar, bool skipPager) {
    xcb_connection_t* c = x11();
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

void clearTitle(QWidget* window) {
    xcb_connection_t* c = x11();
    if (!c) return;
    const auto id = static_cast<xcb_window_t>(window->winId());
    xcb_change_property(c, XCB_PROP_MODE_REPLACE, id, atoms(c).name, atoms(c).utf8, 8, 0, "");
    xcb_change_property(c, XCB_PROP_MODE_REPLACE, id, XCB_ATOM_WM_NAME, XCB_ATOM_STRING, 8, 0, "");
    xcb_flush(c);
}

#else

void setSkipStates(QWidget*, bool, bool) {}
void clearTitle(QWidget*) {}

#endif

} // namespace platform::qt
