#include "platform/sqlite_history.h"

#include <sqlite3.h>

#include <array>
#include <cctype>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <system_error>

namespace platform {

namespace fs = std::filesystem;

namespace {

// Each step brings a database from the version before `to` up to `to`. A later version adds a
// step here and never changes an earlier one: a file of any age climbs the whole stair.
struct Migration {
    int to;
    const char* sql;
};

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
};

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

constexpr const char* gameInsert =
    "INSERT INTO games (played_at, tenths, misses, max_combo, best_so_far) VALUES (?1, ?2, ?3, ?4, "
    "min(?2, coalesce((SELECT best_so_far FROM games ORDER BY id DESC LIMIT 1), ?2)))";
constexpr const char* keyInsert =
    "INSERT INTO keystrokes (game, seq, wanted, typed, hit, ms) VALUES (?1, ?2, ?3, ?4, ?5, ?6)";
constexpr const char* timesQuery = "SELECT tenths, best_so_far FROM games ORDER BY id";
constexpr const char* lastTenMedianQuery =
    "WITH last AS (SELECT tenths FROM games ORDER BY id DESC LIMIT 10), "
    "ranked AS (SELECT tenths, row_number() OVER (ORDER BY tenths) AS r, count(*) OVER () AS n "
    "FROM last) "
    "SELECT avg(tenths) FROM ranked WHERE r IN ((n + 1) / 2, (n + 2) / 2)";
constexpr const char* letterCountsQuery = "SELECT wanted, keystrokes, misses FROM letter_totals";
// ?2 is the number of hits on the letter: the middle one, or the two middle ones.
constexpr const char* letterMedianQuery =
    "SELECT CAST(round(avg(ms)) AS INTEGER) FROM (SELECT ms FROM keystrokes "
    "WHERE wanted = ?1 AND hit = 1 ORDER BY ms LIMIT 2 - ?2 % 2 OFFSET (?2 - 1) / 2)";
constexpr const char* slipsQuery =
    "SELECT wanted, typed, count(*) AS n FROM keystrokes WHERE hit = 0 "
    "GROUP BY wanted, typed ORDER BY n DESC, wanted, typed LIMIT 5";

// How long a write waits for another copy of the game to finish its own.
constexpr int busyTimeoutMs = 3000;

// The URI that opens a file read-only as it stands, with no journal or index beside it.
std::string immutableUri(const fs::path& file) {
    std::string uri = "file:";
    for (const unsigned char ch : file.string()) {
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

bool damaging(int code) {
    const int primary = code & 0xFF;
    return primary == SQLITE_CORRUPT || primary == SQLITE_NOTADB;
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

std::string columnText(sqlite3_stmt* s, int column) {
    const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(s, column));
    return text ? std::string(text, static_cast<std::size_t>(sqlite3_column_bytes(s, column)))
                : std::string();
}

} // namespace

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
    Statement* times = nullptr;
    Statement* lastTenMedian = nullptr;
    Statement* letterCounts = nullptr;
    Statement* letterMedian = nullptr;
    Statement* slips = nullptr;

    // The code of the last failure; its message is in `error`.
    int code = SQLITE_OK;
    std::string error;

    bool fail(int rc) {
        code = rc;
        error = sqlite3_errmsg(db);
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
    bool walJournal() {
        for (int waited = 0;; waited += 10) {
            const int rc = sqlite3_exec(db, "PRAGMA journal_mode = WAL", nullptr, nullptr, nullptr);
            if (rc == SQLITE_OK) return true;
            if ((rc & 0xFF) != SQLITE_BUSY || waited >= busyTimeoutMs) return fail(rc);
            sqlite3_sleep(10);
        }
    }
};

SqliteHistory::SqliteHistory(fs::path file, Diagnostics& diagnostics)
    : file_(std::move(file)), diagnostics_(diagnostics) {}

SqliteHistory::~SqliteHistory() = default;

void SqliteHistory::close() {
    db_.reset();
}

void SqliteHistory::warnOnce(const std::string& line) {
    if (warned_) return;
    warned_ = true;
    diagnostics_.warn(line);
}

SqliteHistory::Outcome SqliteHistory::open(bool lookOnly) {
    auto c = std::make_unique<Connection>();
    // A look only reads the file as it stands, for a folder that takes no journal beside it.
    const std::string name = lookOnly ? immutableUri(file_) : file_.string();
    const int flags = lookOnly ? SQLITE_OPEN_READONLY | SQLITE_OPEN_URI
                               : SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE;
    const int rc = sqlite3_open_v2(name.c_str(), &c->db, flags, nullptr);
    if (rc != SQLITE_OK) {
        c->fail(rc);
        lastError_ = c->error;
        return Outcome::Failed;
    }
    sqlite3_extended_result_codes(c->db, 1);
    // Another copy of the game may be writing its game: wait for it rather than fail.
    sqlite3_busy_timeout(c->db, busyTimeoutMs);

    const Outcome o = prepareSchema(*c, lookOnly);
    if (o != Outcome::Done) {
        lastError_ = c->error;
        return o;
    }
    db_ = std::move(c);
    return Outcome::Done;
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
    if (!lookOnly && (!c.walJournal() || !c.exec("PRAGMA synchronous = FULL"))) return outcome();
    if (!lookOnly && *version < schemaVersion) {
        // Two copies may both find a new file: the second sees the first one's work here.
        if (!c.exec("BEGIN IMMEDIATE")) return outcome();
        const auto now = c.integer("PRAGMA user_version");
        Outcome seen = now ? c.checkSchema(*now) : outcome();
        bool ok = seen == Outcome::Done;
        for (const Migration& m : migrations)
            if (ok && m.to > *now) ok = c.exec(m.sql);
        if (ok)
            ok = c.exec(("PRAGMA user_version = " + std::to_string(schemaVersion)).c_str()) &&
                 c.exec("COMMIT");
        if (!ok) {
            const int code = c.code;
            const std::string error = c.error;
            sqlite3_exec(c.db, "ROLLBACK", nullptr, nullptr, nullptr);
            c.code = code;
            c.error = error;
            return seen != Outcome::Done ? seen : outcome();
        }
    }
    const bool prepared =
        c.prepare(c.insertGame, gameInsert) && c.prepare(c.insertKey, keyInsert) &&
        c.prepare(c.times, timesQuery) && c.prepare(c.lastTenMedian, lastTenMedianQuery) &&
        c.prepare(c.letterCounts, letterCountsQuery) &&
        c.prepare(c.letterMedian, letterMedianQuery) && c.prepare(c.slips, slipsQuery);
    return prepared ? Outcome::Done : outcome();
}

bool SqliteHistory::moveAside() {
    close();
    std::error_code ec;
    for (int n = 1; n < 1000; ++n) {
        fs::path aside = file_;
        aside += ".damaged-" + std::to_string(n);
        if (fs::exists(aside, ec) || fs::exists(fs::path(aside) += "-wal", ec)) continue;
        fs::rename(file_, aside, ec);
        if (ec) return false;
        // Its journal and index belong to it: they go along, under its new name.
        for (const char* part : {"-wal", "-shm"}) {
            fs::path from = file_;
            from += part;
            fs::path to = aside;
            to += part;
            if (fs::exists(from, ec)) fs::rename(from, to, ec);
        }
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
    if (!c.exec("BEGIN IMMEDIATE")) return outcome();
    const auto playedAt = static_cast<sqlite3_int64>(std::time(nullptr));
    bool ok = true;
    for (const GameRecord& game : games) {
        sqlite3_stmt* g = c.insertGame->fresh();
        sqlite3_bind_int64(g, 1, playedAt);
        sqlite3_bind_int(g, 2, game.tenths);
        sqlite3_bind_int(g, 3, game.misses);
        sqlite3_bind_int(g, 4, game.maxCombo);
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
    if (ok && c.exec("COMMIT")) return Outcome::Done;
    const Outcome o = outcome();
    lastError_ = c.error;
    sqlite3_exec(c.db, "ROLLBACK", nullptr, nullptr, nullptr);
    return o;
}

bool SqliteHistory::storeWithRecovery(std::span<const GameRecord> games) {
    for (int attempt = 0; attempt < 2; ++attempt) {
        Outcome o = db_ ? Outcome::Done : open();
        if (o == Outcome::Done) o = store(games);
        if (o == Outcome::Done) {
            warned_ = false;
            return true;
        }
        close();
        if (o == Outcome::Damaged && attempt == 0 && moveAside()) continue;
        warnOnce("the game could not be kept in the history " + file_.filename().string() + " (" +
                 lastError_ + "); the game goes on without it");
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

SqliteHistory::Outcome SqliteHistory::read(Statistics& into) {
    Connection& c = *db_;
    auto outcome = [&c] { return damaging(c.code) ? Outcome::Damaged : Outcome::Failed; };
    // One read transaction: a game another copy commits meanwhile is in all figures or none.
    if (!c.exec("BEGIN")) return outcome();
    Statistics s;
    bool ok = true;
    int rc;

    sqlite3_stmt* times = c.times->fresh();
    while ((rc = sqlite3_step(times)) == SQLITE_ROW) {
        s.tenths.push_back(sqlite3_column_int(times, 0));
        s.bestSoFar.push_back(sqlite3_column_int(times, 1));
    }
    ok = c.done(rc);
    s.games = static_cast<int>(s.tenths.size());
    if (!s.bestSoFar.empty()) s.bestTenths = s.bestSoFar.back();

    if (ok) {
        sqlite3_stmt* median = c.lastTenMedian->fresh();
        rc = sqlite3_step(median);
        if (rc == SQLITE_ROW && sqlite3_column_type(median, 0) != SQLITE_NULL)
            s.medianLastTenTenths = sqlite3_column_double(median, 0);
        ok = rc == SQLITE_ROW || c.fail(rc);
    }

    std::int64_t hits = 0;
    if (ok) {
        sqlite3_stmt* counts = c.letterCounts->fresh();
        while ((rc = sqlite3_step(counts)) == SQLITE_ROW) {
            const std::string wanted = columnText(counts, 0);
            if (wanted.size() != 1 || wanted[0] < 'a' || wanted[0] > 'z') continue;
            KeyFigure& k = s.keys[static_cast<std::size_t>(wanted[0] - 'a')];
            k.keystrokes = sqlite3_column_int(counts, 1);
            k.misses = sqlite3_column_int(counts, 2);
            k.missRate = k.keystrokes ? static_cast<double>(k.misses) / k.keystrokes : 0;
            s.keystrokes += k.keystrokes;
            hits += k.keystrokes - k.misses;
        }
        ok = c.done(rc);
    }
    s.accuracy = s.keystrokes ? static_cast<double>(hits) / static_cast<double>(s.keystrokes) : 0;

    for (int letter = 0; ok && letter < 26; ++letter) {
        KeyFigure& k = s.keys[static_cast<std::size_t>(letter)];
        const int letterHits = k.keystrokes - k.misses;
        if (letterHits == 0) continue;
        const char wanted = static_cast<char>('a' + letter);
        sqlite3_stmt* median = c.letterMedian->fresh();
        sqlite3_bind_text(median, 1, &wanted, 1, SQLITE_TRANSIENT);
        sqlite3_bind_int(median, 2, letterHits);
        rc = sqlite3_step(median);
        if (rc == SQLITE_ROW && sqlite3_column_type(median, 0) != SQLITE_NULL)
            k.medianHitMs = sqlite3_column_int(median, 0);
        ok = rc == SQLITE_ROW || c.fail(rc);
    }

    if (ok) {
        sqlite3_stmt* slips = c.slips->fresh();
        while ((rc = sqlite3_step(slips)) == SQLITE_ROW) {
            const std::string wanted = columnText(slips, 0);
            s.slips.push_back({wanted.empty() ? '?' : wanted[0], columnText(slips, 1),
                               sqlite3_column_int(slips, 2)});
        }
        ok = c.done(rc);
    }

    for (Statement* st : {c.times, c.lastTenMedian, c.letterCounts, c.letterMedian, c.slips})
        sqlite3_reset(st->get());
    const Outcome o = ok ? Outcome::Done : outcome();
    if (!ok) lastError_ = c.error;
    sqlite3_exec(c.db, ok ? "COMMIT" : "ROLLBACK", nullptr, nullptr, nullptr);
    if (ok) into = std::move(s);
    return o;
}

std::optional<Statistics> SqliteHistory::statistics() {
    std::error_code ec;
    // Nothing stored yet: no file is made for a look.
    if (!db_ && !fs::exists(file_, ec)) return Statistics{};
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
        if (o == Outcome::Damaged && attempt == 0 && moveAside()) return Statistics{};
        warnOnce("the history " + file_.filename().string() + " cannot be read (" + lastError_ +
                 ")");
        return std::nullopt;
    }
    return std::nullopt;
}

} // namespace platform
