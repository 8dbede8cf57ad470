#pragma once

#include "services/services.h"

#include <chrono>
#include <condition_variable>
#include <deque>
#include <future>
#include <memory>
#include <mutex>
#include <thread>

namespace services {

// A history whose games are stored on a thread of its own, so that the game never waits for
// the disk or for another copy of the game holding the database: record() only hands the game
// over. A game that cannot be stored now stays in memory and is tried again, at growing
// intervals, until the store takes it while the program runs; at its end, finish() gives it
// one more try and tells of any game still not stored. Reads run on the same thread after the
// games handed over before them, and the caller waits for their figures at most readWait.
//
// `store` is used on that thread alone once it is handed over.
class HistoryThread final : public History {
public:
    using Clock = std::chrono::steady_clock;

    // The read of 10 000 games takes about 20 ms; beyond this the figures are given up.
    static constexpr std::chrono::milliseconds readWait{500};
    // How long a store behind this thread need wait for another holder of the database: the
    // game is tried again anyway, and a read waits behind it.
    static constexpr int storeWaitMs = 250;
    // The first retry of a game not stored, doubled each time up to the last.
    static constexpr std::chrono::milliseconds firstRetry{1000};
    static constexpr std::chrono::milliseconds lastRetry{30000};
    // Games kept for the store at most; an older one goes, told, for each one more.
    static constexpr std::size_t maxKept = 1000;

    HistoryThread(History& store, Diagnostics& diagnostics);
    ~HistoryThread() override;
    HistoryThread(const HistoryThread&) = delete;
    HistoryThread& operator=(const HistoryThread&) = delete;

    // Hands the game over and returns at once; true: the game is kept until it is stored.
    bool record(const GameRecord& game) override;
    // The figures over every game stored and every game handed over before; nullopt when the
    // store cannot be read or does not answer within readWait. A read not answered in time
    // goes on: its answer is kept for the next call, which waits for no new one.
    std::optional<Statistics> statistics() override;
    void readAhead() override;
    bool readUnderway() const override { return pending_.valid(); }
    bool answerWaiting() const override;
    // Why the last read gave no figures: the store's own reason, or that it did not answer.
    std::string whyUnreadable() const override;
    // Stores every game handed over, waiting at most `wait` (the store itself waits up to 3 s
    // for another copy of the game), then tells of the games still not stored.
    void finish() override;
    void finish(std::chrono::milliseconds wait);

    // Games handed over and not yet stored.
    std::size_t kept() const;

private:
    // The thread, begun at the first game or read: a program that never gets to either starts
    // none. With the lock held.
    void startOnce();
    void run();
    // With the lock held; unlocks it while the store works.
    void storeKept(std::unique_lock<std::mutex>& lock);

    History& store_;
    Diagnostics& diagnostics_;

    mutable std::mutex mutex_;
    std::condition_variable wake_; // for the thread: a game, a read, the end
    std::condition_variable done_; // for finish(): a round of storing ended
    struct Kept {
        std::uint64_t number;
        GameRecord game;
    };
    std::deque<Kept> kept_;
    std::uint64_t handedOver_ = 0;
    // A read's figures, and the store's reason when there are none.
    struct Read {
        std::optional<Statistics> figures;
        std::string whyUnreadable;
        std::uint64_t storedBefore = 0; // stored_ when it was read
    };
    std::deque<std::shared_ptr<std::promise<Read>>> reads_;
    // The read asked for ahead, or given up waiting for, and the games handed over when it
    // was asked: a game handed over since makes it stale, and so does an answer that found no
    // figures (the file was held then) or one that a game stored since has overtaken. Used on
    // the caller's thread alone.
    std::shared_future<Read> pending_;
    std::uint64_t pendingAfter_ = 0;
    std::uint64_t stored_ = 0; // games stored by the thread, under the lock
    // With the lock held.
    bool pendingCurrent() const;
    void askPending();
    // With the lock held: a read after every game handed over so far.
    std::future<Read> askRead();
    std::string whyUnreadable_; // of the last read, used on the caller's thread alone
    bool storeNow_ = false;
    std::chrono::milliseconds retryAfter_ = firstRetry;
    Clock::time_point retryAt_{};
    // Rounds of storing begun and ended, one after the other on the thread.
    std::uint64_t roundsBegun_ = 0;
    std::uint64_t roundsEnded_ = 0;
    bool finished_ = false;
    bool stopping_ = false;
    std::thread thread_;
};

} // namespace services
