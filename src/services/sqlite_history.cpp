#include "services/sqlite_history.h"

#include "services/disk_file.h"

#include <sqlite3.h>

#include <algorithm>
#include <array>
#include <cctype>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <limits>
#include <system_error>

namespace services {

namespace fs = std::filesystem;

namespace {

// Each step brings a database from the version before `to` up to `to`. A later version adds a
// step here and never changes an earlier one: a file of any age climbs the whole stair.
struct Migration {
    int to;
    const char* sql;
};

// A hit time as the histograms keep it: to two significant digits (to the 10 ms from 100 ms,
// to the 100 ms from a second), which is finer than the window shows and keeps each letter's
// histogram to a few hundred rows however many games are stored.
#define PIMLET_ROUNDED_MS(ms)                                                                      \
    "CASE WHEN " ms " < 100 THEN " ms " WHEN " ms " < 1000 THEN (" ms " + 5) / 10 * 10 "           \
    "WHEN " ms " < 10000 THEN (" ms " + 50) / 100 * 100 "                                          \
    "WHEN " ms " < 100000 THEN (" ms " + 500) / 1000 * 1000 "                                      \
    "ELSE (" ms " + 5000) / 10000 * 10000 END"

constexpr Migration migrations[] = {
    {1, R"sql(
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
    )sql"},
    // Practice games, and figures that are kept as the games are stored, so that a read of the
    // statistics costs the same with a hundred games as with a hundred thousand. Every game
    // stored before is kept, as a standard game with its keys counted.
    {2, R"sql(
        -- A game whose time breaks the rule of the new table (a first history written past
        -- its checks) is dropped, its keys with it and out of the letters' counts, so that
        -- the rest of the history is kept instead of the step failing at every store.
        UPDATE letter_totals SET keystrokes = keystrokes - d.n, misses = misses - d.m
            FROM (SELECT wanted, count(*) AS n, sum(1 - hit) AS m FROM keystrokes
                  WHERE game IN (SELECT id FROM games WHERE NOT (tenths >= 0))
                  GROUP BY wanted) AS d
            WHERE letter_totals.wanted = d.wanted;
        DELETE FROM keystrokes WHERE game IN (SELECT id FROM games WHERE NOT (tenths >= 0));
        DELETE FROM games WHERE NOT (tenths >= 0);
        CREATE TABLE games_kept (
            id INTEGER PRIMARY KEY,
            played_at INTEGER NOT NULL,
            kind TEXT NOT NULL CHECK (kind IN ('standard', 'practice')),
            tenths INTEGER NOT NULL CHECK (tenths >= 0),
            misses INTEGER NOT NULL,
            max_combo INTEGER NOT NULL,
            keystrokes INTEGER NOT NULL,
            hits INTEGER NOT NULL,
            -- The best standard time up to and with this game; NULL before the first one.
            best_so_far INTEGER
        );
        INSERT INTO games_kept (id, played_at, kind, tenths, misses, max_combo, keystrokes,
                                hits, best_so_far)
            SELECT id, played_at, 'standard', tenths, misses, max_combo,
                   (SELECT count(*) FROM keystrokes WHERE game = games.id),
                   (SELECT count(*) FROM keystrokes WHERE game = games.id AND hit = 1),
                   best_so_far
            FROM games;
        DROP TABLE games;
        ALTER TABLE games_kept RENAME TO games;
        -- The median of the last ten standard games, however many practice games came since.
        CREATE INDEX games_by_kind ON games (kind);
        CREATE TABLE game_counts (
            kind TEXT PRIMARY KEY,
            games INTEGER NOT NULL
        ) WITHOUT ROWID;
        INSERT INTO game_counts (kind, games) SELECT kind, count(*) FROM games GROUP BY kind;
        CREATE TRIGGER games_counted AFTER INSERT ON games BEGIN
            INSERT INTO game_counts (kind, games) VALUES (NEW.kind, 1)
                ON CONFLICT (kind) DO UPDATE SET games = games + 1;
        END;

        -- Each letter's hits by their time: its median, and the player's over every letter.
        CREATE TABLE letter_hit_times (
            wanted TEXT NOT NULL,
            ms INTEGER NOT NULL,
            hits INTEGER NOT NULL,
            PRIMARY KEY (wanted, ms)
        ) WITHOUT ROWID;
        INSERT INTO letter_hit_times (wanted, ms, hits)
            SELECT wanted, )sql" PIMLET_ROUNDED_MS("ms") R"sql(, count(*) FROM keystrokes
            WHERE hit = 1 GROUP BY 1, 2;
        CREATE TRIGGER keystrokes_timed AFTER INSERT ON keystrokes WHEN NEW.hit = 1 BEGIN
            INSERT INTO letter_hit_times (wanted, ms, hits)
                VALUES (NEW.wanted, )sql" PIMLET_ROUNDED_MS("NEW.ms") R"sql(, 1)
                ON CONFLICT (wanted, ms) DO UPDATE SET hits = hits + 1;
        END;

        -- Each pair of a letter wanted and a key typed instead, with how often.
        CREATE TABLE slip_counts (
            wanted TEXT NOT NULL,
            typed TEXT NOT NULL,
            count INTEGER NOT NULL,
            PRIMARY KEY (wanted, typed)
        ) WITHOUT ROWID;
        INSERT INTO slip_counts (wanted, typed, count)
            SELECT wanted, typed, count(*) FROM keystrokes WHERE hit = 0 GROUP BY wanted, typed;
        CREATE TRIGGER keystrokes_slipped AFTER INSERT ON keystrokes WHEN NEW.hit = 0 BEGIN
            INSERT INTO slip_counts (wanted, typed, count) VALUES (NEW.wanted, NEW.typed, 1)
                ON CONFLICT (wanted, typed) DO UPDATE SET count = count + 1;
        END;

        -- Nothing reads the keys one by one any more: their indexes only cost each store.
        DROP INDEX keystrokes_by_letter;
        DROP INDEX keystrokes_slips;
    )sql"},
};

#undef PIMLET_ROUNDED_MS

static_assert(migrations[std::size(migrations) - 1].to == SqliteHistory::schemaVersion);

// One object of a schema as sqlite_schema lists it: type, name, table and the SQL that made it.
using SchemaObject = std::array<std::string, 4>;
using Schema = std::vector<SchemaObject>;

constexpr const char* schemaQuery =
    "SELECT type, name, tbl_name, coalesce(sql, '') FROM sqlite_schema ORDER BY type, name";

std::optional<Schema> schemaOf(sqlite3* db) {
    sqlite3_stmt* s = nullptr;
    if (sqlite3_prepare_v2(db, schemaQuery, -1, &s, nullptr) != SQLITE_OK) return std::nullopt;
    Schema schema;
    int rc;
    while ((rc = sqlite3_step(s)) == SQLITE_ROW) {
        SchemaObject& o = schema.emplace_back();
        for (int column = 0; column < 4; ++column) {
            const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(s, column));
            o[static_cast<std::size_t>(column)] = text ? text : "";
        }
    }
    sqlite3_finalize(s);
    if (rc != SQLITE_DONE) return std::nullopt;
    return schema;
}

// The schema of a history of ours at each version, 0 to schemaVersion: what the migrations up
// to it make in an empty database, object by object, names and SQL. A file's own must be the
// one of its version exactly; a trigger, an index or a column more is someone else's work.
const std::vector<Schema>& gameSchemas() {
    static const std::vector<Schema> schemas = [] {
        std::vector<Schema> made(1);
        sqlite3* db = nullptr;
        bool ok = sqlite3_open_v2(":memory:", &db, SQLITE_OPEN_READWRITE, nullptr) == SQLITE_OK;
        for (const Migration& m : migrations) {
            ok = ok && sqlite3_exec(db, m.sql, nullptr, nullptr, nullptr) == SQLITE_OK;
            std::optional<Schema> schema = ok ? schemaOf(db) : std::nullopt;
            made.resize(static_cast<std::size_t>(m.to) + 1);
            // Only if the game's own SQL failed, which its tests catch: no file is then ours.
            if (schema) made[static_cast<std::size_t>(m.to)] = std::move(*schema);
        }
        sqlite3_close(db);
        return made;
    }();
    return schemas;
}

// The best standard time up to and with the new game (?2 its time, ?3 its kind).
constexpr const char* gameInsert =
    "INSERT INTO games (played_at, kind, tenths, misses, max_combo, keystrokes, hits, "
    "best_so_far) VALUES (?1, ?3, ?2, ?4, ?5, ?6, ?7, "
    "CASE WHEN ?3 = 'standard' THEN min(?2, coalesce((SELECT best_so_far FROM games "
    "ORDER BY id DESC LIMIT 1), ?2)) "
    "ELSE (SELECT best_so_far FROM games ORDER BY id DESC LIMIT 1) END)";
constexpr const char* keyInsert =
    "INSERT INTO keystrokes (game, seq, wanted, typed, hit, ms) VALUES (?1, ?2, ?3, ?4, ?5, ?6)";
constexpr const char* countsQuery = "SELECT kind, games FROM game_counts";
constexpr const char* recentQuery =
    "SELECT played_at, kind, tenths, misses, max_combo, keystrokes, hits, best_so_far "
    "FROM games ORDER BY id DESC LIMIT ?1";
constexpr const char* lastTenMedianQuery =
    "WITH last AS (SELECT tenths FROM games WHERE kind = 'standard' ORDER BY id DESC LIMIT 10), "
    "ranked AS (SELECT tenths, row_number() OVER (ORDER BY tenths) AS r, count(*) OVER () AS n "
    "FROM last) "
    "SELECT avg(tenths) FROM ranked WHERE r IN ((n + 1) / 2, (n + 2) / 2)";
constexpr const char* letterCountsQuery = "SELECT wanted, keystrokes, misses FROM letter_totals";
constexpr const char* hitTimesQuery = "SELECT wanted, ms, hits FROM letter_hit_times";
// The keys of the last games, newest game first: a range of the keys' own order.
constexpr const char* recentKeysQuery =
    "SELECT game, wanted, hit, ms FROM keystrokes WHERE game >= "
    "(SELECT coalesce(min(id), 0) FROM (SELECT id FROM games ORDER BY id DESC LIMIT ?1)) "
    "ORDER BY game DESC";
constexpr const char* slipsQuery = "SELECT wanted, typed, count FROM slip_counts "
                                   "ORDER BY count DESC, wanted, typed LIMIT 5";
constexpr const char* slipTiesQuery = "SELECT count(*) FROM slip_counts WHERE count = ?1";

// The files SQLite keeps beside a database, named after it.
constexpr const char* companions[] = {"-wal", "-shm", "-journal"};

// SQLite takes file names in UTF-8, which a path's string() is not on Windows (there it is
// in the ANSI code page, so that a folder with a Japanese name would not open).
std::string utf8Name(const fs::path& file) {
    const std::u8string name = file.u8string();
    return std::string(name.begin(), name.end());
}

// The URI that opens a file read-only as it stands, with no journal or index beside it.
std::string immutableUri(const fs::path& file) {
    std::string uri = "file:";
    // On Windows with forward slashes, a drive letter after one more: file:/C:/...
    const std::u8string name = file.generic_u8string();
    if (file.has_root_name()) uri += '/';
    for (const unsigned char ch : name) {
        if (std::isalnum(ch) || std::strchr("/-_.~", ch)) {
            uri += static_cast<char>(ch);
        } else {
            char escaped[4];
            std::snprintf(escaped, sizeof escaped, "%%%02X", ch);
            uri += escaped;
        }
    }
    return uri + "?immutable=1";
}

// Anything by that name, a link that leads nowhere too.
bool anythingAt(const fs::path& p) {
    std::error_code ec;
    return fs::symlink_status(p, ec).type() != fs::file_type::not_found;
}

bool damaging(int code) {
    const int primary = code & 0xFF;
    return primary == SQLITE_CORRUPT || primary == SQLITE_NOTADB;
}

// A step of the migration that fails on what the file holds, not on the disk or another
// copy of the game, would fail the same way at every try.
bool failsForGood(int code) {
    const int primary = code & 0xFF;
    return damaging(code) || primary == SQLITE_CONSTRAINT || primary == SQLITE_MISMATCH ||
           primary == SQLITE_TOOBIG || primary == SQLITE_RANGE;
}

class Statement {
public:
    Statement() = default;
    Statement(const Statement&) = delete;
    Statement& operator=(const Statement&) = delete;
    ~Statement() { sqlite3_finalize(s_); }

