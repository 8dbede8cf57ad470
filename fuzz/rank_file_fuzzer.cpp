// The ranking file as it may be found on disk, read for F2 and by the placement of a game's
// result, and the file the placement or the name entry's commit leaves.
//
// Input: two bytes of elapsed tenths, two of misses, one of the longest run, then the bytes of
// "pimlet.log".

#include "fuzz_checks.h"
#include "ranking_content.h"
#include "session.h"

#include "core/completion.h"
#include "core/stopwatch.h"
#include "ranking/best_ten.h"
#include "ranking/name_entry.h"
#include "ranking/rank_file.h"
#include "ranking/save_failed.h"
#include "services/text_files.h"

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

using fuzzing::require;

namespace {

std::int16_t number(const std::uint8_t* data, int mask) {
    return static_cast<std::int16_t>((data[0] << 8 | data[1]) & mask);
}

std::string expectedRecord(const core::GameState& s) {
    char fixed[64];
    std::snprintf(fixed, sizeof fixed, "%04d %s %03d %02d", std::min<int>(s.elapsedTenths, 9999),
                  s.timeText.c_str(), s.missCount, s.maxCombo);
    return fixed;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < 5) return 0;
    const std::string file(reinterpret_cast<const char*>(data + 5), size - 5);
    reliability::Session session;
    session.memoryFiles().bytes[ranking::rankFileName] = file;

    // F2: whatever the file holds, the best ten show as text.
    session.key(113);
    for (const model::Control& c : session.ui().window(ranking::bestTen::window).controls())
        require(fuzzing::validUtf8(c.caption()), "the best ten show valid text");

    core::GameState& s = session.state();
    s.elapsedTenths = number(data, 0x7FFF);
    s.minutes = static_cast<std::int16_t>(s.elapsedTenths / 600);
    s.seconds = static_cast<std::int16_t>(s.elapsedTenths / 10 % 60);
    s.tenths = static_cast<std::int16_t>(s.elapsedTenths % 10);
    s.timeText = core::timeTextOf(s.minutes, s.seconds, s.tenths);
    s.missCount = number(data + 2, 0x7FFF);
    s.maxCombo = static_cast<std::int16_t>(data[4] % 52);
    core::completeGame(session.game());
    const bool named = session.visible(ranking::nameEntry::window);
    const std::int16_t place = s.rankIndex;
    session.finishGame("fuzz");
    require(!session.visible(ranking::saveFailed::window), "a file in memory is always stored");

    const std::string& after = session.memoryFiles().bytes[ranking::rankFileName];
    if (!named && place < 100) {
        require(after == file, "a place from 11 to 100 leaves the file byte for byte");
        return 0;
    }
    const auto lines = reliability::crLfLines(after);
    require(lines.has_value(), "every line of the stored file ends CR LF");
    require(lines->size() == 101, "the stored file holds 101 lines");

    // The old lines that stay, byte for byte, and the new one: only the 101st line goes.
    std::vector<std::string> expected = services::splitLines(file);
    expected.resize(100, ranking::placeholderLine);
    const std::string record = expectedRecord(s) + (named ? " fuzz" : "");
    expected.push_back(record);
    std::vector<std::string> stored = *lines;
    if (named)
        require(stored[static_cast<std::size_t>(place)] == record, "the name is at its place");
    std::sort(expected.begin(), expected.end());
    std::sort(stored.begin(), stored.end());
    require(stored == expected, "every record that stays is kept byte for byte");
    for (std::size_t i = 1; i < lines->size(); ++i)
        require(ranking::keyOf((*lines)[i - 1]) <= ranking::keyOf((*lines)[i]),
                "the stored file is in order of the keys");
    return 0;
}
