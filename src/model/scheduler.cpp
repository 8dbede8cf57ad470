/*
 * Timers are held as due times on the scheduler's clock, and delivery is a repeated scan for the
 * earliest one. runUntil scans again after each handler returns, so timers a handler adds, stops
 * or re-times count in the next pick. The clock never moves back.
 */
#include "model/scheduler.h"

#include <cassert>
#include <cstdio>
#include <cstdlib>

namespace model {

void Timer::setEnabled(bool on) {
    if (on == enabled_) return;
    enabled_ = on;
    if (on) due_ = scheduler_->now() + interval_;
}

void Timer::setInterval(int ms) {
    interval_ = ms;
    if (enabled_) due_ = scheduler_->now() + interval_;
}

Timer& Scheduler::add(TimerName name, int interval, bool enabled) {
    timers_.push_back(std::unique_ptr<Timer>(
        new Timer(*this, std::string(name.name), interval, static_cast<int>(timers_.size()))));
    Timer& t = *timers_.back();
    t.setEnabled(enabled);
    return t;
}

Timer& Scheduler::timer(TimerName name) {
    for (auto& t : timers_)
        if (t->name() == name.name) return *t;
    std::fprintf(stderr, "pimlet: no timer named %.*s\n", static_cast<int>(name.name.size()),
                 name.name.data());
    std::abort();
}

void Scheduler::setNow(Millis t) {
    if (t > now_) now_ = t;
}

Timer* Scheduler::next(Millis limit) const {
    Timer* best = nullptr;
    for (const auto& t : timers_) {
        // An interval of zero or less never falls due: its due time would not advance, and
        // runUntil would pick it forever.
        if (!t->enabled_ || t->interval_ <= 0 || t->due_ > limit) continue;
        if (!best || t->due_ < best->due_ || (t->due_ == best->due_ && t->order_ < best->order_))
            best = t.get();
    }
    return best;
}

void Scheduler::runUntil(Millis t) {
    assert(!running_ && "a timer handler must not run the scheduler");
    running_ = true;
    while (Timer* timer = next(t)) {
        if (timer->due_ > now_) now_ = timer->due_;
        // Moved on before the handler runs, so a setInterval in the handler has the last word. Due
        // at 100 with interval 100, runUntil(350) ticks at 100, 200 and 300 and leaves 400.
        timer->due_ += timer->interval_;
        ++delivered_;
        if (timer->handler_) timer->handler_();
    }
    running_ = false;
    setNow(t);
}

std::optional<Millis> Scheduler::nextDue() const {
    if (Timer* t = next(INT64_MAX)) return t->due_;
    return std::nullopt;
}

} // namespace model
