/*
 * Drives timers on a simulated clock and checks when they tick. A test adds timers with an
 * interval and moves the clock on by an amount or to a time; ticks due on the way are delivered
 * inside that call. The tests pin down the grid a timer keeps, the order of ticks due together,
 * and what changing a timer does to its next due time.
 */
#include "model/scheduler.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using model::Scheduler;
using model::Timer;

namespace {

namespace names {
constexpr model::TimerName t{"T"};
constexpr model::TimerName slow{"slow"};
constexpr model::TimerName fast{"fast"};
constexpr model::TimerName same{"same"};
constexpr model::TimerName starter{"starter"};
constexpr model::TimerName started{"started"};
constexpr model::TimerName stopwatch{"stopwatch"};
} // namespace names

struct Log {
    std::vector<std::string> ticks;
    // The handler keeps references to the log, the scheduler and the timer, so these must outlive
    // the last move of the clock. In a handler now() is the time the tick was due, not the end of
    // the advance: fast@200 is logged during advanceBy(600).
    void attach(Scheduler& s, Timer& t) {
        t.onTick([this, &s, &t] { ticks.push_back(t.name() + "@" + std::to_string(s.now())); });
    }
};

TEST(Scheduler, FirstTickComesOneIntervalAfterEnablingAtTheBoundary) {
    Scheduler s;
    Log log;
    Timer& t = s.add(names::t, 1000, true);
    log.attach(s, t);
    s.advanceBy(999);
    EXPECT_TRUE(log.ticks.empty());
    s.advanceBy(1);
    EXPECT_EQ(log.ticks, (std::vector<std::string>{"T@1000"}));
}

TEST(Scheduler, DueTicksFireInDueOrderThenCreationOrder) {
    Scheduler s;
    Log log;
    Timer& slow = s.add(names::slow, 300, true);
    Timer& fast = s.add(names::fast, 200, true);
    Timer& same = s.add(names::same, 300, true);
    for (Timer* t : {&slow, &fast, &same})
        log.attach(s, *t);
    s.advanceBy(600);
    // At 600 all three are due and tick as they were added, slow first.
    EXPECT_EQ(log.ticks, (std::vector<std::string>{"fast@200", "slow@300", "same@300", "fast@400",
                                                   "slow@600", "fast@600", "same@600"}));
}

TEST(Scheduler, HandlersMayEnableAndDisableTimersWhileItRuns) {
    Scheduler s;
    Log log;
    Timer& starter = s.add(names::starter, 100, true);
    Timer& started = s.add(names::started, 50, false);
    log.attach(s, started);
    starter.onTick([&] {
        starter.setEnabled(false);
        started.setEnabled(true);
    });
    s.advanceBy(260);
    // Its grid starts at the tick that enabled it.
    EXPECT_EQ(log.ticks, (std::vector<std::string>{"started@150", "started@200", "started@250"}));
}

TEST(Scheduler, LateDeliveryKeepsTheGridAndDeliversEveryMissedTick) {
    Scheduler s;
    int ticks = 0;
    Timer& t = s.add(names::stopwatch, 100, true);
    t.onTick([&] { ++ticks; });
    s.runUntil(1000);
    ASSERT_EQ(ticks, 10);
    // The event loop was busy for 350 ms: the three ticks that fell due come at once ...
    s.runUntil(1350);
    EXPECT_EQ(ticks, 13);
    // ... and the next one is still due on the grid, not 100 ms after the late delivery.
    EXPECT_EQ(s.nextDue(), 1400);
}

TEST(Scheduler, EnablingARunningTimerKeepsItsGridAndANewIntervalRestartsIt) {
    Scheduler s;
    Timer& t = s.add(names::t, 200, true);
    s.advanceBy(150);
    t.setEnabled(true);
    EXPECT_EQ(t.due(), 200);
    t.setInterval(100);
    // The new interval counts from the present time: 150 + 100.
    EXPECT_EQ(t.due(), 250);
    t.setEnabled(false);
    EXPECT_EQ(s.nextDue(), std::nullopt);
}

} // namespace