    int prepare(sqlite3* db, const char* sql) {
        return sqlite3_prepare_v3(db, sql, -1, SQLITE_PREPARE_PERSISTENT, &s_, nullptr);
    }
    sqlite3_stmt* get() const { return s_; }
    // Ready for the next use, its old bindings gone.
    sqlite3_stmt* fresh() const {
        sqlite3_reset(s_);
        sqlite3_clear_bindings(s_);
        return s_;
    }

private:
    sqlite3_stmt* s_ = nullptr;
};

const char* kindName(GameKind kind) {
    return kind == GameKind::Practice ? "practice" : "standard";
}

// 0 to 25 for a column's "a" to "z"; -1 for anything else. Read in place: the reads go
// through thousands of rows, and a string made for each cost more than the rest of the row.
int letterIn(sqlite3_stmt* s, int column) {
    const unsigned char* text = sqlite3_column_text(s, column);
    // SQLite ends every text it gives with a zero, which no letter of ours holds.
    return text && text[0] >= 'a' && text[0] <= 'z' && text[1] == '\0' ? text[0] - 'a' : -1;
}

// More keys than any player could press in a life of playing, and far from overflowing a sum
// of 26 of them.
constexpr std::int64_t maxStoredCount = std::int64_t{1} << 48;

// Times in ms with how many hits took each, from the quickest up.
using HitTimes = std::vector<std::pair<int, std::int64_t>>;

// Adds times sorted from the quickest up to a sum of such times, which stays sorted: the
// histograms' times are few (two significant digits), so the sum of the 26 letters' is made
// in a few passes over a few hundred times rather than by sorting every row.
void addSorted(HitTimes& sum, const HitTimes& times) {
    HitTimes merged;
    merged.reserve(sum.size() + times.size());
    auto a = sum.begin();
    auto b = times.begin();
    while (a != sum.end() || b != times.end()) {
        if (b == times.end() || (a != sum.end() && a->first < b->first)) {
            merged.push_back(*a++);
        } else if (a == sum.end() || b->first < a->first) {
            merged.push_back(*b++);
        } else {
            merged.push_back({a->first, a->second + b->second});
            ++a;
            ++b;
        }
    }
    sum = std::move(merged);
}

// The middle hit's time, or halfway between the two middle ones rounded half up; none
// without a hit.
std::optional<int> medianOf(const HitTimes& times) {
    std::int64_t total = 0;
    for (const auto& [ms, n] : times)
        total += n;
    if (total == 0) return std::nullopt;
    // The hits at places (total + 1) / 2 and (total + 2) / 2, counting from 1.
    const std::int64_t places[] = {(total + 1) / 2, (total + 2) / 2};
    long long sum = 0;
    std::int64_t seen = 0;
    std::size_t next = 0;
    for (const auto& [ms, n] : times) {
        seen += n;
        while (next < 2 && places[next] <= seen) {
            sum += ms;
            ++next;
        }
        if (next == 2) break;
    }
    return static_cast<int>((sum + 1) / 2);
}

// A count or a time as the game could have written it: a file someone else wrote, or a damaged
// one, may hold anything, and a negative count or one past what an int holds would make the
// figures and the draw nonsense.
std::int64_t countIn(sqlite3_stmt* s, int column, std::int64_t most = maxStoredCount) {
    return std::clamp<std::int64_t>(sqlite3_column_int64(s, column), 0, most);
}

int intIn(sqlite3_stmt* s, int column) {
    return static_cast<int>(countIn(s, column, std::numeric_limits<int>::max()));
}

// Times in ms with the weight of each hit.
using WeighedTimes = std::vector<std::pair<int, double>>;

// The time at which half the weight of the hits is reached, from the quickest up.
std::optional<int> weighedMedianOf(WeighedTimes& times) {
    std::sort(times.begin(), times.end());
    double total = 0;
    for (const auto& [ms, w] : times)
        total += w;
    if (times.empty() || total <= 0) return std::nullopt;
    double seen = 0;
    for (const auto& [ms, w] : times) {
        seen += w;
        if (seen >= total / 2) return ms;
    }
    return times.back().first;
}

std::string columnText(sqlite3_stmt* s, int column) {
    const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(s, column));
    return text ? std::string(text, static_cast<std::size_t>(sqlite3_column_bytes(s, column)))
                : std::string();
}

} // namespace

