/*
 * Feeds sequences of stamped events to a KeyClock and checks the press time it gives on the game's
 * clock. A table holds the sequences, and a single loop plays them in order. The expected times
 * follow from the smallest delay seen so far within a sequence, so an event's result depends on
 * those before it.
 */
#include "shell/key_clock.h"

#include <cstdint>
#include <vector>

#include <gtest/gtest.h>

namespace {

using model::Millis;

struct Event {
    std::uint64_t stamp;
    Millis handledAt;
    Millis pressedAt;
};

struct Case {
    const char* name;
    std::vector<Event> events;
};

constexpr std::uint64_t nearWrap = 0xFFFF'FF00; // 256 ms before the stamps wrap

TEST(KeyClock, PutsEachStampOnTheGameClockByTheLeastDelayedEvent) {
    // In the third case 1000 handled at 60 suggests an offset of 940, but 1200 handled at 250
    // gives 950, a shorter delay. From then on 1600 stands at 650, though handled at 700. In the
    // wrap case 0x100 comes 512 ms after nearWrap: 1000 + 512 = 1512.
    const Case cases[] = {
        {"the first event is taken as handled as soon as it was stamped",
         {{1000, 50, 50}, {1250, 300, 300}}},
        {"an event that waited stands at its stamp",
         {{1000, 50, 50}, {1500, 850, 550}, {1600, 860, 650}}},
        {"an event handled sooner than the first shows that the first waited",
         {{1000, 60, 60}, {1200, 250, 250}, {1400, 450, 450}, {1600, 700, 650}}},
        {"the stamps wrap at 2^32",
         {{nearWrap, 1000, 1000}, {0x100, 1600, 1512}, {0x400, 2400, 2280}}},
        {"stamps wider than 32 bits are the same stamps",
         {{0x1'0000'1000, 50, 50}, {0x1000 + 300, 700, 350}}},
        {"a stamp of 0 is none: pressed when handled, and it teaches nothing",
         {{1000, 50, 50}, {0, 70, 70}, {1300, 400, 350}}},
        {"a wait past the longest is no stamp of our clock",
         {{1000, 50, 50},
          {1100, 150 + shell::KeyClock::longestWait + 1, 150 + shell::KeyClock::longestWait + 1},
          {1200, 300, 250}}},
    };
    for (const Case& c : cases) {
        // A fresh clock for each case, because what it learned from one sequence would shift the
        // next.
        shell::KeyClock clock;
        for (std::size_t i = 0; i < c.events.size(); ++i) {
            const Event& e = c.events[i];
            EXPECT_EQ(clock.pressedAt(e.stamp, e.handledAt), e.pressedAt)
                << c.name << ", event " << i;
        }
    }
}

} // namespace
