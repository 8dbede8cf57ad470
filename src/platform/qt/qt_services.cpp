/*
 * Qt and C library versions of the beep, process exit, picture loading and warning services.
 * Pictures are cached by full path together with the file's time and size, and load compares that
 * stamp before it reuses a decoded picture. Both ways out of the process flush the standard
 * streams themselves, because _Exit does not run destructors or exit handlers.
 */
#include "platform/qt/qt_services.h"

#include "platform/geometry.h"

#include <QApplication>
#include <QImage>
#include <QPixmap>

#include <cstdio>
#include <optional>

#include <csignal>
#include <cstdlib>

#ifndef _WIN32
#include <sys/stat.h>
#endif

namespace platform::qt {

void QtBeeper::beep() {
    QApplication::beep();
}

void ExitProcess::quitNow() {
    std::fflush(stdout);
    std::fflush(stderr);
    std::_Exit(0);
}

void ExitProcess::endBySignal(int signal) {
    std::fflush(stdout);
    std::fflush(stderr);
#ifndef _WIN32
    // With the default action back and the signal unblocked, raise ends the process by the signal
    // itself, and the parent sees that as the cause. If execution gets past it, the exit code
    // tells the same: signal 15 gives 143.
    std::signal(signal, SIG_DFL);
    sigset_t only;
    sigemptyset(&only);
    sigaddset(&only, signal);
    ::sigprocmask(SIG_UNBLOCK, &only, nullptr);
    ::raise(signal);
#endif
    std::_Exit(128 + signal);
}

namespace {

// One look at the file: a miss loads its picture on every key.
std::optional<QtPictures::Stamp> stampOf(const std::filesystem::path& path) {
#ifdef _WIN32
    std::error_code ec;
    const auto time = std::filesystem::last_write_time(path, ec);
    if (ec) return std::nullopt;
    const auto size = std::filesystem::file_size(path, ec);
    if (ec) return std::nullopt;
    return QtPictures::Stamp{time.time_since_epoch().count(), static_cast<std::int64_t>(size)};
#else
    struct stat st;
    // stat follows links, so a link to a regular file counts; a folder of that name does not.
    if (::stat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) return std::nullopt;
    return QtPictures::Stamp{static_cast<std::int64_t>(st.st_mtim.tv_sec) * 1000000000 +
                                 st.st_mtim.tv_nsec,
                             static_cast<std::int64_t>(st.st_size)};
#endif
}

} // namespace

PicturePtr QtPictures::load(const std::string& name) {
    for (const std::filesystem::path& folder : folders_) {
        const std::filesystem::path path = folder / name;
        // The file is looked at on every load, so a picture changed or removed on disk shows at
        // its next use; only an unchanged file is not decoded again.
        const std::optional<Stamp> stamp = stampOf(path);
        if (!stamp) continue;
        // This creates an empty entry for a new path, hence the test for a picture below. A file
        // that cannot be decoded leaves the entry as it was, and the next folder is tried.
        Decoded& known = decoded_[path.string()];
        if (known.picture && known.stamp == *stamp) return known.picture;

        QImage image;
        if (!image.load(QString::fromStdU16String(path.u16string()))) continue;
        auto picture = std::make_shared<Picture>();
        picture->name = name;
        picture->widthTwips = image.width() * twipsPerPixel;
        picture->heightTwips = image.height() * twipsPerPixel;
        picture->pixels = std::make_shared<QPixmap>(QPixmap::fromImage(std::move(image)));
        known = {*stamp, picture};
        return picture;
    }
    return nullptr;
}

void StderrDiagnostics::warn(const std::string& line) {
    std::fprintf(stderr, "pimlet: %s\n", line.c_str());
}

} // namespace platform::qt