const char* historySchemaStep(int version) {
    for (const Migration& m : migrations)
        if (m.to == version) return m.sql;
    return "";
}

struct SqliteHistory::Connection {
    ~Connection() {
        // The statements go first: a connection with a live statement does not close.
        statements.clear();
        sqlite3_close_v2(db);
    }

    sqlite3* db = nullptr;
    std::vector<std::unique_ptr<Statement>> statements;
    Statement* insertGame = nullptr;
    Statement* insertKey = nullptr;
    Statement* counts = nullptr;
    Statement* recent = nullptr;
    Statement* lastTenMedian = nullptr;
    Statement* letterCounts = nullptr;
    Statement* hitTimes = nullptr;
    Statement* slips = nullptr;
    Statement* recentKeys = nullptr;
    Statement* slipTies = nullptr;

    // The code of the last failure; its message is in `error`.
    int code = SQLITE_OK;
    std::string error;

    bool fail(int rc) {
        code = rc;
        // The connection's own message, or the code's where the connection has none for it.
        error = sqlite3_errcode(db) == (rc & 0xFF) || sqlite3_extended_errcode(db) == rc
                    ? sqlite3_errmsg(db)
                    : sqlite3_errstr(rc);
        if (error.empty()) error = sqlite3_errstr(rc);
        return false;
    }
    bool exec(const char* sql) {
        const int rc = sqlite3_exec(db, sql, nullptr, nullptr, nullptr);
        return rc == SQLITE_OK || fail(rc);
    }
    // The single integer a statement gives, or nullopt on failure.
    std::optional<long long> integer(const char* sql) {
        Statement s;
        int rc = s.prepare(db, sql);
        if (rc == SQLITE_OK && (rc = sqlite3_step(s.get())) == SQLITE_ROW)
            return sqlite3_column_int64(s.get(), 0);
        fail(rc == SQLITE_DONE ? SQLITE_CORRUPT : rc);
        return std::nullopt;
    }
    bool prepare(Statement*& into, const char* sql) {
        statements.push_back(std::make_unique<Statement>());
        into = statements.back().get();
        const int rc = into->prepare(db, sql);
        return rc == SQLITE_OK || fail(rc);
    }
    bool done(int rc) { return rc == SQLITE_DONE || fail(rc); }
    // Whether the file's schema is the game's at the version it claims, read in the caller's
    // transaction. Damaged when it is not (another program's file, or a planted object), Newer
    // for a later version of the game, whose file is left alone.
    Outcome checkSchema(long long version) {
        if (version > schemaVersion) {
            error = "it was written by a later version of the game";
            return Outcome::Newer;
        }
        const std::optional<Schema> schema = schemaOf(db);
        if (!schema) {
            fail(sqlite3_errcode(db));
            return damaging(code) ? Outcome::Damaged : Outcome::Failed;
        }
        if (version >= 0 && *schema == gameSchemas()[static_cast<std::size_t>(version)])
            return Outcome::Done;
        code = SQLITE_NOTADB;
        error = version < 0 ? "its version " + std::to_string(version) + " is none of this game's"
                            : "it is not a history of this game";
        return Outcome::Damaged;
    }
    // The change of journal does not wait for the lock of another copy by itself.
    bool walJournal(int busyTimeoutMs) {
        for (int waited = 0;; waited += 10) {
            const int rc = sqlite3_exec(db, "PRAGMA journal_mode = WAL", nullptr, nullptr, nullptr);
            if (rc == SQLITE_OK) return true;
            if ((rc & 0xFF) != SQLITE_BUSY || waited >= busyTimeoutMs) return fail(rc);
            sqlite3_sleep(10);
        }
    }
};

