/*
 * Tests the thread that stands between the game and a history store, using a store that can be
 * shut, opened or made to refuse. Games are handed over with record and stay counted by kept until
 * the store takes them; figures come through statistics, which gives up after a fixed wait. The
 * tests steer the order of events by the store's gate and by polling with a time limit. In each
 * test the store and the diagnostics are declared before the HistoryThread, so they outlive it.
 */
#include "services/history_thread.h"
#include "support/fakes.h"

#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <mutex>

namespace {

using namespace std::chrono_literals;
using services::GameRecord;
using services::HistoryThread;
using Clock = std::chrono::steady_clock;

// A store as slow as the test makes it: while it is shut, every call waits, as a store does
// while another copy of the game holds the database; while it fails, every game is refused.
class GatedStore final : public services::History {
public:
    // The call is counted before the gate, so a test sees it while it is held. The wait releases
    // the mutex, which lets the test go on using the store meanwhile. `failing` is read after the
    // gate: its value at the opening decides, not the one at the call.
    bool record(const GameRecord& game) override {
        std::unique_lock lock(mutex_);
        ++calls;
        opened_.wait(lock, [this] { return open_; });
        if (failing) return false;
        stored.push_back(game.tenths);
        return true;
    }
    // Same order as in `record`: counted, held, then refused or answered. Only the number of games
    // is filled in, which is enough to tell which games a read has seen.
    std::optional<services::Statistics> statistics() override {
        std::unique_lock lock(mutex_);
        ++reads;
        opened_.wait(lock, [this] { return open_; });
        if (failing) return std::nullopt;
        services::Statistics s;
        s.games = static_cast<int>(stored.size());
        return s;
    }
    std::string whyUnreadable() const override { return "the store fails"; }
    void shut() {
        std::lock_guard lock(mutex_);
        open_ = false;
    }
    void open() {
        {
            std::lock_guard lock(mutex_);
            open_ = true;
        }
        // More than one call may be waiting, so all are woken.
        opened_.notify_all();
    }
    void setFailing(bool on) {
        std::lock_guard lock(mutex_);
        failing = on;
    }
    std::vector<int> storedNow() {
        std::lock_guard lock(mutex_);
        return stored;
    }
    int callsNow() {
        std::lock_guard lock(mutex_);
        return calls;
    }
    int readsNow() {
        std::lock_guard lock(mutex_);
        return reads;
    }

private:
    std::mutex mutex_;
    std::condition_variable opened_;
    bool open_ = true;
    bool failing = false;
    int calls = 0;
    int reads = 0;
    // Tenths of the games taken, in the order they came; the tests recognise a game by them.
    std::vector<int> stored;
};

GameRecord game(int tenths) {
    return {.tenths = tenths, .keys = {{'a', "a", true, 100}}};
}

// Waits up to `limit` for the condition, looking every millisecond.
template <typename Condition> bool within(std::chrono::milliseconds limit, Condition done) {
    const auto deadline = Clock::now() + limit;
    // The condition is looked at before the deadline, so it is tried at least once, even with a
    // limit of zero.
    while (!done()) {
        if (Clock::now() > deadline) return false;
        std::this_thread::sleep_for(1ms);
    }
    return true;
}

TEST(HistoryThread, AGameIsHandedOverAtOnceWhileTheStoreWaitsAndStoredWhenItAnswers) {
    GatedStore store;
    testkit::RecordingDiagnostics told;
    HistoryThread history(store, told);
    // Shut before the first game, so neither game can be stored before the checks below.
    store.shut();
    const auto start = Clock::now();
    EXPECT_TRUE(history.record(game(300)));
    EXPECT_TRUE(history.record(game(200)));
    // The store is shut until the test opens it: waiting for it would never end.
    EXPECT_LT(Clock::now() - start, 1s) << "the caller never waits for the store";
    // Still two, although the store may already be holding a call for the first: a game counts as
    // kept until the store has taken it.
    EXPECT_EQ(history.kept(), 2u);
    store.open();
    EXPECT_TRUE(within(2s, [&] { return history.kept() == 0; }));
    EXPECT_EQ(store.storedNow(), (std::vector<int>{300, 200}));
    EXPECT_TRUE(told.lines.empty());
}

TEST(HistoryThread, TheFiguresComeAfterEveryGameHandedOverBeforeThem) {
    GatedStore store;
    testkit::RecordingDiagnostics told;
    HistoryThread history(store, told);
    for (int i = 1; i <= 3; ++i) {
        history.record(game(100 * i));
        // Asked with no wait for the store in between: the figures must include the game just
        // handed over, so i games in round i.
        const auto figures = history.statistics();
        ASSERT_TRUE(figures);
        EXPECT_EQ(figures->games, i);
    }
}

TEST(HistoryThread, AReadTheStoreDoesNotAnswerIsGivenUpAfterItsWait) {
    GatedStore store;
    testkit::RecordingDiagnostics told;
    HistoryThread history(store, told);
    store.shut();
    const auto start = Clock::now();
    EXPECT_FALSE(history.statistics());
    const auto waited = Clock::now() - start;
    // The lower bound shows that the full wait was given, the upper one that it ended there, with
    // a second of slack for a busy machine.
    EXPECT_GE(waited, HistoryThread::readWait);
    EXPECT_LT(waited, HistoryThread::readWait + 1s);
    EXPECT_EQ(history.whyUnreadable(), "記録の読み込みが 500 ミリ秒で終わりませんでした");
    store.open();
    // The late answer is kept for the next read, which asks for no new one.
    EXPECT_TRUE(history.statistics());
    // A read that succeeds clears the reason of the one before.
    EXPECT_EQ(history.whyUnreadable(), "");
    // No answer is left over at this point, so the next read must go to the store and meets the
    // failure.
    store.setFailing(true);
    EXPECT_FALSE(history.statistics());
    EXPECT_EQ(history.whyUnreadable(), "the store fails") << "the store's own reason";
}

TEST(HistoryThread, ALateAnswerIsTakenAtOnceByTheNextReadAndAReadAheadIsNotAskedAgain) {
    GatedStore store;
    testkit::RecordingDiagnostics told;
    HistoryThread history(store, told);
    EXPECT_FALSE(history.readUnderway());
    store.shut();
    EXPECT_FALSE(history.statistics());
    // Giving up ends only the caller's wait; the read itself is still held in the store.
    EXPECT_TRUE(history.readUnderway());
    EXPECT_FALSE(history.answerWaiting());
    store.open();
    EXPECT_TRUE(within(2s, [&] { return history.answerWaiting(); }));
    auto start = Clock::now();
    const auto late = history.statistics();
    EXPECT_LT(Clock::now() - start, 100ms) << "no wait for an answer there already";
    ASSERT_TRUE(late);
    // Taking the answer ends the read, so a later one starts anew.
    EXPECT_FALSE(history.readUnderway());
    // The read given up and the one that got the answer were a single call to the store.
    EXPECT_EQ(store.readsNow(), 1);

    // Read ahead: the figures are there when asked, read once.
    history.record(game(300));
    // The second call finds a read underway or answered and adds none, so the store's count goes
    // from 1 to 2.
    history.readAhead();
    history.readAhead();
    EXPECT_TRUE(within(2s, [&] { return history.answerWaiting(); }));
    start = Clock::now();
    const auto ahead = history.statistics();
    EXPECT_LT(Clock::now() - start, 100ms);
    ASSERT_TRUE(ahead);
    EXPECT_EQ(ahead->games, 1);
    EXPECT_EQ(store.readsNow(), 2);

    // A game handed over after the read ahead makes it stale: a new read has it.
    history.readAhead();
    // The answer to the read ahead may hold one game only; returning it would give 1 instead of 2.
    history.record(game(200));
    const auto after = history.statistics();
    ASSERT_TRUE(after);
    EXPECT_EQ(after->games, 2);
}

// As when another program holds the database: the read given up waiting for answers, late,
// that nothing could be read; once the lock is gone and the kept game stored, the next read
// asks again instead of taking that old failure.
TEST(HistoryThread, ALateFailureOrAGameStoredSinceMakesTheNextReadAskAgain) {
    GatedStore store;
    testkit::RecordingDiagnostics told;
    HistoryThread history(store, told);
    store.setFailing(true);
    store.shut();
    history.record(game(200));
    EXPECT_FALSE(history.statistics());
    store.open();
    // Waits for the failed answer before the store is mended; otherwise the read could succeed and
    // the test would prove nothing.
    EXPECT_TRUE(within(2s, [&] { return history.answerWaiting(); }));
    store.setFailing(false);
    // No further game is handed over, so this waits for the thread's own retry.
    EXPECT_TRUE(within(5s, [&] { return store.storedNow().size() == 1; }));
    const auto after = history.statistics();
    ASSERT_TRUE(after) << "the failure from while the store was held";
    EXPECT_EQ(after->games, 1);
}

TEST(HistoryThread, AGameTheStoreRefusesIsKeptAndStoredOnceItTakesGamesAgain) {
    struct Case {
        const char* name;
        bool nextGame; // the store takes games again before the next game, or not
    };
    for (const Case c :
         {Case{"by itself, at the retry", false}, Case{"with the next game", true}}) {
        SCOPED_TRACE(c.name);
        GatedStore store;
        testkit::RecordingDiagnostics told;
        HistoryThread history(store, told);
        store.setFailing(true);
        history.record(game(300));
        // With the store open, counting the call and refusing the game happen under one hold of
        // its mutex. Once the count reads 1, the refusal is settled and `setFailing(false)` cannot
        // slip in before it.
        ASSERT_TRUE(within(5s, [&] { return store.callsNow() == 1; }));
        EXPECT_EQ(history.kept(), 1u);
        store.setFailing(false);
        if (c.nextGame) {
            history.record(game(200));
            // Long before the next retry.
            EXPECT_TRUE(within(HistoryThread::firstRetry / 2, [&] { return history.kept() == 0; }));
            // The kept game goes first, so the order of play is preserved.
            EXPECT_EQ(store.storedNow(), (std::vector<int>{300, 200}));
        } else {
            EXPECT_TRUE(
                within(HistoryThread::firstRetry + 2s, [&] { return history.kept() == 0; }));
            EXPECT_EQ(store.storedNow(), std::vector<int>{300});
        }
        EXPECT_TRUE(told.lines.empty());
    }
}

TEST(HistoryThread, TheEndStoresWhatWasHandedOverOrTellsHowManyGamesAreLost) {
    struct Case {
        const char* name;
        bool failing;
        bool shut;
        // Games still kept after the end, which is also the number told.
        std::size_t lost;
    };
    const Case cases[] = {
        {"the store answers", false, false, 0},
        {"the store refuses", true, false, 2},
        {"the store does not answer", false, true, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        GatedStore store;
        testkit::RecordingDiagnostics told;
        {
            HistoryThread history(store, told);
            store.setFailing(c.failing);
            if (c.shut) store.shut();
            history.record(game(300));
            history.record(game(200));
            const auto start = Clock::now();
            history.finish(300ms);
            EXPECT_LT(Clock::now() - start, 2s) << "the end waits a bounded time";
            EXPECT_EQ(history.kept(), c.lost);
            // Lets a call still held at the gate return before the block ends and `history` is
            // destroyed.
            store.open();
        }
        if (c.lost == 0) {
            EXPECT_TRUE(told.lines.empty());
            EXPECT_EQ(store.storedNow(), (std::vector<int>{300, 200}));
        } else {
            // Looked at after the destructor has run, so the loss must be told once by the end and
            // the destructor together. What the store holds is not checked in these cases.
            ASSERT_EQ(told.lines.size(), 1u);
            EXPECT_EQ(told.lines[0],
                      "2 games could not be stored in the history before the end; they are lost");
        }
    }
}

TEST(HistoryThread, BeyondTheGamesItKeepsTheOldestGoesAndIsTold) {
    GatedStore store;
    testkit::RecordingDiagnostics told;
    HistoryThread history(store, told);
    store.setFailing(true);
    // One game more than fits, numbered from 0, with the store refusing throughout, so game 0 has
    // to make room for the last.
    for (std::size_t i = 0; i < HistoryThread::maxKept + 1; ++i)
        history.record(game(static_cast<int>(i)));
    EXPECT_EQ(history.kept(), HistoryThread::maxKept);
    ASSERT_EQ(told.lines.size(), 1u);
    store.setFailing(false);
    // The store takes games again, and the end hands it those still kept.
    history.finish(5s);
    const std::vector<int> stored = store.storedNow();
    ASSERT_EQ(stored.size(), HistoryThread::maxKept);
    EXPECT_EQ(stored.front(), 1) << "game 0 went";
    // Still the one line about game 0: the end lost nothing more.
    EXPECT_EQ(told.lines.size(), 1u);
}

} // namespace
