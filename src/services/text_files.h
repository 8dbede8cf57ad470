#pragma once

#include "services/disk_file.h"
#include "services/services.h"

#include <filesystem>

namespace services {

// Text files in one folder on disk (the game's folder), read and replaced by the rules of
// DiskFile. A replacement is written to a temporary file beside the target, flushed to disk and
// renamed over it, so that a crash or a full disk leaves either the old file or the new one,
// never a torn one.
class DiskTextFiles final : public TextFiles {
public:
    explicit DiskTextFiles(std::filesystem::path folder) : folder_(std::move(folder)) {}

    std::optional<std::vector<std::string>> readLines(const std::string& name) override;
    bool replaceLines(const std::string& name, const std::vector<std::string>& lines) override;
    bool updateLines(const std::string& name, const LineUpdate& update) override;
    bool exists(const std::string& name) override;

    const std::filesystem::path& folder() const { return folder_; }

private:
    std::filesystem::path folder_;
};

// Splits bytes into lines at CR LF, a lone CR or a lone LF; a last line without a line end
// counts, an empty tail after the last line end does not.
std::vector<std::string> splitLines(std::string_view bytes);

} // namespace services
