// A name typed into the name entry, from a played game through Enter and the commit to the
// line in the ranking file.
//
// Input: a mode byte, then the name. Even modes take the rest as the text the box reports,
// any bytes; odd modes take it as code points, three bytes each, and report them as UTF-8,
// as the shell does with whatever the player's input method produced.

#include "fuzz_checks.h"
#include "ranking_content.h"
#include "session.h"

#include "ranking/name_entry.h"
#include "ranking/rank_file.h"
#include "ranking/save_failed.h"
#include "services/codepage.h"

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

using fuzzing::require;

namespace {

void appendUtf8(std::string& out, char32_t c) {
    if (c < 0x80) {
        out += static_cast<char>(c);
    } else if (c < 0x800) {
        out += static_cast<char>(0xC0 | c >> 6);
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
        out += static_cast<char>(0xE0 | c >> 12);
        out += static_cast<char>(0x80 | (c >> 6 & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | c >> 18);
        out += static_cast<char>(0x80 | (c >> 12 & 0x3F));
        out += static_cast<char>(0x80 | (c >> 6 & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    }
}

// Code points, surrogates replaced as the shell's conversion replaces them.
std::string codePoints(const std::uint8_t* data, std::size_t size, std::size_t& count) {
    std::string text;
    count = 0;
    for (std::size_t i = 0; i + 3 <= size; i += 3, ++count) {
        char32_t c =
            static_cast<char32_t>(data[i] << 16 | data[i + 1] << 8 | data[i + 2]) % 0x110000;
        if (c >= 0xD800 && c <= 0xDFFF) c = 0xFFFD;
        appendUtf8(text, c);
    }
    return text;
}

bool printableAscii(const std::string& s) {
    for (char c : s)
        if (c < 0x20 || c > 0x7E) return false;
    return true;
}

std::vector<std::string> slowerRecords() {
    std::vector<std::string> lines;
    for (int i = 0; i < 101; ++i)
        lines.push_back("9000 15:00:00 000 00 old" + std::to_string(i));
    return lines;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < 1) return 0;
    const bool asCodePoints = data[0] % 2 == 1;
    std::size_t characters = 0;
    const std::string name = asCodePoints
                                 ? codePoints(data + 1, size - 1, characters)
                                 : std::string(reinterpret_cast<const char*>(data + 1), size - 1);

    const std::vector<std::string> old = slowerRecords();
    reliability::Session session;
    session.memoryFiles().bytes[ranking::rankFileName] = reliability::fileBytes(old);
    session.playGame(10);
    require(session.visible(ranking::nameEntry::window), "the fastest game asks for a name");
    const core::GameState& s = session.state();
    char fixed[64];
    std::snprintf(fixed, sizeof fixed, "%04d %s %03d %02d", s.elapsedTenths, s.timeText.c_str(),
                  s.missCount, s.maxCombo);
    session.finishGame(name);
    require(!session.visible(ranking::nameEntry::window) &&
                !session.visible(ranking::saveFailed::window),
            "the name is stored");

    const auto lines = reliability::crLfLines(session.memoryFiles().bytes[ranking::rankFileName]);
    require(lines.has_value(), "every line ends CR LF: the name made no line of its own");
    require(lines->size() == 101, "the file holds 101 lines");
    const std::string prefix = std::string(fixed) + " ";
    const std::string& first = (*lines)[0];
    require(first.compare(0, prefix.size(), prefix) == 0, "the named record leads the file");
    const std::string stored = first.substr(prefix.size());
    // The old records tie, and the exchange sort may reorder records with equal keys.
    std::vector<std::string> others(lines->begin() + 1, lines->end());
    std::vector<std::string> kept(old.begin(), old.end() - 1);
    std::sort(others.begin(), others.end());
    std::sort(kept.begin(), kept.end());
    require(others == kept, "the other records are kept byte for byte");
    if (printableAscii(name)) require(stored == name, "a plain name is stored as typed");
    if (asCodePoints)
        require(services::utf8Length(services::utf8FromCp932(stored)) == characters,
                "each character typed is one character stored");
    return 0;
}
