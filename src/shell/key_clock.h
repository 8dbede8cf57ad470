#pragma once

#include "model/scheduler.h"

#include <cstdint>
#include <optional>

namespace shell {

// Puts the moment the window system stamped an input event on the game's clock. An X server
// stamps each event in milliseconds of a clock of its own (as do the other systems), counted
// from an origin that is not ours and wrapping at 2^32. The two clocks run at one pace; what
// stands between them is the origin and how long each event waited to be handled. The event
// handled soonest after its stamp tells the origin best: the difference of the two readings
// kept is the smallest seen, and every event stands that much after its stamp plus its own
// wait. A game held up (a slow disk, a busy machine, the program stopped) handles the keys
// pressed meanwhile late, each at the moment it was pressed all the same.
class KeyClock {
public:
    // An event that waited longer than this for the game is taken to carry a stamp of no
    // clock of ours (a synthetic event's, a server's clock set back): it was pressed when it
    // is handled.
    static constexpr model::Millis longestWait = 60'000;

    // When the event stamped `stamp` (0 for none) happened, handled at `handledAt` on the
    // game's clock; never after `handledAt`.
    model::Millis pressedAt(std::uint64_t stamp, model::Millis handledAt);

private:
    // The game's clock minus the window system's, taken at the least delayed event.
    std::optional<model::Millis> offset_;
};

} // namespace shell
