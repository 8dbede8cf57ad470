// A disk that fills up or turns read-only while the game runs: the result cannot be stored,
// the old ranking file stays whole, the player is told, and the game stores again once the
// disk takes writes again.

#include "ranking/name_entry.h"
#include "ranking/save_failed.h"
#include "ranking_content.h"
#include "session.h"

#include "ranking/rank_file.h"
#include "services/text_files.h"

#include <gtest/gtest.h>

#include <csignal>
#include <fstream>

#include <sys/mount.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

namespace fs = std::filesystem;
using reliability::fileBytes;
using reliability::rankingOfGeneration;
using reliability::readBytes;
using reliability::Session;

namespace {

// A ranking whose records are all slower than a game played at 10 ms a key, and long enough
// (over 4 KiB) that a file of it does not fit in one page of a full disk.
std::vector<std::string> longRanking() {
    std::vector<std::string> lines = rankingOfGeneration(1);
    for (std::string& line : lines)
        line += " " + std::string(30, 'n');
    return lines;
}
const std::vector<std::string> oldRanking = longRanking();

class StoringFails : public ::testing::Test {
protected:
    StoringFails() : scratch("disk"), folder(scratch.path()), files(folder) {}

    fs::path rankFile() const { return folder / ranking::rankFileName; }
    bool temporaryLeft() const { return reliability::temporariesIn(folder) != 0; }
    void writeOldRanking() { std::ofstream(rankFile(), std::ios::binary) << fileBytes(oldRanking); }
    // A game among the best ten, named and committed; true when it was stored.
    static bool playNamedGame(Session& session) {
        session.playGame(10);
        EXPECT_TRUE(session.visible(ranking::nameEntry::window));
        session.finishGame("abc");
        const bool told = session.visible(ranking::saveFailed::window);
        if (told)
            session.ui().click(ranking::saveFailed::window,
                               model::Surface::of(ranking::saveFailed::ok));
        return !told;
    }

    reliability::ScratchFolder scratch;
    fs::path folder;
    services::DiskTextFiles files;
};

// The game's folder on a tmpfs of its own, 64 KiB: needs the right to mount (root).
class SmallDisk : public StoringFails {
protected:
    void SetUp() override {
        if (::geteuid() != 0 || ::mount("tmpfs", folder.c_str(), "tmpfs", 0, "size=64k") != 0)
            GTEST_SKIP() << "no right to mount a tmpfs here";
        mounted = true;
        writeOldRanking();
    }
    void TearDown() override {
        if (mounted) ::umount2(folder.c_str(), MNT_DETACH);
    }
    // Fills the disk, then frees one page: the next ranking file fits only half.
    void fillLeavingOnePage() {
        {
            std::ofstream out(filler(), std::ios::binary);
            const std::string page(4096, 'f');
            while (out.write(page.data(), static_cast<std::streamsize>(page.size())).flush()) {
            }
        }
        fs::resize_file(filler(), fs::file_size(filler()) / 4096 * 4096 - 4096);
    }
    fs::path filler() const { return folder / "filler"; }
    void remount(unsigned long flags) {
        ASSERT_EQ(::mount("tmpfs", folder.c_str(), "tmpfs", MS_REMOUNT | flags, "size=64k"), 0);
    }
    bool mounted = false;
};

TEST_F(SmallDisk, AFullDiskKeepsTheOldFileTellsThePlayerAndStoresOnceThereIsRoomAgain) {
    Session session(&files);
    fillLeavingOnePage();
    EXPECT_FALSE(playNamedGame(session));
    EXPECT_EQ(readBytes(rankFile()), fileBytes(oldRanking));
    EXPECT_FALSE(temporaryLeft());

    fs::remove(filler());
    EXPECT_TRUE(playNamedGame(session));
    const auto lines = reliability::crLfLines(readBytes(rankFile()).value_or(""));
    ASSERT_TRUE(lines.has_value());
    EXPECT_EQ(lines->size(), 101u);
    EXPECT_EQ(lines->at(1), oldRanking[0]);
}

TEST_F(SmallDisk, AFolderTurnedReadOnlyBetweenTwoGamesKeepsTheFileOfTheFirst) {
    Session session(&files);
    ASSERT_TRUE(playNamedGame(session));
    const auto afterFirst = readBytes(rankFile());
    remount(MS_RDONLY);
    EXPECT_FALSE(playNamedGame(session));
    EXPECT_EQ(readBytes(rankFile()), afterFirst);
    EXPECT_FALSE(temporaryLeft());
    remount(0);
    EXPECT_TRUE(playNamedGame(session));
}

// Without mount rights: a file size limit makes the write stop half-way, as a full disk does,
// in a child process so that the limit stays there.
TEST_F(StoringFails, AWriteCutShortByAFileSizeLimitKeepsTheOldFileAndTellsThePlayer) {
    writeOldRanking();
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        std::signal(SIGXFSZ, SIG_IGN);
        const rlimit limit{2048, 2048};
        ::setrlimit(RLIMIT_FSIZE, &limit);
        Session session(&files);
        ::_exit(playNamedGame(session) ? 1 : 0);
    }
    int status = 0;
    ::waitpid(child, &status, 0);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0) << "the player was not told";
    EXPECT_EQ(readBytes(rankFile()), fileBytes(oldRanking));
    EXPECT_FALSE(temporaryLeft());

    Session session(&files);
    EXPECT_TRUE(playNamedGame(session));
}

} // namespace
