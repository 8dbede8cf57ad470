/*
 * Puts games built from short key lists into the SQLite store and compares the statistics, the raw
 * tables and the folder with figures worked out by hand. A test gets a folder of its own, emptied
 * before and removed after it, and a recorder that shows which warnings were given. The tests go
 * from the figures themselves through old schemas and altered contents to foreign files, links and
 * two processes writing at once. Many read back through a second store or a plain SQLite
 * connection, so a result that is held in memory alone does not pass.
 */
#include "services/sqlite_history.h"
#include "support/fakes.h"

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>

#ifndef _WIN32
#include <sys/stat.h>
#include <sys/wait.h>
#endif
#include <unistd.h>

namespace {

namespace fs = std::filesystem;
using services::GameRecord;
using services::SqliteHistory;
using services::Statistics;

// A key as a fixture writes it: the letter wanted, what was typed (a hit when they are the
// same) and the milliseconds since the letter came.
struct Key {
    char wanted;
    const char* typed;
    int ms;
};

// A key is a hit when the whole typed text equals the wanted letter, so "C" for c and a two-byte
// letter for e are misses. The misses are counted here as the keys go in; a test that pushes keys
// afterwards sets the hit flag itself, and the count stays as it was.
GameRecord game(int tenths, std::initializer_list<Key> keys) {
    GameRecord g{.tenths = tenths, .keys = {}};
    for (const Key& k : keys) {
        const bool hit = std::string(1, k.wanted) == k.typed;
        g.keys.push_back({k.wanted, k.typed, hit, k.ms});
        if (!hit) ++g.misses;
    }
    return g;
}

// Read in binary so that line ends and zero bytes come back unchanged. A file that cannot be
// opened gives an empty string.
std::string bytesOf(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

// The first value a statement gives, read straight from the file beside the store.
std::string sqlText(const fs::path& file, const char* sql) {
    sqlite3* db = nullptr;
    // Opened read-only, so a check cannot create the file it is looking for. If the open or the
    // statement fails, or there is no row, the answer is "(none)"; the statement is then null or
    // finished, and sqlite3_finalize takes both.
    sqlite3_open_v2(file.string().c_str(), &db, SQLITE_OPEN_READONLY, nullptr);
    sqlite3_stmt* s = nullptr;
    std::string value = "(none)";
    if (sqlite3_prepare_v2(db, sql, -1, &s, nullptr) == SQLITE_OK && sqlite3_step(s) == SQLITE_ROW)
        value = reinterpret_cast<const char*>(sqlite3_column_text(s, 0));
    sqlite3_finalize(s);
    sqlite3_close(db);
    return value;
}
// Gives -1 when there is no row, which no expected count equals, so a missing table or file shows
// up as a failed comparison. Text that does not start with a number makes stoll throw.
long long sqlInteger(const fs::path& file, const char* sql) {
    const std::string text = sqlText(file, sql);
    return text == "(none)" ? -1 : std::stoll(text);
}

// The times of the games the statistics bring, oldest first, and the best up to each.
std::vector<int> timesOf(const Statistics& s) {
    std::vector<int> t;
    for (const services::PlayedGame& p : s.recent)
        t.push_back(p.tenths);
    return t;
}
// A game with no best time so far is shown as -1, so it keeps its place in the list: a practice
// game followed by a standard one of 300 gives -1, 300.
std::vector<int> bestsOf(const Statistics& s) {
    std::vector<int> t;
    for (const services::PlayedGame& p : s.recent)
        t.push_back(p.bestSoFar.value_or(-1));
    return t;
}

// Puts a slip in one line for comparing, such as "b v 2" for v typed twice where b was wanted.
std::string slipText(const services::Slip& s) {
    return std::string(1, s.wanted) + " " + s.typed + " " + std::to_string(s.count);
}

class History : public ::testing::Test {
protected:
    // The process id and the test's name together keep tests that run side by side in separate
    // processes out of one another's folders. What an earlier process with the same id may have
    // left is removed first, since a history already there would add to the figures.
    History() {
        folder = fs::temp_directory_path() /
                 ("pimlet-history-" + std::to_string(::getpid()) + "-" +
                  ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(folder);
        fs::create_directories(folder);
        file = folder / services::historyFileName;
    }
    // Runs after the test's body has ended, so the stores local to that body have closed their
    // files by then.
    ~History() override { fs::remove_all(folder); }

    // Stores the games in the order given under the current `file`, adding to any history already
    // there. A test with several cases therefore points `file` elsewhere or removes it first. If
    // nothing can be read, the failure is noted and empty statistics come back, so the caller need
    // not check an optional.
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
    // The letter must lie between a and z, as it is the index: q is 16. The reference points into
    // the statistics passed in, which must outlive it.
    const services::KeyFigure& key(const Statistics& s, char letter) {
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
    // With no keystrokes the accuracy is 0, not the undefined 0 / 0. The best time and the medians
    // are empty instead, because 0 would read as a real time.
    EXPECT_EQ(s->accuracy, 0);
    EXPECT_FALSE(s->bestTenths);
    EXPECT_FALSE(s->medianLastTenTenths);
    EXPECT_TRUE(s->slips.empty());
    EXPECT_FALSE(key(*s, 'a').medianHitMs);
    EXPECT_FALSE(fs::exists(file));
    EXPECT_TRUE(diagnostics.lines.empty());
}

TEST_F(History, TheFiguresOfAFewGames) {
    const Statistics s = figuresOf({
        game(300, {{'a', "a", 100}, {'b', "v", 50}, {'b', "b", 400}, {'c', "c", 90}}),
        game(250, {{'a', "s", 30}, {'a', "a", 300}, {'b', "v", 20}, {'b', "n", 40}, {'b', "b", 7}}),
        game(280, {{'a', "a", 201}, {'c', "x", 10}, {'c', "C", 10}, {'c', "c", 60}}),
    });
    // The games have 4, 5 and 4 keys with 3, 2 and 2 hits, which gives 7 of 13. The times in order
    // are 250, 280 and 300, so the median is the middle one and not the last or the mean.
    EXPECT_EQ(s.games, 3);
    EXPECT_EQ(s.keystrokes, 13);
    EXPECT_DOUBLE_EQ(s.accuracy, 7.0 / 13);
    EXPECT_EQ(s.bestTenths, 250);
    EXPECT_EQ(timesOf(s), (std::vector<int>{300, 250, 280}));
    EXPECT_EQ(bestsOf(s), (std::vector<int>{300, 250, 250}));
    EXPECT_EQ(s.medianLastTenTenths, 280.0);

    // Medians are taken over hits alone. With the misses of b after 50, 20 and 40 ms counted in,
    // its median would be 40 instead of 204. The letter d has no keys at all: its rate is 0 and
    // its median is empty.
    struct Row {
        char letter;
        int keystrokes, misses;
        std::optional<int> medianHitMs;
    };
    const Row rows[] = {
        {'a', 4, 1, 200}, // hits after 100, 201, 300 ms: the middle one, to the 10 ms
        {'b', 5, 3, 204}, // hits after 7 and 400 ms: halfway, rounded half up (203.5)
        {'c', 4, 2, 75},  // 60 and 90
        {'d', 0, 0, std::nullopt},
    };
    for (const Row& r : rows) {
        const services::KeyFigure& k = key(s, r.letter);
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
    // After t r and q w, three places are left for six slips made once. Letter order puts e before
    // m, and within a letter the bytes decide: r before 0xc3, the comma before n. So m n, q a and
    // t y fall outside.
    const Expected expected[] = {
        {'t', "r", 3}, {'q', "w", 2}, {'e', "r", 1}, {'e', "\xc3\xa9", 1}, {'m', ",", 1}};
    ASSERT_EQ(s.slips.size(), std::size(expected));
    for (std::size_t i = 0; i < std::size(expected); ++i) {
        EXPECT_EQ(s.slips[i].wanted, expected[i].wanted) << "slip " << i;
        EXPECT_EQ(s.slips[i].typed, expected[i].typed) << "slip " << i;
        EXPECT_EQ(s.slips[i].count, expected[i].count) << "slip " << i;
    }
}

TEST_F(History, HitTimesAreKeptToTwoSignificantDigits) {
    struct Case {
        int ms;
        int kept;
    };
    // Times below 100 are kept whole. From there the step grows with the number of digits: 10 from
    // 100, 100 from 1000, 1000 from 10000. Halves go up, so 1049 becomes 1000 and 1050 becomes
    // 1100. With 995 and 99500 the rounding carries over into one more digit.
    const Case cases[] = {
        {0, 0},         {57, 57},        {99, 99},         {104, 100},         {105, 110},
        {994, 990},     {995, 1000},     {1049, 1000},     {1050, 1100},       {12345, 12000},
        {99499, 99000}, {99500, 100000}, {123456, 120000}, {2000000, 2000000},
    };
    std::vector<GameRecord> games;
    for (const Case& c : cases)
        games.push_back(game(300, {{'k', "k", c.ms}}));
    SqliteHistory store(file, diagnostics);
    ASSERT_TRUE(store.recordAll(games));
    // The expected count is the number of cases that share a kept time, not simply 1: 995 and 1049
    // both land on 1000, so that row must hold 2 hits.
    for (const Case& c : cases)
        EXPECT_EQ(sqlInteger(file, ("SELECT hits FROM letter_hit_times WHERE wanted = 'k' AND ms "
                                    "= " +
                                    std::to_string(c.kept))
                                       .c_str()),
                  std::count_if(std::begin(cases), std::end(cases),
                                [&](const Case& o) { return o.kept == c.kept; }))
            << c.ms << " ms";
}

// The overall median is the middle of the hits themselves. The middle of the letters' own medians,
// 110, 450 and 900, would be 450, not 400. The miss of c after 10 ms enters neither figure.
TEST_F(History, TheMedianHitTimeOverEveryLetterAsWellAsEachOne) {
    const Statistics s = figuresOf({
        game(300, {{'a', "a", 100}, {'b', "b", 400}, {'b', "b", 500}, {'c', "c", 900}}),
        game(300, {{'a', "a", 120}, {'c', "x", 10}}),
    });
    // Hits after 100, 120, 400, 500, 900 ms.
    EXPECT_EQ(s.medianHitMs, 400);
    EXPECT_EQ(key(s, 'a').medianHitMs, 110);
    EXPECT_EQ(key(s, 'b').medianHitMs, 450);
    EXPECT_EQ(key(s, 'c').medianHitMs, 900);
}

// The player's median is made from the 26 letters' histograms together: many letters sharing
// many times, odd and even counts of hits, each against the middle of every hit time kept.
TEST_F(History, ThePlayersMedianIsTheMiddleOfEveryLettersHitTimesTogether) {
    // Games have 51 and 50 keys in turn, so the rounds end with 51, 101, 354 and 2020 hits: two
    // odd totals and two even ones.
    for (const int games : {1, 2, 7, 40}) {
        SCOPED_TRACE(std::to_string(games) + " games");
        // figuresOf adds to the history it finds, so a round must begin without the file of the
        // one before. Removing a file that is not there is no error.
        fs::remove(file);
        std::vector<GameRecord> played;
        for (int g = 0; g < games; ++g) {
            GameRecord r{.tenths = 300, .keys = {}};
            // Wanted and typed come from the same expression, so these are all hits. A step of 11
            // shares no factor with 26, so 26 keys in a row reach every letter. The times lie
            // between 40 and 1439 ms, below the two seconds from which a hit could be a pause and
            // drop out of the median.
            for (int i = 0; i < 51 - g % 2; ++i)
                r.keys.push_back({static_cast<char>('a' + (g * 7 + i * 11) % 26),
                                  std::string(1, static_cast<char>('a' + (g * 7 + i * 11) % 26)),
                                  true, 40 + (g * 131 + i * 173) % 1400});
            played.push_back(r);
        }
        const Statistics s = figuresOf(played);
        std::vector<long long> kept;
        sqlite3* db = nullptr;
        ASSERT_EQ(sqlite3_open_v2(file.string().c_str(), &db, SQLITE_OPEN_READONLY, nullptr),
                  SQLITE_OK);
        sqlite3_stmt* rows = nullptr;
        sqlite3_prepare_v2(db, "SELECT ms, hits FROM letter_hit_times", -1, &rows, nullptr);
        // Turns the histogram back into single hits: a row of 300 ms with 4 hits adds 300 four
        // times. The median can then be read off the sorted list, independently of how the store
        // finds it.
        while (sqlite3_step(rows) == SQLITE_ROW)
            kept.insert(kept.end(), static_cast<std::size_t>(sqlite3_column_int64(rows, 1)),
                        sqlite3_column_int64(rows, 0));
        sqlite3_finalize(rows);
        sqlite3_close(db);
        std::sort(kept.begin(), kept.end());
        // Every key was a hit, so the histogram must hold as many hits as there were keystrokes. A
        // lost or doubled row shows here before the median is compared.
        ASSERT_EQ(kept.size(), static_cast<std::size_t>(s.keystrokes));
        const std::size_t n = kept.size();
        // For an odd count both indexes meet, 25 and 25 of 51, and the added 1 is lost in the
        // division. For an even count they are the two middle hits, 176 and 177 of 354, and a half
        // is rounded up: 99 and 100 give 100.
        EXPECT_EQ(s.medianHitMs, (kept[(n - 1) / 2] + kept[n / 2] + 1) / 2);
    }
}

TEST_F(History, APauseIsLeftOutOfItsLettersTimeAndCounted) {
    struct Case {
        const char* name;
        std::vector<Key> keys;
        char letter;
        std::optional<int> median;
        int pauses;
    };
    // Every case has ten hits of "a" after 300 ms: the player's median is 300 ms, and a hit
    // after more than two seconds is a pause.
    const Case cases[] = {
        {"one long pause before a q", {{'q', "q", 31100}, {'q', "q", 310}}, 'q', 310, 1},
        {"the only hit a pause", {{'q', "q", 31100}}, 'q', std::nullopt, 1},
        {"just within two seconds", {{'q', "q", 2000}, {'q', "q", 2000}}, 'q', 2000, 0},
        {"just beyond", {{'q', "q", 2100}, {'q', "q", 400}}, 'q', 400, 1},
        {"a miss before the pause still a miss",
         {{'q', "w", 50}, {'q', "q", 5000}},
         'q',
         std::nullopt,
         1},
    };
    int n = 0;
    for (const Case& c : cases) {
        // A new file for the case, as figuresOf would otherwise add these games to those of the
        // case before and shift the player's median.
        file = folder / ("case" + std::to_string(n++) + ".sqlite");
        GameRecord g = game(300, {});
        // Ten equal hits outweigh the one or two that a case adds, so the overall median stays at
        // 300 with or without them.
        for (int i = 0; i < 10; ++i)
            g.keys.push_back({'a', "a", true, 300});
        for (const Key& k : c.keys)
            g.keys.push_back({k.wanted, k.typed, std::string(1, k.wanted) == k.typed, k.ms});
        const Statistics s = figuresOf({g});
        EXPECT_EQ(s.medianHitMs, 300) << c.name;
        EXPECT_EQ(key(s, c.letter).medianHitMs, c.median) << c.name;
        EXPECT_EQ(key(s, c.letter).pauses, c.pauses) << c.name;
    }
    // For a player slower than that, three times their median.
    file = folder / "slow.sqlite";
    GameRecord g = game(900, {});
    for (int i = 0; i < 10; ++i)
        g.keys.push_back({'a', "a", true, 1500});
    // Ten hits after 1500 ms set the median, and three times that is 4500. So 4600 is a pause and
    // 4000 is not, though the two-second limit alone would have dropped both and left z without a
    // median.
    g.keys.push_back({'z', "z", true, 4600});
    g.keys.push_back({'z', "z", true, 4000});
    const Statistics s = figuresOf({g});
    EXPECT_EQ(key(s, 'z').medianHitMs, 4000);
    EXPECT_EQ(key(s, 'z').pauses, 1);
}

TEST_F(History, RecentPlayWeighsEachGameByTheGamesSinceAndTheEarlierKeysCountApart) {
    std::vector<GameRecord> games;
    // The oldest game: A missed once, then hit after 900 ms; then games of one A each.
    games.push_back(game(300, {{'a', "s", 50}, {'a', "a", 900}}));
    // As many games follow as are weighed, which pushes the first game just out of the window. The
    // single 700 ms hit falls in the oldest game still weighed, the one with the least weight, so
    // it does not move the recent median from 200.
    for (int n = 0; n < services::recentGamesWeighed; ++n)
        games.push_back(game(300, {{'a', "a", n == 0 ? 700 : 200}}));
    games.back().keys.push_back({'b', "b", true, 31000});
    const Statistics s = figuresOf(games);
    const services::KeyFigure& a = key(s, 'a');
    // The games weighed, 1 the last, 0.7 the one before, ...; the oldest one is earlier.
    double weights = 0;
    for (int age = 0; age < services::recentGamesWeighed; ++age)
        weights += std::pow(services::recentDecay, age);
    // Compared with a tolerance, since the same powers added up in another order can differ in the
    // last bits.
    EXPECT_NEAR(a.recentKeystrokes, weights, 1e-9);
    EXPECT_EQ(a.recentMisses, 0);
    // The oldest game's miss and hit appear here and nowhere in the recent figures, so the two
    // groups do not overlap. The plain keystroke count still takes in both.
    EXPECT_EQ(a.earlierKeystrokes, 2);
    EXPECT_EQ(a.earlierMisses, 1);
    EXPECT_EQ(a.keystrokes, 2 + services::recentGamesWeighed);
    EXPECT_EQ(a.recentMedianHitMs, 200);
    // B's only hit is a pause: no time, recent or not.
    EXPECT_FALSE(key(s, 'b').recentMedianHitMs);
    EXPECT_FALSE(key(s, 'b').medianHitMs);

    // A few games: the last counts most.
    file = folder / "few.sqlite";
    const Statistics few = figuresOf({game(300, {{'c', "x", 10}, {'c', "c", 300}}),
                                      game(300, {{'c', "c", 300}}), game(300, {{'c', "c", 600}})});
    // A key carries the weight of its game. The oldest game has two keys at 0.7 * 0.7 = 0.49, the
    // next has one at 0.7 and the last has one at 1, which makes 2.68 where a plain count would
    // say 4.
    EXPECT_NEAR(key(few, 'c').recentKeystrokes, 1 + 0.7 + 2 * 0.49, 1e-9);
    EXPECT_NEAR(key(few, 'c').recentMisses, 0.49, 1e-9);
    // Half the hits' weight of 2.19 is reached at 300 ms (0.49 + 0.7).
    EXPECT_EQ(key(few, 'c').recentMedianHitMs, 300);
    EXPECT_EQ(key(few, 'c').earlierKeystrokes, 0);
}

TEST_F(History, PracticeGamesAreCountedApartAndNeverSetTheBestTime) {
    // Built as a standard game first and marked afterwards. It has one hit and one miss, so two of
    // these and two standard games of one key make the 6 keystrokes expected below.
    auto practice = [](int tenths) {
        GameRecord g = game(tenths, {{'a', "a", 100}, {'a', "s", 5}});
        g.kind = services::GameKind::Practice;
        return g;
    };
    const Statistics s = figuresOf(
        {practice(200), game(300, {{'a', "a", 100}}), practice(100), game(250, {{'a', "a", 100}})});
    // The total takes in the practice games; practiceGames says how many of the 4 they are.
    EXPECT_EQ(s.games, 4);
    EXPECT_EQ(s.practiceGames, 2);
    // The first game is practice with no standard game before it, so it has no best time. The
    // practice time of 100 would beat the others, yet the best stays at 300 until the standard
    // game of 250.
    EXPECT_EQ(bestsOf(s), (std::vector<int>{-1, 300, 300, 250}));
    EXPECT_EQ(s.bestTenths, 250);
    EXPECT_EQ(s.medianLastTenTenths, 275.0) << "of the standard games";
    ASSERT_EQ(s.recent.size(), 4u);
    EXPECT_EQ(s.recent[0].kind, services::GameKind::Practice);
    EXPECT_EQ(s.recent[1].kind, services::GameKind::Standard);
    EXPECT_EQ(s.recent[0].keystrokes, 2);
    EXPECT_EQ(s.recent[0].hits, 1);
    EXPECT_EQ(s.recent[0].misses, 1);
    EXPECT_EQ(s.keystrokes, 6) << "the letters count the keys of every game";
}

TEST_F(History, TheLastHundredGamesAreBroughtNumberedFromTheFirstEverStored) {
    std::vector<GameRecord> games;
    games.reserve(130);
    // The times fall by one a game, so a time tells which game it belongs to. Number 31 is i = 30
    // with 400 - 30 = 370, and number 130 is i = 129 with 271. The 150 at i = 3 is far below the
    // rest but outside the last hundred, so the best time must come from the whole history.
    for (int i = 0; i < 130; ++i)
        games.push_back(game(i == 3 ? 150 : 400 - i, {{'a', "a", 100}}));
    SqliteHistory store(file, diagnostics);
    ASSERT_TRUE(store.recordAll(games));
    const auto s = store.statistics();
    ASSERT_TRUE(s);
    EXPECT_EQ(s->games, 130);
    ASSERT_EQ(s->recent.size(), static_cast<std::size_t>(services::recentGameCount));
    EXPECT_EQ(s->recent.front().number, 31);
    EXPECT_EQ(s->recent.front().tenths, 370);
    EXPECT_EQ(s->recent.back().number, 130);
    EXPECT_EQ(s->recent.back().tenths, 271);
    EXPECT_EQ(s->bestTenths, 150) << "the fourth game's, before those brought";
    EXPECT_GT(s->recent.back().playedAt, 1700000000);
}

TEST_F(History, SlipsTiedWithTheFifthAreCountedNotCutSilently) {
    struct Case {
        std::vector<std::pair<char, const char*>> slips;
        std::size_t shown;
        int tied;
    };
    // Seven slips made twice leave two behind the fifth with the same count. In the second case
    // the singles fill the list exactly, and in the third the list is not full, so nothing is tied
    // outside it.
    const Case cases[] = {
        {{{'a', "s"},
          {'a', "s"},
          {'b', "v"},
          {'b', "v"},
          {'c', "x"},
          {'c', "x"},
          {'d', "f"},
          {'d', "f"},
          {'e', "r"},
          {'e', "r"},
          {'f', "g"},
          {'f', "g"},
          {'g', "h"},
          {'g', "h"}},
         5,
         2},
        {{{'a', "s"}, {'a', "s"}, {'b', "v"}, {'c', "x"}, {'d', "f"}, {'e', "r"}}, 5, 0},
        {{{'a', "s"}, {'b', "v"}}, 2, 0},
    };
    int n = 0;
    for (const Case& c : cases) {
        // Raising n here makes the messages below count the cases from 1, while the file names
        // start at 0.
        file = folder / ("case" + std::to_string(n++) + ".sqlite");
        GameRecord g = game(300, {});
        for (const auto& [wanted, typed] : c.slips)
            g.keys.push_back({wanted, typed, false, 10});
        const Statistics s = figuresOf({g});
        EXPECT_EQ(s.slips.size(), c.shown) << "case " << n;
        EXPECT_EQ(s.slipsTiedWithLast, c.tied) << "case " << n;
    }
}

// A history as the first schema wrote it: three games, their keys, the counts of its trigger.
void writeFirstSchemaHistory(const fs::path& file) {
    // The games have 3, 4 and 1 keys. Their best times are written out, but letter_totals is
    // filled by the trigger as the keys go in: a reaches 4 keystrokes with 1 miss, b reaches 4
    // with 2.
    sqlite3* db = nullptr;
    sqlite3_open(file.string().c_str(), &db);
    // The statements as the first schema wrote them, to the letter: a history must be the
    // game's exactly.
    const char* sql = R"sql(
        CREATE TABLE games (
            id INTEGER PRIMARY KEY,
            played_at INTEGER NOT NULL,
            tenths INTEGER NOT NULL CHECK (tenths >= 0),
            misses INTEGER NOT NULL,
            max_combo INTEGER NOT NULL,
            -- The best time up to and with this game, set as the game is stored: the chart's
            -- line is then one plain read of the games in order.
            best_so_far INTEGER NOT NULL
        );
        CREATE TABLE keystrokes (
            game INTEGER NOT NULL REFERENCES games (id),
            seq INTEGER NOT NULL,
            wanted TEXT NOT NULL CHECK (length(wanted) = 1 AND wanted BETWEEN 'a' AND 'z'),
            typed TEXT NOT NULL,
            hit INTEGER NOT NULL CHECK (hit IN (0, 1)),
            ms INTEGER NOT NULL CHECK (ms >= 0),
            PRIMARY KEY (game, seq)
        ) WITHOUT ROWID;
        -- The medians per letter read this index alone, from the middle of each letter's hits.
        CREATE INDEX keystrokes_by_letter ON keystrokes (wanted, hit, ms);
        -- The slips are the few misses among many hits; with hit in it the index alone answers.
        CREATE INDEX keystrokes_slips ON keystrokes (wanted, typed, hit) WHERE hit = 0;
        -- What each letter was wanted and missed, kept up to date with every key stored: the
        -- counts come from 26 rows instead of every key of every game.
        CREATE TABLE letter_totals (
            wanted TEXT PRIMARY KEY,
            keystrokes INTEGER NOT NULL,
            misses INTEGER NOT NULL
        ) WITHOUT ROWID;
        CREATE TRIGGER keystrokes_counted AFTER INSERT ON keystrokes BEGIN
            INSERT INTO letter_totals (wanted, keystrokes, misses)
                VALUES (NEW.wanted, 1, 1 - NEW.hit)
                ON CONFLICT (wanted) DO UPDATE
                SET keystrokes = keystrokes + 1, misses = misses + 1 - NEW.hit;
        END;
        INSERT INTO games VALUES (1, 1766000000, 300, 1, 20, 300), (2, 1766000100, 250, 2, 30, 250),
                                 (3, 1766000200, 280, 0, 51, 250);
        INSERT INTO keystrokes VALUES (1, 0, 'a', 'a', 1, 104), (1, 1, 'b', 'v', 0, 50),
            (1, 2, 'b', 'b', 1, 400), (2, 0, 'a', 's', 0, 30), (2, 1, 'a', 'a', 1, 300),
            (2, 2, 'b', 'v', 0, 20), (2, 3, 'b', 'b', 1, 7), (3, 0, 'a', 'a', 1, 201);
        PRAGMA user_version = 1;
    )sql";
    // A fatal check leaves just this function, which has to return void for it. The calling test
    // goes on and fails at its own checks.
    ASSERT_EQ(sqlite3_exec(db, sql, nullptr, nullptr, nullptr), SQLITE_OK) << sqlite3_errmsg(db);
    sqlite3_close(db);
}

TEST_F(History, AHistoryOfTheFirstSchemaClimbsToTheNewOneWithEveryGame) {
    writeFirstSchemaHistory(file);
    SqliteHistory store(file, diagnostics);
    const auto s = store.statistics();
    ASSERT_TRUE(s);
    // No game has been stored through the store yet, so the look at the statistics alone must have
    // brought the file to the current version.
    EXPECT_EQ(sqlInteger(file, "PRAGMA user_version"), SqliteHistory::schemaVersion);
    EXPECT_EQ(sqlText(file, "PRAGMA integrity_check"), "ok");
    EXPECT_EQ(s->games, 3);
    EXPECT_EQ(s->practiceGames, 0);
    EXPECT_EQ(timesOf(*s), (std::vector<int>{300, 250, 280}));
    EXPECT_EQ(bestsOf(*s), (std::vector<int>{300, 250, 250}));
    ASSERT_EQ(s->recent.size(), 3u);
    EXPECT_EQ(s->recent[1].playedAt, 1766000100);
    EXPECT_EQ(s->recent[1].maxCombo, 30);
    // The first schema's games table has no column for keys or hits, so the 4 and the 2 have to
    // come from this game's rows among the keystrokes.
    EXPECT_EQ(s->recent[1].keystrokes, 4);
    EXPECT_EQ(s->recent[1].hits, 2);
    EXPECT_EQ(s->keystrokes, 8);
    EXPECT_EQ(key(*s, 'a').medianHitMs, 200); // 100, 200, 300 to the 10 ms
    EXPECT_EQ(key(*s, 'b').medianHitMs, 204); // 7 and 400
    ASSERT_EQ(s->slips.size(), 2u);
    EXPECT_EQ(slipText(s->slips[0]), "b v 2");
    EXPECT_EQ(slipText(s->slips[1]), "a s 1");

    // The new figures go on from the old ones.
    ASSERT_TRUE(store.record(game(200, {{'b', "v", 5}, {'b', "b", 9}})));
    const auto after = store.statistics();
    EXPECT_EQ(after->games, 4);
    EXPECT_EQ(after->bestTenths, 200);
    // Two slips of v for b came from the old history and the third from the game just stored. An
    // upgrade that left the slips uncounted would show 1 here.
    EXPECT_EQ(slipText(after->slips[0]), "b v 3");
    EXPECT_TRUE(diagnostics.lines.empty());
}

TEST_F(History, AFirstSchemaGameThatBreaksARuleOfTheNewOneIsDroppedWithItsKeysAndTold) {
    writeFirstSchemaHistory(file);
    {
        // A time no game has, written past the first schema's own check.
        sqlite3* db = nullptr;
        sqlite3_open(file.string().c_str(), &db);
        ASSERT_EQ(sqlite3_exec(db, R"sql(
            PRAGMA ignore_check_constraints = 1;
            INSERT INTO games VALUES (4, 1766000300, -5, 1, 2, 250);
            INSERT INTO keystrokes VALUES (4, 0, 'a', 's', 0, 10), (4, 1, 'a', 'a', 1, 900),
                                          (4, 2, 'c', 'c', 1, 90);
        )sql",
                               nullptr, nullptr, nullptr),
                  SQLITE_OK);
        sqlite3_close(db);
    }
    SqliteHistory store(file, diagnostics);
    // Here the upgrade is set off by storing a game, where the test before set it off by reading.
    ASSERT_TRUE(store.record(game(200, {{'b', "b", 9}})));
    const auto s = store.statistics();
    ASSERT_TRUE(s);
    EXPECT_EQ(sqlInteger(file, "PRAGMA user_version"), SqliteHistory::schemaVersion);
    EXPECT_EQ(s->games, 4); // the three kept and the new one
    EXPECT_EQ(timesOf(*s), (std::vector<int>{300, 250, 280, 200}));
    // The kept games have 8 keys and the new one adds 1. The hit times of a are 100, 200 and 300,
    // with 200 in the middle; the 900 of the dropped game would have moved that to 250.
    EXPECT_EQ(s->keystrokes, 9);
    EXPECT_EQ(key(*s, 'a').keystrokes, 4);
    EXPECT_EQ(key(*s, 'a').misses, 1);
    EXPECT_EQ(key(*s, 'c').keystrokes, 0);
    EXPECT_EQ(key(*s, 'a').medianHitMs, 200);
    ASSERT_EQ(diagnostics.lines.size(), 1u);
    EXPECT_NE(diagnostics.lines[0].find("1 game with a time no game has"), std::string::npos)
        << diagnostics.lines[0];
    // Told once: the next store finds a history of this version.
    ASSERT_TRUE(store.record(game(210, {})));
    EXPECT_EQ(diagnostics.lines.size(), 1u);
}

TEST_F(History, FiguresReadAreWhatAGameCouldHaveWrittenWhateverTheFileHolds) {
    ASSERT_EQ(figuresOf({game(300, {{'a', "a", 100}, {'b', "b", 200}, {'z', "z", 300}})}).games, 1);
    struct Case {
        const char* sql;
        std::function<void(const Statistics&)> check;
    };
    // The statements write figures that no game could produce, and the checks give the limits
    // applied on reading. Negative counts and times become 0, misses are held to the letter's
    // keystrokes, 40 of 1 becoming 1, and a game's hits are held to its keys.
    const Case cases[] = {
        {"UPDATE letter_totals SET keystrokes = -10 WHERE wanted = 'z'",
         [this](const Statistics& s) {
             EXPECT_EQ(key(s, 'z').keystrokes, 0);
             EXPECT_EQ(key(s, 'z').missRate, 0);
             EXPECT_EQ(s.keystrokes, 2);
         }},
        {"UPDATE letter_totals SET misses = 40 WHERE wanted = 'a'",
         [this](const Statistics& s) {
             EXPECT_EQ(key(s, 'a').misses, 1);
             EXPECT_EQ(key(s, 'a').missRate, 1);
         }},
        {"UPDATE letter_totals SET keystrokes = 2147483647 + 10, misses = 2147483647 "
         "WHERE wanted = 'b'",
         [this](const Statistics& s) {
             // These counts exceed a 32-bit int and are still possible figures, so they must come
             // through whole. The letter b has 10 hits, and a and z add one each: 12 hits in
             // 2147483659 keystrokes.
             EXPECT_EQ(key(s, 'b').keystrokes, 2147483657);
             EXPECT_EQ(key(s, 'b').misses, 2147483647);
             EXPECT_EQ(s.keystrokes, 2147483657 + 2);
             EXPECT_NEAR(s.accuracy, 12.0 / 2147483659, 1e-12);
         }},
        {"UPDATE letter_hit_times SET hits = -1000 WHERE wanted = 'a'",
         [this](const Statistics& s) { EXPECT_FALSE(key(s, 'a').medianHitMs); }},
        {"UPDATE games SET tenths = -5, misses = -1, hits = 99",
         [](const Statistics& s) {
             ASSERT_EQ(s.recent.size(), 1u);
             EXPECT_EQ(s.recent[0].tenths, 0);
             EXPECT_EQ(s.recent[0].misses, 0);
             EXPECT_EQ(s.recent[0].hits, s.recent[0].keystrokes);
         }},
        {"UPDATE game_counts SET games = -3", [](const Statistics& s) { EXPECT_EQ(s.games, 0); }},
    };
    // The cases start from this copy, so that what one statement changes does not reach the next.
    const fs::path original = folder / "original.sqlite";
    fs::copy_file(file, original);
    for (const Case& c : cases) {
        // Removed first: mingw's copy_file refuses to overwrite, whatever the options say.
        fs::remove(file);
        fs::copy_file(original, file);
        // A -wal file left from the case before belongs to other contents, and SQLite could take
        // its pages into the fresh copy. The += joins the text to a copy of the path without a
        // separator, and leaves `file` itself unchanged.
        fs::remove(fs::path(file) += "-wal");
        fs::remove(fs::path(file) += "-shm");
        sqlite3* db = nullptr;
        sqlite3_open(file.string().c_str(), &db);
        ASSERT_EQ(
            sqlite3_exec(db, ("PRAGMA ignore_check_constraints = 1; " + std::string(c.sql)).c_str(),
                         nullptr, nullptr, nullptr),
            SQLITE_OK)
            << c.sql;
        sqlite3_close(db);
        SqliteHistory reader(file, diagnostics);
        const auto s = reader.statistics();
        ASSERT_TRUE(s) << c.sql;
        // The checks fail inside their lambdas, so the trace is what ties a message to its
        // statement.
        SCOPED_TRACE(c.sql);
        c.check(*s);
    }
}

TEST_F(History, TheMedianOfTheLastTenGamesLeavesOlderOnesOut) {
    struct Case {
        std::vector<int> tenths;
        double median;
    };
    // The last ten times of the third case run from 100 to 800, then 1000 and 1100, with 500 and
    // 600 in the middle: 550. With both older 900s it would be 650. In the fourth case the first
    // 100 drops out; with it the median would be 500. The second case shows that a half is kept,
    // not rounded.
    const Case cases[] = {
        {{400}, 400},
        {{400, 301}, 350.5},
        {{900, 900, 100, 200, 300, 400, 500, 600, 700, 800, 1000, 1100}, 550},
        {{100, 100, 900, 200, 300, 400, 500, 600, 700, 800, 1000}, 550},
    };
    int n = 0;
    for (const Case& c : cases) {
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
    EXPECT_EQ(sqlInteger(file, "PRAGMA user_version"), SqliteHistory::schemaVersion);
    // The journal mode is stored in the database itself, so this separate connection sees what the
    // store chose.
    EXPECT_EQ(sqlInteger(file, "SELECT count(*) FROM pragma_journal_mode WHERE journal_mode = "
                               "'wal'"),
              1);
    // Pins the full set of tables, indexes and triggers by name, so one that is added or renamed
    // in the store has to be changed here too, in name order.
    EXPECT_EQ(sqlText(file, "SELECT group_concat(name, ' ') FROM (SELECT name FROM sqlite_schema "
                            "ORDER BY name)"),
              "game_counts games games_by_kind games_counted keystrokes keystrokes_counted "
              "keystrokes_slipped keystrokes_timed letter_hit_times letter_totals slip_counts");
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
    bad.keys.push_back({'#', "#", true, 5});
    EXPECT_FALSE(store.record(bad));
    // Both counts are those of the first game. A 2 for the games or the keystrokes would mean that
    // part of the refused game had stayed.
    EXPECT_EQ(sqlInteger(file, "SELECT count(*) FROM games"), 1);
    EXPECT_EQ(sqlInteger(file, "SELECT count(*) FROM keystrokes"), 1);
    // The same store must take the next game, so a refused one may not leave it stuck halfway
    // through a transaction.
    ASSERT_TRUE(store.record(game(250, {{'a', "a", 100}})));
    EXPECT_EQ(timesOf(*store.statistics()), (std::vector<int>{300, 250}));
}

// A history of ours with one game, changed by SQL of someone else's.
void ourFileWith(const fs::path& f, const char* sql) {
    {
        static testkit::RecordingDiagnostics quiet;
        // The inner block closes the store before the plain connection opens the file and changes
        // it. Its messages go to a recorder of their own, so the tests count just what is told
        // about the changed file.
        SqliteHistory store(f, quiet);
        store.record(game(300, {{'a', "a", 100}}));
    }
    sqlite3* db = nullptr;
    sqlite3_open(f.string().c_str(), &db);
    sqlite3_exec(db, sql, nullptr, nullptr, nullptr);
    sqlite3_close(db);
}

TEST_F(History, AFileThatIsNoHistoryOfOursIsMovedAsideAndANewOneBegun) {
    struct Case {
        const char* name;
        void (*make)(const fs::path&);
    };
    // The cases made from our own history differ from it in the schema or the version alone, so
    // having the right table names is not enough to be accepted. Version 0 is also what SQLite
    // gives a new database, so our tables under that number must not be taken for an empty file.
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
             // Overwrites the 16 bytes by which SQLite knows its files with text of the same
             // length. The rest, and the file's size, stay as they were.
             bytes.replace(0, 16, "not a database!!");
             std::ofstream(f, std::ios::binary) << bytes;
         }},
        {"another program's database",
         [](const fs::path& f) {
             sqlite3* db = nullptr;
             sqlite3_open(f.string().c_str(), &db);
             sqlite3_exec(db, "CREATE TABLE notes (body TEXT); INSERT INTO notes VALUES ('x')",
                          nullptr, nullptr, nullptr);
             sqlite3_close(db);
         }},
    };
    // Found by the first game stored, or by a look at the statistics before any game.
    for (const bool lookFirst : {false, true})
        for (const Case& c : cases) {
            const std::string name = std::string(c.name) + (lookFirst ? ", looked at" : "");
            // A damaged-1 left by the case before would already hold the name expected below, and
            // the check that no damaged-2 exists relies on a folder without one.
            fs::remove_all(folder);
            fs::create_directories(folder);
            c.make(file);
            // Taken before the store sees the file, so the comparison below shows that moving it
            // aside changed no byte.
            const std::string before = bytesOf(file);
            testkit::RecordingDiagnostics told;
            SqliteHistory store(file, told);
            if (lookFirst) {
                const auto s = store.statistics();
                ASSERT_TRUE(s) << name;
                EXPECT_EQ(s->games, 0) << name << ": nothing of the old file is shown";
            }
            EXPECT_TRUE(store.record(game(300, {{'a', "a", 100}}))) << name;
            // The second game finds the history that the first one began. Taking that for a
            // foreign file as well would move it aside too, and a damaged-2 would appear.
            EXPECT_TRUE(store.record(game(200, {{'a', "a", 100}}))) << name;
            const fs::path aside = folder / "pimlet.sqlite.damaged-1";
            EXPECT_EQ(bytesOf(aside), before) << name << ": kept as it was";
            EXPECT_FALSE(fs::exists(folder / "pimlet.sqlite.damaged-2")) << name;
            EXPECT_EQ(timesOf(*store.statistics()), (std::vector<int>{300, 200})) << name;
            ASSERT_EQ(told.lines.size(), 1u) << name;
            EXPECT_NE(told.lines[0].find("pimlet.sqlite.damaged-1"), std::string::npos) << name;
            EXPECT_EQ(store.statistics()->movedAsideTo, "pimlet.sqlite.damaged-1") << name;
        }
}

TEST_F(History, AFileOfALaterVersionIsLeftAloneWithOneWarning) {
    {
        SqliteHistory store(file, diagnostics);
        ASSERT_TRUE(store.record(game(300, {{'a', "a", 100}})));
    }
    sqlite3* db = nullptr;
    sqlite3_open(file.string().c_str(), &db);
    sqlite3_exec(db, "PRAGMA user_version = 99", nullptr, nullptr, nullptr);
    sqlite3_close(db);

    SqliteHistory store(file, diagnostics);
    // Refused twice, to show that the second failure adds no second warning.
    EXPECT_FALSE(store.record(game(200, {{'a', "a", 100}})));
    EXPECT_FALSE(store.record(game(200, {{'a', "a", 100}})));
    // No value, as opposed to statistics with no games: there is a history, but its figures cannot
    // be read by this version.
    EXPECT_FALSE(store.statistics());
    EXPECT_EQ(diagnostics.lines.size(), 1u);
    EXPECT_EQ(sqlInteger(file, "SELECT count(*) FROM games"), 1);
    EXPECT_FALSE(fs::exists(folder / "pimlet.sqlite.damaged-1"));
}

TEST_F(History, AFolderThatTakesNoFileCostsTheGamesAndOneWarningUntilItWorksAgain) {
    // A file where the folder should be: nothing can be made in it, not even by root.
    const fs::path blocked = folder / "blocked";
    std::ofstream(blocked) << "x";
    SqliteHistory store(blocked / services::historyFileName, diagnostics);
    for (int i = 0; i < 3; ++i)
        EXPECT_FALSE(store.record(game(300, {{'a', "a", 100}})));
    EXPECT_EQ(diagnostics.lines.size(), 1u);
    // Nothing can be stored under this name yet, so there is no history to read, and the answer is
    // no games and not a failure.
    ASSERT_TRUE(store.statistics());
    EXPECT_EQ(store.statistics()->games, 0);

    fs::remove(blocked);
    fs::create_directories(blocked);
    // The store that failed before must try the folder again by itself; nobody makes a new one.
    // This success also ends the silence after the first warning, which the next failure shows.
    EXPECT_TRUE(store.record(game(300, {{'a', "a", 100}})));
    EXPECT_EQ(diagnostics.lines.size(), 1u);
    GameRecord bad = game(300, {});
    bad.keys.push_back({'#', "#", true, 5});
    EXPECT_FALSE(store.record(bad));
    EXPECT_EQ(diagnostics.lines.size(), 2u) << "a new failure after it worked is told again";
}

#ifndef _WIN32
// Links, FIFOs, owners, modes, a file removed while SQLite holds it open, and a second process
// by fork: what only POSIX systems have.

// Someone else's, as root can make it: nobody's.
constexpr uid_t nobody = 65534;

// lchown changes the owner of the link itself and not of what it leads to. Giving a file away
// takes root, so `others` is for the cases marked needsRoot, and a false result means the owner
// was not changed. The target need not exist.
bool makeLink(const fs::path& target, const fs::path& link, bool others) {
    fs::create_symlink(target, link);
    return !others || ::lchown(link.c_str(), nobody, nobody) == 0;
}

// Whatever stands under a name, as the folder has it: its type and, for a file, its bytes.
std::string standing(const fs::path& p) {
    // symlink_status looks at the name itself; status would follow a link and describe its target.
    // For a regular file the answer holds the size, not the contents.
    const auto type = fs::symlink_status(p).type();
    if (type == fs::file_type::not_found) return "nothing";
    if (type == fs::file_type::symlink) return "link to " + fs::read_symlink(p).string();
    if (type == fs::file_type::regular) return "file of " + std::to_string(fs::file_size(p));
    return "type " + std::to_string(static_cast<int>(type));
}

TEST_F(History, ANameThatIsNoRegularFileOfThePlayersIsNeitherOpenedNorWrittenThrough) {
    // Lies below the test's folder so that it is cleaned up with it. It still counts as out of the
    // game's folder, since that is the folder the history's name stands in and not the ones below
    // it.
    const fs::path outside = folder / "outside";
    fs::create_directories(outside);
    struct Case {
        const char* name;
        bool needsRoot;
        // Makes the thing under the history's name; returns the file it leads to, if any.
        std::function<fs::path(const fs::path&)> make;
    };
    const Case cases[] = {
        // Opening it would wait for a writer for good.
        {"a FIFO", false,
         [](const fs::path& f) {
             EXPECT_EQ(::mkfifo(f.c_str(), 0644), 0);
             return fs::path();
         }},
        {"a folder", false,
         [](const fs::path& f) {
             fs::create_directory(f);
             return fs::path();
         }},
        // The player's own link, which once left /dev/null-journal behind, mode 0666.
        {"the player's link to /dev/null", false,
         [](const fs::path& f) {
             makeLink("/dev/null", f, false);
             return fs::path("/dev/null");
         }},
        {"the player's link to /dev/zero", false,
         [](const fs::path& f) {
             makeLink("/dev/zero", f, false);
             return fs::path("/dev/zero");
         }},
        {"the player's link that leads nowhere", false,
         [](const fs::path& f) {
             makeLink(f.parent_path() / "nowhere.sqlite", f, false);
             return f.parent_path() / "nowhere.sqlite";
         }},
        // Its journal would be made out there.
        {"the player's link out of the folder", false,
         [&outside](const fs::path& f) {
             std::ofstream(outside / "mine.sqlite").flush();
             makeLink(outside / "mine.sqlite", f, false);
             return outside / "mine.sqlite";
         }},
        {"someone else's link to the player's file", true,
         [](const fs::path& f) {
             std::ofstream(f.parent_path() / "notes.sqlite") << "the player's own notes";
             EXPECT_TRUE(makeLink("notes.sqlite", f, true));
             return f.parent_path() / "notes.sqlite";
         }},
        {"someone else's link that leads nowhere", true,
         [](const fs::path& f) {
             EXPECT_TRUE(makeLink(f.parent_path() / "planted.sqlite", f, true));
             return f.parent_path() / "planted.sqlite";
         }},
        {"the player's link to someone else's file", true,
         [](const fs::path& f) {
             fs::path theirs = f.parent_path() / "theirs.sqlite";
             std::ofstream(theirs).flush();
             EXPECT_EQ(::chown(theirs.c_str(), nobody, nobody), 0);
             makeLink(theirs, f, false);
             return theirs;
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Making someone else's files needs root, so under another user these cases are passed
        // over without a message.
        if (c.needsRoot && ::geteuid() != 0) continue;
        fs::remove_all(folder);
        // Made again for the case, because remove_all took it away too and one case writes a file
        // into it.
        fs::create_directories(outside);
        const fs::path target = c.make(file);
        // Records what stands under the name, under its target and under the -journal and -wal
        // names beside the target, where SQLite would make its own files. The same list taken
        // afterwards must be equal, so a file that was made, removed or resized shows up.
        std::vector<std::string> before;
        for (const fs::path& p : {file, target, fs::path(target.string() + "-journal"),
                                  fs::path(target.string() + "-wal")})
            before.push_back(p.empty() ? "" : standing(p));
        testkit::RecordingDiagnostics told;
        SqliteHistory store(file, told);
        EXPECT_FALSE(store.record(game(300, {{'a', "a", 100}})));
        EXPECT_FALSE(store.record(game(200, {{'a', "a", 100}})));
        EXPECT_FALSE(store.statistics());
        std::vector<std::string> after;
        for (const fs::path& p : {file, target, fs::path(target.string() + "-journal"),
                                  fs::path(target.string() + "-wal")})
            after.push_back(p.empty() ? "" : standing(p));
        EXPECT_EQ(after, before) << "nothing made, moved or written";
        EXPECT_FALSE(fs::exists(folder / "pimlet.sqlite.damaged-1"));
        ASSERT_EQ(told.lines.size(), 1u) << "told once";
        // The target of this one link is a regular file of the player's, so its place is the
        // reason given. The devices are out of the folder too, but for them not being a regular
        // file is what gets told. Comparing with a std::string compares the text and not the
        // pointers.
        const char* reason = c.name == std::string("the player's link out of the folder")
                                 ? "it is a link out of the game's folder"
                                 : "it is no regular file of the player's";
        EXPECT_NE(told.lines[0].find(reason), std::string::npos) << told.lines[0];
    }
}

TEST_F(History, ThePlayersOwnLinkToAHistoryBesideItIsFollowed) {
    // The unnamed store is gone at the end of the statement, so the file is closed before the link
    // to it is made and opened.
    SqliteHistory(folder / "real.sqlite", diagnostics).record(game(300, {{'a', "a", 100}}));
    // A relative target is looked up from the folder the link stands in, so this leads to the file
    // made above.
    fs::create_symlink("real.sqlite", file);
    SqliteHistory store(file, diagnostics);
    EXPECT_TRUE(store.record(game(200, {{'a', "a", 100}})));
    EXPECT_EQ(timesOf(*store.statistics()), (std::vector<int>{300, 200}));
    // The new game must go through the link into the real file, not replace the link with a file
    // of its own.
    EXPECT_TRUE(fs::is_symlink(file));
    EXPECT_TRUE(diagnostics.lines.empty());
}

// A companion that SQLite would open by its name and block on, or write through: the file and
// its companions are moved aside together, and a new history is begun.
TEST_F(History, APlantedCompanionIsReportedAndMovedAsideWithTheFile) {
    struct Case {
        const char* companion;
        bool needsRoot;
        void (*make)(const fs::path&);
    };
    const Case cases[] = {
        {"-wal", false, [](const fs::path& p) { EXPECT_EQ(::mkfifo(p.c_str(), 0644), 0); }},
        {"-shm", false, [](const fs::path& p) { EXPECT_EQ(::mkfifo(p.c_str(), 0644), 0); }},
        {"-journal", false, [](const fs::path& p) { EXPECT_EQ(::mkfifo(p.c_str(), 0644), 0); }},
        {"-wal", true,
         [](const fs::path& p) { EXPECT_TRUE(makeLink(p.string() + ".elsewhere", p, true)); }},
        {"-shm", false, [](const fs::path& p) { fs::create_directory(p); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.companion) + (c.needsRoot ? ", someone else's link" : ""));
        if (c.needsRoot && ::geteuid() != 0) continue;
        fs::remove_all(folder);
        fs::create_directories(folder);
        // The unnamed store closes the history here, and the companion's name must be free
        // afterwards: mkfifo and the others make a new entry and do not replace one.
        SqliteHistory(file, diagnostics).record(game(300, {{'a', "a", 100}}));
        const std::string before = bytesOf(file);
        const fs::path planted = file.string() + c.companion;
        c.make(planted);
        const std::string plantedBefore = standing(planted);

        testkit::RecordingDiagnostics told;
        SqliteHistory store(file, told);
        EXPECT_TRUE(store.record(game(200, {{'a', "a", 100}})));
        // The new history holds just the new game; the game after 300 tenths went aside with the
        // old file and is not carried over.
        EXPECT_EQ(timesOf(*store.statistics()), std::vector<int>{200});
        const fs::path aside = folder / "pimlet.sqlite.damaged-1";
        EXPECT_EQ(bytesOf(aside), before);
        // The companion keeps its ending behind the new name, as in pimlet.sqlite.damaged-1-wal,
        // so that it still belongs to the file it was found beside.
        EXPECT_EQ(standing(aside.string() + c.companion), plantedBefore);
        ASSERT_EQ(told.lines.size(), 1u);
        EXPECT_NE(told.lines[0].find(planted.filename().string()), std::string::npos)
            << told.lines[0];
        EXPECT_NE(told.lines[0].find("pimlet.sqlite.damaged-1"), std::string::npos);
    }
}

TEST_F(History, AFileRemovedOrReplacedMeanwhileIsFoundAgainUnderItsName) {
    const fs::path other = folder / "other.sqlite";
    struct Case {
        const char* name;
        std::function<void()> change;
        std::vector<int> expected; // the times in the file under the name afterwards
    };
    const Case cases[] = {
        {"removed",
         [this] {
             // The store still has the history open. On POSIX systems a removed file lives on for
             // whoever holds it open, so without a look at the name the next game would go into a
             // file that nobody can find again.
             for (const char* part : {"", "-wal", "-shm"})
                 fs::remove(file.string() + part);
         },
         {200}},
        {"replaced by another history",
         [this, other] {
             // The other history is closed before it is renamed over the name. The open store
             // still holds the old file, so 300 goes with that one and the new game must follow
             // the 100.
             SqliteHistory(other, diagnostics).record(game(100, {{'a', "a", 100}}));
             fs::rename(other, file);
         },
         {100, 200}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        fs::remove_all(folder);
        fs::create_directories(folder);
        SqliteHistory store(file, diagnostics);
        ASSERT_TRUE(store.record(game(300, {{'a', "a", 100}})));
        c.change();
        EXPECT_TRUE(store.record(game(200, {{'a', "a", 100}})));
        EXPECT_EQ(timesOf(*store.statistics()), c.expected);
        // A second store opens the file by its name, so it cannot see what the first one may still
        // hold open.
        EXPECT_EQ(timesOf(*SqliteHistory(file, diagnostics).statistics()), c.expected)
            << "in the file on disk, not in one only this store still had open";
    }
    EXPECT_TRUE(diagnostics.lines.empty());
}

TEST_F(History, TheFileAndItsCompanionsAreThePlayersAloneWhateverTheUmask) {
    // Under this mask a file asked for with mode 0666 comes out as 0644, so the 0600 expected
    // below is the store's own doing. The mask belongs to the whole process, so the old one is
    // kept to be put back.
    const mode_t before = ::umask(022);
    SqliteHistory store(file, diagnostics);
    ASSERT_TRUE(store.record(game(300, {{'a', "a", 100}})));
    ::umask(before);
    // The store is still open here, and it has to be: SQLite removes the -wal and -shm files when
    // the last connection closes.
    for (const char* part : {"", "-wal", "-shm"}) {
        struct stat st;
        ASSERT_EQ(::stat((file.string() + part).c_str(), &st), 0) << part;
        EXPECT_EQ(st.st_mode & 0777, 0600u) << part;
    }
}

TEST_F(History, TwoCopiesWritingAtOnceLoseNoGame) {
    const int gamesEach = 40;
    pid_t children[2];
    for (pid_t& child : children) {
        child = ::fork();
        // The child opens its store after the fork, as an SQLite connection must not be carried
        // into another process. Both children start without a file, so they also compete to create
        // it. Leaving through _exit keeps the child out of the fixture's destructor, which would
        // delete the folder while the other still writes.
        if (child == 0) {
            testkit::RecordingDiagnostics told;
            SqliteHistory store(file, told);
            int stored = 0;
            for (int i = 0; i < gamesEach; ++i)
                stored += store.record(game(300 + i, {{'a', "a", 100}, {'b', "v", 9}})) ? 1 : 0;
            // The parent cannot see the child's recorder, just its exit status, so the messages
            // are printed before the child ends.
            for (const std::string& line : told.lines)
                std::fprintf(stderr, "%s\n", line.c_str());
            ::_exit(stored == gamesEach && told.lines.empty() ? 0 : 1);
        }
    }
    for (pid_t child : children) {
        int status = 0;
        ::waitpid(child, &status, 0);
        // A child that was killed by a signal counts as a failure too, not just one that reports a
        // lost game or a warning.
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    }
    SqliteHistory reader(file, diagnostics);
    const auto s = reader.statistics();
    ASSERT_TRUE(s);
    // Two children with 40 games make 80, and two keys a game make 160 keystrokes. A smaller
    // number would mean that one process had overwritten or skipped what the other stored.
    EXPECT_EQ(s->games, 2 * gamesEach);
    EXPECT_EQ(s->keystrokes, 4 * gamesEach);
    EXPECT_EQ(sqlText(file, "PRAGMA integrity_check"), "ok");
}
#endif

} // namespace
