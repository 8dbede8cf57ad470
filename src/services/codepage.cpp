#include "services/codepage.h"

#ifdef _WIN32
#include <windows.h>
#else
#include <cerrno>
#include <iconv.h>
#endif

namespace services {

namespace {

bool continuation(unsigned char b) {
    return (b & 0xC0) == 0x80;
}

// Length of the well-formed UTF-8 sequence at the front of `s`, or 0 when it is not one.
std::size_t sequenceLength(std::string_view s) {
    const auto b = static_cast<unsigned char>(s[0]);
    std::size_t n = 0;
    if (b < 0x80) return 1;
    if (b >= 0xC2 && b <= 0xDF)
        n = 2;
    else if (b >= 0xE0 && b <= 0xEF)
        n = 3;
    else if (b >= 0xF0 && b <= 0xF4)
        n = 4;
    else
        return 0;
    if (s.size() < n) return 0;
    for (std::size_t i = 1; i < n; ++i)
        if (!continuation(static_cast<unsigned char>(s[i]))) return 0;
    const auto b1 = static_cast<unsigned char>(s[1]);
    if (b == 0xE0 && b1 < 0xA0) return 0;  // overlong
    if (b == 0xED && b1 >= 0xA0) return 0; // surrogate
    if (b == 0xF0 && b1 < 0x90) return 0;  // overlong
    if (b == 0xF4 && b1 >= 0x90) return 0; // beyond U+10FFFF
    return n;
}

// Characters that code page 932 holds only in another form of the same sign: the JIS forms
// that input methods on Linux type (the wave dash, the em dash, the minus sign) and the Latin-1
// signs of the JIS Roman set. Stored as the code page's form, they read back as it (U+301C as
// ～, U+00A5 as the backslash that Japanese fonts draw as a yen sign). Listed here, so that
// both systems store them alike: Windows' own converter has no place for them.
struct OneWay {
    std::string_view utf8;
    std::string_view cp932;
};
constexpr OneWay oneWay[] = {
    {"\u00A2", "\x81\x91"}, // ¢ as ￠
    {"\u00A3", "\x81\x92"}, // £ as ￡
    {"\u00A5", "\x5C"},     // ¥ as the backslash
    {"\u00AC", "\x81\xCA"}, // ¬ as ￢
    {"\u2014", "\x81\x5C"}, // the em dash as ―
    {"\u2016", "\x81\x61"}, // ‖ as ∥
    {"\u203E", "\x7E"},     // the overline as the tilde
    {"\u2212", "\x81\x7C"}, // the minus sign as －
    {"\u301C", "\x81\x60"}, // the wave dash as ～
};

// Single bytes that start no character of code page 932. Windows' converter reads 0x80 as
// U+0080 and, on some systems, the others as private-use characters; they are taken as
// errors on both systems alike.
bool undefinedSingleByte(unsigned char b) {
    return b == 0x80 || b == 0xA0 || b >= 0xFD;
}

// One character's length for counting: a malformed byte counts as one character.
std::size_t characterLength(std::string_view s) {
    const std::size_t n = sequenceLength(s);
    return n == 0 ? 1 : n;
}

#ifdef _WIN32

std::string utf8FromWide(const wchar_t* w, int n) {
    if (n == 0) return {};
    const int size = WideCharToMultiByte(CP_UTF8, 0, w, n, nullptr, 0, nullptr, nullptr);
    std::string out(static_cast<std::size_t>(size), '\0');
    WideCharToMultiByte(CP_UTF8, 0, w, n, out.data(), size, nullptr, nullptr);
    return out;
}

#else

constexpr std::string_view replacementCharacter = "\xEF\xBF\xBD"; // U+FFFD

class Converter {
public:
    Converter(const char* to, const char* from) : cd_(iconv_open(to, from)) {}
    ~Converter() {
        if (ok()) iconv_close(cd_);
    }
    Converter(const Converter&) = delete;
    Converter& operator=(const Converter&) = delete;

    // iconv_open's failure is (iconv_t)-1, a value that is only compared, never followed.
    // NOLINTNEXTLINE(performance-no-int-to-ptr)
    bool ok() const { return cd_ != reinterpret_cast<iconv_t>(-1); }

