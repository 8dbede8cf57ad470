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
    int width = 0;            // the widest line's advance (room enough, without wholeWidth)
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
// Without `wholeWidth` no width is asked for, and the width only makes room for the drawing:
// the characters' own advances, which need no shaping of the text, give it.
Ink inkOf(const QFont& font, const QStringList& lines, bool wholeWidth) {
    const QFontMetrics m(font);
    Ink ink;
    ink.lines = static_cast<int>(lines.size());
    QString shown;
    for (int i = 0; i < ink.lines; ++i) {
        const QString line = withoutTrailingBlanks(lines[i]);
        int width = 0;
        if (wholeWidth)
            width = m.horizontalAdvance(line);
        else
            for (const QChar c : line)
                width += std::max(0, m.horizontalAdvance(c));
        ink.width = std::max(ink.width, width);
        shown += (i ? QStringLiteral("\n") : QString()) + line;
    }
    if (shown.trimmed().isEmpty()) return ink;
    const int pad = m.height();
    // A width of whole words, so that the rows have no padding, which the fill leaves unset
    // and the rows are read by words.
    QImage image((ink.width + 2 * pad + 3) / 4 * 4, ink.lines * m.height() + 2 * pad,
                 QImage::Format_Alpha8);
    image.fill(0);
    {
        QPainter p(&image);
        p.setFont(font);
        p.setPen(Qt::black);
        p.drawText(QRect(pad, pad, ink.width + pad, ink.lines * m.height() + pad),
                   Qt::AlignLeft | Qt::AlignTop, shown);
    }
    // The first and the last row with ink, read from either end, a word of four pixels at a
    // time: the rows between them need no look.
    const auto inked = [&image](int y) {
        const auto* row = reinterpret_cast<const quint32*>(image.constScanLine(y));
        return std::any_of(row, row + image.width() / 4, [](quint32 a) { return a != 0; });
    };
    int top = 0, bottom = image.height() - 1;
    while (top < image.height() && !inked(top))
        ++top;
    while (bottom > top && !inked(bottom))
        --bottom;
    if (top == image.height()) bottom = -1;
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
    // The font is compared as it is: its key is a text made anew at every call, which cost
    // the marquee more than drawing its letters did.
    using Key = std::tuple<QFont, QString, int, int, CaptionPlace, bool>;
    static std::map<Key, CaptionFit> known;
    Key key{design, caption, inside.width(), inside.height(), place, wholeWidth};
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
        ink = inkOf(font, lines, wholeWidth);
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
