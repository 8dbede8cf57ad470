// The text files on disk where only POSIX systems can try them: a file size limit, another
// process's lock, FIFOs, devices, modes, owners and symbolic links.
#include "disk_files_fixture.h"
#include "services/disk_file.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <filesystem>
#include <fstream>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/wait.h>
#include <unistd.h>

namespace fs = std::filesystem;
using Lines = std::vector<std::string>;

namespace {

// Follows links, so through a link it tells the target's mode. The mask keeps the permission bits
// with setuid, setgid and sticky and drops the file type. A failed stat gives ~0u, which no masked
// value can equal, so a missing file fails the comparison instead of passing as mode 0.
unsigned modeOf(const fs::path& path) {
    struct stat st;
    return ::stat(path.c_str(), &st) == 0 ? st.st_mode & 07777 : ~0u;
}

// Replaces with a write that a file size limit cuts short, as a full disk does.
bool replaceCutShort(services::DiskTextFiles& files, const Lines& lines) {
    rlimit old;
    ::getrlimit(RLIMIT_FSIZE, &old);
    // By default SIGXFSZ ends the process. Ignored, it lets the write that passes the limit fail
    // with an error, so the signal must be ignored before the limit drops and restored only after
    // the limit is back.
    const auto previous = std::signal(SIGXFSZ, SIG_IGN);
    // Only the soft limit drops, to 4 bytes: a process without privileges may raise that again,
    // but not a lowered hard limit.
    const rlimit limit{4, old.rlim_max};
    ::setrlimit(RLIMIT_FSIZE, &limit);
    // The limit holds for every file this process writes, so the result is kept and checked by the
    // caller once the old limit is back.
    const bool ok = files.replaceLines("pimlet.log", lines);
    ::setrlimit(RLIMIT_FSIZE, &old);
    std::signal(SIGXFSZ, previous);
    return ok;
}

TEST_F(DiskFiles, AFailedReplacementLeavesTheOldFileWholeAndNoTemporary) {
    ASSERT_TRUE(files.replaceLines("pimlet.log", {"old"}));
    EXPECT_FALSE(replaceCutShort(files, {"a new ranking that does not fit"}));
    EXPECT_EQ(files.readLines("pimlet.log"), (Lines{"old"}));
    EXPECT_EQ(temporaries(folder), 0);
}

TEST_F(DiskFiles, AFailedFirstReplacementLeavesNoFile) {
    EXPECT_FALSE(replaceCutShort(files, {"a new ranking that does not fit"}));
    // symlink_status doesn't follow links, so even a dangling link left under the name would count
    // as a file here.
    EXPECT_FALSE(fs::exists(fs::symlink_status(file())));
    EXPECT_EQ(temporaries(folder), 0);
}

// The other copy holds the lock, writes its ranking and renames it over the file: the waiting
// update must see that file, not the one it opened before it waited.
TEST_F(DiskFiles, AnUpdateWaitsForTheCopyThatHoldsTheLockAndBuildsOnWhatItStored) {
    write(file(), "first\r\n");
    // The child sends a byte once it has the lock, and the parent's read blocks until then.
    // Without this the update could take the lock first and never have to wait.
    int ready[2];
    ASSERT_EQ(::pipe(ready), 0);
    const pid_t other = ::fork();
    ASSERT_GE(other, 0);
    if (other == 0) {
        // Opened after the fork on purpose: a flock lock belongs to the open file description, and
        // one inherited from the parent would be shared with it.
        const int fd = ::open(file().c_str(), O_RDONLY);
        ::flock(fd, LOCK_EX);
        if (::write(ready[1], "x", 1) != 1) ::_exit(1);
        ::usleep(200 * 1000);
        // The rename gives the name to a new file while the lock stays on the old one until the
        // child exits. An update that kept its first descriptor would read only "first" and lose
        // "other".
        write(folder / "other", "first\r\nother\r\n");
        ::rename((folder / "other").c_str(), file().c_str());
        ::_exit(0);
    }
    char x;
    ASSERT_EQ(::read(ready[0], &x, 1), 1);
    EXPECT_TRUE(files.updateLines("pimlet.log", [](Lines lines) {
        lines.push_back("mine");
        return lines;
    }));
    ::waitpid(other, nullptr, 0);
    EXPECT_EQ(bytesOf(file()), "first\r\nother\r\nmine\r\n");
}

// A lock held for good (a copy that hangs while storing): the update gives up after the lock's
// wait, the file as it was, and all along the wait the thread's own work between the tries ran,
// as the game's windows keep painting then.
TEST_F(DiskFiles, ALockHeldForGoodFailsTheUpdateAndTheWaitKeepsTheThreadsWorkGoing) {
    write(file(), "first\r\n");
    int ready[2];
    ASSERT_EQ(::pipe(ready), 0);
    const pid_t other = ::fork();
    ASSERT_GE(other, 0);
    if (other == 0) {
        const int fd = ::open(file().c_str(), O_RDONLY);
        ::flock(fd, LOCK_EX);
        // _exit skips the exit handlers and stdio buffers copied from the parent, so the child
        // doesn't run the test program's own ending.
        if (::write(ready[1], "x", 1) != 1) ::_exit(1);
        ::pause();
        ::_exit(0);
    }
    char x;
    ASSERT_EQ(::read(ready[0], &x, 1), 1);
    int rounds = 0;
    std::chrono::steady_clock::time_point last;
    std::chrono::steady_clock::duration longestGap{};
    // The callback refers to locals of this test, so it must be taken out again before they go out
    // of scope.
    services::setPauseBetweenTries([&] {
        const auto now = std::chrono::steady_clock::now();
        // The first call has no earlier time to measure from, so gaps count from the second call
        // on.
        if (rounds++ > 0) longestGap = std::max(longestGap, now - last);
        last = now;
    });
    const auto start = std::chrono::steady_clock::now();
    const bool stored = files.updateLines("pimlet.log", [](Lines lines) {
        lines.push_back("mine");
        return lines;
    });
    const auto waited = std::chrono::steady_clock::now() - start;
    services::setPauseBetweenTries(nullptr);
    ::kill(other, SIGKILL);
    ::waitpid(other, nullptr, 0);
    EXPECT_FALSE(stored);
    EXPECT_EQ(bytesOf(file()), "first\r\n");
    EXPECT_EQ(temporaries(folder), 0);
    EXPECT_GE(waited, std::chrono::milliseconds(services::lockWaitMillis));
    // Never more than a moment without the thread's work: a frame is 16 ms.
    EXPECT_GT(rounds, 100);
    EXPECT_LT(longestGap, std::chrono::milliseconds(50));
}

TEST_F(DiskFiles, FifosAndLinksThatLeadToNoRankingFileAreNeverReadOrReplaced) {
    // The assertion sits in a lambda that returns void, as ASSERT needs, and a failure leaves only
    // the lambda.
    expectRefused("FIFO", [](const fs::path& p) { ASSERT_EQ(::mkfifo(p.c_str(), 0644), 0); });
    expectRefused("link to the FIFO", [](const fs::path& p) {
        ASSERT_EQ(::mkfifo((p.string() + ".fifo").c_str(), 0644), 0);
        fs::create_symlink(p.filename().string() + ".fifo", p);
    });
    // The chain ends in a regular file with a line in it, so it is the second link, not what lies
    // at the end, that must cause the refusal.
    expectRefused("link to a link", [](const fs::path& p) {
        std::ofstream(p.string() + ".target") << "0100 00:10:00 001 02\r\n";
        fs::create_symlink(p.filename().string() + ".target", p.string() + ".middle");
        fs::create_symlink(p.filename().string() + ".middle", p);
    });
    expectRefused("link that leads nowhere",
                  [](const fs::path& p) { fs::create_symlink("nowhere.log", p); });
}

TEST_F(DiskFiles, ADeviceCannotBeReadAndIsNeverReplaced) {
    if (::mknod(file().c_str(), S_IFCHR | 0666, makedev(1, 3)) != 0)
        GTEST_SKIP() << "no right to make a device node here";
    EXPECT_EQ(files.readLines("pimlet.log"), std::nullopt);
    EXPECT_FALSE(files.replaceLines("pimlet.log", {"x"}));
    // A rename over the device would have left a regular file under its name.
    EXPECT_TRUE(fs::is_character_file(file()));
}

TEST_F(DiskFiles, TheReplacementKeepsThePlayersMode) {
    // 0444 shows that the old file needn't be writable, and 0664 that the mode is set explicitly:
    // under a umask of 022, a mode merely passed to open would end as 0644.
    for (const unsigned mode : {0600u, 0640u, 0444u, 0664u}) {
        write(file(), "old\r\n");
        fs::permissions(file(), static_cast<fs::perms>(mode));
        ASSERT_TRUE(files.replaceLines("pimlet.log", {"new"})) << std::oct << mode;
        EXPECT_EQ(modeOf(file()), mode) << std::oct << mode;
        EXPECT_EQ(bytesOf(file()), "new\r\n");
        // Without this, the 0444 file of one round would stand in the way of the next round's
        // write for a user other than root.
        fs::remove(file());
    }
}

TEST_F(DiskFiles, ANewFileGetsTheModeOfANewFile) {
    // The umask is fixed so that the result doesn't depend on who runs the test: 0666 without 022
    // is 0644. A temporary file's private 0600 would show up here.
    const mode_t mask = ::umask(022);
    ASSERT_TRUE(files.replaceLines("pimlet.log", {"new"}));
    ::umask(mask);
    EXPECT_EQ(modeOf(file()), 0644u);
}

TEST_F(DiskFiles, TheReplacementKeepsOwnerAndGroupWhereThePlayerMaySetThem) {
    if (::geteuid() != 0) GTEST_SKIP() << "only root may give a file to someone else";
    write(file(), "old\r\n");
    // The replacement is a new file that root creates, so these ids survive only if they are
    // copied from the old one.
    ASSERT_EQ(::chown(file().c_str(), 65534, 65534), 0);
    ASSERT_TRUE(files.replaceLines("pimlet.log", {"new"}));
    struct stat st;
    ASSERT_EQ(::stat(file().c_str(), &st), 0);
    EXPECT_EQ(st.st_uid, 65534u);
    EXPECT_EQ(st.st_gid, 65534u);
}

// A ranking kept elsewhere (a synced folder) through a link of the player's own.
TEST_F(DiskFiles, ThroughThePlayersLinkTheTargetIsReplacedInItsFolderAndTheLinkStays) {
    const fs::path synced = folder / "synced";
    fs::create_directory(synced);
    write(synced / "pimlet.log", "old\r\n");
    fs::permissions(synced / "pimlet.log", static_cast<fs::perms>(0600));
    // A relative target counts from the link's own folder, not from the working directory, so the
    // update has to resolve it that way.
    fs::create_symlink("synced/pimlet.log", file());
    EXPECT_EQ(files.readLines("pimlet.log"), (Lines{"old"}));
    ASSERT_TRUE(files.updateLines("pimlet.log", [](Lines lines) {
        lines.push_back("new");
        return lines;
    }));
    EXPECT_TRUE(fs::is_symlink(file()));
    EXPECT_EQ(fs::read_symlink(file()), "synced/pimlet.log");
    EXPECT_EQ(bytesOf(synced / "pimlet.log"), "old\r\nnew\r\n");
    EXPECT_EQ(modeOf(synced / "pimlet.log"), 0600u);
    // Both folders are checked, since a temporary could be left beside the target or beside the
    // link.
    EXPECT_EQ(temporaries(synced), 0);
    EXPECT_EQ(temporaries(folder), 0);
}

TEST_F(DiskFiles, ALinkOrTargetOfSomeoneElseIsNeverFollowed) {
    if (::geteuid() != 0) GTEST_SKIP() << "only root may give a file to someone else";
    struct Case {
        const char* what;
        uid_t linkOwner, targetOwner;
    };
    // The test runs as root, uid 0, so each case makes exactly one of the two foreign: first the
    // link, then the target. Either one alone must be enough for a refusal.
    for (const Case c :
         {Case{"link planted by another", 65534, 0}, Case{"target of another", 0, 65534}}) {
        SCOPED_TRACE(c.what);
        // The link from the case before still stands, and create_symlink throws if the name is
        // taken.
        fs::remove_all(folder);
        fs::create_directories(folder);
        const fs::path target = folder / "other.log";
        write(target, "not a ranking\r\n");
        ASSERT_EQ(::chown(target.c_str(), c.targetOwner, 0), 0);
        fs::create_symlink("other.log", file());
        // lchown changes the link itself, where chown would follow it and change the target's
        // owner.
        ASSERT_EQ(::lchown(file().c_str(), c.linkOwner, 0), 0);
        EXPECT_EQ(files.readLines("pimlet.log"), std::nullopt);
        EXPECT_FALSE(files.replaceLines("pimlet.log", {"new"}));
        EXPECT_EQ(bytesOf(target), "not a ranking\r\n");
        EXPECT_TRUE(fs::is_symlink(file()));
    }
}

} // namespace
