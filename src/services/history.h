#pragma once

#include <algorithm>
#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace services {

// One key pressed while a letter was wanted in the centre cell.
struct Keystroke {
    char wanted = 'a'; // 'a'..'z'
    std::string typed; // the character typed, as UTF-8
    bool hit = false;
    // Since that letter came to the centre cell, on the scheduler's clock.
    std::int32_t ms = 0;
};

// The game of F1, placed in the ranking, or a practice game of the player's weak keys, which
// is never placed.
enum class GameKind { Standard, Practice };

// A completed game with every key pressed in it, in order.
struct GameRecord {
    std::int32_t tenths = 0;
    std::int16_t misses = 0;
    std::int16_t maxCombo = 0;
    std::vector<Keystroke> keys;
    GameKind kind = GameKind::Standard;
};

// One of the last games stored, as the charts and the list of games show it.
struct PlayedGame {
    int number = 0;            // 1 for the first game ever stored
    std::int64_t playedAt = 0; // seconds since 1970-01-01 00:00 UTC
    GameKind kind = GameKind::Standard;
    int tenths = 0;
    int misses = 0;
    int maxCombo = 0;
    int keystrokes = 0; // the keys logged, hits and misses
    int hits = 0;
    // The best time of a standard game up to and with this one; none before the first.
    std::optional<int> bestSoFar;
};

// What the stored games say about one letter.
struct KeyFigure {
    std::int64_t keystrokes = 0; // keys pressed while this letter was wanted
    std::int64_t misses = 0;     // of those, the misses, never more than the keystrokes
    double missRate = 0;         // misses / keystrokes; 0 when it was never wanted
    // The median time to a hit, pauses left out (pauseLimitMs); none without a hit in time.
    std::optional<int> medianHitMs;
    std::int64_t pauses = 0; // hits after a pause, left out of the median

    // The same over recent play, each game's keys weighed recentDecay to the power of the
    // games played since (the last game 1, the one before 0.7, ...), over the last
    // recentGamesWeighed games; pauses left out of the median by the recent median.
    double recentKeystrokes = 0;
    double recentMisses = 0;
    std::optional<int> recentMedianHitMs{};
    // The keys of the games before those weighed, every one counted alike.
    std::int64_t earlierKeystrokes = 0;
    std::int64_t earlierMisses = 0;
};

// Recent play decides the draw and the weak keys: a key the player has mended drifts back to
// the even share within about ten games, and a key newly missed comes up within a few.
inline constexpr double recentDecay = 0.7;
// 0.7 to the 20th is less than a thousandth: the games before weigh nothing that shows.
inline constexpr int recentGamesWeighed = 20;

// A hit that took far longer than the player's usual is a pause, not slowness: more than
// pauseMs, and more than pauseTimesMedian times the player's median time to a hit for a
// player slower than that. It is left out of its letter's time, so that a pause alone never
// makes a key weak; the stopwatch and the stored keys keep it as it was.
inline constexpr int pauseTimesMedian = 3;
inline constexpr int pauseMs = 2000;
inline int pauseLimitMs(std::optional<int> playerMedianHitMs) {
    return playerMedianHitMs && *playerMedianHitMs > 0
               ? std::max(pauseMs, pauseTimesMedian * std::min(*playerMedianHitMs, 1 << 28))
               : pauseMs;
}

// A letter wanted and the character typed instead, with how often it happened.
struct Slip {
    char wanted = 'a';
    std::string typed;
    int count = 0;
};

// How many of the last games the statistics bring: the charts and the list show these, so
// that reading them costs the same with a hundred games stored as with a hundred thousand.
inline constexpr int recentGameCount = 100;

// The figures over every stored game, as the statistics window shows them.
struct Statistics {
    int games = 0;               // of every kind
    int practiceGames = 0;       // of those, the practice games
    std::int64_t keystrokes = 0; // every key pressed, hits and misses
    double accuracy = 0;         // hits / keystrokes; 0 with no keystroke
    // The times of the standard games: the best, and the median of the last ten (or fewer).
    std::optional<int> bestTenths;
    std::optional<double> medianLastTenTenths;
    // The median time to a hit over every letter, pauses and all; each letter's own, without
    // its pauses, is in `keys`.
    std::optional<int> medianHitMs;
    std::vector<PlayedGame> recent;   // the last recentGameCount games, oldest first
    std::array<KeyFigure, 26> keys{}; // 'a'..'z'
    // The median time to a hit over every letter in recent play, weighed as the keys' own.
    std::optional<int> recentMedianHitMs{};
    // The five most frequent slips, most frequent first, and how many more pairs were made as
    // often as the fifth.
    std::vector<Slip> slips;
    int slipsTiedWithLast = 0;
    // Set once the history was found damaged and moved aside while the program runs: the name
    // the old file has now, beside the new history.
    std::optional<std::string> movedAsideTo;
};

// Every completed game, kept for the statistics.
class History {
public:
    virtual ~History() = default;
    // Stores one game, all or nothing; false when it could not be stored.
    virtual bool record(const GameRecord& game) = 0;
    // nullopt when the store cannot be read; zero games when nothing is stored yet.
    virtual std::optional<Statistics> statistics() = 0;
    // Why the last look at the statistics gave nothing, in one line for the player; empty
    // after a look that gave figures.
    virtual std::string whyUnreadable() const { return {}; }
    // Begins a read of the statistics without waiting for it: the next statistics() takes its
    // figures, at once when the read is done by then. Nothing to do for a store that reads
    // at once.
    virtual void readAhead() {}
    // A read that statistics() gave up waiting for, or one read ahead, is still to be taken
    // by the next statistics(); answerWaiting() once it has answered, and that call gives its
    // figures at once.
    virtual bool readUnderway() const { return false; }
    virtual bool answerWaiting() const { return false; }
    // The program ends: a game handed over and not yet stored is stored now or told lost.
    virtual void finish() {}
};

// Keeps nothing, for a program that measures the game rather than plays it.
class NoHistory final : public History {
public:
    bool record(const GameRecord&) override { return true; }
    std::optional<Statistics> statistics() override { return Statistics{}; }
};

} // namespace services
