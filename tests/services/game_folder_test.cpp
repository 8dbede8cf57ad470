/*
 * Runs chooseGameFolder against a small tree of real folders and checks both the paths it returns
 * and what it leaves on disk. The environment is a plain struct filled by the fixture, so the
 * settings of the user running the tests play no part. A test changes the tree or one field, then
 * calls the function.
 */
#include "services/game_folder.h"

#include <gtest/gtest.h>

#include <fstream>

#include <unistd.h>

namespace fs = std::filesystem;
using services::chooseGameFolder;
using services::FolderEnvironment;

namespace {

class GameFolderTest : public ::testing::Test {
protected:
    // Starts with an empty work folder, a home without a data folder, and a share folder holding
    // the first ranking file. `dataHome` is unset, so the default below the home applies.
    GameFolderTest()
        : root(fs::temp_directory_path() / ("pimlet-folder-" + std::to_string(getpid()))) {
        fs::remove_all(root);
        for (const char* d : {"work", "home", "share"})
            fs::create_directories(root / d);
        std::ofstream(root / "share" / "pimlet.log") << "9999 --:--:-- --- --\r\n";
        env = {root / "work", root / "share", std::nullopt, (root / "home").string()};
    }
    ~GameFolderTest() override { fs::remove_all(root); }
    fs::path root;
    FolderEnvironment env;
};

TEST_F(GameFolderTest, AFolderWithTheRankingFileOrThePicturesIsTheGamesFolder) {
    for (const char* file : {"pimlet.log", "pic1.gif"}) {
        // Empties the folder again, so the second file is tried without the first beside it.
        fs::remove_all(root / "work");
        fs::create_directories(root / "work");
        std::ofstream(root / "work" / file) << "x";
        const auto folder = chooseGameFolder(env);
        EXPECT_EQ(folder.files, root / "work") << file;
        EXPECT_EQ(folder.pictures, (std::vector<fs::path>{root / "work", root / "share"}));
        // When the work folder is chosen, nothing may be created in the home.
        EXPECT_FALSE(fs::exists(root / "home" / ".local")) << file;
    }
}

TEST_F(GameFolderTest, OtherwiseTheDataFolderIsMadeWithTheFirstRankingFile) {
    const auto folder = chooseGameFolder(env);
    const fs::path data = root / "home" / ".local" / "share" / "pimlet";
    EXPECT_EQ(folder.files, data);
    EXPECT_EQ(folder.pictures, (std::vector<fs::path>{data, root / "share"}));
    EXPECT_TRUE(fs::exists(data / "pimlet.log"));
    // The work folder was passed over and must stay untouched.
    EXPECT_TRUE(fs::is_empty(root / "work"));

    // A ranking kept there is never replaced by the first one.
    std::ofstream(data / "pimlet.log") << "0123 00:12:03 005 24 abc\r\n";
    // The second call finds the data folder and its ranking already there.
    chooseGameFolder(env);
    std::ifstream in(data / "pimlet.log");
    std::string line;
    std::getline(in, line);
    // getline drops the LF only, so the CR stays in the line.
    EXPECT_EQ(line, "0123 00:12:03 005 24 abc\r");
}

TEST_F(GameFolderTest, XdgDataHomeWinsWhenItIsAbsolute) {
    env.dataHome = (root / "xdg").string();
    EXPECT_EQ(chooseGameFolder(env).files, root / "xdg" / "pimlet");
    // A relative value is ignored as if unset, not resolved against the current folder.
    env.dataHome = "relative/path";
    EXPECT_EQ(chooseGameFolder(env).files, root / "home" / ".local" / "share" / "pimlet");
}

// The folder keeps the letters of the player's own name: on Windows a path that went through
// the ANSI code page would name another folder.
TEST_F(GameFolderTest, TheDataHomeIsUsedLetterForLetter) {
    // Kanji, katakana with a space, and half-width katakana.
    for (const char8_t* name : {u8"山田", u8"ゲーム フォルダ", u8"ﾀﾛｳ"}) {
        const fs::path home = root / name / "AppData" / "Roaming";
        env.dataHome = home;
        const auto folder = chooseGameFolder(env);
        EXPECT_EQ(folder.files, home / "pimlet");
        EXPECT_TRUE(fs::exists(home / "pimlet" / "pimlet.log"));
        // On the disk under that name, and under no other.
        bool found = false;
        // Reads the names back from the directory itself: the checks above would also pass if
        // creating and looking up went wrong in the same way.
        for (const auto& entry : fs::directory_iterator(root))
            found = found || entry.path().filename().u8string() == name;
        // The cast is needed because C++20 streams do not print char8_t text.
        EXPECT_TRUE(found) << reinterpret_cast<const char*>(name);
    }
}

} // namespace
