#include "services/text_files.h"

namespace services {

std::vector<std::string> splitLines(std::string_view bytes) {
    std::vector<std::string> lines;
    std::size_t start = 0;
    for (std::size_t i = 0; i < bytes.size(); ++i) {
        if (bytes[i] != '\r' && bytes[i] != '\n') continue;
        lines.emplace_back(bytes.substr(start, i - start));
        if (bytes[i] == '\r' && i + 1 < bytes.size() && bytes[i + 1] == '\n') ++i;
        start = i + 1;
    }
    if (start < bytes.size()) lines.emplace_back(bytes.substr(start));
    return lines;
}

std::optional<std::vector<std::string>> DiskTextFiles::readLines(const std::string& name) {
    DiskFile file;
    if (DiskFile::open(folder_ / name, file) != DiskFile::Found::File) return std::nullopt;
    const std::optional<std::string> bytes = file.readAll();
    if (!bytes) return std::nullopt;
    return splitLines(*bytes);
}

bool DiskTextFiles::exists(const std::string& name) {
    std::error_code ec;
    // A link that leads nowhere is there too.
    const auto status = std::filesystem::symlink_status(folder_ / name, ec);
    if (status.type() == std::filesystem::file_type::not_found) return false;
    return true;
}

bool DiskTextFiles::replaceLines(const std::string& name, const std::vector<std::string>& lines) {
    return updateLines(name, [&](const std::vector<std::string>&) { return lines; });
}

bool DiskTextFiles::updateLines(const std::string& name, const LineUpdate& update) {
    const std::filesystem::path named = folder_ / name;
    // Each round ends with the file locked and still under its name, or with an answer; a
    // file replaced while this copy waited for the lock sends it round again.
    for (int round = 0; round < 100; ++round) {
        DiskFile file;
        bool created = false;
        DiskFile::Found found = DiskFile::open(named, file);
        if (found == DiskFile::Found::Missing) {
            // An empty file to lock, so that two first stores wait for each other too.
            found = DiskFile::create(named, file);
            if (found == DiskFile::Found::Missing) continue;
            created = true;
        }
        if (found == DiskFile::Found::Refused || !file.lock()) return false;
        {
            // Closed again before the replacement, which Windows refuses over an open file.
            DiskFile now;
            if (DiskFile::open(named, now) != DiskFile::Found::File || !now.sameAs(file)) continue;
        }
        const std::optional<std::string> bytes = file.readAll();
        if (!bytes) return false;
        std::string content;
        for (const std::string& line : update(splitLines(*bytes))) {
            content += line;
            content += "\r\n";
        }
        if (file.replaceWith(content)) return true;
        // A first store that failed leaves no file, as before it.
        if (created) file.remove();
        return false;
    }
    return false;
}

} // namespace services