SqliteHistory::SqliteHistory(fs::path file, Diagnostics& diagnostics, int busyWaitMs)
    : file_(std::move(file)), diagnostics_(diagnostics), busyWaitMs_(busyWaitMs) {}

SqliteHistory::~SqliteHistory() = default;

void SqliteHistory::close() {
    db_.reset();
}

void SqliteHistory::warnOnce(const std::string& line) {
    if (warned_) return;
    warned_ = true;
    diagnostics_.warn(line);
}

SqliteHistory::Outcome SqliteHistory::failWith(std::string reason) {
    lastError_ = std::move(reason);
    return Outcome::Failed;
}

SqliteHistory::Outcome SqliteHistory::lookBeforeOpening(bool lookOnly, FileSpot& spot) {
    DiskFile::Found found = lookAt(file_, spot);
    // Made here, not by SQLite, so that only the player may read it: every key typed is in
    // it. The journal and the index SQLite makes beside it get its mode.
    if (found == DiskFile::Found::Missing && !lookOnly) {
        if (!createPrivateFile(file_) && lookAt(file_, spot) == DiskFile::Found::Missing)
            return failWith("it cannot be made in its folder");
        found = lookAt(file_, spot);
    }
    // A FIFO would hang the opening, a device or a link of someone else's would have the game
    // write where it should not: such a name is left alone, never written through.
    if (found == DiskFile::Found::Missing) return failWith("it is not there");
    if (found == DiskFile::Found::Refused) return failWith("it is no regular file of the player's");
    // SQLite makes the journal and the index beside the file it opens.
    if (spot.itself.parent_path().lexically_normal() != file_.parent_path().lexically_normal())
        return failWith("it is a link out of the game's folder");
    for (const char* companion : companions) {
        FileSpot beside;
        fs::path name = spot.itself;
        name += companion;
        if (lookAt(name, beside) != DiskFile::Found::Refused) continue;
        lastError_ =
            "its companion " + name.filename().string() + " is no regular file of the player's";
        return Outcome::Damaged;
    }
    return Outcome::Done;
}

