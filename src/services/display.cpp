/*
 * Finds out whether a display server can be reached before the toolkit needs one. The environment
 * becomes an ordered list of server kinds, and those with an address are probed until one answers;
 * otherwise the reasons gathered on the way become one message. The probe for systems other than
 * Windows makes real connections and keeps the X one open.
 */
#include "services/display.h"

#include <string_view>
#include <vector>

#ifndef _WIN32
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>
#include <xcb/xcb.h>

#include <cstring>
#endif

namespace services {

namespace {

enum class Server { X11, Wayland };

// The platforms the toolkit tries, in order, of those that need a display server; the others
// (offscreen, a frame buffer, a VNC server of the toolkit's own) open no connection to check.
std::vector<Server> serversTried(const DisplayEnvironment& env) {
    std::vector<Server> servers;
    if (!env.platform || env.platform->empty()) {
        // Without a choice the toolkit tries Wayland first where a Wayland session or display
        // is named (unless the session is an X11 one), then X11.
        const bool wayland = env.sessionType == "wayland" ||
                             (env.wayland && !env.wayland->empty() && env.sessionType != "x11");
        if (wayland) servers.push_back(Server::Wayland);
        servers.push_back(Server::X11);
        return servers;
    }
    std::string_view list = *env.platform;
    while (!list.empty()) {
        const std::size_t end = list.find(';');
        std::string_view name = list.substr(0, end);
        name = name.substr(0, name.find(':')); // "xcb:option=value"
        if (name == "xcb") servers.push_back(Server::X11);
        if (name.starts_with("wayland")) servers.push_back(Server::Wayland);
        // One platform that needs no server settles the matter: "xcb;offscreen" gives an empty
        // list, which missingDisplay() takes as nothing to check. Empty names are passed over.
        if (name != "xcb" && !name.starts_with("wayland") && !name.empty()) return {};
        list = end == std::string_view::npos ? std::string_view() : list.substr(end + 1);
    }
    return servers;
}

// Needs env.wayland to be set, which the caller checks first. "wayland-0" in "/run/user/1000"
// gives "/run/user/1000/wayland-0"; an absolute path is used as it stands.
std::string waylandSocket(const DisplayEnvironment& env) {
    if (env.wayland->starts_with('/')) return *env.wayland;
    return env.runtimeDir.value_or("") + "/" + *env.wayland;
}

} // namespace

std::optional<std::string> missingDisplay(const DisplayEnvironment& env, DisplayProbe& probe) {
    const std::vector<Server> servers = serversTried(env);
    if (servers.empty()) return std::nullopt;
    std::string why;
    for (const Server s : servers) {
        const bool x11 = s == Server::X11;
        const std::optional<std::string>& address = x11 ? env.x11 : env.wayland;
        if (!address || address->empty()) continue;
        if (x11 ? probe.x11Answers(*address) : probe.waylandAnswers(waylandSocket(env)))
            return std::nullopt;
        // The first failure is kept, so the message names the server the toolkit would have tried
        // first.
        if (why.empty())
            why = x11 ? "no X server answers on the display " + *address
                      : "no Wayland compositor answers on " + *address;
    }
    // Still empty when no server in the list had an address. The default list ends with X11, so
    // DISPLAY is the variable named then.
    if (why.empty())
        why = servers.back() == Server::X11 ? "no display: DISPLAY is not set"
                                            : "no display: WAYLAND_DISPLAY is not set";
    return "pimlet: " + why + "; start the game from a desktop session (its menu, or a terminal " +
           "in it)";
}

#ifndef _WIN32

SystemDisplayProbe::~SystemDisplayProbe() {
    if (held_) xcb_disconnect(static_cast<xcb_connection_t*>(held_));
}

bool SystemDisplayProbe::x11Answers(const std::string& display) {
    xcb_connection_t* c = xcb_connect(display.c_str(), nullptr);
    // xcb_connect returns an object even on failure, and that too has to be released with
    // xcb_disconnect.
    if (xcb_connection_has_error(c) != 0) {
        xcb_disconnect(c);
        return false;
    }
    if (held_) xcb_disconnect(static_cast<xcb_connection_t*>(held_));
    held_ = c;
    return true;
}

bool SystemDisplayProbe::waylandAnswers(const std::string& socketPath) {
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    // The path must leave room for its terminating zero, which the copy below includes.
    if (socketPath.size() >= sizeof(address.sun_path)) return false;
    std::memcpy(address.sun_path, socketPath.c_str(), socketPath.size() + 1);
    const int s = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (s < 0) return false;
    // Connecting is the whole test: a socket file left behind with no listener refuses it.
    const bool answers =
        ::connect(s, reinterpret_cast<const sockaddr*>(&address), sizeof(address)) == 0;
    close(s);
    return answers;
}

#endif

} // namespace services
