/*
 * Weighs the 26 letters by how often and how slowly the player hits them, and names the keys that
 * are weak or have mended. Stored figures enter through practiceInput or allTimeInput, are cleaned
 * by saneLetters, and feed the draw's shares, the evidence test and the goal, with the player's
 * own miss rate taken from missRateOf. A practice game starts with even shares; at the countdown's
 * end holdForPracticeFigures says whether to wait, and takePracticeFigures then replaces the
 * shares once.
 */
#include "core/practice.h"

#include "core/countdown.h"
#include "core/form1.h"
#include "core/pimlet.h"
#include "model/scheduler.h"

#include <algorithm>
#include <cmath>
#include <numeric>
#include <string>
#include <utility>

namespace core {

PracticeInput practiceInput(const services::Statistics& s) {
    PracticeInput in;
    for (std::size_t letter = 0; letter < in.letters.size(); ++letter) {
        const services::KeyFigure& f = s.keys[letter];
        in.letters[letter] = {f.recentKeystrokes, f.recentMisses, f.recentMedianHitMs};
    }
    in.playerMedianHitMs = s.recentMedianHitMs;
    return in;
}

namespace {

// The figures as a game could have made them, whatever the input holds: no count below zero
// or beyond what a double holds, no more misses than keys.
std::array<PracticeInput::Letter, 26> saneLetters(const PracticeInput& in) {
    std::array<PracticeInput::Letter, 26> letters = in.letters;
    for (PracticeInput::Letter& l : letters) {
        l.keystrokes = std::isfinite(l.keystrokes) ? std::max(l.keystrokes, 0.0) : 0;
        // Uses the keystrokes already cleaned above: std::clamp needs an upper bound no lower than
        // 0, and more misses than keys would make the hits negative.
        l.misses = std::isfinite(l.misses) ? std::clamp(l.misses, 0.0, l.keystrokes) : 0;
        if (l.medianHitMs && *l.medianHitMs < 0) l.medianHitMs.reset();
    }
    return letters;
}

// Gives 0 when no key was pressed, which practiceShares tests before dividing; otherwise the floor
// applies, so 1 miss in 100 keys counts as 0.02.
double missRateOf(const std::array<PracticeInput::Letter, 26>& letters) {
    double keystrokes = 0, misses = 0;
    for (const PracticeInput::Letter& l : letters) {
        keystrokes += l.keystrokes;
        misses += l.misses;
    }
    return keystrokes > 0 ? std::max(misses / keystrokes, leastPlayerMissRate) : 0;
}

} // namespace

LetterShares practiceShares(const PracticeInput& in) {
    const std::array<PracticeInput::Letter, 26> letters = saneLetters(in);
    const double playerMissRate = missRateOf(letters);
    const double k = practiceSmoothing;

    LetterShares weights{};
    for (std::size_t letter = 0; letter < weights.size(); ++letter) {
        const PracticeInput::Letter& f = letters[letter];
        // With k = 10 and a player rate of 0.05, 4 misses in 20 keys give (4 + 0.5) / 30 / 0.05 =
        // 3, while a letter never pressed gives 0.5 / 10 / 0.05 = 1.
        const double missFactor = playerMissRate > 0 ? (f.misses + k * playerMissRate) /
                                                           (f.keystrokes + k) / playerMissRate
                                                     : 1;
        const double hits = f.keystrokes - f.misses;
        const double slowness = f.medianHitMs && in.playerMedianHitMs && *in.playerMedianHitMs > 0
                                    ? static_cast<double>(*f.medianHitMs) / *in.playerMedianHitMs
                                    : 1;
        // 10 hits at twice the player's median give (20 + 10) / 20 = 1.5; without a median,
        // slowness is 1 and so is the factor.
        const double timeFactor = (hits * slowness + k) / (hits + k);
        weights[letter] = (missFactor + timeFactor) / 2;
    }
    const double total = std::accumulate(weights.begin(), weights.end(), 0.0);
    // A weight that is no finite positive number, which no history of the game gives, leaves
    // nothing to weigh by: the even draw of F1.
    const bool sane =
        std::isfinite(total) && std::all_of(weights.begin(), weights.end(),
                                            [](double w) { return std::isfinite(w) && w > 0; });
    // A letter of average weight gets 1/26; one of twice the average gets (1/3 + 2/3 * 2) / 26,
    // about 1.67 times the even share.
    LetterShares shares{};
    for (std::size_t letter = 0; letter < shares.size(); ++letter)
        shares[letter] =
            sane ? evenPartOfPractice / 26 + (1 - evenPartOfPractice) * weights[letter] / total
                 : 1.0 / 26;
    return shares;
}

bool weakOnEvidence(const PracticeInput& in, char letter) {
    const std::array<PracticeInput::Letter, 26> letters = saneLetters(in);
    const PracticeInput::Letter& f = letters[static_cast<std::size_t>(letter - 'a')];
    const double p = missRateOf(letters);
    const double expected = f.keystrokes * p;
    // For 40 keys at a rate of 0.05, 2 misses are expected and the spread asks for 1.5 *
    // sqrt(1.9), about 2.07, more: 5 misses pass, 4 do not.
    const bool byMisses =
        f.misses > weakMisses && f.misses - expected >= weakSpread * std::sqrt(expected * (1 - p));
    const bool byTime = f.keystrokes - f.misses >= weakHits && f.medianHitMs &&
                        in.playerMedianHitMs && *in.playerMedianHitMs > 0 &&
                        *f.medianHitMs >= weakSlowness * *in.playerMedianHitMs;
    return byMisses || byTime;
}

std::string weakestLetters(const PracticeInput& in, int count) {
    const LetterShares shares = practiceShares(in);
    std::string letters;
    for (std::size_t letter = 0; letter < shares.size(); ++letter) {
        const char name = static_cast<char>('a' + letter);
        if (in.letters[letter].keystrokes > 0 && shares[letter] >= 1.1 / 26 &&
            weakOnEvidence(in, name))
            letters += name;
    }
    // The letters were gathered from 'a' on, so a stable sort leaves equal shares in alphabetical
    // order.
    std::stable_sort(letters.begin(), letters.end(), [&shares](char a, char b) {
        return shares[static_cast<std::size_t>(a - 'a')] >
               shares[static_cast<std::size_t>(b - 'a')];
    });
    if (static_cast<int>(letters.size()) > count) letters.resize(static_cast<std::size_t>(count));
    return letters;
}

PracticeInput allTimeInput(const services::Statistics& s) {
    PracticeInput in;
    for (std::size_t letter = 0; letter < in.letters.size(); ++letter) {
        const services::KeyFigure& f = s.keys[letter];
        in.letters[letter] = {static_cast<double>(f.keystrokes), static_cast<double>(f.misses),
                              f.medianHitMs};
    }
    in.playerMedianHitMs = s.medianHitMs;
    return in;
}

// With a player's median of 210 ms the goal is 262.5, rounded to 263; without a positive median
// hitMs stays empty, and atGoal then asks nothing of the speed.
KeyGoal keyGoal(const PracticeInput& in) {
    KeyGoal goal;
    goal.missRate = missRateOf(saneLetters(in));
    if (goal.missRate <= 0) goal.missRate = leastPlayerMissRate;
    if (in.playerMedianHitMs && *in.playerMedianHitMs > 0)
        goal.hitMs = static_cast<int>(std::lround(weakSlowness * *in.playerMedianHitMs));
    return goal;
}

bool atGoal(const PracticeInput& in, const KeyGoal& goal, char letter) {
    const std::array<PracticeInput::Letter, 26> letters = saneLetters(in);
    const PracticeInput::Letter& f = letters[static_cast<std::size_t>(letter - 'a')];
    // Also keeps the division below from meeting zero keys.
    if (f.keystrokes < goalKeys) return false;
    const bool sure = f.misses / f.keystrokes <= goal.missRate + 1e-9;
    const bool quick = !goal.hitMs || !f.medianHitMs || *f.medianHitMs <= *goal.hitMs;
    return sure && quick;
}

// The goal and the weakness test overlap at the edge, so both are asked: with a player's median of
// 200 ms, a key with 8 hits at a median of 250 ms is within the goal and still weak by time.
std::string graduatedLetters(const PracticeInput& recent, const PracticeInput& allTime) {
    const KeyGoal goal = keyGoal(recent);
    // Weak as 苦手なキー names a key: drawn clearly more often, on evidence; a difference that
    // only many keys make significant is none.
    const std::string weakOverAll = weakestLetters(allTime, 26);
    std::string letters;
    for (char letter = 'a'; letter <= 'z'; ++letter)
        if (weakOverAll.find(letter) != std::string::npos && !weakOnEvidence(recent, letter) &&
            atGoal(recent, goal, letter))
            letters += letter;
    return letters;
}

void startPractice(Pimlet& g) {
    startGame(g);
    // The letters are drawn at the countdown's end: the history reads meanwhile, on its own
    // thread, and the strip never waits for it here.
    g.practice = practiceShares(PracticeInput{});
    g.practiceAwaitsFigures = true;
    g.sys.history.readAhead();
}

bool holdForPracticeFigures(Pimlet& g) {
    model::Timer& countdown = g.timer(mainWindow::countdownTimer);
    // An interval of practiceHoldLookMs means the previous call held, so one more look has passed.
    // It is read before the code below changes it; 30000 / 50 allows 600 looks.
    if (countdown.interval() == practiceHoldLookMs) g.practiceHeldMs += practiceHoldLookMs;
    const bool hold = g.practice && g.practiceAwaitsFigures && g.sys.history.readUnderway() &&
                      !g.sys.history.answerWaiting() && g.practiceHeldMs < practiceHoldMs;
    const int interval = hold ? practiceHoldLookMs : mainWindow::countdownTickMs;
    if (countdown.interval() != interval) countdown.setInterval(interval);
    return hold;
}

void takePracticeFigures(Pimlet& g) {
    // The exchange clears the flag, so the figures are taken once for each start, and a game that
    // is no practice does not ask the history here.
    if (!g.practice || !std::exchange(g.practiceAwaitsFigures, false)) return;
    // A history that cannot be read gives the even draw: the practice still runs.
    const auto figures = g.sys.history.statistics();
    g.practice = practiceShares(figures ? practiceInput(*figures) : PracticeInput{});
}

} // namespace core
