// The history on a disk that fills up or turns read-only while the game runs: the games go on,
// the player is told once, every game stored before stays whole, and storing starts again once
// the disk takes writes.

#include "core/completion.h"
#include "ranking_content.h"
#include "session.h"

#include "services/sqlite_history.h"

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <fstream>

#include <sys/mount.h>
#include <unistd.h>

namespace fs = std::filesystem;
using reliability::Session;

namespace {

std::string integrityOf(const fs::path& file) {
    sqlite3* db = nullptr;
    std::string result = "(cannot open)";
    if (sqlite3_open_v2(file.c_str(), &db, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK) {
        sqlite3_stmt* s = nullptr;
        if (sqlite3_prepare_v2(db, "PRAGMA integrity_check", -1, &s, nullptr) == SQLITE_OK &&
            sqlite3_step(s) == SQLITE_ROW)
            result = reinterpret_cast<const char*>(sqlite3_column_text(s, 0));
        sqlite3_finalize(s);
    }
    sqlite3_close(db);
    return result;
}

// The game's folder on a tmpfs of its own, 512 KiB, when there is the right to mount (root);
// without it, a folder a user may not write in stands for a read-only one, and there is no full
// disk.
class HistoryDisk : public ::testing::Test {
protected:
    HistoryDisk()
        : scratch("history-disk"), folder(scratch.path()),
          history(folder / services::historyFileName, told) {}

    void SetUp() override {
        mounted = ::geteuid() == 0 && ::mount("tmpfs", folder.c_str(), "tmpfs", 0, size) == 0;
        if (::geteuid() == 0 && !mounted) GTEST_SKIP() << "no right to mount a tmpfs here";
    }
    void TearDown() override {
        if (mounted)
            ::umount2(folder.c_str(), MNT_DETACH);
        else
            fs::permissions(folder, fs::perms::owner_all);
    }
    void readOnly(bool on) {
        if (mounted) {
            ASSERT_EQ(
                ::mount("tmpfs", folder.c_str(), "tmpfs", MS_REMOUNT | (on ? MS_RDONLY : 0), size),
                0);
        } else {
            using fs::perms;
            fs::permissions(folder, on ? perms::owner_read | perms::owner_exec : perms::owner_all);
        }
    }
    void fill() {
        std::ofstream out(folder / "filler", std::ios::binary);
        const std::string page(4096, 'f');
        while (out.write(page.data(), static_cast<std::streamsize>(page.size())).flush()) {
        }
    }
    // A whole game played on the model and its results closed; the history's count after it.
    int playGame(Session& session, services::History* store = nullptr) {
        session.playGame(30, 2);
        session.advance(1000);
        session.ui().closeRequest(core::resultsWindow::window);
        session.advance(3000);
        const auto s = (store ? *store : history).statistics();
        return s ? s->games : -1;
    }

    static constexpr const char* size = "size=512k";
    reliability::ScratchFolder scratch;
    fs::path folder;
    testkit::RecordingDiagnostics told;
    services::SqliteHistory history;
    bool mounted = false;
};

TEST_F(HistoryDisk, AFullDiskCostsTheGamesPlayedMeanwhileAndOneMessage) {
    if (!mounted) GTEST_SKIP() << "no right to mount a small disk here";
    Session session(nullptr, 1, &history);
    ASSERT_EQ(playGame(session), 1);
    fill();
    for (int i = 0; i < 4; ++i)
        playGame(session);
    EXPECT_EQ(told.lines.size(), 1u);
    EXPECT_TRUE(session.state().cursor == 0) << "the games went on";

    fs::remove(folder / "filler");
    playGame(session);
    EXPECT_EQ(history.statistics()->games, 2);
    EXPECT_EQ(integrityOf(folder / services::historyFileName), "ok");
}

TEST_F(HistoryDisk, AFolderReadOnlySinceTheLastGameShowsItsGamesAndStoresAgainAfter) {
    {
        // A copy of the game that stored two games and ended: the folder can then be turned
        // read-only (a folder with a file open for writing cannot).
        services::SqliteHistory earlier(folder / services::historyFileName, told);
        Session session(nullptr, 1, &earlier);
        playGame(session, &earlier);
        playGame(session, &earlier);
    }
    readOnly(true);
    Session session(nullptr, 1, &history);
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(playGame(session), 2) << "the stored games are still shown";
    EXPECT_EQ(told.lines.size(), 1u);
    readOnly(false);
    EXPECT_EQ(playGame(session), 3);
    EXPECT_EQ(told.lines.size(), 1u);
    EXPECT_EQ(integrityOf(folder / services::historyFileName), "ok");
}

TEST_F(HistoryDisk, AReadOnlyFolderFromTheStartMakesNoFileAndTellsOnce) {
    readOnly(true);
    Session session(nullptr, 1, &history);
    for (int i = 0; i < 3; ++i)
        playGame(session);
    EXPECT_EQ(told.lines.size(), 1u);
    EXPECT_FALSE(fs::exists(folder / services::historyFileName));
    ASSERT_TRUE(history.statistics());
    EXPECT_EQ(history.statistics()->games, 0);
}

} // namespace
