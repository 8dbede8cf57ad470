/*
 * Builds game records in memory, keystroke by keystroke, and leaves storing them to the caller.
 * The realistic games take every draw from one generator seeded once, and neighbourOf shares it,
 * so adding or moving a draw changes all that follows for the same seed. The even games use no
 * randomness and depend only on the game's number.
 */
#include "history_games.h"

#include <algorithm>
#include <cmath>
#include <random>
#include <string>

namespace bench {

namespace {

// The letter keys' rows, for a miss on a neighbouring key.
const std::string rows[] = {"qwertyuiop", "asdfghjkl", "zxcvbnm"};

// A letter at the end of a row has one neighbour and uses up no draw: "q" gives "w", "p" gives
// "o". Others toss for left or right.
std::string neighbourOf(char letter, std::mt19937_64& random) {
    for (const std::string& row : rows) {
        const std::size_t at = row.find(letter);
        if (at == std::string::npos) continue;
        const bool left = at > 0 && (at + 1 == row.size() || random() % 2 == 0);
        return std::string(1, row[left ? at - 1 : at + 1]);
    }
    return "?";
}

} // namespace

std::vector<services::GameRecord> realisticGames(int count, std::uint64_t seed, int first) {
    std::mt19937_64 random(seed);
    std::uniform_int_distribution<int> letterOf(0, 25);
    std::uniform_real_distribution<double> unit(0, 1);
    // Each letter's own pace and miss rate, fixed for the player.
    double paceMs[26], missRate[26];
    for (int i = 0; i < 26; ++i) {
        paceMs[i] = 260 + 260 * unit(random);
        missRate[i] = 0.01 + 0.09 * unit(random);
    }
    std::vector<services::GameRecord> games;
    games.reserve(static_cast<std::size_t>(std::max(0, count)));
    // n is the game's number in the whole history, so a fill made in batches must pass first for
    // the pace and the practice games to carry on.
    for (int n = first; n < first + count; ++n) {
        // Practice pays: a player gets up to a third faster over the first thousands of games.
        const double practice = 1.0 - 0.33 * (1.0 - std::exp(-n / 3000.0));
        std::lognormal_distribution<double> spread(0, 0.35);
        services::GameRecord g;
        double totalMs = 0;
        int combo = 0;
        for (int l = 0; l < 51; ++l) {
            const int letter = letterOf(random);
            const char wanted = static_cast<char>('a' + letter);
            // Milliseconds since the letter came, running on through its misses: misses at 200 and
            // 390 and a hit at 700 add 700 to the total, not 1290.
            int since = 0;
            while (unit(random) < missRate[letter]) {
                since += static_cast<int>(paceMs[letter] * practice * spread(random) * 0.6);
                const bool shifted = unit(random) < 0.1;
                g.keys.push_back({wanted,
                                  shifted ? std::string(1, static_cast<char>(wanted - 32))
                                          : neighbourOf(wanted, random),
                                  false, since});
                ++g.misses;
                combo = 0;
            }
            since += static_cast<int>(paceMs[letter] * practice * spread(random));
            g.keys.push_back({wanted, std::string(1, wanted), true, since});
            g.maxCombo = static_cast<std::int16_t>(std::max<int>(g.maxCombo, ++combo));
            totalMs += since;
        }
        g.tenths = static_cast<std::int32_t>(totalMs / 100);
        // A player who practises plays one game in four as 苦手キー練習.
        if (n % 4 == 3) g.kind = services::GameKind::Practice;
        games.push_back(std::move(g));
    }
    return games;
}

std::vector<services::GameRecord> evenGames(int count, int first) {
    std::vector<services::GameRecord> games;
    for (int n = first; n < first + count; ++n) {
        services::GameRecord g;
        for (int l = 0; l < 51; ++l) {
            // Game 0 ends on "y" (50 % 26 = 24), so game 1 starts on "z" (51 % 26 = 25).
            const char wanted = static_cast<char>('a' + (n * 51 + l) % 26);
            g.keys.push_back({wanted, std::string(1, wanted), true, 250});
        }
        // Integer division: 12750 ms gives 127 tenths.
        g.tenths = 51 * 250 / 100;
        g.maxCombo = 51;
        games.push_back(std::move(g));
    }
    return games;
}

} // namespace bench
