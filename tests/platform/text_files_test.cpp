/*
 * Tests reading, replacing and updating text files on a real disk, with the small helpers for
 * splitting lines and naming temporary files. The fixture gives each test an empty folder and a
 * DiskTextFiles on it, and the tests compare raw bytes, modes and leftover temporaries after each
 * operation. They cover writes cut short, a second process holding the lock, special files,
 * ownership and symbolic links. Some tests need root and skip themselves otherwise.
 */
#include "platform/text_files.h"

#include <gtest/gtest.h>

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

TEST(SplitLines, AcceptsEveryLineEnd) {
    using V = std::vector<std::string>;
    // "\r\n" counts as one line end, and an end after the last line opens no further line. An
    // empty line in the middle is kept, so "a\r\n\r\nb" gives three lines, while empty text gives
    // none.
    EXPECT_EQ(platform::splitLines("a\r\nb\r\n"), (V{"a", "b"}));
    EXPECT_EQ(platform::splitLines("a\nb"), (V{"a", "b"}));
    EXPECT_EQ(platform::splitLines("a\rb\r"), (V{"a", "b"}));
    EXPECT_EQ(platform::splitLines("a\r\n\r\nb"), (V{"a", "", "b"}));
    EXPECT_EQ(platform::splitLines(""), V{});
}

TEST(TemporaryNames, AreTheNameWithEightHexDigitsOfTheirOwn) {
    // The number is padded to eight hex digits: 0x1a2b becomes 00001a2b. The rejected names each
    // miss by a little, such as no digits, a g among them, a trailing ~ or another file's name,
    // because a match may be deleted.
    EXPECT_EQ(platform::temporaryNameOf("pimlet.log", 0x1a2bu), ".pimlet.log.00001a2b.new");
    EXPECT_TRUE(platform::isTemporaryOf(".pimlet.log.00001a2b.new", "pimlet.log"));
    for (const char* other : {".pimlet.log.new", ".pimlet.log.00001a2g.new", "pimlet.log",
                              ".pimlet.log.00001a2b.new~", ".other.log.00001a2b.new"})
        EXPECT_FALSE(platform::isTemporaryOf(other, "pimlet.log")) << other;
}

std::string bytesOf(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), {});
}

class DiskFiles : public ::testing::Test {
protected:
    DiskFiles()
        : folder(fs::temp_directory_path() / ("pimlet-files-" + std::to_string(::getpid()))),
          files(folder) {
        // The folder name holds only the process id, so tests in one process reuse it one after
        // the other and each has to start by clearing it.
        fs::remove_all(folder);
        fs::create_directories(folder);
    }
    ~DiskFiles() override { fs::remove_all(folder); }
    fs::path file() const { return folder / "pimlet.log"; }
    void write(const fs::path& path, const std::string& bytes) {
        std::ofstream(path, std::ios::binary) << bytes;
    }
    int temporaries(const fs::path& in) const {
        int count = 0;
        for (const auto& entry : fs::directory_iterator(in))
            count += platform::isTemporaryOf(entry.path().filename().string(), "pimlet.log");
        return count;
    }
    // The mask keeps the permission bits and the set-id and sticky bits, but not the file type. A
    // failed stat gives ~0u, which no masked mode can equal.
    static unsigned modeOf(const fs::path& path) {
        struct stat st;
        return ::stat(path.c_str(), &st) == 0 ? st.st_mode & 07777 : ~0u;
    }
    // Replaces with a write that a file size limit cuts short, as a full disk does.
    bool replaceCutShort(const Lines& lines) {
        rlimit old;
        ::getrlimit(RLIMIT_FSIZE, &old);
        // By default this signal ends the process when a write passes the limit. Ignored, it lets
        // the write fail with an error that replaceLines can report.
        const auto previous = std::signal(SIGXFSZ, SIG_IGN);
        // Only the soft limit drops to 4 bytes; the hard one stays, so the old value can be set
        // again. The limit holds for the whole process and is lifted before anything else is
        // written.
        const rlimit limit{4, old.rlim_max};
        ::setrlimit(RLIMIT_FSIZE, &limit);
        const bool ok = files.replaceLines("pimlet.log", lines);
        ::setrlimit(RLIMIT_FSIZE, &old);
        std::signal(SIGXFSZ, previous);
        return ok;
    }

