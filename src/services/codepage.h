#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace services {

// Text in the Japanese Windows code page 932, the code page of the ranking file: 0x5C is
// the backslash and 0x7E the tilde, and the NEC and IBM extensions (①, Ⅰ, ～ as 0x8160) are
// included. The game's own strings are UTF-8.

// A character that code page 932 cannot hold (an emoji, say) becomes "?".
std::string cp932FromUtf8(std::string_view utf8);

// Each byte that does not start a valid character becomes U+FFFD, so the rest of the text
// still reads. Meant for display: text with such bytes does not encode back to them.
std::string utf8FromCp932(std::string_view bytes);

// Characters (code points) of UTF-8 text, as a program on UTF-16 strings counts them for text
// from code page 932, which lies wholly in the basic plane.
std::size_t utf8Length(std::string_view utf8);
// At most `count` characters from character `start` (0-based); empty when start is past the end.
std::string utf8Mid(std::string_view utf8, std::size_t start, std::size_t count);

} // namespace services
