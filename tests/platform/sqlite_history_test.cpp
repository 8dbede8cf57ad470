/*
 * Tests the SQLite store of played games against real files in a temporary folder. Games are built
 * from short key lists, recorded through one store and mostly judged by the statistics read back,
 * often by a second store, or by plain SQL run beside it. The later tests hand the store foreign,
 * altered, newer or unreachable files and check what is kept, what is moved aside and how many
 * warnings are given. The last one lets two processes write to the same file at once.
 */
#include "platform/sqlite_history.h"
#include "support/fakes.h"

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include <sys/wait.h>
#include <unistd.h>

namespace {

namespace fs = std::filesystem;
using platform::GameRecord;
using platform::SqliteHistory;
using platform::Statistics;

// A key as a fixture writes it: the letter wanted, what was typed (a hit when they are the
// same) and the milliseconds since the letter came.
struct Key {
    char wanted;
    // A string and not a char, because one typed character can take several bytes, such as the two
    // of \xc3\xa9.
    const char* typed;
    int ms;
};

// Derives hit and the miss count from the keys, so a fixture cannot contradict itself. The
// comparison is exact: {'a', "s", 30} is a miss, and so is {'c', "C", 10}, because case matters.
GameRecord game(int tenths, std::initializer_list<Key> keys) {
    GameRecord g{.tenths = tenths, .keys = {}};
    for (const Key& k : keys) {
        const bool hit = std::string(1, k.wanted) == k.typed;
        g.keys.push_back({k.wanted, k.typed, hit, k.ms});
        if (!hit) ++g.misses;
    }
    return g;
}

// Binary mode keeps line ends as they are, so two files can be compared byte for byte. A file that
// cannot be opened gives an empty string.
std::string bytesOf(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

// The first value a statement gives, read straight from the file beside the store.
std::string sqlText(const fs::path& file, const char* sql) {
    // Opened read-only, so a look cannot create the file or change it. A failed statement and one
    // without rows both give "(none)"; the first column must not be NULL, because its pointer goes
    // straight into a std::string. The text belongs to the statement and is copied before the
    // statement is finalized.
    sqlite3* db = nullptr;
    sqlite3_open_v2(file.c_str(), &db, SQLITE_OPEN_READONLY, nullptr);
    sqlite3_stmt* s = nullptr;
    std::string value = "(none)";
    if (sqlite3_prepare_v2(db, sql, -1, &s, nullptr) == SQLITE_OK && sqlite3_step(s) == SQLITE_ROW)
        value = reinterpret_cast<const char*>(sqlite3_column_text(s, 0));
    sqlite3_finalize(s);
    sqlite3_close(db);
    return value;
}
// Gives -1 where sqlText finds nothing, so a failed query cannot pass for a count of 0.
long long sqlInteger(const fs::path& file, const char* sql) {
    const std::string text = sqlText(file, sql);
    return text == "(none)" ? -1 : std::stoll(text);
}

// The times of the games the statistics bring, oldest first, and the best up to each.
std::vector<int> timesOf(const Statistics& s) {
    std::vector<int> t;
    for (const platform::PlayedGame& p : s.recent)
        t.push_back(p.tenths);
    return t;
}
// A game without a best so far shows as -1, which keeps the list as long as the one from timesOf.
std::vector<int> bestsOf(const Statistics& s) {
    std::vector<int> t;
    for (const platform::PlayedGame& p : s.recent)
        t.push_back(p.bestSoFar.value_or(-1));
    return t;
}

class History : public ::testing::Test {
protected:
    History() {
        // The process id and the test's name keep tests that run at the same time in different
        // processes out of each other's folder.
        folder = fs::temp_directory_path() /
                 ("pimlet-history-" + std::to_string(::getpid()) + "-" +
                  ::testing::UnitTest::GetInstance()->current_test_info()->name());
        // A killed run with the same process id may have left its folder behind; the tests count
        // on an empty one.
        fs::remove_all(folder);
        fs::create_directories(folder);
        file = folder / platform::historyFileName;
    }
    ~History() override { fs::remove_all(folder); }

    // Records the games in order and returns the statistics of the resulting file. If reading
    // fails, the check reports it and empty statistics come back, so the caller's own checks fail
    // without touching an empty optional.
    Statistics figuresOf(const std::vector<GameRecord>& games) {
        SqliteHistory store(file, diagnostics);
        for (const GameRecord& g : games)
            EXPECT_TRUE(store.record(g));
        // Read by a store of its own: the figures come from the file, not from memory.
        SqliteHistory reader(file, diagnostics);
        const auto s = reader.statistics();
        EXPECT_TRUE(s.has_value());
        return s.value_or(Statistics{});
    }
    // The letter must be from 'a' to 'z', since its distance from 'a' is the index: 'c' gives
    // entry 2. The reference points into s, so s has to outlive it.
    const platform::KeyFigure& key(const Statistics& s, char letter) {
        return s.keys[static_cast<std::size_t>(letter - 'a')];
    }

    fs::path folder;
    fs::path file;
    testkit::RecordingDiagnostics diagnostics;
};

TEST_F(History, NothingIsMadeBeforeTheFirstGameAndALookFindsNoGames) {
    SqliteHistory store(file, diagnostics);
    const auto s = store.statistics();
    ASSERT_TRUE(s.has_value());
    EXPECT_EQ(s->games, 0);
    EXPECT_EQ(s->keystrokes, 0);
    // With no keystrokes there is nothing to divide by; the accuracy is then 0, while the best
    // time and the medians stay empty.
    EXPECT_EQ(s->accuracy, 0);
    EXPECT_FALSE(s->bestTenths);
    EXPECT_FALSE(s->medianLastTenTenths);
    EXPECT_TRUE(s->slips.empty());
    EXPECT_FALSE(key(*s, 'a').medianHitMs);
    // Looking at the statistics must not create the database; only a stored game may.
    EXPECT_FALSE(fs::exists(file));
    EXPECT_TRUE(diagnostics.lines.empty());
}

TEST_F(History, TheFiguresOfAFewGames) {
    const Statistics s = figuresOf({
        game(300, {{'a', "a", 100}, {'b', "v", 50}, {'b', "b", 400}, {'c', "c", 90}}),
        game(250, {{'a', "s", 30}, {'a', "a", 300}, {'b', "v", 20}, {'b', "n", 40}, {'b', "b", 7}}),
        game(280, {{'a', "a", 201}, {'c', "x", 10}, {'c', "C", 10}, {'c', "c", 60}}),
    });
    EXPECT_EQ(s.games, 3);
    EXPECT_EQ(s.keystrokes, 13);
    // The games hold 4, 5 and 4 keys with 3, 2 and 2 hits, which makes 7 hits in 13.
    EXPECT_DOUBLE_EQ(s.accuracy, 7.0 / 13);
    EXPECT_EQ(s.bestTenths, 250);
    EXPECT_EQ(timesOf(s), (std::vector<int>{300, 250, 280}));
    // A running minimum: the third game took 280, but the best up to then is still the 250 of the
    // second.
    EXPECT_EQ(bestsOf(s), (std::vector<int>{300, 250, 250}));
    EXPECT_EQ(s.medianLastTenTenths, 280.0);

    struct Row {
        char letter;
        int keystrokes, misses;
        std::optional<int> medianHitMs;
    };
    // Only hits enter the median. The three misses on b, after 50, 20 and 40 ms, count as
    // keystrokes and misses but leave its times at 7 and 400.
    const Row rows[] = {
        {'a', 4, 1, 200}, // hits after 100, 201, 300 ms: the middle one, to the 10 ms
        {'b', 5, 3, 204}, // hits after 7 and 400 ms: halfway, rounded half up (203.5)
        {'c', 4, 2, 75},  // 60 and 90
        {'d', 0, 0, std::nullopt},
    };
    for (const Row& r : rows) {
        const platform::KeyFigure& k = key(s, r.letter);
        EXPECT_EQ(k.keystrokes, r.keystrokes) << r.letter;
        EXPECT_EQ(k.misses, r.misses) << r.letter;
        EXPECT_DOUBLE_EQ(k.missRate, r.keystrokes ? double(r.misses) / r.keystrokes : 0)
            << r.letter;
        EXPECT_EQ(k.medianHitMs, r.medianHitMs) << r.letter;
    }
}

TEST_F(History, TheFiveMostFrequentSlipsTiesInLetterOrderThenByWhatWasTyped) {
    const Statistics s = figuresOf({
        game(300, {{'t', "r", 1}, {'t', "r", 1}, {'t', "y", 1}, {'t', "t", 1}, {'q', "w", 1}}),
        game(300, {{'t', "r", 1}, {'q', "w", 1}, {'q', "a", 1}, {'q', "q", 1}, {'m', "n", 1}}),
        game(300, {{'m', ",", 1}, {'e', "\xc3\xa9", 1}, {'e', "r", 1}, {'e', "e", 1}}),
    });
    struct Expected {
        char wanted;
        std::string typed;
        int count;
    };
    // The games hold eight different slips. After t/r with 3 and q/w with 2, six are tied at 1: e
    // comes before m, then "r" before the bytes of \xc3\xa9, and "," before "n". That fills the
    // five places, so m/n, q/a and t/y drop out.
    const Expected expected[] = {
        {'t', "r", 3}, {'q', "w", 2}, {'e', "r", 1}, {'e', "\xc3\xa9", 1}, {'m', ",", 1}};
    // The size must match before the loop indexes slips, so a shorter list ends the test here.
    ASSERT_EQ(s.slips.size(), std::size(expected));
    for (std::size_t i = 0; i < std::size(expected); ++i) {
        EXPECT_EQ(s.slips[i].wanted, expected[i].wanted) << "slip " << i;
        EXPECT_EQ(s.slips[i].typed, expected[i].typed) << "slip " << i;
        EXPECT_EQ(s.slips[i].count, expected[i].count) << "slip " << i;
    }
}

TEST_F(History, TheMedianOfTheLastTenGamesLeavesOlderOnesOut) {
    struct Case {
        std::vector<int> tenths;
        double median;
    };
    // In the third case the last ten games run from 100 to 1100 without 900; the middle pair 500
    // and 600 gives 550, whereas all twelve games would give 650. In the fourth only the first 100
    // is left out; with all eleven games the median would be 500.
    const Case cases[] = {
        {{400}, 400},
        {{400, 301}, 350.5},
        {{900, 900, 100, 200, 300, 400, 500, 600, 700, 800, 1000, 1100}, 550},
        {{100, 100, 900, 200, 300, 400, 500, 600, 700, 800, 1000}, 550},
    };
    int n = 0;
    for (const Case& c : cases) {
        // Each case needs a file of its own, because the figures cover every game a file holds.
        // The counter has moved on by the time of the checks, so a failure in case0.sqlite is
        // reported as case 1.
        file = folder / ("case" + std::to_string(n++) + ".sqlite");
        std::vector<GameRecord> games;
        for (int t : c.tenths)
            games.push_back(game(t, {{'a', "a", 100}}));
        const Statistics s = figuresOf(games);
        EXPECT_EQ(s.medianLastTenTenths, c.median) << "case " << n;
        EXPECT_EQ(s.games, static_cast<int>(c.tenths.size())) << "case " << n;
    }
}

TEST_F(History, TheFileIsAVersionedWalDatabaseThatAnotherStoreReadsOn) {
    {
        SqliteHistory store(file, diagnostics);
        ASSERT_TRUE(store.record(game(300, {{'a', "a", 100}})));
    }
    // The first store has been closed by the end of its block, so these queries see what it left
    // on disk.
    EXPECT_EQ(sqlInteger(file, "PRAGMA user_version"), SqliteHistory::schemaVersion);
    EXPECT_EQ(sqlInteger(file, "SELECT count(*) FROM pragma_journal_mode WHERE journal_mode = "
                               "'wal'"),
              1);
    // The list is exact and sorted by name, so a table, index or trigger added to the schema must
    // be added here too.
    EXPECT_EQ(sqlText(file, "SELECT group_concat(name, ' ') FROM (SELECT name FROM sqlite_schema "
                            "ORDER BY name)"),
              "game_counts games games_by_kind games_counted keystrokes keystrokes_counted "
              "keystrokes_slipped keystrokes_timed letter_hit_times letter_totals slip_counts");
    // One recorded key must show up exactly once in the totals kept beside the keystrokes.
    EXPECT_EQ(sqlInteger(file, "SELECT sum(keystrokes) FROM letter_totals"), 1);
    SqliteHistory again(file, diagnostics);
    ASSERT_TRUE(again.record(game(200, {{'b', "b", 50}})));
    EXPECT_EQ(timesOf(*again.statistics()), (std::vector<int>{300, 200}));
    EXPECT_TRUE(diagnostics.lines.empty());
}

TEST_F(History, AGameIsStoredWholeOrNotAtAll) {
    SqliteHistory store(file, diagnostics);
    ASSERT_TRUE(store.record(game(300, {{'a', "a", 100}})));
    // The second key cannot be stored (no letter), so neither can the first or the game.
    GameRecord bad = game(200, {{'a', "a", 100}});
    // The bad key comes last on purpose: the game and its first key are acceptable, so both have
    // to be undone when it fails.
    bad.keys.push_back({'#', "#", true, 5});
    EXPECT_FALSE(store.record(bad));
    EXPECT_EQ(sqlInteger(file, "SELECT count(*) FROM games"), 1);
    EXPECT_EQ(sqlInteger(file, "SELECT count(*) FROM keystrokes"), 1);
    // A failed game must not block the store: the next good one goes in and follows the first
    // directly.
    ASSERT_TRUE(store.record(game(250, {{'a', "a", 100}})));
    EXPECT_EQ(timesOf(*store.statistics()), (std::vector<int>{300, 250}));
}

// A history of ours with one game, changed by SQL of someone else's.
void ourFileWith(const fs::path& f, const char* sql) {
    {
        // The store is closed at the end of this block, before a plain connection alters the file.
        // Its messages go to a recorder of their own, so they do not mix with those a test counts.
        static testkit::RecordingDiagnostics quiet;
        SqliteHistory store(f, quiet);
        store.record(game(300, {{'a', "a", 100}}));
    }
    sqlite3* db = nullptr;
    sqlite3_open(f.c_str(), &db);
    sqlite3_exec(db, sql, nullptr, nullptr, nullptr);
    sqlite3_close(db);
}

TEST_F(History, AFileThatIsNoHistoryOfOursIsMovedAsideAndANewOneBegun) {
    struct Case {
        const char* name;
        void (*make)(const fs::path&);
    };
    // Even harmless extras such as an index, a view or a column make the file foreign; the schema
    // has to match ours, not merely contain it.
    const Case cases[] = {
        // Would run inside every store: one that never ends would hang the game for good.
        {"an endless trigger",
         [](const fs::path& f) {
             ourFileWith(f, "CREATE TRIGGER spin AFTER INSERT ON games BEGIN "
                            "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n) "
                            "SELECT count(*) FROM n; END");
         }},
        {"a trigger that wipes the history",
         [](const fs::path& f) {
             ourFileWith(f, "CREATE TRIGGER wipe AFTER INSERT ON games BEGIN "
                            "DELETE FROM games WHERE id < NEW.id; END");
         }},
        {"one of our triggers changed",
         [](const fs::path& f) {
             // The trigger keeps its name and its table, so comparing names would not reveal the
             // change; its body has to be compared as well.
             ourFileWith(f, "DROP TRIGGER keystrokes_counted; CREATE TRIGGER keystrokes_counted "
                            "AFTER INSERT ON keystrokes BEGIN DELETE FROM games; END");
         }},
        {"an index more",
         [](const fs::path& f) { ourFileWith(f, "CREATE INDEX t ON games (tenths)"); }},
        {"a view more", [](const fs::path& f) { ourFileWith(f, "CREATE VIEW v AS SELECT 1"); }},
        {"a column more",
         [](const fs::path& f) { ourFileWith(f, "ALTER TABLE games ADD COLUMN note TEXT"); }},
        {"a table missing", [](const fs::path& f) { ourFileWith(f, "DROP TABLE letter_totals"); }},
        {"our tables with version -1",
         [](const fs::path& f) { ourFileWith(f, "PRAGMA user_version = -1"); }},
        {"our tables with version 0",
         [](const fs::path& f) { ourFileWith(f, "PRAGMA user_version = 0"); }},
        {"text",
         [](const fs::path& f) { std::ofstream(f, std::ios::binary) << "0123 00:12:03 005\r\n"; }},
        {"a damaged database",
         [](const fs::path& f) {
             {
                 static testkit::RecordingDiagnostics quiet;
                 SqliteHistory store(f, quiet);
                 store.record(game(300, {{'a', "a", 100}}));
             }
             std::string bytes = bytesOf(f);
             // An SQLite file begins with a 16-byte signature. The replacement is also 16 bytes
             // long, so the size and everything after it stay the same.
             bytes.replace(0, 16, "not a database!!");
             std::ofstream(f, std::ios::binary) << bytes;
         }},
        {"another program's database",
         [](const fs::path& f) {
             sqlite3* db = nullptr;
             sqlite3_open(f.c_str(), &db);
             // A sound SQLite database without any of our tables, so being able to open the file
             // is not enough to accept it.
             sqlite3_exec(db, "CREATE TABLE notes (body TEXT); INSERT INTO notes VALUES ('x')",
                          nullptr, nullptr, nullptr);
             sqlite3_close(db);
         }},
    };
    // Found by the first game stored, or by a look at the statistics before any game.
    for (const bool lookFirst : {false, true})
        for (const Case& c : cases) {
            const std::string name = std::string(c.name) + (lookFirst ? ", looked at" : "");
            // An empty folder for each case keeps the name ending in damaged-1 free, so the checks
            // below can name the file they expect.
            fs::remove_all(folder);
            fs::create_directories(folder);
            c.make(file);
            // Taken before the store touches the file, to show that moving it aside changes no
            // byte.
            const std::string before = bytesOf(file);
            testkit::RecordingDiagnostics told;
            SqliteHistory store(file, told);
            if (lookFirst) {
                const auto s = store.statistics();
                ASSERT_TRUE(s) << name;
                EXPECT_EQ(s->games, 0) << name << ": nothing of the old file is shown";
            }
            EXPECT_TRUE(store.record(game(300, {{'a', "a", 100}}))) << name;
            EXPECT_TRUE(store.record(game(200, {{'a', "a", 100}}))) << name;
            const fs::path aside = folder / "pimlet.sqlite.damaged-1";
            EXPECT_EQ(bytesOf(aside), before) << name << ": kept as it was";
            // The second game goes into the new file; a second move would mean the store had
            // rejected its own work.
            EXPECT_FALSE(fs::exists(folder / "pimlet.sqlite.damaged-2")) << name;
            EXPECT_EQ(timesOf(*store.statistics()), (std::vector<int>{300, 200})) << name;
            // One message for the whole sequence, whether the look or the first game came upon the
            // old file.
            ASSERT_EQ(told.lines.size(), 1u) << name;
            EXPECT_NE(told.lines[0].find("pimlet.sqlite.damaged-1"), std::string::npos) << name;
        }
}

TEST_F(History, AFileOfALaterVersionIsLeftAloneWithOneWarning) {
    {
        SqliteHistory store(file, diagnostics);
        ASSERT_TRUE(store.record(game(300, {{'a', "a", 100}})));
    }
    sqlite3* db = nullptr;
    sqlite3_open(file.c_str(), &db);
    // A higher version than ours is treated unlike the -1 and 0 above: those files are moved
    // aside, while this one stays in place and takes no games.
    sqlite3_exec(db, "PRAGMA user_version = 99", nullptr, nullptr, nullptr);
    sqlite3_close(db);

    SqliteHistory store(file, diagnostics);
    EXPECT_FALSE(store.record(game(200, {{'a', "a", 100}})));
    EXPECT_FALSE(store.record(game(200, {{'a', "a", 100}})));
    EXPECT_FALSE(store.statistics());
    // Two refused games and a refused look give a single warning between them.
    EXPECT_EQ(diagnostics.lines.size(), 1u);
    EXPECT_EQ(sqlInteger(file, "SELECT count(*) FROM games"), 1);
    EXPECT_FALSE(fs::exists(folder / "pimlet.sqlite.damaged-1"));
}

TEST_F(History, AFolderThatTakesNoFileCostsTheGamesAndOneWarningUntilItWorksAgain) {
    // A file where the folder should be: nothing can be made in it, not even by root.
    const fs::path blocked = folder / "blocked";
    std::ofstream(blocked) << "x";
    SqliteHistory store(blocked / platform::historyFileName, diagnostics);
    for (int i = 0; i < 3; ++i)
        EXPECT_FALSE(store.record(game(300, {{'a', "a", 100}})));
    EXPECT_EQ(diagnostics.lines.size(), 1u);
    // With no database there, a look finds zero games instead of failing, just as it does before
    // the first game.
    ASSERT_TRUE(store.statistics());
    EXPECT_EQ(store.statistics()->games, 0);

    // The same store object goes on once the folder exists; it must try again at each game and not
    // remember the failure for good.
    fs::remove(blocked);
    fs::create_directories(blocked);
    EXPECT_TRUE(store.record(game(300, {{'a', "a", 100}})));
    EXPECT_EQ(diagnostics.lines.size(), 1u);
    GameRecord bad = game(300, {});
    bad.keys.push_back({'#', "#", true, 5});
    EXPECT_FALSE(store.record(bad));
    EXPECT_EQ(diagnostics.lines.size(), 2u) << "a new failure after it worked is told again";
}

TEST_F(History, TwoCopiesWritingAtOnceLoseNoGame) {
    const int gamesEach = 40;
    pid_t children[2];
    for (pid_t& child : children) {
        // Each child opens its own store after the fork, since an SQLite connection must not be
        // carried across one. Neither finds a file prepared, so creating the schema is part of the
        // contest too.
        child = ::fork();
        if (child == 0) {
            testkit::RecordingDiagnostics told;
            SqliteHistory store(file, told);
            int stored = 0;
            for (int i = 0; i < gamesEach; ++i)
                stored += store.record(game(300 + i, {{'a', "a", 100}, {'b', "v", 9}})) ? 1 : 0;
            // The parent cannot see the child's recorder, so its messages go to stderr and the
            // exit status carries the verdict.
            for (const std::string& line : told.lines)
                std::fprintf(stderr, "%s\n", line.c_str());
            ::_exit(stored == gamesEach && told.lines.empty() ? 0 : 1);
        }
    }
    for (pid_t child : children) {
        int status = 0;
        ::waitpid(child, &status, 0);
        // A child killed by a signal has no exit status to trust, so a normal exit is required as
        // well as status 0.
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    }
    SqliteHistory reader(file, diagnostics);
    const auto s = reader.statistics();
    ASSERT_TRUE(s);
    // Two children with 40 games of two keys each make 80 games and 160 keystrokes.
    EXPECT_EQ(s->games, 2 * gamesEach);
    EXPECT_EQ(s->keystrokes, 4 * gamesEach);
    EXPECT_EQ(sqlText(file, "PRAGMA integrity_check"), "ok");
}

} // namespace