SqliteHistory::Outcome SqliteHistory::open(bool lookOnly) {
    FileSpot spot;
    if (const Outcome o = lookBeforeOpening(lookOnly, spot); o != Outcome::Done) return o;
    auto c = std::make_unique<Connection>();
    // A look only reads the file as it stands, for a folder that takes no journal beside it.
    const std::string name = lookOnly ? immutableUri(spot.itself) : utf8Name(spot.itself);
    // Never made by SQLite (it is made above), and never through a link put there meanwhile.
    // One thread at a time uses a connection (the history's own thread, or the program's when
    // it has none), so SQLite need not lock it at every call: thousands a read of the figures.
    const int flags = (lookOnly ? SQLITE_OPEN_READONLY | SQLITE_OPEN_URI : SQLITE_OPEN_READWRITE) |
                      SQLITE_OPEN_NOFOLLOW | SQLITE_OPEN_NOMUTEX;
    const int rc = sqlite3_open_v2(name.c_str(), &c->db, flags, nullptr);
    if (rc != SQLITE_OK) {
        c->fail(rc);
        lastError_ = c->error;
        return Outcome::Failed;
    }
    FileSpot opened;
    if (lookAt(file_, opened) != DiskFile::Found::File || !opened.sameFileAs(spot))
        return failWith("it was replaced while it was opened");
    sqlite3_extended_result_codes(c->db, 1);
    // Another copy of the game may be writing its game: wait for it rather than fail.
    sqlite3_busy_timeout(c->db, busyWaitMs_);

    const Outcome o = prepareSchema(*c, lookOnly);
    if (o != Outcome::Done) {
        lastError_ = c->error;
        return o;
    }
    db_ = std::move(c);
    spot_ = spot;
    return Outcome::Done;
}

bool SqliteHistory::stillOnDisk() {
    FileSpot now;
    return lookAt(file_, now) == DiskFile::Found::File && now.sameFileAs(spot_);
}

void SqliteHistory::noteCompanions() {
    for (std::size_t i = 0; i < std::size(companionSpots_); ++i) {
        fs::path name = spot_.itself;
        name += companions[i];
        if (lookAt(name, companionSpots_[i]) != DiskFile::Found::File) companionSpots_[i] = {};
    }
}

void SqliteHistory::letGoOfRemovedFile() {
    close();
    // SQLite leaves the journal and index of a file no longer under its name where they are,
    // and would read them as the new file's: those that are still the old file's go.
    for (std::size_t i = 0; i < std::size(companionSpots_); ++i) {
        fs::path name = file_;
        name += companions[i];
        FileSpot now;
        if (companionSpots_[i].identity != 0 && lookAt(name, now) == DiskFile::Found::File &&
            now.sameFileAs(companionSpots_[i]))
            fs::remove(name);
        companionSpots_[i] = {};
    }
}

