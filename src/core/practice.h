#pragma once

#include "core/pimlet.h"
#include "services/history.h"

namespace core {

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

// The share of each letter in a practice game's draw, "a" first; they add up to 1.
LetterShares practiceShares(const services::Statistics& s);

// The player's weakest keys: of the letters wanted at least once, those a practice game draws
// a tenth more often than the even draw or more, the most often first (alphabetically among
// equals), at most `count` of them.
std::string weakestLetters(const services::Statistics& s, int count = 3);

// 苦手キー練習: the countdown and the game of F1, with the letters drawn by the player's
// history as it is stored now. The game is never placed in the ranking; it is stored in the
// history as practice. F1 starts the standard game again.
void startPractice(Pimlet& g);

} // namespace core
