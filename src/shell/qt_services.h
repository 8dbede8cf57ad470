#pragma once

#include "services/services.h"

#include <cstdint>
#include <filesystem>
#include <map>
#include <memory>
#include <set>

class QFileSystemWatcher;

namespace shell {

class QtBeeper final : public services::Beeper {
public:
    void beep() override;
};

class ExitProcess final : public services::Process {
public:
    [[noreturn]] void quitNow() override;
    [[noreturn]] void endBySignal(int signal) override;
};

// Loads pictures with Qt's image readers, ready to paint. A name is looked up in each folder
// in turn.
class QtPictures final : public services::Pictures {
public:
    explicit QtPictures(std::vector<std::filesystem::path> folders);
    ~QtPictures() override;
    QtPictures(const QtPictures&) = delete;
    QtPictures& operator=(const QtPictures&) = delete;

    // A name is looked up on disk once, and again only after something changed in the folders
    // or in a file found there: a miss, which shows the same picture each time, costs no look
    // at the disk. Where the folders cannot be watched, every load looks.
    model::PicturePtr load(const std::string& name) override;

    // When a file was last written and how long it is: a file with the same stamp is the same.
    struct Stamp {
        std::int64_t time = 0;
        std::int64_t size = -1;
        friend bool operator==(const Stamp&, const Stamp&) = default;
    };

private:
    struct Decoded {
        Stamp stamp;
        model::PicturePtr picture;
    };
    model::PicturePtr lookUp(const std::string& name, std::vector<std::filesystem::path>& seen);
    bool watch(const std::filesystem::path& path);

    std::vector<std::filesystem::path> folders_;
    std::map<std::string, Decoded> decoded_;
    // What each name gave at its last look, kept while nothing changed on disk.
    std::map<std::string, model::PicturePtr, std::less<>> known_;
    std::unique_ptr<QFileSystemWatcher> watcher_;
    std::set<std::string> watched_;
};

class StderrDiagnostics final : public services::Diagnostics {
public:
    void warn(const std::string& line) override;
};

} // namespace shell