SqliteHistory::Outcome SqliteHistory::prepareSchema(Connection& c, bool lookOnly) {
    auto outcome = [&c] { return damaging(c.code) ? Outcome::Damaged : Outcome::Failed; };
    // Looked at before anything is written, so that someone else's database is left as it was;
    // in one read transaction, so that another copy's new schema is seen whole or not at all.
    if (!c.exec("BEGIN")) return outcome();
    const auto version = c.integer("PRAGMA user_version");
    const Outcome found = version ? c.checkSchema(*version) : outcome();
    if (found != Outcome::Done || !c.exec("COMMIT")) {
        const Outcome o = found != Outcome::Done ? found : outcome();
        const int code = c.code;
        const std::string error = c.error;
        sqlite3_exec(c.db, "ROLLBACK", nullptr, nullptr, nullptr);
        c.code = code;
        c.error = error;
        return o;
    }

    // WAL lets a second copy read while one writes; FULL makes each committed game survive a
    // power cut as well as a crash.
    if (lookOnly && *version != schemaVersion) {
        c.error = "it is not a history of this version of the game";
        return Outcome::Failed;
    }
    if (!lookOnly && (!c.walJournal(busyWaitMs_) || !c.exec("PRAGMA synchronous = FULL")))
        return outcome();
    if (!lookOnly && *version < schemaVersion) {
        // Two copies may both find a new file: the second sees the first one's work here.
        if (!c.exec("BEGIN IMMEDIATE")) return outcome();
        const auto now = c.integer("PRAGMA user_version");
        Outcome seen = now ? c.checkSchema(*now) : outcome();
        bool ok = seen == Outcome::Done;
        // The games the second step drops, told once it is done.
        std::optional<long long> dropped = 0;
        if (ok && *now == 1)
            ok = (dropped = c.integer("SELECT count(*) FROM games WHERE NOT (tenths >= 0)"))
                     .has_value();
        bool migrating = ok;
        for (const Migration& m : migrations)
            if (ok && m.to > *now) ok = c.exec(m.sql);
        migrating = migrating && !ok;
        if (ok)
            ok = c.exec(("PRAGMA user_version = " + std::to_string(schemaVersion)).c_str()) &&
                 c.exec("COMMIT");
        if (!ok) {
            const int code = c.code;
            const std::string error = c.error;
            sqlite3_exec(c.db, "ROLLBACK", nullptr, nullptr, nullptr);
            c.code = code;
            c.error = error;
            if (seen != Outcome::Done) return seen;
            // Moved aside like a damaged file rather than tried again and again.
            if (migrating && failsForGood(code)) {
                c.error = "it could not be brought to this version (" + error + ")";
                return Outcome::Damaged;
            }
            return outcome();
        }
        if (dropped && *dropped > 0)
            diagnostics_.warn("the history " + file_.filename().string() + " held " +
                              std::to_string(*dropped) + (*dropped == 1 ? " game" : " games") +
                              " with a time no game has; dropped as it was brought to this "
                              "version");
    }
    const bool prepared =
        c.prepare(c.insertGame, gameInsert) && c.prepare(c.insertKey, keyInsert) &&
        c.prepare(c.counts, countsQuery) && c.prepare(c.recent, recentQuery) &&
        c.prepare(c.lastTenMedian, lastTenMedianQuery) &&
        c.prepare(c.letterCounts, letterCountsQuery) && c.prepare(c.hitTimes, hitTimesQuery) &&
        c.prepare(c.slips, slipsQuery) && c.prepare(c.slipTies, slipTiesQuery) &&
        c.prepare(c.recentKeys, recentKeysQuery);
    return prepared ? Outcome::Done : outcome();
}

bool SqliteHistory::moveAside() {
    close();
    std::error_code ec;
    for (int n = 1; n < 1000; ++n) {
        fs::path aside = file_;
        aside += ".damaged-" + std::to_string(n);
        if (anythingAt(aside) || anythingAt(fs::path(aside) += "-wal")) continue;
        fs::rename(file_, aside, ec);
        if (ec) return false;
        // Its journal and index belong to it: they go along, under its new name.
        for (const char* part : companions) {
            fs::path from = file_;
            from += part;
            fs::path to = aside;
            to += part;
            if (anythingAt(from)) fs::rename(from, to, ec);
        }
        movedAsideTo_ = aside.filename().string();
        diagnostics_.warn("the history " + file_.filename().string() + " could not be used (" +
                          lastError_ + "); it was moved to " + aside.filename().string() +
                          " and a new one begun");
        return true;
    }
    return false;
}

SqliteHistory::Outcome SqliteHistory::store(std::span<const GameRecord> games) {
    Connection& c = *db_;
    auto outcome = [&c] { return damaging(c.code) ? Outcome::Damaged : Outcome::Failed; };
    if (!c.exec("BEGIN IMMEDIATE")) {
        lastError_ = c.error;
        return outcome();
    }
    const auto playedAt = static_cast<sqlite3_int64>(std::time(nullptr));
    bool ok = true;
    for (const GameRecord& game : games) {
        int hits = 0;
        for (const Keystroke& k : game.keys)
            hits += k.hit ? 1 : 0;
        sqlite3_stmt* g = c.insertGame->fresh();
        sqlite3_bind_int64(g, 1, playedAt);
        sqlite3_bind_int(g, 2, game.tenths);
        sqlite3_bind_text(g, 3, kindName(game.kind), -1, SQLITE_STATIC);
        sqlite3_bind_int(g, 4, game.misses);
        sqlite3_bind_int(g, 5, game.maxCombo);
        sqlite3_bind_int(g, 6, static_cast<int>(game.keys.size()));
        sqlite3_bind_int(g, 7, hits);
        if (!(ok = c.done(sqlite3_step(g)))) break;
        const sqlite3_int64 id = sqlite3_last_insert_rowid(c.db);
        int seq = 0;
        for (const Keystroke& k : game.keys) {
            sqlite3_stmt* s = c.insertKey->fresh();
            sqlite3_bind_int64(s, 1, id);
            sqlite3_bind_int(s, 2, seq++);
            sqlite3_bind_text(s, 3, &k.wanted, 1, SQLITE_STATIC);
            sqlite3_bind_text(s, 4, k.typed.data(), static_cast<int>(k.typed.size()),
                              SQLITE_STATIC);
            sqlite3_bind_int(s, 5, k.hit ? 1 : 0);
            sqlite3_bind_int(s, 6, k.ms);
            if (!(ok = c.done(sqlite3_step(s)))) break;
        }
        if (!ok) break;
    }
    // The statements let go of the caller's texts before the caller does.
    sqlite3_reset(c.insertGame->get());
    sqlite3_reset(c.insertKey->get());
    if (ok && c.exec("COMMIT")) {
        noteCompanions();
        return Outcome::Done;
    }
    const Outcome o = outcome();
    lastError_ = c.error;
    sqlite3_exec(c.db, "ROLLBACK", nullptr, nullptr, nullptr);
    return o;
}

