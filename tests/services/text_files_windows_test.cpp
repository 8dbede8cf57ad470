// The text files on disk as only Windows can try them: the lock that replacements share, a
// replacement while another program holds the file open, and two copies storing at once.
#include "disk_files_fixture.h"
#include "services/disk_file.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <set>
#include <thread>

#include <windows.h>

namespace fs = std::filesystem;
using Lines = std::vector<std::string>;
using std::chrono::milliseconds;

namespace {

// The file opened as another program opens it, for as long as the object lives.
class OpenElsewhere {
public:
    OpenElsewhere(const fs::path& path, DWORD sharing)
        : h_(CreateFileW(path.c_str(), GENERIC_READ, sharing, nullptr, OPEN_EXISTING, 0, nullptr)) {
    }
    ~OpenElsewhere() { close(); }
    OpenElsewhere(const OpenElsewhere&) = delete;
    OpenElsewhere& operator=(const OpenElsewhere&) = delete;
    bool ok() const { return h_ != INVALID_HANDLE_VALUE; }
    void close() {
        if (ok()) CloseHandle(h_);
        h_ = INVALID_HANDLE_VALUE;
    }

private:
    HANDLE h_;
};

constexpr DWORD shareAll = FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE;

// Another copy holds the lock while it stores its result: the waiting update must build on
// that file, not on the one it opened before it waited.
TEST_F(DiskFiles, AnUpdateWaitsForTheCopyThatHoldsTheLockAndBuildsOnWhatItStored) {
    write(file(), "first\r\n");
    std::atomic<bool> locked = false;
    std::thread other([&] {
        services::DiskFile held;
        ASSERT_EQ(services::DiskFile::open(file(), held), services::DiskFile::Found::File);
        ASSERT_TRUE(held.lock());
        locked = true;
        std::this_thread::sleep_for(milliseconds(200));
        EXPECT_TRUE(held.replaceWith("first\r\nother\r\n"));
    });
    while (!locked)
        std::this_thread::sleep_for(milliseconds(1));
    EXPECT_TRUE(files.updateLines("pimlet.log", [](Lines lines) {
        lines.push_back("mine");
        return lines;
    }));
    other.join();
    EXPECT_EQ(bytesOf(file()), "first\r\nother\r\nmine\r\n");
    EXPECT_EQ(temporaries(folder), 0);
}

// A reader of another copy, or a virus scanner, holds the file open for a moment.
TEST_F(DiskFiles, AReplacementWaitsForAReaderThatHoldsTheFileOpenForAMoment) {
    write(file(), "old\r\n");
    for (const DWORD sharing : {shareAll, DWORD{FILE_SHARE_READ}}) {
        SCOPED_TRACE(sharing);
        OpenElsewhere reader(file(), sharing);
        ASSERT_TRUE(reader.ok());
        std::thread closer([&] {
            std::this_thread::sleep_for(milliseconds(300));
            reader.close();
        });
        EXPECT_TRUE(files.replaceLines("pimlet.log", {"new"}));
        closer.join();
        EXPECT_EQ(bytesOf(file()), "new\r\n");
        EXPECT_EQ(temporaries(folder), 0);
        write(file(), "old\r\n");
    }
}

// An editor that keeps the file open without sharing it for deleting: the replacement gives up
// when the lock's wait would have, and the file stays as it was.
TEST_F(DiskFiles, AFileHeldOpenForGoodStaysWholeAndLeavesNoTemporary) {
    write(file(), "old\r\n");
    // All along the wait the thread's own work between the tries runs, as the game's windows
    // keep painting then.
    int rounds = 0;
    services::setPauseBetweenTries([&] { ++rounds; });
    {
        OpenElsewhere editor(file(), FILE_SHARE_READ);
        ASSERT_TRUE(editor.ok());
        EXPECT_FALSE(files.replaceLines("pimlet.log", {"new"}));
    }
    services::setPauseBetweenTries(nullptr);
    EXPECT_EQ(bytesOf(file()), "old\r\n");
    EXPECT_EQ(temporaries(folder), 0);
    EXPECT_GT(rounds, 100);
}

// Each copy's lock and file handles are its own, as two processes' are.
TEST_F(DiskFiles, TwoCopiesStoringAtOnceLoseNoLine) {
    constexpr int each = 60;
    const auto store = [&](const char* copy) {
        services::DiskTextFiles mine(folder);
        for (int n = 0; n < each; ++n)
            EXPECT_TRUE(mine.updateLines("pimlet.log",
                                         [&](Lines lines) {
                                             lines.push_back(copy + std::to_string(n));
                                             return lines;
                                         }))
                << copy << n;
    };
    std::thread a(store, "a"), b(store, "b");
    a.join();
    b.join();
    const auto lines = files.readLines("pimlet.log");
    ASSERT_TRUE(lines);
    EXPECT_EQ(lines->size(), 2u * each);
    const std::set<std::string> distinct(lines->begin(), lines->end());
    for (const char* copy : {"a", "b"})
        for (int n = 0; n < each; ++n)
            EXPECT_EQ(distinct.count(copy + std::to_string(n)), 1u) << copy << n;
    EXPECT_EQ(temporaries(folder), 0);
}

} // namespace
