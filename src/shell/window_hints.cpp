#include "shell/window_hints.h"

#include <QGuiApplication>
#include <QWidget>

#ifdef PIMLET_HAVE_XCB
#include <xcb/xcb.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <vector>
#endif

#ifdef _WIN32
#include <windows.h>
#endif

namespace shell {

// Qt tells the window system: on X11 it maps the minimised window again, which window managers
// take for the request to restore it.
bool unminimise(QWidget* window) {
    const Qt::WindowStates state = window->windowState();
    if (!(state & Qt::WindowMinimized)) return false;
    window->setWindowState(state & ~Qt::WindowMinimized);
    return true;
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
    xcb_atom_t state, skipTaskbar, skipPager, name, utf8, motif, activeWindow, startupBegin,
        startupMore, restack, supportingWm, windowType, typeUtility, typeToolbar, startupId,
        supported;
};

// The program talks to one X server for its whole life.
const Atoms& atoms(xcb_connection_t* c) {
    static const Atoms a{intern(c, "_NET_WM_STATE"),
                         intern(c, "_NET_WM_STATE_SKIP_TASKBAR"),
                         intern(c, "_NET_WM_STATE_SKIP_PAGER"),
                         intern(c, "_NET_WM_NAME"),
                         intern(c, "UTF8_STRING"),
                         intern(c, "_MOTIF_WM_HINTS"),
                         intern(c, "_NET_ACTIVE_WINDOW"),
                         intern(c, "_NET_STARTUP_INFO_BEGIN"),
                         intern(c, "_NET_STARTUP_INFO"),
                         intern(c, "_NET_RESTACK_WINDOW"),
                         intern(c, "_NET_SUPPORTING_WM_CHECK"),
                         intern(c, "_NET_WM_WINDOW_TYPE"),
                         intern(c, "_NET_WM_WINDOW_TYPE_UTILITY"),
                         intern(c, "_NET_WM_WINDOW_TYPE_TOOLBAR"),
                         intern(c, "_NET_STARTUP_ID"),
                         intern(c, "_NET_SUPPORTED")};
    return a;
}

xcb_window_t rootOf(xcb_connection_t* c, xcb_window_t window) {
    const std::unique_ptr<xcb_get_geometry_reply_t, decltype(&std::free)> g(
        xcb_get_geometry_reply(c, xcb_get_geometry(c, window), nullptr), &std::free);
    return g ? g->root : static_cast<xcb_window_t>(XCB_WINDOW_NONE);
}

using Reply = std::unique_ptr<xcb_get_property_reply_t, decltype(&std::free)>;

Reply property(xcb_connection_t* c, xcb_window_t window, xcb_atom_t name, xcb_atom_t type,
               std::uint32_t longs) {
    return {
        xcb_get_property_reply(c, xcb_get_property(c, 0, window, name, type, 0, longs), nullptr),
        &std::free};
}

// The window manager's own window, XCB_WINDOW_NONE without one.
xcb_window_t windowManager(xcb_connection_t* c, xcb_window_t root) {
    const Reply wm = property(c, root, atoms(c).supportingWm, XCB_ATOM_WINDOW, 1);
    if (!wm || xcb_get_property_value_length(wm.get()) < 4) return XCB_WINDOW_NONE;
    return *static_cast<const xcb_window_t*>(xcb_get_property_value(wm.get()));
}

// The name the running window manager gives itself ("Openbox", "KWin"), empty without one.
std::string windowManagerName(xcb_connection_t* c, xcb_window_t root) {
    const xcb_window_t wm = windowManager(c, root);
    if (wm == XCB_WINDOW_NONE) return {};
    const Reply name = property(c, wm, atoms(c).name, atoms(c).utf8, 64);
    if (!name) return {};
    return {static_cast<const char*>(xcb_get_property_value(name.get())),
            static_cast<std::size_t>(xcb_get_property_value_length(name.get()))};
}

// Whether the running window manager says it answers the request `request`.
bool supports(xcb_connection_t* c, xcb_window_t root, xcb_atom_t request) {
    const Reply listed = property(c, root, atoms(c).supported, XCB_ATOM_ATOM, 1024);
    if (!listed) return false;
    const auto* first = static_cast<const xcb_atom_t*>(xcb_get_property_value(listed.get()));
    const auto count = static_cast<std::size_t>(xcb_get_property_value_length(listed.get())) / 4;
    return std::find(first, first + count, request) != first + count;
}

// The X server's time now: a property changed on a window of a connection of its own, whose
// event tells the time. The toolkit's connection has its events read by the toolkit.
xcb_timestamp_t serverTime() {
    xcb_connection_t* c = xcb_connect(nullptr, nullptr);
    xcb_timestamp_t time = XCB_CURRENT_TIME;
    if (xcb_connection_has_error(c) == 0) {
        const xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(c)).data;
        const xcb_window_t w = xcb_generate_id(c);
        const std::uint32_t events = XCB_EVENT_MASK_PROPERTY_CHANGE;
        xcb_create_window(c, 0, w, screen->root, 0, 0, 1, 1, 0, XCB_WINDOW_CLASS_INPUT_ONLY,
                          XCB_COPY_FROM_PARENT, XCB_CW_EVENT_MASK, &events);
        xcb_change_property(c, XCB_PROP_MODE_APPEND, w, XCB_ATOM_WM_NAME, XCB_ATOM_STRING, 8, 0,
                            "");
        xcb_flush(c);
        while (xcb_generic_event_t* e = xcb_wait_for_event(c)) {
            const bool property = (e->response_type & 0x7f) == XCB_PROPERTY_NOTIFY;
            if (property) time = reinterpret_cast<xcb_property_notify_event_t*>(e)->time;
            std::free(e);
            if (property) break;
        }
    }
    xcb_disconnect(c);
    return time;
}

