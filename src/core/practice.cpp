#include "core/practice.h"

#include "core/countdown.h"
#include "core/pimlet.h"

#include <algorithm>
#include <cmath>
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
    // Figures as a game could have made them, whatever the input holds.
    std::array<PracticeInput::Letter, 26> letters = in.letters;
    double keystrokes = 0, misses = 0;
    for (PracticeInput::Letter& l : letters) {
        l.keystrokes = std::max<std::int64_t>(l.keystrokes, 0);
        l.misses = std::clamp<std::int64_t>(l.misses, 0, l.keystrokes);
        keystrokes += static_cast<double>(l.keystrokes);
        misses += static_cast<double>(l.misses);
    }
    const double playerMissRate = keystrokes > 0 ? misses / keystrokes : 0;
    const double k = practiceSmoothing;

    LetterShares weights{};
    for (std::size_t letter = 0; letter < weights.size(); ++letter) {
        const PracticeInput::Letter& f = letters[letter];
        const auto pressed = static_cast<double>(f.keystrokes);
        const auto missed = static_cast<double>(f.misses);
        const double missFactor =
            playerMissRate > 0 ? (missed + k * playerMissRate) / (pressed + k) / playerMissRate : 1;
        const double hits = pressed - missed;
        const double slowness = f.medianHitMs && *f.medianHitMs >= 0 && in.playerMedianHitMs &&
                                        *in.playerMedianHitMs > 0
                                    ? static_cast<double>(*f.medianHitMs) / *in.playerMedianHitMs
                                    : 1;
        const double timeFactor = (hits * slowness + k) / (hits + k);
        weights[letter] = (missFactor + timeFactor) / 2;
    }
    const double total = std::accumulate(weights.begin(), weights.end(), 0.0);
    // A weight that is no finite positive number, which no history of the game gives, leaves
    // nothing to weigh by: the even draw of F1.
    const bool sane =
        std::isfinite(total) && std::all_of(weights.begin(), weights.end(),
                                            [](double w) { return std::isfinite(w) && w > 0; });
    LetterShares shares{};
    for (std::size_t letter = 0; letter < shares.size(); ++letter)
        shares[letter] =
            sane ? evenPartOfPractice / 26 + (1 - evenPartOfPractice) * weights[letter] / total
                 : 1.0 / 26;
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
