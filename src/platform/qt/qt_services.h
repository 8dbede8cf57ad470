#pragma once

#include "platform/services.h"

#include <filesystem>

namespace platform::qt {

class QtBeeper final : public Beeper {
public:
    void beep() override;
};

class ExitProcess final : public Process {
public:
    [[noreturn]] void quitNow() override;
};

// Loads pictures with Qt's image readers. A name is looked up in each folder in turn.
class QtPictures final : public Pictures {
public:
    explicit QtPictures(std::vector<std::filesystem::path> folders)
        : folders_(std::move(folders)) {}
    PicturePtr load(const std::string& name) override;

private:
    std::vector<std::filesystem::path> folders_;
};

class StderrDiagnostics final : public Diagnostics {
public:
    void warn(const std::string& line) override;
};

} // namespace platform::qt
