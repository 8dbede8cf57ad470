#pragma once

#include <QFont>
#include <QSize>
#include <QString>

namespace shell {

// How a caption is drawn in its control: the replacement font's pixel size, and how many rows
// the text stands above the place the toolkit gives it (below, where negative).
struct CaptionFit {
    int pixels = 0;
    int raise = 0;

    friend bool operator==(const CaptionFit&, const CaptionFit&) = default;
};

// Where a caption's text stands in its control: from the top of the inner edge (labels), or
// centred in it (buttons and keys).
enum class CaptionPlace { Top, Centred };

// The replacement fonts run taller than the designs' fonts at the same size, mostly below the
// line: the caption keeps the design's size where its ink fits the inside of its control,
// stands as many rows higher as the font leaves empty above the ink where it would reach past
// the bottom, or lower where it would reach above the top (captions from the top), and only
// where neither does takes a smaller size. With
// `wholeWidth` its width must fit too. Blanks at the end of a caption show nothing and never
// count; a caption's line breaks start new lines.
CaptionFit fitCaption(const QFont& design, const QString& caption, QSize inside, CaptionPlace place,
                      bool wholeWidth);

} // namespace shell