    // Must stay declared before files, which is constructed from it.
    fs::path folder;
    platform::DiskTextFiles files;
};

TEST_F(DiskFiles, ReplacesWithCrLfLinesAndReadsThemBack) {
    // A missing file gives no value at all, which differs from a file without lines.
    EXPECT_EQ(files.readLines("pimlet.log"), std::nullopt);
    EXPECT_FALSE(files.exists("pimlet.log"));
    ASSERT_TRUE(files.replaceLines("pimlet.log", {"0123 00:12:03 005 24 abc", ""}));
    EXPECT_TRUE(files.exists("pimlet.log"));
    EXPECT_EQ(bytesOf(file()), "0123 00:12:03 005 24 abc\r\n\r\n");
    EXPECT_EQ(files.readLines("pimlet.log"), (Lines{"0123 00:12:03 005 24 abc", ""}));
    EXPECT_EQ(temporaries(folder), 0);
}

TEST_F(DiskFiles, AFailedReplacementLeavesTheOldFileWholeAndNoTemporary) {
    ASSERT_TRUE(files.replaceLines("pimlet.log", {"old"}));
    EXPECT_FALSE(replaceCutShort({"a new ranking that does not fit"}));
    // The old line survives only if the new bytes are written elsewhere first and take over the
    // name once they are complete.
    EXPECT_EQ(files.readLines("pimlet.log"), (Lines{"old"}));
    EXPECT_EQ(temporaries(folder), 0);
}

TEST_F(DiskFiles, AFailedFirstReplacementLeavesNoFile) {
    EXPECT_FALSE(replaceCutShort({"a new ranking that does not fit"}));
    // symlink_status looks at the name itself, so even a link leading nowhere would be noticed.
    EXPECT_FALSE(fs::exists(fs::symlink_status(file())));
    EXPECT_EQ(temporaries(folder), 0);
}

TEST_F(DiskFiles, AnUpdateStartsFromTheLinesOnDiskNow) {
    write(file(), "b\r\nc\r\n");
    ASSERT_TRUE(files.updateLines("pimlet.log", [](Lines lines) {
        lines.insert(lines.begin(), "a");
        return lines;
    }));
    EXPECT_EQ(bytesOf(file()), "a\r\nb\r\nc\r\n");
}

