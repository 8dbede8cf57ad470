/*
 * One worker thread makes the calls on the store; callers fill two queues, of games and of reads,
 * under one mutex and wake it. run() takes the kept games first when a try is due, then one read,
 * then looks at the stop flag, then sleeps. The mutex is released around each store call, so
 * handing a game over does not wait for the disk. Figures come back through a promise, whose
 * future the caller keeps between calls.
 */
#include "services/history_thread.h"

#include <algorithm>
#include <string>

namespace services {

HistoryThread::HistoryThread(History& store, Diagnostics& diagnostics)
    : store_(store), diagnostics_(diagnostics) {}

HistoryThread::~HistoryThread() {
    // Comes before the stop flag, as it needs the thread still running to store what is kept.
    finish();
    {
        std::lock_guard lock(mutex_);
        stopping_ = true;
    }
    wake_.notify_all();
    if (thread_.joinable()) thread_.join();
}

void HistoryThread::startOnce() {
    if (!thread_.joinable()) thread_ = std::thread([this] { run(); });
}

bool HistoryThread::record(const GameRecord& game) {
    {
        std::lock_guard lock(mutex_);
        if (kept_.size() >= maxKept) {
            kept_.pop_front();
            diagnostics_.warn("the history has not taken a game for " + std::to_string(maxKept) +
                              " games; the oldest of them is given up");
        }
        kept_.push_back({++handedOver_, game});
        storeNow_ = true;
        startOnce();
    }
    wake_.notify_all();
    return true;
}

std::future<HistoryThread::Read> HistoryThread::askRead() {
    auto read = std::make_shared<std::promise<Read>>();
    std::future<Read> answer = read->get_future();
    reads_.push_back(std::move(read));
    startOnce();
    return answer;
}

// An unfinished read counts as current, so it is not asked twice. Example: game 5 could not be
// stored, so a read finds storedBefore 4; once a retry stores it, stored_ is 5 and the answer is
// stale.
bool HistoryThread::pendingCurrent() const {
    if (!pending_.valid() || pendingAfter_ != handedOver_) return false;
    if (pending_.wait_for(std::chrono::milliseconds(0)) != std::future_status::ready) return true;
    const Read& got = pending_.get();
    return got.figures && got.storedBefore == stored_;
}

void HistoryThread::askPending() {
    pending_ = askRead().share();
    pendingAfter_ = handedOver_;
}

void HistoryThread::readAhead() {
    {
        std::lock_guard lock(mutex_);
        if (pendingCurrent()) return;
        askPending();
    }
    wake_.notify_all();
}

bool HistoryThread::answerWaiting() const {
    return pending_.valid() &&
           pending_.wait_for(std::chrono::milliseconds(0)) == std::future_status::ready;
}

std::optional<Statistics> HistoryThread::statistics() {
    {
        std::lock_guard lock(mutex_);
        // The thread answers a promise whenever it gets to it: one asked before is waited
        // for again rather than asked anew, unless a game came or was stored since, or it
        // answered that the figures could not be read.
        if (!pendingCurrent()) askPending();
    }
    wake_.notify_all();
    // Waits without the mutex, which the thread needs to reach the read. On a timeout pending_
    // stays valid, so the next call can still take this answer.
    if (pending_.wait_for(readWait) != std::future_status::ready) {
        whyUnreadable_ =
            "記録の読み込みが " + std::to_string(readWait.count()) + " ミリ秒で終わりませんでした";
        return std::nullopt;
    }
    Read got = pending_.get();
    pending_ = {};
    whyUnreadable_ = std::move(got.whyUnreadable);
    return std::move(got.figures);
}

std::string HistoryThread::whyUnreadable() const {
    return whyUnreadable_;
}

void HistoryThread::finish() {
    // The store waits up to 3 s for another copy of the game: that, and a moment more.
    finish(std::chrono::milliseconds(5000));
}

void HistoryThread::finish(std::chrono::milliseconds wait) {
    std::unique_lock lock(mutex_);
    if (finished_) return;
    finished_ = true;
    if (!kept_.empty()) {
        // One more round, begun after this call: it tries every game kept.
        const std::uint64_t begunBefore = roundsBegun_;
        storeNow_ = true;
        wake_.notify_all();
        // A round already under way does not count: with round 3 running, begunBefore is 3 and
        // only the end of round 4, or an empty queue, ends the wait early.
        done_.wait_for(lock, wait, [&] { return roundsEnded_ > begunBefore || kept_.empty(); });
    }
    if (kept_.empty()) return;
    const std::size_t lost = kept_.size();
    diagnostics_.warn(std::to_string(lost) + (lost == 1 ? " game" : " games") +
                      " could not be stored in the history before the end; " +
                      (lost == 1 ? "it is" : "they are") + " lost");
}

std::size_t HistoryThread::kept() const {
    std::lock_guard lock(mutex_);
    return kept_.size();
}

void HistoryThread::storeKept(std::unique_lock<std::mutex>& lock) {
    // Cleared before the first try, so that a request made while the lock is released brings
    // another round.
    storeNow_ = false;
    const std::uint64_t round = ++roundsBegun_;
    while (!kept_.empty()) {
        // A copy, since record() may drop the front game while the lock is released.
        const Kept next = kept_.front();
        lock.unlock();
        const bool stored = store_.record(next.game);
        lock.lock();
        if (!stored) {
            // The store told why, once; the game waits for the next try.
            retryAt_ = Clock::now() + retryAfter_;
            // Failures in a row wait 1, 2, 4, 8, 16 and then 30 seconds, as 32 is cut to
            // lastRetry.
            retryAfter_ = std::min(retryAfter_ * 2, lastRetry);
            break;
        }
        ++stored_;
        // Given up meanwhile for a newer one beyond maxKept, it may have gone already.
        if (!kept_.empty() && kept_.front().number == next.number) kept_.pop_front();
        retryAfter_ = firstRetry;
    }
    roundsEnded_ = round;
    done_.notify_all();
}

void HistoryThread::run() {
    std::unique_lock lock(mutex_);
    for (;;) {
        const bool retryDue = !kept_.empty() && Clock::now() >= retryAt_;
        // A new game or finish() sets storeNow_, which skips the retry wait for every kept game.
        if (!kept_.empty() && (storeNow_ || retryDue)) {
            storeKept(lock);
            continue;
        }
        storeNow_ = false;
        if (!reads_.empty()) {
            auto read = std::move(reads_.front());
            reads_.pop_front();
            Read got;
            got.storedBefore = stored_;
            lock.unlock();
            got.figures = store_.statistics();
            if (!got.figures) got.whyUnreadable = store_.whyUnreadable();
            read->set_value(std::move(got));
            lock.lock();
            // Back to the top after one read, so games handed over meanwhile go before the next.
            continue;
        }
        // Reached only with no read queued, so no promise is left unanswered.
        if (stopping_) return;
        if (kept_.empty())
            wake_.wait(lock);
        else
            wake_.wait_until(lock, retryAt_);
    }
}

} // namespace services
