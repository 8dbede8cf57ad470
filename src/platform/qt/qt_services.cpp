#include "platform/qt/qt_services.h"

#include "platform/geometry.h"

#include <QApplication>
#include <QImage>
#include <QPixmap>

#include <cstdio>
#include <cstdlib>

namespace platform::qt {

void QtBeeper::beep() {
    QApplication::beep();
}

void ExitProcess::quitNow() {
    std::fflush(stdout);
    std::fflush(stderr);
    std::_Exit(0);
}

PicturePtr QtPictures::load(const std::string& name) {
    for (const std::filesystem::path& folder : folders_) {
        const std::filesystem::path path = folder / name;
        // The file is looked at on every load, so a picture changed or removed on disk shows at
        // its next use; only an unchanged file is not decoded again.
        std::error_code ec;
        const auto stamp = std::filesystem::last_write_time(path, ec);
        if (ec) continue;
        const auto size = std::filesystem::file_size(path, ec);
        if (ec) continue;
        Decoded& known = decoded_[path.string()];
        if (known.picture && known.stamp == stamp && known.size == size) return known.picture;

        QImage image;
        if (!image.load(QString::fromStdU16String(path.u16string()))) continue;
        auto picture = std::make_shared<Picture>();
        picture->name = name;
        picture->widthTwips = image.width() * twipsPerPixel;
        picture->heightTwips = image.height() * twipsPerPixel;
        picture->pixels = std::make_shared<QPixmap>(QPixmap::fromImage(std::move(image)));
        known = {stamp, size, picture};
        return picture;
    }
    return nullptr;
}

void StderrDiagnostics::warn(const std::string& line) {
    std::fprintf(stderr, "pimlet: %s\n", line.c_str());
}

} // namespace platform::qt