bool SqliteHistory::storeWithRecovery(std::span<const GameRecord> games) {
    // A file removed or replaced since it was opened would take the games into a file no one
    // finds again: the one under the name now is opened, or a new one begun.
    if (db_ && !stillOnDisk()) letGoOfRemovedFile();
    for (int attempt = 0; attempt < 2; ++attempt) {
        Outcome o = db_ ? Outcome::Done : open();
        if (o == Outcome::Done) o = store(games);
        if (o == Outcome::Done) {
            warned_ = false;
            return true;
        }
        close();
        if (o == Outcome::Damaged && attempt == 0 && moveAside()) continue;
        warnOnce("the game could not be stored in the history " + file_.filename().string() + " (" +
                 lastError_ + "); the game goes on");
        return false;
    }
    return false;
}

bool SqliteHistory::record(const GameRecord& game) {
    return storeWithRecovery({&game, 1});
}

bool SqliteHistory::recordAll(const std::vector<GameRecord>& games) {
    return storeWithRecovery(games);
}

// The figures of recent play (KeyFigure's recent ones), from the keys of the last games, and
// the keys before them from the totals read already.
bool SqliteHistory::readRecentKeys(Connection& c, Statistics& s) {
    std::array<WeighedTimes, 26> letters;
    WeighedTimes all;
    std::array<std::int64_t, 26> keystrokes{}, misses{};
    sqlite3_stmt* keys = c.recentKeys->fresh();
    sqlite3_bind_int(keys, 1, recentGamesWeighed);
    int rc;
    std::optional<std::int64_t> game;
    double weight = 1 / recentDecay;
    while ((rc = sqlite3_step(keys)) == SQLITE_ROW) {
        const std::int64_t id = sqlite3_column_int64(keys, 0);
        if (id != game) {
            game = id;
            weight *= recentDecay;
        }
        const int letter = letterIn(keys, 1);
        if (letter < 0) continue;
        const auto l = static_cast<std::size_t>(letter);
        KeyFigure& k = s.keys[l];
        const bool hit = sqlite3_column_int(keys, 2) == 1;
        k.recentKeystrokes += weight;
        ++keystrokes[l];
        if (hit) {
            const int ms = intIn(keys, 3);
            letters[l].push_back({ms, weight});
            all.push_back({ms, weight});
        } else {
            k.recentMisses += weight;
            ++misses[l];
        }
    }
    if (!c.done(rc)) return false;
    s.recentMedianHitMs = weighedMedianOf(all);
    const int pause = pauseLimitMs(s.recentMedianHitMs);
    for (std::size_t l = 0; l < 26; ++l) {
        KeyFigure& k = s.keys[l];
        WeighedTimes& times = letters[l];
        std::erase_if(times, [pause](const auto& t) { return t.first > pause; });
        k.recentMedianHitMs = weighedMedianOf(times);
        k.earlierKeystrokes = std::max<std::int64_t>(k.keystrokes - keystrokes[l], 0);
        k.earlierMisses = std::clamp<std::int64_t>(k.misses - misses[l], 0, k.earlierKeystrokes);
    }
    return true;
}

