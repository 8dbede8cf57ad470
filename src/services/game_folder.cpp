/*
 * Picks the folder the game reads and writes from the paths it is given, then lists where pictures
 * are looked up. File calls report into an error code instead of throwing, and the choice stands
 * even when the data folder could not be made.
 */
#include "services/game_folder.h"

namespace fs = std::filesystem;

namespace services {

namespace {

// One of these files is enough, and a lookup that fails counts as absent.
bool isGameFolder(const fs::path& folder) {
    std::error_code ec;
    if (fs::exists(folder / rankFileName, ec)) return true;
    for (const std::string& picture : {firstPictureName, missPictureName, endPictureName})
        if (fs::exists(folder / picture, ec)) return true;
    return false;
}

fs::path dataFolder(const FolderEnvironment& env) {
    // A relative XDG_DATA_HOME is invalid and ignored, as the base directory rules say.
    if (env.dataHome && !env.dataHome->empty() && env.dataHome->is_absolute())
        return *env.dataHome / "pimlet";
    if (env.home && !env.home->empty()) return *env.home / ".local" / "share" / "pimlet";
    return {};
}

} // namespace

GameFolder chooseGameFolder(const FolderEnvironment& env) {
    GameFolder folder;
    const fs::path data = dataFolder(env);
    if (isGameFolder(env.workingDirectory) || data.empty()) {
        folder.files = env.workingDirectory;
    } else {
        folder.files = data;
        std::error_code ec;
        fs::create_directories(data, ec);
        const fs::path first = env.installedShare / rankFileName;
        // Copied only where no ranking file is found, and copy_file without options refuses to
        // overwrite, so a later start keeps the ranking.
        if (!ec && !fs::exists(data / rankFileName, ec) && fs::exists(first, ec))
            fs::copy_file(first, data / rankFileName, ec);
    }
    folder.pictures.push_back(folder.files);
    if (!env.installedShare.empty() && env.installedShare != folder.files)
        folder.pictures.push_back(env.installedShare);
    return folder;
}

} // namespace services
