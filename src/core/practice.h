#pragma once

#include "core/letter_shares.h"
#include "services/history.h"

#include <array>
#include <cstdint>
#include <optional>
#include <string>

namespace core {

struct Pimlet;

// The practice game 苦手キー練習 draws its letters by the player's history: a letter the
// player often misses, or finds slowly, comes more often. The weight of a letter is
//
//   weight = (miss factor + time factor) / 2
//   miss factor = (misses + k * p) / (keystrokes + k) / p         (1 when p is 0)
//   time factor = (hits * median / M + k) / (hits + k)            (1 without a hit)
//
// with p the player's miss rate over every letter, M the player's median time to a hit over
// every letter, and k = `practiceSmoothing`: a letter seen a few times stays near the
// player's average of 1. A third of the draw is shared evenly among the 26 letters, the rest
// by weight, so that every letter keeps a third of its even share and the draw is even when
// every weight is the same (no history at all).
inline constexpr double practiceSmoothing = 10;
inline constexpr double evenPartOfPractice = 1.0 / 3;
// The player's miss rate the letters' own are weighed against, at least: a player who lately
// misses less than two keys in a hundred is weighed as missing those two, so that the last
// old misses of a mended key are not blown up against none at all.
inline constexpr double leastPlayerMissRate = 0.02;

// A key is named weak on evidence, not on one or two misses: more than weakMisses misses, and
// more than the player's miss rate would give by weakSpread standard deviations; or at least
// weakHits hits at a median of weakSlowness times the player's or more.
inline constexpr double weakMisses = 2;
inline constexpr double weakSpread = 1.5;
inline constexpr double weakHits = 8;
inline constexpr double weakSlowness = 1.25;

// What the draw weighs the letters by, and nothing else of the stored figures.
struct PracticeInput {
    struct Letter {
        double keystrokes = 0; // keys pressed while the letter was wanted
        double misses = 0;     // of those, the misses
        std::optional<int> medianHitMs;
    };
    std::array<Letter, 26> letters{}; // "a" first
    // M: the player's median time to a hit over every letter.
    std::optional<int> playerMedianHitMs;
};

// The draw's input taken from the stored figures of recent play: the one place the draw
// reads them.
PracticeInput practiceInput(const services::Statistics& s);
// The same over every game stored, as the tooltips show them.
PracticeInput allTimeInput(const services::Statistics& s);

// The share of each letter in a practice game's draw, "a" first; they add up to 1.
LetterShares practiceShares(const PracticeInput& in);

// The player's weakest keys: of the letters wanted at least once, those a practice game draws
// a tenth more often than the even draw or more and whose figures show it with enough keys
// behind them (`weakByMisses`, `weakByTime`), the most often first (alphabetically among
// equals), at most `count` of them.
std::string weakestLetters(const PracticeInput& in, int count = 3);

// Whether the letter's own figures show it weaker than the player's with enough keys behind
// them, whatever its share of the draw.
bool weakOnEvidence(const PracticeInput& in, char letter);

// The goal each key is shown against: the player's own recent miss rate (at least
// leastPlayerMissRate) and weakSlowness times the player's recent median time to a hit.
struct KeyGoal {
    double missRate = leastPlayerMissRate;
    std::optional<int> hitMs;
};
KeyGoal keyGoal(const PracticeInput& in);

// Whether the letter's recent figures meet the goal with at least goalKeys keys behind them:
// a miss rate no higher than the goal's, and a median time within it.
inline constexpr double goalKeys = 5;
bool atGoal(const PracticeInput& in, const KeyGoal& goal, char letter);

// The keys the player has mended: weak over every game (`allTime`) as weakestLetters names
// them, at the goal in recent play and no longer weak there, "a" first.
std::string graduatedLetters(const PracticeInput& recent, const PracticeInput& allTime);

// 苦手キー練習: the countdown and the game of F1, with the letters drawn by the player's
// history as it is stored now. The game is never placed in the ranking; it is stored in the
// history as practice. F1 starts the standard game again.
void startPractice(Pimlet& g);

// At the countdown's end of a practice game, before its letters are drawn: its shares from the
// figures read since its start (at once when the read is done, as it is after three seconds
// but for a history that takes longer).
void takePracticeFigures(Pimlet& g);

// A practice game's letters wait at the countdown's end for figures still being read (the
// first read of a large history, an old one being brought to the new schema) rather than
// being drawn evenly from a history that can be read: the countdown's timer looks again every
// practiceHoldLookMs, without ever waiting itself, for at most practiceHoldMs, after which the
// read is taken for one that cannot answer. Whether the countdown's last tick is to wait once
// more.
inline constexpr int practiceHoldLookMs = 50;
inline constexpr int practiceHoldMs = 30000;
bool holdForPracticeFigures(Pimlet& g);

} // namespace core
