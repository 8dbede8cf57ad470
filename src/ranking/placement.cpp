#include "ranking/placement.h"

#include "ranking/best_ten.h"
#include "ranking/name_entry.h"
#include "ranking/rank_file.h"
#include "ranking/rank_popup.h"
#include "ranking/save_failed.h"

#include <algorithm>
#include <numeric>

namespace ranking {

namespace {

constexpr std::size_t newSlot = rankLineCount - 1;

// The file's lines into the state record; slots it has no line for hold the slowest result.
void readIntoState(core::Pimlet& g) {
    core::GameState& s = g.state;
    const std::vector<std::string> lines =
        readRankFile(g.sys.files).value_or(std::vector<std::string>{});
    s.lineCount = static_cast<std::int16_t>(lines.size());
    for (std::size_t i = 0; i < s.rankLines.size(); ++i)
        s.rankLines[i] = i < lines.size() ? lines[i] : placeholderLine;
    // An open best-ten window shows what was read, keys included, until the next F2.
    if (g.ui.exists("Dialog3")) fillBestTen(g.ui.window("Dialog3"), lines, DisplayMode::WholeLine);
}

// Sorts the lines by key and returns where the new line (in the last slot) ended up, which
// among equal keys is after the older lines.
std::int16_t sortAndFindNewLine(core::GameState& s) {
    std::array<std::size_t, rankLineCount> origin;
    std::iota(origin.begin(), origin.end(), std::size_t{0});
    exchangeSort(s.rankKeys, [&](int i, int j) {
        std::swap(s.rankLines[static_cast<std::size_t>(i)],
                  s.rankLines[static_cast<std::size_t>(j)]);
        std::swap(origin[static_cast<std::size_t>(i)], origin[static_cast<std::size_t>(j)]);
    });
    s.sortedKeys = s.rankKeys;
    const auto at = std::find(origin.begin(), origin.end(), newSlot) - origin.begin();
    return static_cast<std::int16_t>(at);
}

} // namespace

void installRanking(core::Pimlet& g) {
    installBestTen(g);
    installNameEntry(g);
    installSaveFailed(g);
    installRankPopup(g);
}

void placeResult(core::Pimlet& g) {
    core::GameState& s = g.state;
    // One result waits for its name at a time: it is stored before the next is placed.
    if (namePending(g)) commitPendingNow(g);
    g.ui.window("Dialog4").control("Label1").setCaption(s.timeText);

    readIntoState(g);
    s.rankLines[newSlot] = recordLine(s.elapsedTenths, s.timeText, s.missCount, s.maxCombo);
    for (std::size_t j = 0; j < s.rankLines.size(); ++j)
        s.rankKeys[j] = keyOf(s.rankLines[j]);
    s.rankIndex = sortAndFindNewLine(s);

    if (s.rankIndex < 10) {
        openNameEntry(g);
    } else if (s.rankIndex < static_cast<std::int16_t>(newSlot)) {
        showRankPopup(g, s.rankIndex + 1);
    } else if (!writeRankFile(g.sys.files, s.rankLines)) {
        tellSaveFailed(g);
    }
    s.cursor = 0;
}

} // namespace ranking
