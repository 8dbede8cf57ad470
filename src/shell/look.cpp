#include "shell/look.h"

#include "model/geometry.h"

#include <cmath>

namespace shell {

QColor toQColor(model::Colour c, const QPalette& desktop) {
    if (!c.isSystem()) return QColor(c.red(), c.green(), c.blue());
    switch (c.systemIndex()) {
    case 5: return desktop.color(QPalette::Base);         // window background
    case 15: return desktop.color(QPalette::Button);      // button face
    case 16: return desktop.color(QPalette::Dark);        // button shadow
    case 18: return desktop.color(QPalette::ButtonText);  // button text
    case 20: return desktop.color(QPalette::Light);       // button highlight
    case 22: return desktop.color(QPalette::Midlight);    // 3-D light
    case 24: return desktop.color(QPalette::ToolTipBase); // tooltip background
    default: return desktop.color(QPalette::Button);
    }
}

QFont toQFont(const model::Font& f) {
    QFont font(QString::fromStdString(f.family));
    font.setPixelSize(std::max(1, static_cast<int>(std::lround(f.points * 96.0 / 72.0))));
    font.setBold(f.bold);
    return font;
}

void installFontSubstitutes() {
    // Tried only where the design's own font is not installed under its Japanese name: the
    // same fonts under their English names (as a Windows of another language lists them),
    // then the Japanese fonts of later Windows, then those of Linux.
    QFont::insertSubstitutions(QString::fromStdString(model::gothic),
                               {"MS Gothic", "Yu Gothic", "Meiryo", "IPAGothic", "IPAゴシック",
                                "Noto Sans Mono CJK JP", "monospace"});
    QFont::insertSubstitutions(QString::fromStdString(model::pGothic),
                               {"MS PGothic", "Yu Gothic", "Meiryo", "IPAPGothic", "IPAPゴシック",
                                "Noto Sans CJK JP", "sans-serif"});
}

int toPixels(int twips) {
    return static_cast<int>(std::lround(static_cast<double>(twips) / model::twipsPerPixel));
}

} // namespace shell
