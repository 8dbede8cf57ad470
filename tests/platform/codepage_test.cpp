#include "platform/codepage.h"

#include <gtest/gtest.h>

namespace {

using platform::cp932FromUtf8;
using platform::utf8FromCp932;

struct Pair {
    const char* cp932;
    const char* utf8;
};

// Characters where code page 932 differs from plain Shift-JIS, and some of each kind.
const Pair pairs[] = {
    {"\x5C", "\\"},               // backslash, not the yen sign
    {"\x7E", "~"},                // tilde, not the overline
    {"\x81\x60", "～"},           // U+FF5E, not the wave dash
    {"\x81\x5F", "＼"},           // U+FF3C
    {"\x81\x7C", "－"},           // U+FF0D, not the minus sign
    {"\x87\x40", "①"},            // NEC extension
    {"\xFA\x40", "ⅰ"},            // IBM extension
    {"\x82\xA0", "あ"},           // hiragana
    {"\xB1", "ｱ"},                // half-width katakana: one byte
    {"\x8E\x52\x93\x63", "山田"}, // kanji
    {"0123 00:12:03 005 24 a\\b~c", "0123 00:12:03 005 24 a\\b~c"},
};

TEST(Codepage, ConvertsBothWaysByteForByte) {
    for (const Pair& p : pairs) {
        EXPECT_EQ(utf8FromCp932(p.cp932), p.utf8) << p.utf8;
        EXPECT_EQ(cp932FromUtf8(p.utf8), p.cp932) << p.utf8;
        EXPECT_EQ(cp932FromUtf8(utf8FromCp932(p.cp932)), p.cp932) << p.utf8;
    }
}

TEST(Codepage, WhatCodePage932CannotHoldBecomesAQuestionMark) {
    EXPECT_EQ(cp932FromUtf8("a😀b"), "a?b");
    EXPECT_EQ(cp932FromUtf8("é山"), "?\x8E\x52");
    EXPECT_EQ(cp932FromUtf8("x\xFFy"), "x?y");       // not UTF-8 at all
    EXPECT_EQ(cp932FromUtf8("A\U000E0041B"), "A?B"); // a tag character, not dropped
    EXPECT_EQ(cp932FromUtf8(""), "");
}

TEST(Codepage, BytesThatDoNotDecodeKeepTheRestOfTheText) {
    const std::string r = "\xEF\xBF\xBD"; // U+FFFD
    EXPECT_EQ(utf8FromCp932("\x80"
                            "A"),
              r + "A");
    EXPECT_EQ(utf8FromCp932("\xA0\xFD"
                            "B"),
              r + r + "B");
    EXPECT_EQ(utf8FromCp932("\x81 x"), r + " x"); // a lead byte without its second byte
    EXPECT_EQ(utf8FromCp932("ab\x82"), "ab" + r); // a lead byte at the end
    EXPECT_EQ(utf8FromCp932("\x82\xA0\x80\x82\xA2"), "あ" + r + "い");
}

TEST(Codepage, CountsAndCutsCharactersNotBytes) {
    EXPECT_EQ(platform::utf8Length("aあｱ😀"), 4u);
    EXPECT_EQ(platform::utf8Mid("0123 あいう", 4, 3), " あい");
    EXPECT_EQ(platform::utf8Mid("0123 あいう", 6, 50), "いう");
    EXPECT_EQ(platform::utf8Mid("012", 4, 50), "");
    EXPECT_EQ(platform::utf8Mid("a\xFF"
                                "bc",
                                1, 2),
              "\xFF"
              "b"); // a stray byte is one character
}

} // namespace
