#include "shell/look.h"

#include <QFontInfo>
#include <QFontMetrics>

#include <gtest/gtest.h>

namespace {

// The designs name the Japanese Windows fonts by their Japanese names. Where those are not
// installed (Linux, a Windows of another language), the substitutes that the game and these
// tests install must lead to a font that draws the captions' Japanese.
TEST(FontSubstitutes, TheDesignsFacesDrawJapaneseWhereverTheTestsRun) {
    for (const std::string& family : {model::gothic, model::pGothic}) {
        const QFont font = shell::toQFont({family, 9});
        const QFontInfo info(font);
        SCOPED_TRACE(family + " is drawn with " + info.family().toStdString());
        const QString drawn = info.family().toLower();
        EXPECT_TRUE(drawn == QString::fromStdString(family).toLower() ||
                    QFont::substitutes(QString::fromStdString(family)).contains(drawn))
            << "the design's font or one of its substitutes, not whatever the system chose";
        const QFontMetrics metrics(font);
        for (const char32_t c : {U'成', U'績', U'を', U'ラ', U'ン', U'キ', U'０'})
            EXPECT_TRUE(metrics.inFontUcs4(c)) << static_cast<unsigned>(c);
    }
}

} // namespace
