#pragma once

#include "model/picture.h"
#include "services/history.h"
#include "services/service_bundle.h"

#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace services {

// The toolkit services the game uses besides windows and timers, each behind a small
// interface so that a test can watch or fail it.

class Beeper {
public:
    virtual ~Beeper() = default;
    // A game starts: its first beep may come once the countdown is over. A beeper that needs
    // a while to be ready (a sound server to reach) gets ready from here.
    virtual void prepare() {}
    virtual void beep() = 0;
};

class Process {
public:
    virtual ~Process() = default;
    // Ends the program at once with status 0: no close handler runs, nothing is saved.
    virtual void quitNow() = 0;
    // Ends the program at once as the signal would have ended it unhandled, so that whoever
    // sent it (the session's end, Ctrl+C) sees it end by that signal.
    virtual void endBySignal(int signal) = 0;
};

// Text files by bare name in the game's folder. Lines are bytes as stored, without their line
// ends.
class TextFiles {
public:
    using LineUpdate = std::function<std::vector<std::string>(std::vector<std::string> lines)>;

    virtual ~TextFiles() = default;
    // nullopt when the file does not exist or cannot be read: it is no regular file, it is
    // too large to be a text file of the game, or it is a link that may not be followed.
    virtual std::optional<std::vector<std::string>> readLines(const std::string& name) = 0;
    // True when something of that name is there, readable or not.
    virtual bool exists(const std::string& name) = 0;
    // Replaces the file with these lines, each ending CR LF, all or nothing: on failure the
    // old file stays as it was and false is returned. A file that is there but cannot be read
    // is never replaced.
    virtual bool replaceLines(const std::string& name, const std::vector<std::string>& lines) = 0;
    // The same, with the lines made from the file's lines as they are on disk at that moment
    // (none when there is no file), under a lock that another copy of the game replacing the
    // same file waits for: neither copy loses what the other stored.
    virtual bool updateLines(const std::string& name, const LineUpdate& update) = 0;
};

class Pictures {
public:
    virtual ~Pictures() = default;
    // Reads the file anew; nullptr when it is missing or not a readable picture.
    virtual model::PicturePtr load(const std::string& name) = 0;
};

class Random {
public:
    virtual ~Random() = default;
    // Uniform in [0, 1).
    virtual float next() = 0;
    // Mixes the clock into the generator without restarting its sequence.
    virtual void reseedFromClock() = 0;
};

// One line on standard error for what the player should know about but the game survives.
class Diagnostics {
public:
    virtual ~Diagnostics() = default;
    virtual void warn(const std::string& line) = 0;
};

} // namespace services