    // Converts as much of `in` as it can into `out`; false when it stopped at input it cannot
    // convert, with `in` left at that input.
    bool convert(std::string_view& in, std::string& out) {
        char* src = const_cast<char*>(in.data());
        std::size_t srcLeft = in.size();
        // No character grows by more than three bytes either way.
        std::string buffer(srcLeft * 3 + 4, '\0');
        char* dst = buffer.data();
        std::size_t dstLeft = buffer.size();
        const std::size_t r = iconv(cd_, &src, &srcLeft, &dst, &dstLeft);
        out.append(buffer.data(), buffer.size() - dstLeft);
        in.remove_prefix(in.size() - srcLeft);
        if (r != static_cast<std::size_t>(-1)) return true;
        iconv(cd_, nullptr, nullptr, nullptr, nullptr); // back to the initial state
        return false;
    }

private:
    iconv_t cd_;
};

#endif

} // namespace

std::size_t utf8Length(std::string_view utf8) {
    std::size_t count = 0;
    while (!utf8.empty()) {
        utf8.remove_prefix(characterLength(utf8));
        ++count;
    }
    return count;
}

std::string utf8Mid(std::string_view utf8, std::size_t start, std::size_t count) {
    for (; start > 0 && !utf8.empty(); --start)
        utf8.remove_prefix(characterLength(utf8));
    std::size_t bytes = 0;
    for (; count > 0 && bytes < utf8.size(); --count)
        bytes += characterLength(utf8.substr(bytes));
    return std::string(utf8.substr(0, bytes));
}

namespace {

// One well-formed UTF-8 character of two or more bytes in code page 932; empty when the code
// page has no place for it.
#ifdef _WIN32

class Cp932Encoder {
public:
    std::string operator()(std::string_view character) const {
        wchar_t wide[2];
        const int units = MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, character.data(),
                                              static_cast<int>(character.size()), wide, 2);
        char bytes[2];
        BOOL usedDefault = FALSE;
        const int made = units == 0 ? 0
                                    : WideCharToMultiByte(932, WC_NO_BEST_FIT_CHARS, wide, units,
                                                          bytes, 2, nullptr, &usedDefault);
        if (made == 0 || usedDefault) return {};
        return std::string(bytes, static_cast<std::size_t>(made));
    }
};

#else

class Cp932Encoder {
public:
    // One character at a time: the converter silently drops some characters it has no place
    // for (the tag characters) instead of stopping at them.
    std::string operator()(std::string_view character) {
        std::string bytes;
        if (!converter_.ok() || !converter_.convert(character, bytes)) return {};
        return bytes;
    }

private:
    Converter converter_{"CP932", "UTF-8"};
};

#endif

} // namespace

std::string cp932FromUtf8(std::string_view utf8) {
    Cp932Encoder encode;
    std::string out;
    while (!utf8.empty()) {
        const std::size_t n = sequenceLength(utf8);
        if (n == 1) {
            out += utf8[0]; // ASCII stands as it is, 0x5C and 0x7E included
            utf8.remove_prefix(1);
            continue;
        }
        const std::string_view character = utf8.substr(0, n == 0 ? 1 : n);
        std::string bytes;
        for (const OneWay& w : oneWay)
            if (w.utf8 == character) bytes = w.cp932;
        if (n != 0 && bytes.empty()) bytes = encode(character);
        // Windows writes U+0080 and private-use characters as those bytes, which no system
        // reads back as them.
        if (bytes.size() == 1 && undefinedSingleByte(static_cast<unsigned char>(bytes[0])))
            bytes.clear();
        out += bytes.empty() ? std::string("?") : bytes;
        utf8.remove_prefix(n == 0 ? 1 : n);
    }
    return out;
}

#ifdef _WIN32

std::string utf8FromCp932(std::string_view bytes) {
    std::wstring wide;
    std::size_t i = 0;
    while (i < bytes.size()) {
        const auto b = static_cast<unsigned char>(bytes[i]);
        if (b < 0x80) {
            wide += static_cast<wchar_t>(b);
            ++i;
            continue;
        }
        if (undefinedSingleByte(b)) {
            wide += L'\xFFFD';
            ++i;
            continue;
        }
        const int n = IsDBCSLeadByteEx(932, b) && i + 1 < bytes.size() ? 2 : 1;
        wchar_t w[2];
        const int units = MultiByteToWideChar(932, MB_ERR_INVALID_CHARS, bytes.data() + i, n, w, 2);
        if (units == 0) {
            wide += L'\xFFFD';
            ++i;
            continue;
        }
        wide.append(w, static_cast<std::size_t>(units));
        i += static_cast<std::size_t>(n);
    }
    return utf8FromWide(wide.data(), static_cast<int>(wide.size()));
}

#else

std::string utf8FromCp932(std::string_view bytes) {
    Converter fromCp932("UTF-8", "CP932");
    std::string out;
    while (!bytes.empty()) {
        if (fromCp932.ok() && fromCp932.convert(bytes, out)) break;
        if (static_cast<unsigned char>(bytes[0]) < 0x80)
            out += bytes[0];
        else
            out += replacementCharacter;
        bytes.remove_prefix(1);
    }
    return out;
}

#endif

} // namespace services
