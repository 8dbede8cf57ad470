/*
 * Exercises splitting text into lines, naming temporaries, and reading, updating and replacing a
 * file on disk. The line and name functions are called directly. The disk tests go through the
 * DiskFiles fixture and compare the store's answers with the raw bytes and the folder's contents,
 * so a write that merely reports success does not pass.
 */
#include "disk_files_fixture.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

namespace fs = std::filesystem;
using Lines = std::vector<std::string>;

namespace {

TEST(SplitLines, AcceptsEveryLineEnd) {
    using V = std::vector<std::string>;
    EXPECT_EQ(services::splitLines("a\r\nb\r\n"), (V{"a", "b"}));
    EXPECT_EQ(services::splitLines("a\nb"), (V{"a", "b"}));
    EXPECT_EQ(services::splitLines("a\rb\r"), (V{"a", "b"}));
    // CR LF counts as one line end, so two pairs leave one empty line between a and b. Counting CR
    // and LF apart would leave three.
    EXPECT_EQ(services::splitLines("a\r\n\r\nb"), (V{"a", "", "b"}));
    EXPECT_EQ(services::splitLines(""), V{});
}

TEST(TemporaryNames, AreTheNameWithEightHexDigitsOfTheirOwn) {
    EXPECT_EQ(services::temporaryNameOf("pimlet.log", 0x1a2bu), ".pimlet.log.00001a2b.new");
    EXPECT_TRUE(services::isTemporaryOf(".pimlet.log.00001a2b.new", "pimlet.log"));
    // Near misses: no digits, a g among the hex digits, the file itself, one character too many,
    // and another file's temporary.
    for (const char* other : {".pimlet.log.new", ".pimlet.log.00001a2g.new", "pimlet.log",
                              ".pimlet.log.00001a2b.new~", ".other.log.00001a2b.new"})
        EXPECT_FALSE(services::isTemporaryOf(other, "pimlet.log")) << other;
}

TEST_F(DiskFiles, ReplacesWithCrLfLinesAndReadsThemBack) {
    EXPECT_EQ(files.readLines("pimlet.log"), std::nullopt);
    EXPECT_FALSE(files.exists("pimlet.log"));
    ASSERT_TRUE(files.replaceLines("pimlet.log", {"0123 00:12:03 005 24 abc", ""}));
    EXPECT_TRUE(files.exists("pimlet.log"));
    // The empty last line gets its own CR LF; without it, reading back would lose that line.
    EXPECT_EQ(bytesOf(file()), "0123 00:12:03 005 24 abc\r\n\r\n");
    EXPECT_EQ(files.readLines("pimlet.log"), (Lines{"0123 00:12:03 005 24 abc", ""}));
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

TEST_F(DiskFiles, ReplacingRemovesTemporariesOfKilledCopiesAndNothingElse) {
    write(folder / ".pimlet.log.0badc0de.new", "half a rank");
    write(folder / ".pimlet.log.new", "another program's");
    write(folder / "notes.txt", "the player's");
    ASSERT_TRUE(files.replaceLines("pimlet.log", {"new"}));
    EXPECT_EQ(temporaries(folder), 0);
    EXPECT_TRUE(fs::exists(folder / ".pimlet.log.new"));
    EXPECT_TRUE(fs::exists(folder / "notes.txt"));
}

// Nothing by that name that is not a ranking file is read, waited for or replaced.
TEST_F(DiskFiles, FoldersAndGiantFilesCannotBeReadAndAreNeverReplaced) {
    expectRefused("folder", [](const fs::path& p) { fs::create_directory(p); });
    expectRefused("sparse 4 GiB file", [](const fs::path& p) {
        std::ofstream(p) << "0100 00:10:00 001 02\r\n";
        // The low 32 bits of this size are zero, so a size cut to 32 bits would pass for an empty
        // file.
        fs::resize_file(p, std::uintmax_t{4} << 30);
    });
    expectRefused("one byte beyond the cap", [](const fs::path& p) {
        // Cap - 1 letters and two bytes of line end make cap + 1. Binary mode keeps Windows from
        // turning the LF into another CR LF.
        std::ofstream(p, std::ios::binary)
            << std::string(services::maxTextFileBytes - 1, 'x') << "\r\n";
    });
}

TEST_F(DiskFiles, AFileUpToTheCapIsReadAndNoLargerOneIsWritten) {
    // Leaves two bytes for the CR LF, so the file is exactly at the cap; the extra y below takes
    // it one byte over.
    const std::string atCap(services::maxTextFileBytes - 2, 'x');
    write(file(), atCap + "\r\n");
    EXPECT_EQ(files.readLines("pimlet.log"), (Lines{atCap}));
    EXPECT_FALSE(files.replaceLines("pimlet.log", {atCap + "y"}));
    EXPECT_EQ(files.readLines("pimlet.log"), (Lines{atCap}));
}

} // namespace
