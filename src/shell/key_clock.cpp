#include "shell/key_clock.h"

namespace shell {

model::Millis KeyClock::pressedAt(std::uint64_t stamp, model::Millis handledAt) {
    if (stamp == 0) return handledAt;
    // The window systems' stamps are 32 bits wide; everything is reckoned modulo 2^32, which
    // holds across the wrap as long as an event waits less than 24 days.
    const auto stamped = static_cast<std::uint32_t>(stamp);
    if (!offset_) {
        offset_ = handledAt - stamped;
        return handledAt;
    }
    // The window system's clock at `handledAt`, as the least delayed event so far tells it.
    const auto systemNow = static_cast<std::uint32_t>(handledAt - *offset_);
    const auto waited = static_cast<std::int32_t>(systemNow - stamped);
    if (waited > longestWait) return handledAt;
    if (waited < 0) {
        // Handled sooner after its stamp than any before: the clocks stand this far apart.
        *offset_ += waited;
        return handledAt;
    }
    return handledAt - waited;
}

} // namespace shell