// "..._TIME12345" ends the id of a launch with the time of the action that started it.
xcb_timestamp_t launchTime(const std::string& startupId) {
    const std::size_t at = startupId.rfind("_TIME");
    if (at == std::string::npos) return XCB_CURRENT_TIME;
    char* end = nullptr;
    const unsigned long t = std::strtoul(startupId.c_str() + at + 5, &end, 10);
    return end && *end == '\0' ? static_cast<xcb_timestamp_t>(t) : XCB_CURRENT_TIME;
}

void sendToRoot(xcb_connection_t* c, xcb_window_t root, const xcb_client_message_event_t& m) {
    xcb_send_event(c, 0, root,
                   XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT | XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY,
                   reinterpret_cast<const char*>(&m));
}

// A request to the window manager about `window`, with the 32-bit data EWMH gives it.
void askWindowManager(xcb_connection_t* c, xcb_window_t root, xcb_window_t window, xcb_atom_t type,
                      const std::array<std::uint32_t, 3>& data) {
    xcb_client_message_event_t m{};
    m.response_type = XCB_CLIENT_MESSAGE;
    m.format = 32;
    m.window = window;
    m.type = type;
    std::copy(data.begin(), data.end(), m.data.data32);
    sendToRoot(c, root, m);
}

// The startup notification's end: "remove: ID=..." in pieces of 20 bytes.
void endStartup(xcb_connection_t* c, xcb_window_t root, xcb_window_t from, const std::string& id) {
    std::string text = "remove: ID=\"";
    for (const char ch : id) {
        if (ch == '"' || ch == '\\') text += '\\';
        text += ch;
    }
    text += '"';
    text += '\0';
    const Atoms& a = atoms(c);
    for (std::size_t at = 0; at < text.size(); at += 20) {
        xcb_client_message_event_t m{};
        m.response_type = XCB_CLIENT_MESSAGE;
        m.format = 8;
        m.window = from;
        m.type = at == 0 ? a.startupBegin : a.startupMore;
        std::memcpy(m.data.data8, text.data() + at, std::min<std::size_t>(20, text.size() - at));
        sendToRoot(c, root, m);
    }
}

} // namespace

void activateForLaunch(QWidget* window, const std::string& startupId, const std::string& token) {
    xcb_connection_t* c = x11();
    if (!c) {
        if (!token.empty()) qputenv("XDG_ACTIVATION_TOKEN", QByteArray::fromStdString(token));
        window->activateWindow();
        return;
    }
    const auto id = static_cast<xcb_window_t>(window->winId());
    const xcb_window_t root = rootOf(c, id);
    // A window that is on the screen already takes the launch's id as a toolkit hands it to
    // such a window: mutter then activates it with the time of the launch as its own startup
    // sequence knows it, where it refuses a request to activate a window that did not start
    // with that id. Under a Wayland session mutter keeps an activation token as a startup
    // sequence too, by the same name.
    const std::string sequence = startupId.empty() ? token : startupId;
    if (!sequence.empty())
        xcb_change_property(c, XCB_PROP_MODE_REPLACE, id, atoms(c).startupId, atoms(c).utf8, 8,
                            static_cast<std::uint32_t>(sequence.size()), sequence.data());
    xcb_timestamp_t time = launchTime(startupId);
    if (time == XCB_CURRENT_TIME) time = serverTime();
    // The window manager's request to activate a window, from the program itself (1).
    askWindowManager(c, root, id, atoms(c).activeWindow, {1, time, 0});
    if (!startupId.empty()) endStartup(c, root, id, startupId);
    xcb_flush(c);
}

