#include "platform/qt/qt_services.h"

#include "platform/geometry.h"

#include <QApplication>
#include <QImage>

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
        auto image = std::make_shared<QImage>();
        if (!image->load(QString::fromStdU16String(path.u16string()))) continue;
        auto picture = std::make_shared<Picture>();
        picture->name = name;
        picture->widthTwips = image->width() * twipsPerPixel;
        picture->heightTwips = image->height() * twipsPerPixel;
        picture->pixels = std::move(image);
        return picture;
    }
    return nullptr;
}

void StderrDiagnostics::warn(const std::string& line) {
    std::fprintf(stderr, "pimlet: %s\n", line.c_str());
}

} // namespace platform::qt
