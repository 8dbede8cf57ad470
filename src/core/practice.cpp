#include "core/practice.h"

#include "core/countdown.h"
#include "core/pimlet.h"

#include <algorithm>
#include <numeric>
#include <string>

namespace core {

PracticeInput practiceInput(const services::Statistics& s) {
    PracticeInput in;
    for (std::size_t letter = 0; letter < in.letters.size(); ++letter) {
        const services::KeyFigure& f = s.keys[letter];
        in.letters[letter] = {f.keystrokes, f.misses, f.medianHitMs};
    }
    in.playerMedianHitMs = s.medianHitMs;
    return in;
}

LetterShares practiceShares(const PracticeInput& in) {
    long long keystrokes = 0, misses = 0;
    for (const PracticeInput::Letter& l : in.letters) {
        keystrokes += l.keystrokes;
        misses += l.misses;
    }
    const double playerMissRate =
        keystrokes > 0 ? static_cast<double>(misses) / static_cast<double>(keystrokes) : 0;
    const double k = practiceSmoothing;

    LetterShares weights{};
    for (std::size_t letter = 0; letter < weights.size(); ++letter) {
        const PracticeInput::Letter& f = in.letters[letter];
        const double missFactor = playerMissRate > 0 ? (f.misses + k * playerMissRate) /
                                                           (f.keystrokes + k) / playerMissRate
                                                     : 1;
        const int hits = f.keystrokes - f.misses;
        const double slowness = f.medianHitMs && in.playerMedianHitMs && *in.playerMedianHitMs > 0
                                    ? static_cast<double>(*f.medianHitMs) / *in.playerMedianHitMs
                                    : 1;
        const double timeFactor = (hits * slowness + k) / (hits + k);
        weights[letter] = (missFactor + timeFactor) / 2;
    }
    const double total = std::accumulate(weights.begin(), weights.end(), 0.0);
    LetterShares shares{};
    for (std::size_t letter = 0; letter < shares.size(); ++letter)
        shares[letter] =
            evenPartOfPractice / 26 + (1 - evenPartOfPractice) * weights[letter] / total;
    return shares;
}

std::string weakestLetters(const PracticeInput& in, int count) {
    const LetterShares shares = practiceShares(in);
    std::string letters;
    for (std::size_t letter = 0; letter < shares.size(); ++letter)
        if (in.letters[letter].keystrokes > 0 && shares[letter] >= 1.1 / 26)
            letters += static_cast<char>('a' + letter);
    std::stable_sort(letters.begin(), letters.end(), [&shares](char a, char b) {
        return shares[static_cast<std::size_t>(a - 'a')] >
               shares[static_cast<std::size_t>(b - 'a')];
    });
    if (static_cast<int>(letters.size()) > count) letters.resize(static_cast<std::size_t>(count));
    return letters;
}

void startPractice(Pimlet& g) {
    startGame(g);
    // A history that cannot be read gives the even draw: the practice still runs.
    const auto figures = g.sys.history.statistics();
    g.practice = practiceShares(figures ? practiceInput(*figures) : PracticeInput{});
}

} // namespace core
