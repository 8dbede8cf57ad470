#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace services {

// The files of the game's folder, by the names the game gives them.
inline const std::string rankFileName = "pimlet.log";
inline const std::string firstPictureName = "pic1.gif"; // then pic2.gif to pic14.gif
inline const std::string missPictureName = "picX.gif";
inline const std::string endPictureName = "picE.gif";

// Where the game keeps its files. The game reads and writes its working directory when that
// folder holds the ranking file or the pictures, or when there is no home to keep them in. An
// installed game started from the desktop menu runs in the home folder instead, which holds
// neither: then it keeps its files in its own folder in the user's data directory, and finds
// the pictures there or, failing that, in the installed share folder.
struct GameFolder {
    std::filesystem::path files;                 // the ranking file lives here
    std::vector<std::filesystem::path> pictures; // looked up in this order
};

struct FolderEnvironment {
    std::filesystem::path workingDirectory;
    std::filesystem::path installedShare; // <prefix>/share/pimlet beside the program
    // As the system spells them: on Windows from its UTF-16, never through the ANSI code page,
    // which has no letters for a user name of another script.
    std::optional<std::filesystem::path> dataHome; // XDG_DATA_HOME, or APPDATA on Windows
    std::optional<std::filesystem::path> home;     // HOME
};

// Decides the folder and, for the data folder, makes it and gives it the installed first
// ranking file. Never writes into the working directory or the home folder itself.
GameFolder chooseGameFolder(const FolderEnvironment& env);

} // namespace services
