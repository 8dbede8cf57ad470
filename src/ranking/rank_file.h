#pragma once

#include "services/game_folder.h"
#include "services/services.h"

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace ranking {

// The ranking file: 101 record lines, fastest first, each ending CR LF, in code page 932.
//
// Lines are kept as the bytes the file holds, never decoded and encoded again: a line the game
// did not write itself, or that holds bytes code page 932 does not define, is written back
// byte for byte. Only the display decodes a line, and only a newly typed name is encoded.
using services::rankFileName;
inline constexpr int rankLineCount = 101;

// The four-digit key holds up to 9999 tenths; longer games are keyed 9999 so that the key
// still orders the file.
inline constexpr std::int16_t slowestKey = 9999;

// What stands in a slot the file has no line for: the slowest possible result.
inline const std::string placeholderLine = "9999 --:--:-- --- --";

// Four-digit key of a game: "0123" for 123 tenths.
std::string keyText(std::int16_t elapsedTenths);

// "0123 00:12:03 005 24": key, time, misses (3 digits) and longest run (2 digits). The widths
// are minimums: 1000 misses are written with all four digits.
std::string recordLine(std::int16_t elapsedTenths, const std::string& timeText,
                       std::int16_t missCount, std::int16_t maxCombo);

// The name as stored after a record: code page 932, "?" for what it cannot hold, and no line
// end that would split the record.
std::string storedName(const std::string& utf8Name);

// The whole number in the first four characters of a line; a line without one is treated as
// the slowest result.
std::int16_t keyOf(std::string_view line);

// What the best-ten window shows of a line: for F2 its characters 5 to 54 (the key dropped,
// the separating space kept), after a completion the whole line.
enum class DisplayMode { Cut, WholeLine };
std::string displayText(std::string_view line, DisplayMode mode);

// The first 101 lines of the file as stored; nullopt when there is no file to read.
std::optional<std::vector<std::string>> readRankFile(services::TextFiles& files);

// Replaces the file with these lines, all or nothing; refuses to replace a file that is there
// but cannot be read.
bool writeRankFile(services::TextFiles& files, const std::array<std::string, rankLineCount>& lines);

// A new record among the first 101 lines of a file: slots the file has no line for hold the
// slowest result, the new line takes the last slot (the file's 101st line is dropped), and
// the exchange sort orders them. `index` is where the new line ended up, which among equal
// keys is after the older lines.
struct Placed {
    std::array<std::string, rankLineCount> lines;
    std::array<std::int16_t, rankLineCount> keys{};
    std::int16_t index = 0;
};
Placed placeLine(const std::vector<std::string>& fileLines, std::string line);

// Stores a new record: placed, by placeLine, among the lines the file holds at this moment,
// which another copy of the game may have changed since they were shown, and written under the
// file's lock. nullopt when the file cannot be read or written: nothing was stored.
std::optional<Placed> storeRecord(services::TextFiles& files, const std::string& line);

// The game's exchange sort of the 101 keys: for each i, every later j whose key is strictly
// smaller is exchanged with i. `exchange(i, j)` moves whatever travels with the keys. A line
// added last to a sorted list ends up after the older lines with the same key.
template <class Exchange>
void exchangeSort(std::array<std::int16_t, rankLineCount>& keys, Exchange exchange) {
    for (int i = 0; i < rankLineCount - 1; ++i)
        for (int j = i + 1; j < rankLineCount; ++j)
            if (keys[j] < keys[i]) {
                std::swap(keys[i], keys[j]);
                exchange(i, j);
            }
}

} // namespace ranking
