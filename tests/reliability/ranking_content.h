#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace reliability {

// A ranking as the game stores it: 101 record lines, fastest first, some with names in code
// page 932. Each generation differs from the one before in every line and in its length, so
// that a file torn between two of them, or cut short, matches neither.
std::vector<std::string> rankingOfGeneration(std::uint64_t generation);

// The bytes a rewrite of these lines leaves in the file.
std::string fileBytes(const std::vector<std::string>& lines);

// The lines of a file in which every line ends CR LF and no other CR or LF occurs; nullopt
// for any other file.
std::optional<std::vector<std::string>> crLfLines(const std::string& bytes);

// The whole file, or nullopt when it cannot be read.
std::optional<std::string> readBytes(const std::filesystem::path& path);

// Temporary files of replacements of the ranking file that are still in the folder.
int temporariesIn(const std::filesystem::path& folder);

// A folder of its own under the system's temporary folder, removed with this object.
class ScratchFolder {
public:
    explicit ScratchFolder(const std::string& purpose);
    ~ScratchFolder();
    ScratchFolder(const ScratchFolder&) = delete;
    ScratchFolder& operator=(const ScratchFolder&) = delete;
    const std::filesystem::path& path() const { return path_; }

private:
    std::filesystem::path path_;
};

} // namespace reliability
