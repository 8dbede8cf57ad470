/*
 * Builds ranking files whose content follows wholly from a generation number, and reads files back
 * for comparison with them. A generation becomes 101 lines, the lines become bytes with CR LF
 * after each, and bytes are split back under the same strict rule. The scratch folder gives such
 * files a place on disk.
 */
#include "ranking_content.h"

#include "ranking/rank_file.h"
#include "services/disk_file.h"

#include <cstdio>
#include <fstream>
#include <iterator>

#include <unistd.h>

namespace reliability {

namespace {

// "プレイヤー" in code page 932, and a half-width katakana and a backslash-like 0x5C trail byte.
const std::string cp932Name = "\x83\x76\x83\x8C\x83\x43\x83\x84\x81\x5B";
const std::string cp932Odd = "\xB1\x95\x5C";

} // namespace

std::vector<std::string> rankingOfGeneration(std::uint64_t generation) {
    std::vector<std::string> lines;
    lines.reserve(101);
    for (int i = 0; i < 101; ++i) {
        // The offset is the same for all lines, so times rise by 7 tenths from line to line, while
        // the next generation moves each by +1 or -4. Generation 0 with i = 2 gives 214 tenths and
        // the unnamed line "0214 00:21:04 002 02".
        const int tenths = 200 + 7 * i + static_cast<int>(generation % 5);
        char fixed[32];
        std::snprintf(fixed, sizeof fixed, "%04d %02d:%02d:0%d %03d %02d", tenths,
                      tenths / 600 % 100, tenths / 10 % 60, tenths % 10,
                      static_cast<int>((generation + static_cast<unsigned>(i)) % 1000), i % 51);
        std::string line = fixed;
        // Named records carry the generation; their lengths vary from one generation to the
        // next so that the file's size does too.
        if (i % 3 != 2) {
            line += " g" + std::to_string(generation) + "-" + std::to_string(i);
            line += (generation + static_cast<unsigned>(i)) % 2 ? cp932Name : cp932Odd;
            line.append((generation * 7 + static_cast<unsigned>(i)) % 23, 'x');
        }
        lines.push_back(std::move(line));
    }
    return lines;
}

std::string fileBytes(const std::vector<std::string>& lines) {
    std::string bytes;
    for (const std::string& line : lines)
        bytes += line + "\r\n";
    return bytes;
}

std::optional<std::vector<std::string>> crLfLines(const std::string& bytes) {
    std::vector<std::string> lines;
    std::size_t start = 0;
    while (start < bytes.size()) {
        const std::size_t end = bytes.find_first_of("\r\n", start);
        // A lone CR as the last byte fails too, as only one character is left to compare. Empty
        // input passes as a file of no lines.
        if (end == std::string::npos || bytes.compare(end, 2, "\r\n") != 0) return std::nullopt;
        lines.push_back(bytes.substr(start, end - start));
        start = end + 2;
    }
    return lines;
}

std::optional<std::string> readBytes(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return std::nullopt;
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

ScratchFolder::ScratchFolder(const std::string& purpose)
    : path_(std::filesystem::temp_directory_path() /
            ("pimlet-" + purpose + "-" + std::to_string(::getpid()))) {
    // Clears what an earlier process with the same id left behind. Two live objects of one purpose
    // in the same process would share this path.
    std::filesystem::remove_all(path_);
    std::filesystem::create_directories(path_);
}

ScratchFolder::~ScratchFolder() {
    std::error_code ignored;
    std::filesystem::remove_all(path_, ignored);
}

int temporariesIn(const std::filesystem::path& folder) {
    int count = 0;
    for (const auto& entry : std::filesystem::directory_iterator(folder))
        count += services::isTemporaryOf(entry.path().filename().string(), ranking::rankFileName);
    return count;
}

} // namespace reliability
