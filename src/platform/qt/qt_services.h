#pragma once

#include "platform/services.h"

#include <filesystem>
#include <map>

namespace platform::qt {

class QtBeeper final : public Beeper {
public:
    void beep() override;
};

class ExitProcess final : public Process {
public:
    [[noreturn]] void quitNow() override;
};

// Loads pictures with Qt's image readers, ready to paint. A name is looked up in each folder
// in turn.
class QtPictures final : public Pictures {
public:
    explicit QtPictures(std::vector<std::filesystem::path> folders)
        : folders_(std::move(folders)) {}
    PicturePtr load(const std::string& name) override;

private:
    struct Decoded {
        std::filesystem::file_time_type stamp;
        std::uintmax_t size = 0;
        PicturePtr picture;
    };
    std::vector<std::filesystem::path> folders_;
    std::map<std::string, Decoded> decoded_;
};

class StderrDiagnostics final : public Diagnostics {
public:
    void warn(const std::string& line) override;
};

} // namespace platform::qt