SqliteHistory::Outcome SqliteHistory::read(Statistics& into) {
    Connection& c = *db_;
    auto outcome = [&c] { return damaging(c.code) ? Outcome::Damaged : Outcome::Failed; };
    // One read transaction: a game another copy commits meanwhile is in all figures or none.
    if (!c.exec("BEGIN")) {
        lastError_ = c.error;
        return outcome();
    }
    Statistics s;
    bool ok = true;
    int rc;

    sqlite3_stmt* counts = c.counts->fresh();
    while ((rc = sqlite3_step(counts)) == SQLITE_ROW) {
        const int n = std::min(intIn(counts, 1), std::numeric_limits<int>::max() - s.games);
        s.games += n;
        if (columnText(counts, 0) == kindName(GameKind::Practice)) s.practiceGames += n;
    }
    ok = c.done(rc);

    if (ok) {
        sqlite3_stmt* recent = c.recent->fresh();
        sqlite3_bind_int(recent, 1, recentGameCount);
        while ((rc = sqlite3_step(recent)) == SQLITE_ROW) {
            PlayedGame p;
            p.playedAt = sqlite3_column_int64(recent, 0);
            if (columnText(recent, 1) == kindName(GameKind::Practice)) p.kind = GameKind::Practice;
            p.tenths = intIn(recent, 2);
            p.misses = intIn(recent, 3);
            p.maxCombo = intIn(recent, 4);
            p.keystrokes = intIn(recent, 5);
            p.hits = std::min(intIn(recent, 6), p.keystrokes);
            if (sqlite3_column_type(recent, 7) != SQLITE_NULL) p.bestSoFar = intIn(recent, 7);
            s.recent.push_back(p);
        }
        ok = c.done(rc);
        std::reverse(s.recent.begin(), s.recent.end());
        const int first = s.games - static_cast<int>(s.recent.size()) + 1;
        for (std::size_t i = 0; i < s.recent.size(); ++i)
            s.recent[i].number = first + static_cast<int>(i);
        if (!s.recent.empty()) s.bestTenths = s.recent.back().bestSoFar;
    }

    if (ok) {
        sqlite3_stmt* median = c.lastTenMedian->fresh();
        rc = sqlite3_step(median);
        if (rc == SQLITE_ROW && sqlite3_column_type(median, 0) != SQLITE_NULL)
            s.medianLastTenTenths = sqlite3_column_double(median, 0);
        ok = rc == SQLITE_ROW || c.fail(rc);
    }

    std::int64_t hits = 0;
    if (ok) {
        sqlite3_stmt* letters = c.letterCounts->fresh();
        while ((rc = sqlite3_step(letters)) == SQLITE_ROW) {
            const int letter = letterIn(letters, 0);
            if (letter < 0) continue;
            KeyFigure& k = s.keys[static_cast<std::size_t>(letter)];
            k.keystrokes = countIn(letters, 1);
            k.misses = std::min(countIn(letters, 2), k.keystrokes);
            k.missRate = k.keystrokes
                             ? static_cast<double>(k.misses) / static_cast<double>(k.keystrokes)
                             : 0;
            s.keystrokes += k.keystrokes;
            hits += k.keystrokes - k.misses;
        }
        ok = c.done(rc);
    }
    s.accuracy = s.keystrokes ? static_cast<double>(hits) / static_cast<double>(s.keystrokes) : 0;

    if (ok) {
        // Rows in key order: each letter's times from the quickest up.
        std::array<HitTimes, 26> letters;
        sqlite3_stmt* times = c.hitTimes->fresh();
        while ((rc = sqlite3_step(times)) == SQLITE_ROW) {
            const int letter = letterIn(times, 0);
            if (letter < 0) continue;
            letters[static_cast<std::size_t>(letter)].push_back(
                {intIn(times, 1), countIn(times, 2)});
        }
        ok = c.done(rc);
        HitTimes all;
        for (HitTimes& t : letters) {
            // A hand-written file's own order aside.
            if (!std::is_sorted(t.begin(), t.end())) std::sort(t.begin(), t.end());
            addSorted(all, t);
        }
        s.medianHitMs = medianOf(all);
        const int pause = pauseLimitMs(s.medianHitMs);
        for (std::size_t letter = 0; letter < 26; ++letter) {
            HitTimes& times = letters[letter];
            const auto paused = std::find_if(times.begin(), times.end(),
                                             [pause](const auto& t) { return t.first > pause; });
            for (auto t = paused; t != times.end(); ++t)
                s.keys[letter].pauses += t->second;
            times.erase(paused, times.end());
            s.keys[letter].medianHitMs = medianOf(times);
        }
    }

    if (ok) ok = readRecentKeys(c, s);

    if (ok) {
        sqlite3_stmt* slips = c.slips->fresh();
        while ((rc = sqlite3_step(slips)) == SQLITE_ROW) {
            const std::string wanted = columnText(slips, 0);
            s.slips.push_back(
                {wanted.empty() ? '?' : wanted[0], columnText(slips, 1), intIn(slips, 2)});
        }
        ok = c.done(rc);
    }
    if (ok && !s.slips.empty()) {
        const int last = s.slips.back().count;
        sqlite3_stmt* ties = c.slipTies->fresh();
        sqlite3_bind_int(ties, 1, last);
        rc = sqlite3_step(ties);
        const auto shown = std::count_if(s.slips.begin(), s.slips.end(),
                                         [last](const Slip& p) { return p.count == last; });
        if (rc == SQLITE_ROW)
            s.slipsTiedWithLast = std::max(0, intIn(ties, 0) - static_cast<int>(shown));
        ok = rc == SQLITE_ROW || c.fail(rc);
    }

    for (Statement* st : {c.counts, c.recent, c.lastTenMedian, c.letterCounts, c.hitTimes, c.slips,
                          c.slipTies, c.recentKeys})
        sqlite3_reset(st->get());
    const Outcome o = ok ? Outcome::Done : outcome();
    if (!ok) lastError_ = c.error;
    sqlite3_exec(c.db, ok ? "COMMIT" : "ROLLBACK", nullptr, nullptr, nullptr);
    s.movedAsideTo = movedAsideTo_;
    if (ok) into = std::move(s);
    return o;
}

Statistics SqliteHistory::nothingStored() const {
    Statistics s;
    s.movedAsideTo = movedAsideTo_;
    return s;
}

std::optional<Statistics> SqliteHistory::statistics() {
    if (db_ && !stillOnDisk()) letGoOfRemovedFile();
    std::optional<Statistics> s = look();
    if (s) unreadable_.clear();
    return s;
}

std::optional<Statistics> SqliteHistory::look() {
    // Nothing stored yet: no file is made for a look.
    if (FileSpot spot; !db_ && lookAt(file_, spot) == DiskFile::Found::Missing)
        return nothingStored();
    for (int attempt = 0; attempt < 2; ++attempt) {
        Outcome o = db_ ? Outcome::Done : open();
        Statistics s;
        if (o == Outcome::Done) o = read(s);
        if (o == Outcome::Done) return s;
        close();
        // A folder that takes no writes (read-only) still shows what it holds. What that look
        // finds never moves the file aside: it reads the file as if no one wrote it, which
        // another copy of the game may be doing, and the failure told is the first one.
        if (o == Outcome::Failed) {
            const std::string error = lastError_;
            if (open(true) == Outcome::Done) {
                const Outcome looked = read(s);
                close();
                if (looked == Outcome::Done) return s;
            }
            lastError_ = error;
        }
        if (o == Outcome::Damaged && attempt == 0 && moveAside()) return nothingStored();
        warnOnce("the history " + file_.filename().string() + " cannot be read (" + lastError_ +
                 ")");
        unreadable_ = o == Outcome::Newer ? "ゲームの新しい版が書いた記録で、この版では読めません"
                                          : file_.filename().string() + ": " + lastError_;
        return std::nullopt;
    }
    return std::nullopt;
}

} // namespace services
