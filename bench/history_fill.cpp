// Fills a history database with games of realistic keystrokes, for timing what reads it.
//
//   pimlet_history_fill [--even] [--shares] FOLDER GAMES [SEED [READS]]
//   pimlet_history_fill --first-schema FOLDER GAMES [SEED]
//
// Adds GAMES games (about 57 keystrokes each, one in four a practice game) to
// FOLDER/pimlet.sqlite, making it if need be, and prints how many games and keystrokes it holds
// afterwards and how long a fresh store takes to read the statistics (opening the file
// included): the median of READS reads (default 15), each by a store of its own. The same seed
// gives the same games; a second fill adds to the first. The games are stored as the game
// stores them, through its own history.
//
// --even adds games of a player with no weak key instead (bench::evenGames); --shares then
// prints each letter's share of a practice game's draw as the game makes it from the file, one
// "letter share" line each. --first-schema writes a new file as the first version of the game
// kept its history (no kinds, no histograms), to be brought to the new schema by the game.
#include "history_games.h"

#include "core/practice.h"
#include "services/sqlite_history.h"

#include <sqlite3.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace {

class PrintedDiagnostics final : public services::Diagnostics {
public:
    void warn(const std::string& line) override { std::fprintf(stderr, "%s\n", line.c_str()); }
};

bool exec(sqlite3* db, const char* sql) {
    if (sqlite3_exec(db, sql, nullptr, nullptr, nullptr) == SQLITE_OK) return true;
    std::fprintf(stderr, "%s\n", sqlite3_errmsg(db));
    return false;
}

// The realistic games in a new file of the first schema, as that version stored them: the same
// rows, the letters' counts as its trigger keeps them. The indexes and the trigger are made
// again after the keys, from the statements the schema made, which is quicker than keeping
// them up to date through millions of keys and gives the same file.
int writeFirstSchema(const std::filesystem::path& file, int count, std::uint64_t seed) {
    if (std::filesystem::exists(file)) {
        std::fprintf(stderr, "%s is there already\n", file.string().c_str());
        return 1;
    }
    sqlite3* db = nullptr;
    if (sqlite3_open(file.string().c_str(), &db) != SQLITE_OK) return 1;
    std::vector<std::string> later;
    bool ok = exec(db, "PRAGMA journal_mode = OFF") && exec(db, "PRAGMA synchronous = OFF") &&
              exec(db, "BEGIN") && exec(db, services::historySchemaStep(1));
    sqlite3_stmt* s = nullptr;
    ok = ok && sqlite3_prepare_v2(db,
                                  "SELECT name, sql FROM sqlite_schema WHERE type IN "
                                  "('index', 'trigger') AND sql IS NOT NULL",
                                  -1, &s, nullptr) == SQLITE_OK;
    std::vector<std::string> names;
    while (ok && sqlite3_step(s) == SQLITE_ROW) {
        names.emplace_back(reinterpret_cast<const char*>(sqlite3_column_text(s, 0)));
        later.emplace_back(reinterpret_cast<const char*>(sqlite3_column_text(s, 1)));
    }
    sqlite3_finalize(s);
    for (std::size_t i = 0; ok && i < names.size(); ++i)
        ok = exec(db, ((later[i].starts_with("CREATE TRIGGER") ? "DROP TRIGGER " : "DROP INDEX ") +
                       names[i])
                          .c_str());
    sqlite3_stmt* g = nullptr;
    sqlite3_stmt* k = nullptr;
    ok = ok &&
         sqlite3_prepare_v2(db, "INSERT INTO games VALUES (?1, ?2, ?3, ?4, ?5, ?6)", -1, &g,
                            nullptr) == SQLITE_OK &&
         sqlite3_prepare_v2(db, "INSERT INTO keystrokes VALUES (?1, ?2, ?3, ?4, ?5, ?6)", -1, &k,
                            nullptr) == SQLITE_OK;
    const auto now = static_cast<sqlite3_int64>(std::time(nullptr));
    std::int64_t keystrokes = 0;
    int best = 0;
    constexpr int batch = 1000;
    for (int done = 0; ok && done < count; done += batch) {
        const int n = std::min(batch, count - done);
        const auto games = bench::realisticGames(n, seed + static_cast<std::uint64_t>(done), done);
        for (int i = 0; ok && i < n; ++i) {
            const services::GameRecord& r = games[static_cast<std::size_t>(i)];
            const int id = done + i + 1;
            best = id == 1 ? r.tenths : std::min(best, r.tenths);
            sqlite3_reset(g);
            sqlite3_bind_int(g, 1, id);
            sqlite3_bind_int64(g, 2, now - 60 * static_cast<sqlite3_int64>(count - id + 1));
            sqlite3_bind_int(g, 3, r.tenths);
            sqlite3_bind_int(g, 4, r.misses);
            sqlite3_bind_int(g, 5, r.maxCombo);
            sqlite3_bind_int(g, 6, best);
            ok = sqlite3_step(g) == SQLITE_DONE;
            int seq = 0;
            for (const services::Keystroke& key : r.keys) {
                sqlite3_reset(k);
                sqlite3_bind_int(k, 1, id);
                sqlite3_bind_int(k, 2, seq++);
                sqlite3_bind_text(k, 3, &key.wanted, 1, SQLITE_STATIC);
                sqlite3_bind_text(k, 4, key.typed.data(), static_cast<int>(key.typed.size()),
                                  SQLITE_STATIC);
                sqlite3_bind_int(k, 5, key.hit ? 1 : 0);
                sqlite3_bind_int(k, 6, key.ms);
                ok = ok && sqlite3_step(k) == SQLITE_DONE;
            }
            keystrokes += static_cast<std::int64_t>(r.keys.size());
        }
    }
    if (!ok) std::fprintf(stderr, "%s\n", sqlite3_errmsg(db));
    sqlite3_finalize(g);
    sqlite3_finalize(k);
    ok = ok &&
         exec(db, "INSERT INTO letter_totals SELECT wanted, count(*), sum(1 - hit) FROM keystrokes "
                  "GROUP BY wanted");
    for (std::size_t i = 0; ok && i < later.size(); ++i)
        ok = exec(db, later[i].c_str());
    ok = ok && exec(db, "PRAGMA user_version = 1") && exec(db, "COMMIT");
    sqlite3_close(db);
    if (!ok) return 1;
    std::printf("%s: %d games, %lld keystrokes at the first schema\n", file.string().c_str(), count,
                static_cast<long long>(keystrokes));
    return 0;
}

} // namespace

