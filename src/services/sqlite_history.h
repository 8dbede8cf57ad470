#pragma once

#include "services/disk_file.h"
#include "services/services.h"

#include <filesystem>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <vector>

struct sqlite3;

namespace services {

// The history in an SQLite database in the game's folder. The file is opened at the first
// record or the first look at the statistics, never before: a game that is only played to
// the attract screen costs nothing. Each game is one transaction, so a crash leaves every
// committed game and nothing of a torn one.
//
// A file of that name that is not a database of ours (damaged, or some other program's) is
// renamed to "<name>.damaged-N" beside it, never deleted, and a new database begun. A folder
// or disk that takes no writes costs the games played meanwhile and one warning, not one per
// game; the warning comes again only after the store has worked in between.
class SqliteHistory final : public History {
public:
    // `busyWaitMs`: how long a store or a read waits for another copy of the game that holds
    // the database, before it fails.
    SqliteHistory(std::filesystem::path file, Diagnostics& diagnostics, int busyWaitMs = 3000);
    ~SqliteHistory() override;
    SqliteHistory(const SqliteHistory&) = delete;
    SqliteHistory& operator=(const SqliteHistory&) = delete;

    bool record(const GameRecord& game) override;
    std::optional<Statistics> statistics() override;
    std::string whyUnreadable() const override { return unreadable_; }

    // Stores many games in one transaction, for filling a database quickly (benchmarks and
    // fixtures); all or nothing.
    bool recordAll(const std::vector<GameRecord>& games);

    // The file the database lives in.
    const std::filesystem::path& file() const { return file_; }
    // The schema this program writes; a file of a later one is read and written by nothing.
    static constexpr int schemaVersion = 2;

private:
    struct Connection;
    // Damaged: the file is no database of ours. Newer: a later version's, left alone.
    enum class Outcome { Done, Failed, Damaged, Newer };

    Outcome open(bool lookOnly = false);
    Outcome lookBeforeOpening(bool lookOnly, FileSpot& spot);
    Outcome failWith(std::string reason);
    // The file under the name is still the one the connection opened: not removed, not
    // replaced by another.
    bool stillOnDisk();
    // The journal and index of the open file, as they are after a store.
    void noteCompanions();
    // Closes a file removed or replaced under its name, and takes away what is left of its
    // journal and index under that name.
    void letGoOfRemovedFile();
    Outcome prepareSchema(Connection& c, bool lookOnly);
    void close();
    bool moveAside();
    Outcome store(std::span<const GameRecord> games);
    Outcome read(Statistics& into);
    // The figures of recent play, read in read()'s transaction after the totals.
    static bool readRecentKeys(Connection& c, Statistics& s);
    bool storeWithRecovery(std::span<const GameRecord> games);
    void warnOnce(const std::string& line);
    // No games, and the damaged file's new name if one was moved aside.
    Statistics nothingStored() const;
    // The statistics, or nullopt with the reason in `unreadable_`.
    std::optional<Statistics> look();

    std::filesystem::path file_;
    Diagnostics& diagnostics_;
    int busyWaitMs_;
    std::unique_ptr<Connection> db_;
    FileSpot spot_;              // the file db_ has open
    FileSpot companionSpots_[3]; // its -wal, -shm, -journal
    std::string lastError_;
    // The name the damaged file was given, once one was moved aside.
    std::optional<std::string> movedAsideTo_;
    // Why the last look gave nothing, for the player.
    std::string unreadable_;
    bool warned_ = false;
};

// The statements that bring a history from the version before `version` up to it, as the game
// runs them; empty for a version it does not know. For tools that make files of an older
// version, as a player's file of that version would be.
const char* historySchemaStep(int version);

// The database's file name, beside the ranking file.
inline const std::string historyFileName = "pimlet.sqlite";

} // namespace services
