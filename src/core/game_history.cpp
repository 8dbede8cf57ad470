#include "core/game_history.h"

#include "core/pimlet.h"
#include "model/names.h"
#include "model/scheduler.h"

#include <algorithm>
#include <cstdint>

namespace core {

namespace {

// Hands the kept game to the history just after the results are shown.
constexpr model::TimerName historyTimer{"historyTimer"};

} // namespace

void installGameHistory(Pimlet& g) {
    g.timers.add(historyTimer, historyDelayMs, false).onTick([&g] { storeKeptGame(g); });
}

void beginGameLog(Pimlet& g) {
    g.log.typing = true;
    g.log.keys.clear();
    g.log.missesLogged = 0;
    // A game of 51 letters and some misses; reserved once, not grown key by key.
    g.log.keys.reserve(128);
    g.log.letterShownAt = g.timers.now();
}

void dropGameLog(Pimlet& g) {
    g.log.typing = false;
    g.log.keys.clear();
}

void logKeystroke(Pimlet& g, const std::string& wanted, const std::string& typed, bool hit,
                  model::Millis pressedAt) {
    GameLog& log = g.log;
    if (!log.typing || wanted.size() != 1 || wanted[0] < 'a' || wanted[0] > 'z') return;
    if (!hit && log.missesLogged >= maxLoggedMisses) return;
    if (!hit) ++log.missesLogged;
    const model::Millis since =
        std::clamp<model::Millis>(pressedAt - log.letterShownAt, 0, INT32_MAX);
    log.keys.push_back({wanted[0], typed, hit, static_cast<std::int32_t>(since)});
    // The next letter is the player's to type from the moment this hit was pressed. A key
    // pressed before the letters were shown (and handled after) starts the next one no earlier.
    if (hit) log.letterShownAt = std::max(log.letterShownAt, pressedAt);
}

void keepCompletedGame(Pimlet& g) {
    GameLog& log = g.log;
    // A pass of the letters that no countdown began (after a completion, or carried through a
    // countdown) is no timed game of its own.
    if (!log.typing) return;
    log.typing = false;
    const GameState& s = g.state;
    log.finished = services::GameRecord{.tenths = s.elapsedTenths,
                                        .misses = s.missCount,
                                        .maxCombo = s.maxCombo,
                                        .keys = std::move(log.keys),
                                        .kind = g.practice ? services::GameKind::Practice
                                                           : services::GameKind::Standard};
    log.keys.clear();
    g.timer(historyTimer).setEnabled(true);
}

void storeKeptGame(Pimlet& g) {
    g.timer(historyTimer).setEnabled(false);
    if (!g.log.finished) return;
    const services::GameRecord game = std::move(*g.log.finished);
    g.log.finished.reset();
    // A game that cannot be stored is the store's to report; the game goes on.
    g.sys.history.record(game);
    g.events.gameStored();
}

} // namespace core