int main(int argc, char** argv) {
    bool even = false, shares = false, first = false;
    while (argc > 1 && std::strncmp(argv[1], "--", 2) == 0) {
        even = even || std::strcmp(argv[1], "--even") == 0;
        shares = shares || std::strcmp(argv[1], "--shares") == 0;
        first = first || std::strcmp(argv[1], "--first-schema") == 0;
        ++argv;
        --argc;
    }
    if (argc < 3 || argc > 5 || std::atoi(argv[2]) < 0 || (argc > 4 && std::atoi(argv[4]) < 1)) {
        std::fprintf(stderr,
                     "usage: pimlet_history_fill [--even] [--shares] FOLDER GAMES [SEED [READS]]\n"
                     "       pimlet_history_fill --first-schema FOLDER GAMES [SEED]\n");
        return 2;
    }
    const int reads = argc > 4 ? std::atoi(argv[4]) : 15;
    const std::filesystem::path folder = argv[1];
    const int count = std::atoi(argv[2]);
    const std::uint64_t seed = argc > 3 ? std::strtoull(argv[3], nullptr, 10) : 1;
    std::error_code ec;
    std::filesystem::create_directories(folder, ec);
    if (first) return writeFirstSchema(folder / services::historyFileName, count, seed);

    PrintedDiagnostics diagnostics;
    services::SqliteHistory history(folder / services::historyFileName, diagnostics);
    const auto before = history.statistics();
    if (!before) return 1;
    const auto start = std::chrono::steady_clock::now();
    // A thousand games a transaction: quick, and a fill cut short keeps what it wrote.
    constexpr int batch = 1000;
    for (int done = 0; done < count; done += batch) {
        const int n = std::min(batch, count - done);
        if (!history.recordAll(even ? bench::evenGames(n, before->games + done)
                                    : bench::realisticGames(n, seed + done, before->games + done)))
            return 1;
    }
    const auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(
                        std::chrono::steady_clock::now() - start)
                        .count();
    // The figures read by a store of its own each time, as a program just started reads them.
    std::optional<services::Statistics> after;
    std::vector<double> readMs;
    for (int i = 0; i < reads; ++i) {
        services::SqliteHistory reader(history.file(), diagnostics);
        const auto readStart = std::chrono::steady_clock::now();
        after = reader.statistics();
        readMs.push_back(
            std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - readStart)
                .count());
        if (!after) return 1;
    }
    std::sort(readMs.begin(), readMs.end());
    std::printf("%s: %d games, %lld keystrokes (%d added in %lld ms); statistics read in %.2f "
                "ms (median of %d reads, %.2f to %.2f)\n",
                history.file().string().c_str(), after->games,
                static_cast<long long>(after->keystrokes), count, static_cast<long long>(ms),
                readMs[readMs.size() / 2], reads, readMs.front(), readMs.back());
    if (shares) {
        const core::LetterShares drawn = core::practiceShares(core::practiceInput(*after));
        for (std::size_t l = 0; l < drawn.size(); ++l)
            std::printf("%c %.5f\n", static_cast<char>('a' + l), drawn[l]);
    }
    return 0;
}
