/*
 * Checks the functions behind the ranking file without any window: building a line, encoding a
 * name, reading the key, cutting a line for display and sorting. A line consists of a four-digit
 * key in tenths of a second, the time, the misses, the run and an optional name in code page 932.
 * The key alone decides the order, so a line whose key cannot be read counts as the slowest, 9999.
 */
#include "ranking/rank_file.h"
#include "services/codepage.h"

#include <gtest/gtest.h>

namespace {

using ranking::DisplayMode;
using ranking::displayText;
using ranking::keyOf;
using ranking::recordLine;

TEST(RecordLine, PadsEachFieldToItsWidthAsAMinimum) {
    struct Case {
        int tenths;
        const char* time;
        int misses;
        int run;
        const char* line;
    };
    // Widths are four for the key, three for the misses and two for the run. Larger values widen
    // their field rather than being cut, as 1000 misses show; the key alone is capped.
    const Case cases[] = {
        {123, "00:12:03", 5, 24, "0123 00:12:03 005 24"},
        {7, "00:00:07", 0, 0, "0007 00:00:07 000 00"},
        {95, "00:09:05", 12, 3, "0095 00:09:05 012 03"},
        {1234, "02:03:04", 123, 51, "1234 02:03:04 123 51"},
        {123, "00:12:03", 1000, 24, "0123 00:12:03 1000 24"},
        {123, "00:12:03", 5, 100, "0123 00:12:03 005 100"},
        {9999, "16:39:09", 0, 51, "9999 16:39:09 000 51"},
        // Longer games keep their true time but the key that keeps the file in order.
        {10000, "16:40:00", 0, 51, "9999 16:40:00 000 51"},
        {32767, "54:36:07", 0, 51, "9999 54:36:07 000 51"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(recordLine(static_cast<std::int16_t>(c.tenths), c.time,
                             static_cast<std::int16_t>(c.misses), static_cast<std::int16_t>(c.run)),
                  c.line);
}

TEST(RecordLine, StoresANameInCodePage932) {
    EXPECT_EQ(ranking::storedName("abc"), "abc");
    EXPECT_EQ(ranking::storedName("山田"), "\x8E\x52\x93\x63");
    EXPECT_EQ(ranking::storedName("a\\b~"), "a\\b~");
    // One character outside the code page gives one question mark, and a carriage return and a
    // line feed give one each.
    EXPECT_EQ(ranking::storedName("ok😀"), "ok?");
    EXPECT_EQ(ranking::storedName("two\r\nlines"), "two??lines"); // never a second record
    EXPECT_EQ(ranking::storedName(""), "");
}

TEST(RankKey, IsTheNumberInTheFirstFourCharactersOrTheSlowest) {
    struct Case {
        const char* line;
        int key;
    };
    // Leading spaces are accepted and a short line may end early, but one other character among
    // the first four spoils the whole key: 12a4 gives 9999, not 12.
    const Case cases[] = {
        {"0123 00:12:03 005 24 abc", 123},
        {"0000 00:00:00 000 00", 0},
        {"9999 --:--:-- --- --", 9999},
        {"10000 16:40:00 000 51", 1000}, // a five-digit key, as a file edited by hand may hold
        {" 123 00:12:03 005 24", 123},
        {"12", 12},
        {"", 9999},
        {"    rest", 9999},
        {"12a4 00:12:03", 9999},
        {"-123 00:12:03", 9999},
        {"abcd", 9999},
        {"\x82\xA0\x82\xA2 name", 9999},
        {"\x80\x80\x80\x80", 9999},
    };
    for (const Case& c : cases)
        EXPECT_EQ(keyOf(c.line), c.key) << '"' << c.line << '"';
}

TEST(DisplayText, ForF2IsCharactersFiveToFiftyFour) {
    EXPECT_EQ(displayText("0123 00:12:03 005 24 abc", DisplayMode::Cut), " 00:12:03 005 24 abc");
    EXPECT_EQ(displayText("0123 00:12:03 005 24", DisplayMode::Cut), " 00:12:03 005 24");
    EXPECT_EQ(displayText("0123", DisplayMode::Cut), "");
    EXPECT_EQ(displayText("", DisplayMode::Cut), "");

    const std::string fixed = "0123 00:12:03 005 24 ";
    const std::string ascii(40, 'n');
    // Fifty characters are shown after the key, and 17 of them come before the name, which leaves
    // 33 for it.
    EXPECT_EQ(displayText(fixed + ascii, DisplayMode::Cut),
              " 00:12:03 005 24 " + ascii.substr(0, 33));
    // Characters are counted, not bytes: 33 of 40 double-byte characters.
    std::string wide, shown;
    for (int i = 0; i < 40; ++i) {
        wide += "\x82\xA0"; // あ
        if (i < 33) shown += "あ";
    }
    EXPECT_EQ(displayText(fixed + wide, DisplayMode::Cut), " 00:12:03 005 24 " + shown);
}

TEST(DisplayText, AfterACompletionIsTheWholeLineDecoded) {
    EXPECT_EQ(displayText("0123 00:12:03 005 24 \x8E\x52\x93\x63", DisplayMode::WholeLine),
              "0123 00:12:03 005 24 山田");
    // The byte 0x80 decodes to nothing here and appears as the replacement character U+FFFD, which
    // is these three bytes in UTF-8.
    EXPECT_EQ(displayText("0123 00:12:03 005 24 \x80", DisplayMode::WholeLine),
              "0123 00:12:03 005 24 \xEF\xBF\xBD");
}

TEST(ExchangeSort, PutsALineAddedLastAfterTheOlderLinesWithItsKey) {
    std::array<std::int16_t, 101> keys{};
    std::array<int, 101> origin{};
    for (int i = 0; i < 100; ++i) {
        keys[static_cast<std::size_t>(i)] = static_cast<std::int16_t>(i / 3); // 0 0 0 1 1 1 ...
        origin[static_cast<std::size_t>(i)] = i;
    }
    keys[100] = 5;
    origin[100] = 100;
    // The sort orders only the keys and reports each exchange, so the caller must swap its own
    // data in step. Here origin records where a line came from.
    ranking::exchangeSort(keys, [&](int i, int j) {
        std::swap(origin[static_cast<std::size_t>(i)], origin[static_cast<std::size_t>(j)]);
    });
    EXPECT_TRUE(std::is_sorted(keys.begin(), keys.end()));
    // Index 18 is the first slot after the equal keys. A sort that let the added line pass an
    // older 5 would give a newer result the better place.
    EXPECT_EQ(origin[18], 100); // after the three older 5s at 15, 16, 17
}

} // namespace
