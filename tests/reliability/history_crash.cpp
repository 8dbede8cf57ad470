#include "history_crash.h"

#include "kill_timing.h"
#include "ranking_content.h"

#include "services/sqlite_history.h"

#include <sqlite3.h>

#include <algorithm>
#include <cinttypes>
#include <cstdio>
#include <random>
#include <string>
#include <vector>

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

namespace reliability {

namespace {

namespace fs = std::filesystem;

class Silent final : public services::Diagnostics {
public:
    void warn(const std::string& line) override { lines.push_back(line); }
    std::vector<std::string> lines;
};

// Game n: its time is n, and it has 51 hits and n % 7 misses, so that each game is told
// apart and a game stored in part shows in its count of keys.
services::GameRecord gameNumber(std::int32_t n) {
    services::GameRecord g{.tenths = n, .keys = {}};
    for (int letter = 0; letter < 51; ++letter) {
        const char wanted = static_cast<char>('a' + letter % 26);
        if (letter == 0)
            for (int miss = 0; miss < n % 7; ++miss)
                g.keys.push_back({wanted, "#", false, 40 * miss});
        g.keys.push_back({wanted, std::string(1, wanted), true, 300 + letter});
    }
    g.misses = static_cast<std::int16_t>(n % 7);
    return g;
}

std::size_t keysOf(std::int32_t n) {
    return 51 + static_cast<std::size_t>(n % 7);
}

struct Message {
    char kind; // 'B': begins storing, 'D': stored, 'F': the store failed
    std::int32_t game;
};

void send(int fd, char kind, std::int32_t game) {
    const Message m{kind, game};
    if (::write(fd, &m, sizeof m) != static_cast<ssize_t>(sizeof m)) ::_exit(3);
}

[[noreturn]] void storeForever(const fs::path& file, std::int32_t next, int fd) {
    Silent told;
    services::SqliteHistory history(file, told);
    for (;; ++next) {
        const services::GameRecord g = gameNumber(next);
        send(fd, 'B', next);
        send(fd, history.record(g) ? 'D' : 'F', next);
    }
}

// What the database holds, read straight from the file as a new copy of the game would find
// it (the first connection after a kill replays the journal).
struct Found {
    std::string integrity;
    std::vector<std::int32_t> games;
    std::vector<std::size_t> keys; // per game, in the same order
    long long counted = -1;        // keys by the letter totals
    long long stored = -1;         // keys in the table
};

Found look(const fs::path& file) {
    Found f;
    sqlite3* db = nullptr;
    if (sqlite3_open_v2(file.c_str(), &db, SQLITE_OPEN_READWRITE, nullptr) != SQLITE_OK) {
        f.integrity = sqlite3_errmsg(db);
        sqlite3_close(db);
        return f;
    }
    auto each = [db](const char* sql, auto&& row) {
        sqlite3_stmt* s = nullptr;
        if (sqlite3_prepare_v2(db, sql, -1, &s, nullptr) != SQLITE_OK) return false;
        int rc;
        while ((rc = sqlite3_step(s)) == SQLITE_ROW)
            row(s);
        sqlite3_finalize(s);
        return rc == SQLITE_DONE;
    };
    each("PRAGMA integrity_check", [&](sqlite3_stmt* s) {
        f.integrity += reinterpret_cast<const char*>(sqlite3_column_text(s, 0));
    });
    each("SELECT g.tenths, (SELECT count(*) FROM keystrokes k WHERE k.game = g.id) FROM games g "
         "ORDER BY g.id",
         [&](sqlite3_stmt* s) {
             f.games.push_back(sqlite3_column_int(s, 0));
             f.keys.push_back(static_cast<std::size_t>(sqlite3_column_int64(s, 1)));
         });
    each("SELECT (SELECT coalesce(sum(keystrokes), 0) FROM letter_totals), "
         "(SELECT count(*) FROM keystrokes)",
         [&](sqlite3_stmt* s) {
             f.counted = sqlite3_column_int64(s, 0);
             f.stored = sqlite3_column_int64(s, 1);
         });
    sqlite3_close(db);
    return f;
}

// Microseconds one game takes to store here, so that the kills spread over every step of it.
long storeMicros(const fs::path& folder) {
    Silent told;
    services::SqliteHistory history(folder / "timing.sqlite", told);
    history.record(gameNumber(0)); // the file made and its schema written
    return microsPerStep(20, [&](int i) { history.record(gameNumber(i + 1)); });
}

int fail(const char* what, int kill, std::uint64_t seed) {
    std::fprintf(stderr, "FAIL after kill %d (seed %" PRIu64 "): %s\n", kill, seed, what);
    return 1;
}

} // namespace

int killHistoryWriters(int kills, std::uint64_t seed) {
    std::mt19937_64 random(seed);
    ScratchFolder scratch("history-crash");
    const fs::path file = scratch.path() / services::historyFileName;
    const long micros = storeMicros(scratch.path());
    // The first kills fall on the making of the file and its schema, the later ones on games.
    std::uniform_int_distribution<long> delay(0, 3 * micros);

    std::vector<std::int32_t> stored; // the games the file is known to hold
    int keptTorn = 0, droppedTorn = 0;
    long gamesStored = 0;
    for (int k = 1; k <= kills; ++k) {
        int pipeFds[2];
        if (::pipe(pipeFds) != 0) return fail("no pipe", k, seed);
        const std::int32_t next = stored.empty() ? 1 : stored.back() + 1;
        const pid_t child = ::fork();
        if (child < 0) return fail("no fork", k, seed);
        if (child == 0) {
            ::close(pipeFds[0]);
            storeForever(file, next, pipeFds[1]);
        }
        ::close(pipeFds[1]);
        Message m;
        if (::read(pipeFds[0], &m, sizeof m) != static_cast<ssize_t>(sizeof m))
            return fail("the writer did not start", k, seed);
        ::usleep(static_cast<useconds_t>(delay(random)));
        ::kill(child, SIGKILL);
        int status = 0;
        ::waitpid(child, &status, 0);
        std::int32_t lastBegun = m.game;
        bool failed = false;
        std::vector<std::int32_t> done;
        while (::read(pipeFds[0], &m, sizeof m) == static_cast<ssize_t>(sizeof m)) {
            if (m.kind == 'B') lastBegun = m.game;
            if (m.kind == 'D') done.push_back(m.game);
            if (m.kind == 'F') failed = true;
        }
        ::close(pipeFds[0]);
        if (failed) return fail("a game could not be stored after the kill before it", k, seed);
        if (!WIFSIGNALED(status) || WTERMSIG(status) != SIGKILL)
            return fail("the writer ended before it was killed", k, seed);

        stored.insert(stored.end(), done.begin(), done.end());
        gamesStored += static_cast<long>(done.size());
        const Found f = look(file);
        if (f.integrity != "ok") {
            std::fprintf(stderr, "integrity check: %s\n", f.integrity.c_str());
            return fail("the database does not pass the integrity check", k, seed);
        }
        // The game being stored at the kill is there whole or not at all.
        const bool tornKept = (done.empty() || done.back() != lastBegun) &&
                              f.games.size() == stored.size() + 1 && f.games.back() == lastBegun;
        if (tornKept) {
            stored.push_back(lastBegun);
            ++keptTorn;
        } else if (done.empty() || done.back() != lastBegun) {
            ++droppedTorn;
        }
        if (f.games != stored) {
            std::fprintf(stderr, "%zu games in the file, %zu known stored\n", f.games.size(),
                         stored.size());
            return fail("the database lost a stored game or holds one twice", k, seed);
        }
        for (std::size_t i = 0; i < f.games.size(); ++i)
            if (f.keys[i] != keysOf(f.games[i]))
                return fail("a game is stored without all of its keys", k, seed);
        if (f.counted != f.stored) return fail("the letter totals miss keys", k, seed);
    }

    // A later copy reads every game and stores on.
    Silent told;
    services::SqliteHistory history(file, told);
    const auto before = history.statistics();
    if (!before || before->games != static_cast<int>(stored.size()))
        return fail("the statistics do not count every stored game", kills, seed);
    const std::int32_t next = stored.empty() ? 1 : stored.back() + 1;
    if (!history.record(gameNumber(next)) || history.statistics()->games != before->games + 1)
        return fail("the game after the last kill was not stored", kills, seed);
    if (!told.lines.empty()) return fail(told.lines.front().c_str(), kills, seed);

    std::printf("history: kills survived: %d of %d (seed %" PRIu64 ")\n", kills, kills, seed);
    std::printf("  one game takes about %ld us to store; %ld games stored between kills, %zu in "
                "the file\n",
                micros, gamesStored, stored.size());
    std::printf("  the game being stored at the kill was in the file %d times, not %d times\n",
                keptTorn, droppedTorn);
    return 0;
}

} // namespace reliability
