#pragma once

#include <functional>
#include <string>

namespace services {

// What one start of the game asks for, as a later start hands it to the copy that runs.
struct Launch {
    bool stats = false; // pimlet --stats: the statistics window
    // What the desktop gave the start so that its window may take the keys from another
    // program's (focus-stealing prevention): the X11 startup id (DESKTOP_STARTUP_ID) and the
    // Wayland activation token (XDG_ACTIVATION_TOKEN); empty when the start had none.
    std::string startupId;
    std::string activationToken;

    friend bool operator==(const Launch&, const Launch&) = default;
};

// One copy of the game runs in a game folder: a later start in the same folder hands its
// launch over to that copy and ends; a start in another folder is a copy of its own.
class HandOver {
public:
    virtual ~HandOver() = default;
    // True when a copy of the game runs in the folder and took the launch: this process has
    // nothing more to do. Otherwise a start of the game makes this process the folder's copy;
    // the statistics alone (`launch.stats`) claim nothing. When the running copy does not
    // answer within a few seconds, this one says so and starts as a copy of its own, as two
    // copies in one folder are safe; it never does so without a word.
    virtual bool handOver(const Launch& launch) = 0;
    // From now on the launches of later starts arrive here, one at a time on the UI thread.
    virtual void listen(std::function<void(const Launch&)> arrived) = 0;
};

} // namespace services
