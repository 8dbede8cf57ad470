// Another process holds the history's database while the game hands it a game: a second copy of
// the game writing (SQLite's write lock), or a tool with the file locked whole (an exclusive
// lock). The game's thread of play never waits for it, the figures still come, and the game is
// stored once the other process lets go, with nothing lost. The figures printed go into
// docs/reliability.md.

#include "ranking_content.h"

#include "services/history_thread.h"
#include "services/sqlite_history.h"
#include "support/fakes.h"

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <chrono>
#include <cstdio>
#include <thread>

#include <sys/wait.h>
#include <unistd.h>

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

namespace {

services::GameRecord game(int tenths) {
    return {.tenths = tenths, .keys = {{'a', "a", true, 100}, {'b', "v", false, 80}}};
}

double msSince(Clock::time_point start) {
    return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

// A child process that takes the lock with `sql`, says so through the pipe, holds it for
// `hold` and then lets go.
pid_t holdLock(const fs::path& file, const char* sql, std::chrono::milliseconds hold, int tell) {
    const pid_t child = ::fork();
    if (child != 0) return child;
    sqlite3* db = nullptr;
    bool held = sqlite3_open(file.c_str(), &db) == SQLITE_OK &&
                sqlite3_busy_timeout(db, 2000) == SQLITE_OK &&
                sqlite3_exec(db, sql, nullptr, nullptr, nullptr) == SQLITE_OK;
    const char byte = held ? 'y' : 'n';
    if (::write(tell, &byte, 1) != 1) held = false;
    std::this_thread::sleep_for(hold);
    held = held && sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr) == SQLITE_OK;
    sqlite3_close(db);
    ::_exit(held ? 0 : 1);
}

TEST(HistoryLock, TheGameNeverWaitsForAnotherProcessHoldingTheDatabaseAndLosesNoGame) {
    struct Lock {
        const char* name;
        const char* sql;
        // The game has stored a game before, or meets the file first under the lock, which
        // takes the file whole only while no one else has it open.
        bool storedBefore;
    };
    const Lock locks[] = {
        {"write lock", "BEGIN IMMEDIATE", true},
        {"exclusive lock", "PRAGMA locking_mode = EXCLUSIVE; BEGIN EXCLUSIVE", false},
    };
    constexpr auto hold = 1500ms;
    for (const Lock& lock : locks) {
        SCOPED_TRACE(lock.name);
        reliability::ScratchFolder scratch("history-lock");
        const fs::path file = scratch.path() / services::historyFileName;
        testkit::RecordingDiagnostics told;
        services::SqliteHistory disk(file, told, services::HistoryThread::storeWaitMs);
        services::HistoryThread history(disk, told);
        if (lock.storedBefore) {
            history.record(game(300));
            ASSERT_EQ(history.statistics()->games, 1);
        }

        int pipe[2];
        ASSERT_EQ(::pipe(pipe), 0);
        const pid_t child = holdLock(file, lock.sql, hold, pipe[1]);
        char held = 0;
        ASSERT_EQ(::read(pipe[0], &held, 1), 1);
        ::close(pipe[0]);
        ::close(pipe[1]);
        ASSERT_EQ(held, 'y');
        const auto heldSince = Clock::now();

        auto start = Clock::now();
        EXPECT_TRUE(history.record(game(200)));
        const double handOver = msSince(start);
        start = Clock::now();
        const auto figures = history.statistics();
        const double look = msSince(start);
        EXPECT_LT(look, static_cast<double>(services::HistoryThread::readWait.count()) + 1000);
        EXPECT_EQ(history.kept(), 1u) << "not stored through the other process's lock";

        int status = 0;
        ::waitpid(child, &status, 0);
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
        const auto released = Clock::now();
        while (history.kept() != 0 && Clock::now() - released < 10s)
            std::this_thread::sleep_for(1ms);
        const double storedAfter = msSince(released);
        EXPECT_EQ(history.kept(), 0u);
        const auto after = history.statistics();
        ASSERT_TRUE(after);
        EXPECT_EQ(after->games, lock.storedBefore ? 2 : 1) << "no game lost";

        std::printf("%-14s held %.0f ms: game handed over in %.3f ms, figures in %.1f ms (%s), "
                    "stored %.0f ms after the lock went; told: %s\n",
                    lock.name, msSince(heldSince) - storedAfter, handOver, look,
                    figures ? "read" : "none", storedAfter,
                    told.lines.empty() ? "nothing" : told.lines[0].c_str());
        ASSERT_EQ(told.lines.size(), 1u);
        EXPECT_NE(told.lines[0].find("(database is locked)"), std::string::npos)
            << "the warning names the error";
    }
}

} // namespace
