#include "shell/qt_services.h"

#include "model/geometry.h"

#include <QApplication>
#include <QFileSystemWatcher>
#include <QImage>
#include <QPixmap>

#include <cstdio>
#include <optional>

#include <csignal>
#include <cstdlib>

#ifndef _WIN32
#include <sys/stat.h>
#endif

namespace shell {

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

// One look at the file.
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
    if (::stat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) return std::nullopt;
    return QtPictures::Stamp{static_cast<std::int64_t>(st.st_mtim.tv_sec) * 1000000000 +
                                 st.st_mtim.tv_nsec,
                             static_cast<std::int64_t>(st.st_size)};
#endif
}

} // namespace

QtPictures::QtPictures(std::vector<std::filesystem::path> folders) : folders_(std::move(folders)) {}

QtPictures::~QtPictures() = default;

model::PicturePtr QtPictures::load(const std::string& name) {
    if (auto it = known_.find(name); it != known_.end()) return it->second;
    std::vector<std::filesystem::path> seen;
    model::PicturePtr picture = lookUp(name, seen);
    // Kept only while a change would be heard of: each folder (one that is not there is taken
    // as holding nothing) and each file of that name looked at.
    bool heard = true;
    for (const std::filesystem::path& folder : folders_) {
        std::error_code ec;
        if (std::filesystem::is_directory(folder, ec)) heard = watch(folder) && heard;
    }
    for (const std::filesystem::path& file : seen)
        heard = watch(file) && heard;
    if (heard) known_[name] = picture;
    return picture;
}

bool QtPictures::watch(const std::filesystem::path& path) {
#ifdef _WIN32
    // Windows' watcher holds each folder open, so that the player could not rename or remove
    // the game's folder while the game runs, and tells of a change from a thread of its own,
    // after the next key may have asked for its picture: every load looks at the disk instead.
    (void)path;
    return false;
#endif
    const std::string key = path.string();
    if (watched_.count(key)) return true;
    if (!watcher_) {
        watcher_ = std::make_unique<QFileSystemWatcher>();
        // Anything written, added, renamed or removed: every name is looked up again.
        auto changed = [this](const QString& what) {
            known_.clear();
            // A file removed is no longer watched: it is watched again when found again.
            if (!watcher_->files().contains(what) && !watcher_->directories().contains(what))
                watched_.erase(what.toStdString());
        };
        QObject::connect(watcher_.get(), &QFileSystemWatcher::fileChanged, changed);
        QObject::connect(watcher_.get(), &QFileSystemWatcher::directoryChanged, changed);
    }
    if (!watcher_->addPath(QString::fromStdU16String(path.u16string()))) return false;
    watched_.insert(key);
    return true;
}

model::PicturePtr QtPictures::lookUp(const std::string& name,
                                     std::vector<std::filesystem::path>& seen) {
    for (const std::filesystem::path& folder : folders_) {
        const std::filesystem::path path = folder / name;
        // Only a changed file is decoded again.
        const std::optional<Stamp> stamp = stampOf(path);
        if (!stamp) continue;
        seen.push_back(path);
        Decoded& known = decoded_[path.string()];
        if (known.picture && known.stamp == *stamp) return known.picture;

        QImage image;
        if (!image.load(QString::fromStdU16String(path.u16string()))) continue;
        auto picture = std::make_shared<model::Picture>();
        picture->name = name;
        picture->widthTwips = image.width() * model::twipsPerPixel;
        picture->heightTwips = image.height() * model::twipsPerPixel;
        picture->pixels = std::make_shared<QPixmap>(QPixmap::fromImage(std::move(image)));
        known = {*stamp, picture};
        return picture;
    }
    return nullptr;
}

void StderrDiagnostics::warn(const std::string& line) {
    std::fprintf(stderr, "pimlet: %s\n", line.c_str());
}

} // namespace shell
