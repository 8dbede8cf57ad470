#include "ranking/placement.h"

#include "core/pimlet.h"
#include "model/desktop.h"
#include "ranking/best_ten.h"
#include "ranking/name_entry.h"
#include "ranking/rank_file.h"
#include "ranking/rank_popup.h"
#include "ranking/save_failed.h"

namespace ranking {

namespace {

// The file's lines with the new result placed among them, into the state record.
void readIntoState(core::Pimlet& g) {
    core::GameState& s = g.state;
    const std::vector<std::string> lines =
        readRankFile(g.sys.files).value_or(std::vector<std::string>{});
    s.lineCount = static_cast<std::int16_t>(lines.size());
    // An open best-ten window shows what was read, keys included, until the next F2.
    if (g.ui.exists(bestTen::window))
        fillBestTen(g.ui.window(bestTen::window), lines, DisplayMode::WholeLine);
    keepPlaced(s,
               placeLine(lines, recordLine(s.elapsedTenths, s.timeText, s.missCount, s.maxCombo)));
}

} // namespace

void keepPlaced(core::GameState& s, Placed placed) {
    s.rankLines = std::move(placed.lines);
    s.rankKeys = placed.keys;
    s.sortedKeys = placed.keys;
    s.rankIndex = placed.index;
}

void installRanking(core::Pimlet& g) {
    installBestTen(g);
    installNameEntry(g);
    installSaveFailed(g);
    installRankPopup(g);
}

void placeResult(core::Pimlet& g) {
    core::GameState& s = g.state;
    // Letters typed on during a countdown complete a game before the stopwatch ran: no time
    // at all is no result, and one stored would stand first for ever.
    if (s.elapsedTenths == 0) return;
    // One result waits for its name at a time: it is stored before the next is placed.
    if (namePending(g)) commitPendingNow(g);
    g.ui.window(nameEntry::window).control(nameEntry::time).setCaption(s.timeText);

    readIntoState(g);
    if (s.rankIndex < 10) {
        openNameEntry(g);
    } else if (s.rankIndex < rankLineCount - 1) {
        showRankPopup(g, s.rankIndex + 1);
    } else if (!storeRecord(g.sys.files, s.rankLines[static_cast<std::size_t>(s.rankIndex)])) {
        tellSaveFailed(g);
    }
}

} // namespace ranking
