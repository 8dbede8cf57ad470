#pragma once

#include "platform/services.h"

#include <cstdint>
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
    [[noreturn]] void endBySignal(int signal) override;
};

// Loads pictures with Qt's image readers, ready to paint. A name is looked up in each folder
// in turn.
class QtPictures final : public Pictures {
public:
    explicit QtPictures(std::vector<std::filesystem::path> folders)
        : folders_(std::move(folders)) {}
    PicturePtr load(const std::string& name) override;

    // When a file was last written and how long it is: a file with the same stamp is the same.
    struct Stamp {
        std::int64_t time = 0;
        std::int64_t size = -1;
        friend bool operator==(const Stamp&, const Stamp&) = default;
    };

private:
    struct Decoded {
        Stamp stamp;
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
