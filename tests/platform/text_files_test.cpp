#include "platform/text_files.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include <unistd.h>

namespace fs = std::filesystem;

namespace {

TEST(SplitLines, AcceptsEveryLineEnd) {
    using V = std::vector<std::string>;
    EXPECT_EQ(platform::splitLines("a\r\nb\r\n"), (V{"a", "b"}));
    EXPECT_EQ(platform::splitLines("a\nb"), (V{"a", "b"}));
    EXPECT_EQ(platform::splitLines("a\rb\r"), (V{"a", "b"}));
    EXPECT_EQ(platform::splitLines("a\r\n\r\nb"), (V{"a", "", "b"}));
    EXPECT_EQ(platform::splitLines(""), V{});
}

class DiskFiles : public ::testing::Test {
protected:
    DiskFiles()
        : folder(fs::temp_directory_path() / ("pimlet-files-" + std::to_string(::getpid()))) {
        fs::remove_all(folder);
        fs::create_directories(folder);
    }
    ~DiskFiles() override { fs::remove_all(folder); }
    fs::path folder;
};

TEST_F(DiskFiles, ReplacesWithCrLfLinesAndReadsThemBack) {
    platform::DiskTextFiles files(folder);
    EXPECT_EQ(files.readLines("pimlet.log"), std::nullopt);
    EXPECT_FALSE(files.exists("pimlet.log"));
    ASSERT_TRUE(files.replaceLines("pimlet.log", {"0123 00:12:03 005 24 abc", ""}));
    EXPECT_TRUE(files.exists("pimlet.log"));
    std::ifstream in(folder / "pimlet.log", std::ios::binary);
    std::string bytes((std::istreambuf_iterator<char>(in)), {});
    EXPECT_EQ(bytes, "0123 00:12:03 005 24 abc\r\n\r\n");
    EXPECT_EQ(files.readLines("pimlet.log"),
              (std::vector<std::string>{"0123 00:12:03 005 24 abc", ""}));
    EXPECT_FALSE(fs::exists(folder / platform::DiskTextFiles::temporaryName("pimlet.log")));
}

TEST_F(DiskFiles, AFailedReplacementLeavesTheOldFileWhole) {
    platform::DiskTextFiles files(folder);
    ASSERT_TRUE(files.replaceLines("pimlet.log", {"old"}));
    // A folder where the temporary file should go makes the write fail, even for root.
    fs::create_directory(folder / platform::DiskTextFiles::temporaryName("pimlet.log"));
    EXPECT_FALSE(files.replaceLines("pimlet.log", {"new"}));
    EXPECT_EQ(files.readLines("pimlet.log"), (std::vector<std::string>{"old"}));
}

} // namespace
