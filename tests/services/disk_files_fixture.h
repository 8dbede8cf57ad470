/*
 * Gives a test a fresh folder under the system's temporary directory and a DiskTextFiles working
 * in it. The static helpers go around that class, writing and reading raw bytes, so a test can
 * compare what is really on disk. The folder is emptied before a test and removed after it.
 */
#pragma once

#include "services/text_files.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include <unistd.h>

// A folder of its own for each test of the text files on disk.
class DiskFiles : public ::testing::Test {
protected:
    using Lines = std::vector<std::string>;

    // The process id keeps test processes running side by side apart.
    DiskFiles()
        : folder(std::filesystem::temp_directory_path() /
                 ("pimlet-files-" + std::to_string(::getpid()))),
          files(folder) {
        // Clears what a run that ended early under the same process id may have left.
        std::filesystem::remove_all(folder);
        std::filesystem::create_directories(folder);
    }
    ~DiskFiles() override { std::filesystem::remove_all(folder); }

    std::filesystem::path file() const { return folder / "pimlet.log"; }
    // Binary mode here and in `bytesOf` keeps CR LF as it is.
    static void write(const std::filesystem::path& path, const std::string& bytes) {
        std::ofstream(path, std::ios::binary) << bytes;
    }
    static std::string bytesOf(const std::filesystem::path& path) {
        std::ifstream in(path, std::ios::binary);
        return std::string((std::istreambuf_iterator<char>(in)), {});
    }
    static int temporaries(const std::filesystem::path& in) {
        int count = 0;
        for (const auto& entry : std::filesystem::directory_iterator(in))
            count += services::isTemporaryOf(entry.path().filename().string(), "pimlet.log");
        return count;
    }

    // Something by the ranking file's name, made by `make`, that is no ranking file: it is
    // never read, waited for or replaced.
    void expectRefused(const char* what,
                       const std::function<void(const std::filesystem::path&)>& make) {
        SCOPED_TRACE(what);
        // Starts from an empty folder, so one test can call this for several kinds in a row.
        std::filesystem::remove_all(folder);
        std::filesystem::create_directories(folder);
        make(file());
        // symlink_status does not follow a link, so a link replaced by a regular file shows as a
        // changed type.
        const auto before = std::filesystem::symlink_status(file()).type();
        EXPECT_EQ(files.readLines("pimlet.log"), std::nullopt);
        EXPECT_TRUE(files.exists("pimlet.log"));
        EXPECT_FALSE(files.replaceLines("pimlet.log", {"0001 00:00:01 000 01 x"}));
        EXPECT_EQ(std::filesystem::symlink_status(file()).type(), before);
        // A write through a link that points to this name would have created it.
        EXPECT_FALSE(std::filesystem::exists(folder / "nowhere.log"));
        EXPECT_EQ(temporaries(folder), 0);
    }

    // Must stay declared before `files`, whose initializer reads it.
    std::filesystem::path folder;
    services::DiskTextFiles files;
};
