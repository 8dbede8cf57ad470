// A ranking file that is no ranking file: a 4 GiB sparse file, a FIFO, a folder, a device.
// F2 must answer at once with empty rows and without reading the thing into memory, a finished
// game must not hang on it, and it is never replaced: the player is told the result was not
// stored. The figures printed (time of F2, growth of the largest resident size) go into
// docs/reliability.md.

#include "ranking/best_ten.h"
#include "ranking/name_entry.h"
#include "ranking/save_failed.h"
#include "ranking_content.h"
#include "session.h"

#include "ranking/rank_file.h"
#include "services/text_files.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <fstream>

#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

namespace fs = std::filesystem;
using reliability::Session;

namespace {

constexpr int keyF2 = 113;

long maxResidentKiB() {
    rusage usage{};
    ::getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss;
}

struct Thing {
    const char* what;
    void (*make)(const fs::path&);
};

const Thing things[] = {
    {"4 GiB sparse file",
     [](const fs::path& p) {
         std::ofstream(p, std::ios::binary) << "0100 00:10:00 001 10 sparse\r\n";
         fs::resize_file(p, std::uintmax_t{4} << 30);
     }},
    {"FIFO", [](const fs::path& p) { ASSERT_EQ(::mkfifo(p.c_str(), 0644), 0); }},
    {"folder", [](const fs::path& p) { fs::create_directory(p); }},
    {"link to a device", [](const fs::path& p) { fs::create_symlink("/dev/zero", p); }},
};

TEST(SpecialRankingFile, F2AnswersAtOnceWithEmptyRowsAndAGameIsToldItWasNotStored) {
    for (const Thing& thing : things) {
        SCOPED_TRACE(thing.what);
        reliability::ScratchFolder scratch("special");
        const fs::path file = scratch.path() / ranking::rankFileName;
        thing.make(file);
        const auto typeBefore = fs::symlink_status(file).type();
        services::DiskTextFiles files(scratch.path());
        Session session(&files);

        const long residentBefore = maxResidentKiB();
        const auto start = std::chrono::steady_clock::now();
        session.key(keyF2);
        const auto spent = std::chrono::steady_clock::now() - start;
        ASSERT_TRUE(session.visible(ranking::bestTen::window));
        for (int row = 0; row < 10; ++row)
            EXPECT_EQ(session.ui()
                          .window(ranking::bestTen::window)
                          .control(ranking::bestTen::rows.at(row))
                          .caption(),
                      "")
                << row;
        const long grown = maxResidentKiB() - residentBefore;
        // Reading the sparse file whole would take 4 GiB.
        EXPECT_LT(grown, 64 * 1024);
        std::printf("%-18s F2 in %lld us, largest resident size grew by %ld KiB\n", thing.what,
                    static_cast<long long>(
                        std::chrono::duration_cast<std::chrono::microseconds>(spent).count()),
                    grown);

        session.ui().closeRequest(ranking::bestTen::window);
        session.playGame(10);
        ASSERT_TRUE(session.visible(ranking::nameEntry::window))
            << "no file to read: the result leads";
        session.finishGame("abc");
        EXPECT_TRUE(session.visible(ranking::saveFailed::window)) << "the player was not told";
        EXPECT_EQ(fs::symlink_status(file).type(), typeBefore);
        if (typeBefore == fs::file_type::regular) {
            EXPECT_EQ(fs::file_size(file), 4ull << 30);
        }
        EXPECT_EQ(reliability::temporariesIn(scratch.path()), 0);
    }
}

} // namespace
