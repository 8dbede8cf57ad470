#include "services/codepage.h"

#include <gtest/gtest.h>

#include <cstdint>

namespace {

using services::cp932FromUtf8;
using services::utf8FromCp932;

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

// Signs that code page 932 holds in another form only, as input methods type them on Linux.
TEST(Codepage, SignsHeldInAnotherFormAreStoredInTheCodePagesForm) {
    const struct {
        const char* typed;
        const char* stored;
        const char* readBack;
    } cases[] = {
        {"\u301C", "\x81\x60", "～"}, // wave dash
        {"\u2014", "\x81\x5C", "―"},  // em dash
        {"\u2212", "\x81\x7C", "－"}, // minus sign
        {"\u2016", "\x81\x61", "∥"},  // double vertical line
        {"\u00A5", "\x5C", "\\"},     // yen sign: the byte Japanese fonts draw as ¥
        {"\u203E", "\x7E", "~"},      // overline
        {"\u00A2", "\x81\x91", "￠"}, {"\u00A3", "\x81\x92", "￡"}, {"\u00AC", "\x81\xCA", "￢"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(cp932FromUtf8(c.typed), c.stored) << c.readBack;
        EXPECT_EQ(utf8FromCp932(c.stored), c.readBack) << c.readBack;
    }
}

TEST(Codepage, BytesThatStartNoCharacterAreNeitherReadNorWritten) {
    const std::string r = "\xEF\xBF\xBD"; // U+FFFD
    for (const char* byte : {"\x80", "\xA0", "\xFD", "\xFE", "\xFF"})
        EXPECT_EQ(utf8FromCp932(std::string("a") + byte + "b"), "a" + r + "b") << byte;
    for (const char* character : {"\u0080", "\uF8F0", "\uF8F1", "\uF8F2", "\uF8F3"})
        EXPECT_EQ(cp932FromUtf8(character), "?") << character;
}

std::string utf8Of(char32_t c) {
    std::string s;
    if (c < 0x80) {
        s += static_cast<char>(c);
    } else if (c < 0x800) {
        s += static_cast<char>(0xC0 | c >> 6);
        s += static_cast<char>(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
        s += static_cast<char>(0xE0 | c >> 12);
        s += static_cast<char>(0x80 | (c >> 6 & 0x3F));
        s += static_cast<char>(0x80 | (c & 0x3F));
    } else {
        s += static_cast<char>(0xF0 | c >> 18);
        s += static_cast<char>(0x80 | (c >> 12 & 0x3F));
        s += static_cast<char>(0x80 | (c >> 6 & 0x3F));
        s += static_cast<char>(0x80 | (c & 0x3F));
    }
    return s;
}

struct Digest {
    std::uint64_t value = 0xcbf29ce484222325u; // FNV-1a
    void add(const std::string& bytes) {
        for (const unsigned char b : bytes + '\0')
            value = (value ^ b) * 0x100000001b3u;
    }
};

// Every single byte and byte pair read, and every character of the basic plane (and one
// beyond) written, as on the other system: the same figures on Linux and on Windows. A change
// of either side shows here; the pairs' and characters' own tables above tell which.
TEST(Codepage, EveryByteSequenceAndEveryCharacterConvertTheSameOnEverySystem) {
    Digest read, written;
    for (int lead = 0x80; lead < 0x100; ++lead) {
        read.add(utf8FromCp932(std::string(1, static_cast<char>(lead))));
        for (int trail = 0; trail < 0x100; ++trail)
            read.add(utf8FromCp932(std::string{static_cast<char>(lead), static_cast<char>(trail)}));
    }
    for (char32_t c = 0x80; c < 0x10000; ++c)
        if (c < 0xD800 || c > 0xDFFF) written.add(cp932FromUtf8(utf8Of(c)));
    written.add(cp932FromUtf8(utf8Of(0x1F600)));
    EXPECT_EQ(read.value, 17107851176761187912u);
    EXPECT_EQ(written.value, 12920047310939166886u);
}

TEST(Codepage, CountsAndCutsCharactersNotBytes) {
    EXPECT_EQ(services::utf8Length("aあｱ😀"), 4u);
    EXPECT_EQ(services::utf8Mid("0123 あいう", 4, 3), " あい");
    EXPECT_EQ(services::utf8Mid("0123 あいう", 6, 50), "いう");
    EXPECT_EQ(services::utf8Mid("012", 4, 50), "");
    EXPECT_EQ(services::utf8Mid("a\xFF"
                                "bc",
                                1, 2),
              "\xFF"
              "b"); // a stray byte is one character
}

} // namespace
