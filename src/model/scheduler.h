#pragma once

#include "model/names.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace model {

using Millis = std::int64_t;

class Scheduler;

// A timer of the game: while enabled it ticks every interval, the first tick one interval
// after it was enabled. Its ticks stay on that grid: a late tick does not move the next ones.
class Timer {
public:
    const std::string& name() const { return name_; }
    int interval() const { return interval_; }
    bool enabled() const { return enabled_; }
    // Enabling a running timer changes nothing; disabling forgets the grid.
    void setEnabled(bool on);
    // A new interval starts a new grid from now.
    void setInterval(int ms);
    void onTick(std::function<void()> handler) { handler_ = std::move(handler); }
    // When the next tick is due; meaningful only while enabled.
    Millis due() const { return due_; }

private:
    friend class Scheduler;
    Timer(Scheduler& s, std::string name, int interval, int order)
        : scheduler_(&s), name_(std::move(name)), interval_(interval), order_(order) {}

    Scheduler* scheduler_;
    std::string name_;
    int interval_;
    int order_;
    bool enabled_ = false;
    Millis due_ = 0;
    std::function<void()> handler_;
};

// Delivers timer ticks in the order they fall due, one at a time, never inside a running
// handler. The clock is whatever the caller says it is: virtual time in tests, the monotonic
// clock in the game.
class Scheduler {
public:
    explicit Scheduler(Millis start = 0) : now_(start) {}

    Timer& add(TimerName name, int interval, bool enabled);
    Timer& timer(TimerName name);

    Millis now() const { return now_; }
    // Moves the clock on without delivering anything (input arrives at this time).
    void setNow(Millis t);
    // Delivers every tick due up to t, each at its own due time, then sets the clock to t.
    // Ticks that fell due while the caller was busy are all delivered, in order.
    void runUntil(Millis t);
    void advanceBy(Millis ms) { runUntil(now_ + ms); }
    std::optional<Millis> nextDue() const;
    std::uint64_t ticksDelivered() const { return delivered_; }

private:
    Timer* next(Millis limit) const;

    Millis now_;
    bool running_ = false;
    std::uint64_t delivered_ = 0;
    std::vector<std::unique_ptr<Timer>> timers_;
};

} // namespace model
