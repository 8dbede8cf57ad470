#include "shell/caption_fit.h"

#include <QFontMetrics>
#include <QImage>
#include <QPainter>
#include <QStringList>

#include <algorithm>
#include <map>
#include <optional>
#include <tuple>

namespace shell {

namespace {

constexpr int smallestPixels = 7;

struct Ink {
    int top = 0, bottom = -1; // rows from the top of the first line, both inside the ink
    int width = 0;            // the widest line's advance
    int lines = 1;
};

QString withoutTrailingBlanks(const QString& text) {
    qsizetype shown = text.size();
    while (shown > 0 && (text[shown - 1] == u' ' || text[shown - 1] == u'\u3000'))
        --shown;
    return text.left(shown);
}

// The rows the caption's ink covers as the toolkit draws it, lines one font height apart. The
// font's own boxes miss the rows that a bold made from the regular face adds, so the caption
// is drawn and its rows read.
Ink inkOf(const QFont& font, const QStringList& lines) {
    const QFontMetrics m(font);
    Ink ink;
    ink.lines = static_cast<int>(lines.size());
    QString shown;
    for (int i = 0; i < ink.lines; ++i) {
        const QString line = withoutTrailingBlanks(lines[i]);
        ink.width = std::max(ink.width, m.horizontalAdvance(line));
        shown += (i ? QStringLiteral("\n") : QString()) + line;
    }
    if (shown.trimmed().isEmpty()) return ink;
    const int pad = m.height();
    QImage image(ink.width + 2 * pad, ink.lines * m.height() + 2 * pad, QImage::Format_Alpha8);
    image.fill(0);
    {
        QPainter p(&image);
        p.setFont(font);
        p.setPen(Qt::black);
        p.drawText(QRect(pad, pad, ink.width + pad, ink.lines * m.height() + pad),
                   Qt::AlignLeft | Qt::AlignTop, shown);
    }
    int top = image.height(), bottom = -1;
    for (int y = 0; y < image.height(); ++y) {
        const uchar* row = image.constScanLine(y);
        if (std::any_of(row, row + image.width(), [](uchar a) { return a != 0; })) {
            top = std::min(top, y);
            bottom = y;
        }
    }
    if (bottom >= 0) {
        ink.top = top - pad;
        ink.bottom = bottom - pad;
    }
    return ink;
}

// How many rows the caption must stand higher (lower, where negative) to fit, or nullopt where
// no shift makes it fit.
std::optional<int> shiftNeeded(const QFont& font, const Ink& ink, int height, CaptionPlace place) {
    if (ink.bottom < ink.top) return 0;
    if (ink.bottom - ink.top + 1 > height) return std::nullopt;
    if (place == CaptionPlace::Centred) {
        // The toolkit centres the lines' height; the ink lies where the font puts it in them.
        const int top = (height - ink.lines * QFontMetrics(font).height()) / 2;
        const bool fits = top + ink.top >= 0 && top + ink.bottom <= height - 1;
        return fits ? std::optional<int>(0) : std::nullopt;
    }
    if (ink.top < 0) return ink.top;
    return std::max(0, ink.bottom - (height - 1));
}

CaptionFit search(const QFont& design, const QString& caption, QSize inside, CaptionPlace place,
                  bool wholeWidth);

} // namespace

CaptionFit fitCaption(const QFont& design, const QString& caption, QSize inside, CaptionPlace place,
                      bool wholeWidth) {
    // The same caption in the same font and room fits the same, and the cells show the same
    // letters over and over: each is drawn once. The captions a program shows are few; should
    // they be many (a long history's figures), the oldest answers go.
    using Key = std::tuple<QString, QString, int, int, CaptionPlace, bool>;
    static std::map<Key, CaptionFit> known;
    Key key{design.key(), caption, inside.width(), inside.height(), place, wholeWidth};
    if (auto it = known.find(key); it != known.end()) return it->second;
    if (known.size() >= 4096) known.clear();
    return known.emplace(std::move(key), search(design, caption, inside, place, wholeWidth))
        .first->second;
}

namespace {

CaptionFit search(const QFont& design, const QString& caption, QSize inside, CaptionPlace place,
                  bool wholeWidth) {
    const QStringList lines = caption.split(u'\n');
    QFont font = design;
    Ink ink;
    std::optional<int> raise;
    // The caption at a size: whether it fits there, its ink and raise kept for the answer.
    auto fitsAt = [&](int pixels) {
        font.setPixelSize(pixels);
        ink = inkOf(font, lines);
        raise = shiftNeeded(font, ink, inside.height(), place);
        return raise && !(wholeWidth && ink.width > inside.width());
    };
    const int designPixels = design.pixelSize();
    if (fitsAt(designPixels) || designPixels <= smallestPixels)
        return {designPixels, raise.value_or(0)};
    // Each size drawn loads a font engine, which costs more than the rest of a key's work. The
    // ink grows almost in proportion to the size, so the one drawing at the design's size tells
    // the size to try, which is then checked one pixel up or down: the answer is the largest
    // size that fits, as going down a pixel at a time would find it.
    double scale = 1;
    if (wholeWidth && ink.width > inside.width())
        scale = std::min(scale, static_cast<double>(inside.width()) / ink.width);
    if (const int tall = ink.bottom - ink.top + 1; tall > inside.height() && tall > 0)
        scale = std::min(scale, static_cast<double>(inside.height()) / tall);
    int size = std::clamp(static_cast<int>(designPixels * scale), smallestPixels, designPixels - 1);
    if (size < designPixels - 2) {
        if (fitsAt(size)) {
            CaptionFit best{size, *raise};
            while (size + 1 < designPixels && fitsAt(size + 1))
                best = {++size, *raise};
            return best;
        }
        if (size == smallestPixels) return {size, raise.value_or(0)};
        --size;
    } else {
        // A pixel or two smaller: going down from the design's size draws no more.
        size = designPixels - 1;
    }
    for (;; --size) {
        if (fitsAt(size)) return {size, *raise};
        if (size <= smallestPixels) return {size, raise.value_or(0)};
    }
}

} // namespace

} // namespace shell
