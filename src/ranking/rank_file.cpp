/*
 * Turns results into text lines and keeps the ranking in order by the number at the front of each
 * line. placeLine works in memory only: it fills the slots, adds the new line, sorts and reports
 * where that line went. storeRecord runs it inside the file update, so the order comes from the
 * lines on disk at that moment. Keys and display text are taken from decoded copies, and the
 * stored bytes stay as they are.
 */
#include "ranking/rank_file.h"

#include "services/codepage.h"

#include <algorithm>
#include <numeric>

namespace ranking {

namespace {

std::string padded(int value, std::size_t width) {
    std::string digits = std::to_string(value);
    // The test keeps the unsigned subtraction from wrapping when the number is already wider than
    // the field.
    if (digits.size() < width) digits.insert(0, width - digits.size(), '0');
    return digits;
}

} // namespace

std::string keyText(std::int16_t elapsedTenths) {
    // Clamped at both ends, so the key has exactly four digits: -5 gives "0000", 12000 gives
    // "9999".
    return padded(std::clamp<int>(elapsedTenths, 0, slowestKey), 4);
}

std::string recordLine(std::int16_t elapsedTenths, const std::string& timeText,
                       std::int16_t missCount, std::int16_t maxCombo) {
    return keyText(elapsedTenths) + " " + services::cp932FromUtf8(timeText) + " " +
           padded(missCount, 3) + " " + padded(maxCombo, 2);
}

std::string storedName(const std::string& utf8Name) {
    std::string name = services::cp932FromUtf8(utf8Name);
    // Replacing single bytes after the encoding cannot split a character: no second byte of code
    // page 932 is as low as CR or LF.
    std::replace_if(
        name.begin(), name.end(), [](char c) { return c == '\r' || c == '\n'; }, '?');
    return name;
}

std::int16_t keyOf(std::string_view line) {
    // Four characters take at most eight bytes.
    std::string key = services::utf8Mid(services::utf8FromCp932(line.substr(0, 8)), 0, 4);
    const auto first = key.find_first_not_of(' ');
    if (first == std::string::npos) return slowestKey;
    key = key.substr(first, key.find_last_not_of(' ') - first + 1);
    // Spaces around the number were cut, so " 12 " counts as 12, but a sign or an inner space, as
    // in "1 23", makes the line slowest.
    if (!std::all_of(key.begin(), key.end(), [](char c) { return c >= '0' && c <= '9'; }))
        return slowestKey;
    // At most four digits are left, so the value fits 16 bits and stoi cannot throw.
    return static_cast<std::int16_t>(std::stoi(key));
}

std::string displayText(std::string_view line, DisplayMode mode) {
    std::string text = services::utf8FromCp932(line);
    if (mode == DisplayMode::WholeLine) return text;
    return services::utf8Mid(text, 4, 50);
}

std::optional<std::vector<std::string>> readRankFile(services::TextFiles& files) {
    auto lines = files.readLines(rankFileName);
    // Only ever shortens: a file with fewer lines is returned as it is, and placeLine fills the
    // gap.
    if (lines && lines->size() > static_cast<std::size_t>(rankLineCount))
        lines->resize(rankLineCount);
    return lines;
}

bool writeRankFile(services::TextFiles& files,
                   const std::array<std::string, rankLineCount>& lines) {
    // A file that is there but cannot be read is never replaced: its results would be lost.
    if (!files.readLines(rankFileName) && files.exists(rankFileName)) return false;
    return files.replaceLines(rankFileName, std::vector<std::string>(lines.begin(), lines.end()));
}

Placed placeLine(const std::vector<std::string>& fileLines, std::string line) {
    constexpr std::size_t newSlot = rankLineCount - 1;
    Placed p;
    for (std::size_t i = 0; i < newSlot; ++i)
        p.lines[i] = i < fileLines.size() ? fileLines[i] : placeholderLine;
    p.lines[newSlot] = std::move(line);
    for (std::size_t j = 0; j < p.lines.size(); ++j)
        p.keys[j] = keyOf(p.lines[j]);
    std::array<std::size_t, rankLineCount> origin;
    std::iota(origin.begin(), origin.end(), std::size_t{0});
    // `origin` moves with the lines, so the slot that holds 100 afterwards is the new line's, even
    // if another line has the same text. With keys 50, 120, 200 and a new 100, the sort gives 50,
    // 100, 120, 200 and index 1.
    exchangeSort(p.keys, [&](int i, int j) {
        std::swap(p.lines[static_cast<std::size_t>(i)], p.lines[static_cast<std::size_t>(j)]);
        std::swap(origin[static_cast<std::size_t>(i)], origin[static_cast<std::size_t>(j)]);
    });
    p.index = static_cast<std::int16_t>(std::find(origin.begin(), origin.end(), newSlot) -
                                        origin.begin());
    return p;
}

std::optional<Placed> storeRecord(services::TextFiles& files, const std::string& line) {
    Placed placed;
    const bool stored = files.updateLines(rankFileName, [&](const auto& onDisk) {
        placed = placeLine(onDisk, line);
        return std::vector<std::string>(placed.lines.begin(), placed.lines.end());
    });
    if (!stored) return std::nullopt;
    return placed;
}

} // namespace ranking