// The other copy holds the lock, writes its ranking and renames it over the file: the waiting
// update must see that file, not the one it opened before it waited.
TEST_F(DiskFiles, AnUpdateWaitsForTheCopyThatHoldsTheLockAndBuildsOnWhatItStored) {
    write(file(), "first\r\n");
    // The pipe tells this process when the child has the lock; without it the update might run
    // first and never have to wait.
    int ready[2];
    ASSERT_EQ(::pipe(ready), 0);
    const pid_t other = ::fork();
    ASSERT_GE(other, 0);
    if (other == 0) {
        // A flock lock belongs to the open file, so the child opens the file itself after the fork
        // instead of sharing a descriptor with its parent.
        const int fd = ::open(file().c_str(), O_RDONLY);
        ::flock(fd, LOCK_EX);
        // Sent once the lock is held. The pause that follows gives the parent time to reach its
        // own wait for the lock.
        if (::write(ready[1], "x", 1) != 1) ::_exit(1);
        ::usleep(200 * 1000);
        // The rename puts a different file under the name while the lock stays on the old one. An
        // update that kept the file it first opened would read only "first" and lose the line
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

TEST_F(DiskFiles, ReplacingRemovesTemporariesOfKilledCopiesAndNothingElse) {
    // Eight hex digits make this one of ours, left by a copy that died. The next name lacks the
    // digits, so it counts as someone else's and stays.
    write(folder / ".pimlet.log.0badc0de.new", "half a rank");
    write(folder / ".pimlet.log.new", "another program's");
    write(folder / "notes.txt", "the player's");
    ASSERT_TRUE(files.replaceLines("pimlet.log", {"new"}));
    EXPECT_EQ(temporaries(folder), 0);
    EXPECT_TRUE(fs::exists(folder / ".pimlet.log.new"));
    EXPECT_TRUE(fs::exists(folder / "notes.txt"));
}

// Nothing by that name that is not a ranking file is read, waited for or replaced.
TEST_F(DiskFiles, SpecialAndGiantFilesCannotBeReadAndAreNeverReplaced) {
    struct Case {
        const char* what;
        void (*make)(const fs::path&);
    };
    // Each entry puts something unsuitable under the ranking's name. Opening a FIFO to read
    // normally blocks until a writer comes, so a careless read would hang here. The sparse file
    // starts with a ranking line and takes up hardly any disk space, so its size has to give it
    // away.
    const Case cases[] = {
        {"FIFO", [](const fs::path& p) { ASSERT_EQ(::mkfifo(p.c_str(), 0644), 0); }},
        {"folder", [](const fs::path& p) { fs::create_directory(p); }},
        {"sparse 4 GiB file",
         [](const fs::path& p) {
             std::ofstream(p) << "0100 00:10:00 001 02\r\n";
             fs::resize_file(p, std::uintmax_t{4} << 30);
         }},
        {"one byte beyond the cap",
         [](const fs::path& p) {
             std::ofstream(p, std::ios::binary)
                 << std::string(platform::maxTextFileBytes - 1, 'x') << "\r\n";
         }},
        {"link to the FIFO",
         [](const fs::path& p) {
             ASSERT_EQ(::mkfifo((p.string() + ".fifo").c_str(), 0644), 0);
             fs::create_symlink(p.filename().string() + ".fifo", p);
         }},
        {"link to a link",
         [](const fs::path& p) {
             std::ofstream(p.string() + ".target") << "0100 00:10:00 001 02\r\n";
             fs::create_symlink(p.filename().string() + ".target", p.string() + ".middle");
             fs::create_symlink(p.filename().string() + ".middle", p);
         }},
        {"link that leads nowhere",
         [](const fs::path& p) { fs::create_symlink("nowhere.log", p); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        fs::remove_all(folder);
        fs::create_directories(folder);
        c.make(file());
        // Taken without following links, so a link replaced by an ordinary file would show as a
        // change of type.
        const auto before = fs::symlink_status(file()).type();
        EXPECT_EQ(files.readLines("pimlet.log"), std::nullopt);
        // The name counts as taken even when its content cannot be read, including by a link whose
        // target is missing.
        EXPECT_TRUE(files.exists("pimlet.log"));
        EXPECT_FALSE(files.replaceLines("pimlet.log", {"0001 00:00:01 000 01 x"}));
        EXPECT_EQ(fs::symlink_status(file()).type(), before);
        // Writing through the dangling link would have created its target.
        EXPECT_FALSE(fs::exists(folder / "nowhere.log"));
        EXPECT_EQ(temporaries(folder), 0);
    }
}

TEST_F(DiskFiles, AFileUpToTheCapIsReadAndNoLargerOneIsWritten) {
    // Two bytes are left for the line end, so the file is exactly as large as allowed. The extra
    // "y" below makes it one byte too large, and the old content must survive the refusal.
    const std::string atCap(platform::maxTextFileBytes - 2, 'x');
    write(file(), atCap + "\r\n");
    EXPECT_EQ(files.readLines("pimlet.log"), (Lines{atCap}));
    EXPECT_FALSE(files.replaceLines("pimlet.log", {atCap + "y"}));
    EXPECT_EQ(files.readLines("pimlet.log"), (Lines{atCap}));
}

TEST_F(DiskFiles, ADeviceCannotBeReadAndIsNeverReplaced) {
    if (::mknod(file().c_str(), S_IFCHR | 0666, makedev(1, 3)) != 0)
        GTEST_SKIP() << "no right to make a device node here";
    EXPECT_EQ(files.readLines("pimlet.log"), std::nullopt);
    EXPECT_FALSE(files.replaceLines("pimlet.log", {"x"}));
    EXPECT_TRUE(fs::is_character_file(file()));
}

TEST_F(DiskFiles, TheReplacementKeepsThePlayersMode) {
    // 0444 shows that a file its owner may not write to is still replaced, and stays read-only.
    // 0664 has a group write bit that a usual umask of 022 would strip from a newly created file.
    for (const unsigned mode : {0600u, 0640u, 0444u, 0664u}) {
        write(file(), "old\r\n");
        fs::permissions(file(), static_cast<fs::perms>(mode));
        ASSERT_TRUE(files.replaceLines("pimlet.log", {"new"})) << std::oct << mode;
        EXPECT_EQ(modeOf(file()), mode) << std::oct << mode;
        EXPECT_EQ(bytesOf(file()), "new\r\n");
        // The next round writes the file directly, which would fail on one left at 0444 unless
        // root runs the test.
        fs::remove(file());
    }
}

TEST_F(DiskFiles, ANewFileGetsTheModeOfANewFile) {
    // Fixed so that the result does not depend on who runs the test: 0666 without the bits of 022
    // is 0644. The mask belongs to the whole process and is put back afterwards.
    const mode_t mask = ::umask(022);
    ASSERT_TRUE(files.replaceLines("pimlet.log", {"new"}));
    ::umask(mask);
    EXPECT_EQ(modeOf(file()), 0644u);
}

TEST_F(DiskFiles, TheReplacementKeepsOwnerAndGroupWhereThePlayerMaySetThem) {
    if (::geteuid() != 0) GTEST_SKIP() << "only root may give a file to someone else";
    write(file(), "old\r\n");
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
    // The target is relative and therefore counts from the folder that holds the link.
    fs::create_symlink("synced/pimlet.log", file());
    EXPECT_EQ(files.readLines("pimlet.log"), (Lines{"old"}));
    ASSERT_TRUE(files.updateLines("pimlet.log", [](Lines lines) {
        lines.push_back("new");
        return lines;
    }));
    // Renaming a new file over the link's own name would have destroyed the link, so the
    // replacement must happen at the target.
    EXPECT_TRUE(fs::is_symlink(file()));
    EXPECT_EQ(fs::read_symlink(file()), "synced/pimlet.log");
    EXPECT_EQ(bytesOf(synced / "pimlet.log"), "old\r\nnew\r\n");
    EXPECT_EQ(modeOf(synced / "pimlet.log"), 0600u);
    EXPECT_EQ(temporaries(synced), 0);
    EXPECT_EQ(temporaries(folder), 0);
}

TEST_F(DiskFiles, ALinkOrTargetOfSomeoneElseIsNeverFollowed) {
    if (::geteuid() != 0) GTEST_SKIP() << "only root may give a file to someone else";
    struct Case {
        const char* what;
        uid_t linkOwner, targetOwner;
    };
    // One owner is wrong at a time, so each of the two checks has to work without the other's
    // help.
    for (const Case c :
         {Case{"link planted by another", 65534, 0}, Case{"target of another", 0, 65534}}) {
        SCOPED_TRACE(c.what);
        fs::remove_all(folder);
        fs::create_directories(folder);
        const fs::path target = folder / "other.log";
        write(target, "not a ranking\r\n");
        ASSERT_EQ(::chown(target.c_str(), c.targetOwner, 0), 0);
        fs::create_symlink("other.log", file());
        // lchown changes the link itself; chown would follow it and change the target's owner
        // instead.
        ASSERT_EQ(::lchown(file().c_str(), c.linkOwner, 0), 0);
        EXPECT_EQ(files.readLines("pimlet.log"), std::nullopt);
        EXPECT_FALSE(files.replaceLines("pimlet.log", {"new"}));
        EXPECT_EQ(bytesOf(target), "not a ranking\r\n");
        EXPECT_TRUE(fs::is_symlink(file()));
    }
}

} // namespace
