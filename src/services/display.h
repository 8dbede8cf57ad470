#pragma once

#include <optional>
#include <string>

namespace services {

// Where the game's windows would go, as the environment of the start tells it.
struct DisplayEnvironment {
    std::optional<std::string> platform;    // QT_QPA_PLATFORM: the toolkit's platforms to try
    std::optional<std::string> x11;         // DISPLAY
    std::optional<std::string> wayland;     // WAYLAND_DISPLAY
    std::optional<std::string> runtimeDir;  // XDG_RUNTIME_DIR, where a Wayland socket lives
    std::optional<std::string> sessionType; // XDG_SESSION_TYPE
};

// Whether a display server answers at an address.
class DisplayProbe {
public:
    virtual ~DisplayProbe() = default;
    // True when an X server takes a connection on the display (":0", "host:1.0").
    virtual bool x11Answers(const std::string& display) = 0;
    // True when a Wayland compositor takes a connection on the socket at this path.
    virtual bool waylandAnswers(const std::string& socketPath) = 0;
};

#ifndef _WIN32
// The real servers, asked directly. (On Windows the desktop is there, with nothing to ask.) An X
// server that answered keeps this connection until the probe goes: an X server whose last
// client leaves resets itself, which would keep the toolkit's own connection waiting some
// 35 ms, so the probe should go once the toolkit is connected.
class SystemDisplayProbe final : public DisplayProbe {
public:
    SystemDisplayProbe() = default;
    SystemDisplayProbe(const SystemDisplayProbe&) = delete;
    SystemDisplayProbe& operator=(const SystemDisplayProbe&) = delete;
    ~SystemDisplayProbe() override;
    bool x11Answers(const std::string& display) override;
    bool waylandAnswers(const std::string& socketPath) override;

private:
    void* held_ = nullptr; // the X connection that answered
};
#endif

// Asked before the toolkit starts, which would abort the program without a display: the line
// for standard error that names the display missing and how to start the game, or nullopt when
// a display answers on one of the platforms the toolkit will try (or none of them needs one).
std::optional<std::string> missingDisplay(const DisplayEnvironment& env, DisplayProbe& probe);

} // namespace services