void bringForward(const std::vector<QWidget*>& backToFront, QWidget* active) {
    xcb_connection_t* c = x11();
    if (!c || !active) return;
    const auto top = static_cast<xcb_window_t>(active->winId());
    const xcb_window_t root = rootOf(c, top);
    if (windowManager(c, root) == XCB_WINDOW_NONE) {
        for (QWidget* w : backToFront)
            w->raise();
        return;
    }
    // Each window just above the one before it, the first above the window made active, which
    // the window manager has put in front: the game's own order, in front of every other
    // program's window. Where the window manager knows it, by the restack request pagers send;
    // elsewhere (xfwm4) by the request to stack a window just above a sibling that a program
    // sends for a window the window manager has framed. A raise alone would not do: xfwm4 takes
    // it for a request to give the window the keys.
    const bool restack = supports(c, root, atoms(c).restack);
    xcb_window_t below = top;
    for (QWidget* w : backToFront) {
        const auto id = static_cast<xcb_window_t>(w->winId());
        if (id == below) continue;
        if (restack) {
            askWindowManager(c, root, id, atoms(c).restack, {2, below, XCB_STACK_MODE_ABOVE});
        } else {
            xcb_configure_request_event_t r{};
            r.response_type = XCB_CONFIGURE_REQUEST;
            r.stack_mode = XCB_STACK_MODE_ABOVE;
            r.parent = root;
            r.window = id;
            r.sibling = below;
            r.value_mask = XCB_CONFIG_WINDOW_SIBLING | XCB_CONFIG_WINDOW_STACK_MODE;
            xcb_send_event(c, 0, root,
                           XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT |
                               XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY,
                           reinterpret_cast<const char*>(&r));
        }
        below = id;
    }
    xcb_flush(c);
}

bool restackAbove(QWidget* window, QWidget* sibling) {
    xcb_connection_t* c = x11();
    if (!c) return false;
    const auto id = static_cast<xcb_window_t>(window->winId());
    // Only a window manager answers the request: without one the window is raised plainly.
    if (windowManager(c, rootOf(c, id)) == XCB_WINDOW_NONE) return false;
    // As a pager asks: some window managers take it from no other.
    askWindowManager(c, rootOf(c, id), id, atoms(c).restack,
                     {2, static_cast<std::uint32_t>(sibling->winId()), XCB_STACK_MODE_ABOVE});
    xcb_flush(c);
    return true;
}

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

void setAllowedFunctions(QWidget* window, bool titleBar, bool closes) {
    xcb_connection_t* c = x11();
    if (!c) return;
    // The Motif hints: flags, functions, decorations, input mode, status.
    constexpr std::uint32_t hasFunctions = 1, hasDecorations = 2;
    constexpr std::uint32_t move = 4, close = 32;
    constexpr std::uint32_t border = 2, title = 8, menu = 16;
    const std::uint32_t hints[5] = {
        hasFunctions | hasDecorations,
        (titleBar ? move : 0u) | (titleBar || closes ? close : 0u),
        titleBar ? border | title | menu : 0u,
        0,
        0,
    };
    const auto id = static_cast<xcb_window_t>(window->winId());
    xcb_change_property(c, XCB_PROP_MODE_REPLACE, id, atoms(c).motif, atoms(c).motif, 32, 5, hints);
    // Openbox and kwin take no minimise away for the hints: they offer it for every normal
    // window that takes keys. The window's kind, read when it is mapped, does: a toolbar on
    // Openbox (which then also drops fullscreen and the maximise button it draws on fixed
    // windows), a utility window on kwin (where a toolbar could not be closed). kwin's Alt+Tab
    // lists normal windows only, so the main window stays one there, minimise and all. xfwm4
    // and mutter follow the hints and would draw those kinds without a close box or a frame:
    // every window stays normal there.
    const std::string wm = windowManagerName(c, rootOf(c, id));
    const xcb_atom_t kind = wm == "Openbox"           ? atoms(c).typeToolbar
                            : wm == "KWin" && !closes ? atoms(c).typeUtility
                                                      : xcb_atom_t{XCB_ATOM_NONE};
    if (kind != XCB_ATOM_NONE)
        xcb_change_property(c, XCB_PROP_MODE_REPLACE, id, atoms(c).windowType, XCB_ATOM_ATOM, 32, 1,
                            &kind);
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
void setAllowedFunctions(QWidget*, bool, bool) {}

#ifdef _WIN32
// Windows' plugin, too, gives an empty title the program's name: the title bar and the task
// bar are told the empty one directly.
void clearTitle(QWidget* window) {
    SetWindowTextW(reinterpret_cast<HWND>(window->winId()), L"");
}
#else
void clearTitle(QWidget*) {}
#endif
void activateForLaunch(QWidget* window, const std::string&, const std::string&) {
    window->activateWindow();
}
bool restackAbove(QWidget*, QWidget*) {
    return false;
}
// Only X11 window managers are asked: elsewhere the windows stay as the platform stacks them.
void bringForward(const std::vector<QWidget*>&, QWidget*) {}

#endif

} // namespace shell
