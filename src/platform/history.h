#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace platform {

// One key pressed while a letter was wanted in the centre cell.
struct Keystroke {
    char wanted = 'a'; // 'a'..'z'
    std::string typed; // the character typed, as UTF-8
    bool hit = false;
    // Since that letter came to the centre cell, on the scheduler's clock.
    std::int32_t ms = 0;
};

// A completed game with every key pressed in it, in order.
struct GameRecord {
    std::int32_t tenths = 0;
    std::int16_t misses = 0;
    std::int16_t maxCombo = 0;
    std::vector<Keystroke> keys;
};

// What the stored games say about one letter.
struct KeyFigure {
    int keystrokes = 0;  // keys pressed while this letter was wanted
    int misses = 0;      // of those, the misses
    double missRate = 0; // misses / keystrokes; 0 when it was never wanted
    std::optional<int> medianHitMs;
};

// A letter wanted and the character typed instead, with how often it happened.
struct Slip {
    char wanted = 'a';
    std::string typed;
    int count = 0;
};

// The figures over every stored game, as the statistics window shows them.
struct Statistics {
    int games = 0;
    std::int64_t keystrokes = 0; // every key pressed, hits and misses
    double accuracy = 0;         // hits / keystrokes; 0 with no keystroke
    std::optional<int> bestTenths;
    std::optional<double> medianLastTenTenths; // over the last ten games (or fewer)
    std::vector<int> tenths;                   // every game's time, oldest first
    std::vector<int> bestSoFar;                // the best time up to each game
    std::array<KeyFigure, 26> keys{};          // 'a'..'z'
    std::vector<Slip> slips;                   // the five most frequent, most frequent first
};

// Every completed game, kept for the statistics.
class History {
public:
    virtual ~History() = default;
    // Stores one game, all or nothing; false when it could not be stored.
    virtual bool record(const GameRecord& game) = 0;
    // nullopt when the store cannot be read; zero games when nothing is stored yet.
    virtual std::optional<Statistics> statistics() = 0;
};

// Keeps nothing, for a program that measures the game rather than plays it.
class NoHistory final : public History {
public:
    bool record(const GameRecord&) override { return true; }
    std::optional<Statistics> statistics() override { return Statistics{}; }
};

} // namespace platform
