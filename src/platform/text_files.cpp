/*
 * Reads and writes small text files in one folder as lists of lines. Reading takes the whole file
 * as bytes and splits it at any of the three line endings. Writing goes to a temporary file first,
 * which is forced to disk and then renamed over the target, so a failure on the way leaves the old
 * file in place. The two system-dependent steps, writeAll() and renameOver(), exist once for
 * Windows and once for POSIX.
 */
#include "platform/text_files.h"

#include <cstdio>
#include <fstream>
#include <iterator>

#ifdef _WIN32
#include <io.h>
#include <windows.h>
#else
#include <fcntl.h>
#include <unistd.h>
#endif

namespace platform {

// A break ends a line rather than starting one: "a\r\n\nb\n" gives "a", "" and "b", and empty
// input gives no lines.
std::vector<std::string> splitLines(std::string_view bytes) {
    std::vector<std::string> lines;
    std::size_t start = 0;
    for (std::size_t i = 0; i < bytes.size(); ++i) {
        if (bytes[i] != '\r' && bytes[i] != '\n') continue;
        lines.emplace_back(bytes.substr(start, i - start));
        // Skips the second half of a CR LF pair, which would otherwise count as an extra empty
        // line.
        if (bytes[i] == '\r' && i + 1 < bytes.size() && bytes[i + 1] == '\n') ++i;
        start = i + 1;
    }
    if (start < bytes.size()) lines.emplace_back(bytes.substr(start));
    return lines;
}

std::optional<std::vector<std::string>> DiskTextFiles::readLines(const std::string& name) {
    std::ifstream in(folder_ / name, std::ios::binary);
    if (!in) return std::nullopt;
    std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    if (in.bad()) return std::nullopt;
    return splitLines(bytes);
}

bool DiskTextFiles::exists(const std::string& name) {
    std::error_code ec;
    // A failed check counts as existing; only a file known to be absent gives false.
    return std::filesystem::exists(folder_ / name, ec) || ec;
}

namespace {

#ifdef _WIN32
bool writeAll(const std::filesystem::path& path, const std::string& bytes) {
    FILE* f = _wfopen(path.c_str(), L"wb");
    if (!f) return false;
    bool ok = std::fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size();
    // fflush hands the C buffer to the system and _commit puts it on the disk, in that order. With
    // `ok` tested last, each step still runs after a failure and the file gets closed.
    ok = std::fflush(f) == 0 && ok;
    ok = _commit(_fileno(f)) == 0 && ok;
    return std::fclose(f) == 0 && ok;
}
bool renameOver(const std::filesystem::path& from, const std::filesystem::path& to) {
    return MoveFileExW(from.c_str(), to.c_str(),
                       MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH) != 0;
}
#else
bool writeAll(const std::filesystem::path& path, const std::string& bytes) {
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd < 0) return false;
    std::size_t done = 0;
    bool ok = true;
    while (ok && done < bytes.size()) {
        // write() may take only part of the bytes, so the loop goes on from `done`.
        const ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
        if (n > 0)
            done += static_cast<std::size_t>(n);
        else
            ok = false;
    }
    ok = ok && ::fsync(fd) == 0;
    return ::close(fd) == 0 && ok;
}
bool renameOver(const std::filesystem::path& from, const std::filesystem::path& to) {
    if (std::rename(from.c_str(), to.c_str()) != 0) return false;
    // Make the rename itself durable.
    const int dir = ::open(to.parent_path().empty() ? "." : to.parent_path().c_str(),
                           O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    // The new file is already in place here, so failing to open the folder does not turn the
    // result into a failure.
    if (dir >= 0) {
        ::fsync(dir);
        ::close(dir);
    }
    return true;
}
#endif

} // namespace

bool DiskTextFiles::replaceLines(const std::string& name, const std::vector<std::string>& lines) {
    std::string bytes;
    for (const std::string& line : lines) {
        bytes += line;
        bytes += "\r\n";
    }
    const std::filesystem::path target = folder_ / name;
    // In the target's own folder, since a rename cannot cross file systems.
    const std::filesystem::path temporary = folder_ / temporaryName(name);
    if (writeAll(temporary, bytes) && renameOver(temporary, target)) return true;
    std::error_code ignored;
    std::filesystem::remove(temporary, ignored);
    return false;
}

} // namespace platform
