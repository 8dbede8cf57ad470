#include "core/completion.h"
#include "core/countdown.h"
#include "core/form1.h"
#include "core/pimlet.h"
#include "core/practice.h"
#include "ranking/name_entry.h"
#include "ranking/rank_file.h"
#include "ranking/rank_popup.h"
#include "services/sqlite_history.h"
#include "support/game_fixture.h"
#include "ui/command_menu.h"
#include "ui/function_keys.h"

#include <cmath>
#include <filesystem>
#include <map>
#include <numeric>
#include <random>

#include <unistd.h>

namespace {

using services::GameKind;
using services::Statistics;

const std::string letters = "abcdefghijklmnopqrstuvwxyz";
constexpr double even = 1.0 / 26;
constexpr double floorShare = even / 3;

// One letter's figures: keys pressed while it was wanted, the misses among them and the
// median time to a hit (0: no hit).
struct Letter {
    int keystrokes;
    int misses;
    int medianMs;
};

// Every letter as `all`, then the letters named in `own` as given, with the player's median
// time to a hit over every letter.
Statistics figures(Letter all, const std::map<char, Letter>& own, int playerMedianMs) {
    Statistics s;
    for (std::size_t i = 0; i < 26; ++i) {
        const auto it = own.find(letters[i]);
        const Letter l = it == own.end() ? all : it->second;
        services::KeyFigure& k = s.keys[i];
        k.keystrokes = l.keystrokes;
        k.misses = l.misses;
        k.missRate = l.keystrokes ? double(l.misses) / l.keystrokes : 0;
        if (l.medianMs) k.medianHitMs = l.medianMs;
        // Played lately as ever.
        k.recentKeystrokes = l.keystrokes;
        k.recentMisses = l.misses;
        k.recentMedianHitMs = k.medianHitMs;
    }
    if (playerMedianMs) s.medianHitMs = s.recentMedianHitMs = playerMedianMs;
    return s;
}

double share(const core::LetterShares& s, char letter) {
    return s[static_cast<std::size_t>(letter - 'a')];
}

TEST(PracticeShares, FollowTheMissesAndTheSlownessOfEachLetterSmoothedWithAFloor) {
    struct Case {
        const char* name;
        Statistics figures;
        // The shares of a few letters (the formula worked by hand), and the share of "a".
        std::map<char, double> expected;
    };
    const Case cases[] = {
        {"no history: even", Statistics{}, {{'a', even}, {'z', even}}},
        {"every letter alike: even", figures({100, 5, 300}, {}, 300), {{'a', even}, {'q', even}}},
        // p = 150 / 2600; miss factor of P (25 + 10p) / 110 / p = 4.03, of the others 0.87.
        {"an error-prone key raised",
         figures({100, 5, 300}, {{'p', {100, 25, 300}}}, 300),
         {{'p', 0.07731}, {'a', 0.03691}}},
        // Time factor of G (95 * 2 + 10) / 105 = 1.90: weight 1.45 against 1.
        {"a slow key raised",
         figures({100, 5, 300}, {{'g', {100, 5, 600}}}, 300),
         {{'g', 0.04942}, {'a', 0.03802}}},
        // One key missed nine times in ten takes most of the draw; the quick sure keys keep
        // little more than their third of an even share.
        {"the floor kept",
         figures({1000, 0, 30}, {{'q', {1000, 900, 3000}}}, 300),
         {{'q', 0.62725}, {'a', 0.01491}}},
        // X missed once in one try moves less than Y missed 30 times in 100.
        {"few samples smoothed",
         figures({100, 5, 300}, {{'x', {1, 1, 0}}, {'y', {100, 30, 300}}}, 300),
         {{'x', 0.05555}, {'y', 0.08300}, {'a', 0.03589}}},
    };
    for (const Case& c : cases) {
        const core::LetterShares s = core::practiceShares(core::practiceInput(c.figures));
        EXPECT_NEAR(std::accumulate(s.begin(), s.end(), 0.0), 1.0, 1e-12) << c.name;
        for (const double x : s)
            EXPECT_GE(x, floorShare - 1e-12) << c.name;
        for (const auto& [letter, expected] : c.expected)
            EXPECT_NEAR(share(s, letter), expected, 5e-6) << c.name << ": " << letter;
    }
}

TEST(PracticeShares, StayFiniteAndAboveTheFloorWhateverTheFiguresSay) {
    using L = core::PracticeInput::Letter;
    constexpr double huge = 2147483648.0;
    struct Case {
        const char* name;
        L all;
        std::map<char, L> own;
        // The letters' largest share: a hostile row takes no more than its fair part.
        double most;
    };
    const Case cases[] = {
        {"negative keystrokes", {100, 5, 300}, {{'z', {-10, 0, 300}}}, 0.04},
        {"more misses than keys", {100, 5, 300}, {{'q', {10, 40, 300}}}, 0.2},
        {"negative misses", {100, 5, 300}, {{'q', {10, -40, 300}}}, 0.04},
        {"counts near 2^31",
         {100, 5, 300},
         {{'a', {huge - 1, 10, 300}}, {'b', {huge, huge, 0}}},
         0.7},
        {"a negative median", {100, 5, 300}, {{'c', {100, 5, -300}}}, 0.04},
        {"every letter pressed minus ten times", {-10, 0, std::nullopt}, {}, even + 1e-12},
    };
    for (const Case& c : cases) {
        core::PracticeInput in;
        for (std::size_t i = 0; i < 26; ++i) {
            const auto it = c.own.find(letters[i]);
            in.letters[i] = it == c.own.end() ? c.all : it->second;
        }
        in.playerMedianHitMs = 300;
        const core::LetterShares s = core::practiceShares(in);
        EXPECT_NEAR(std::accumulate(s.begin(), s.end(), 0.0), 1.0, 1e-9) << c.name;
        for (const double x : s) {
            EXPECT_TRUE(std::isfinite(x)) << c.name;
            EXPECT_GE(x, floorShare - 1e-12) << c.name;
            EXPECT_LE(x, c.most) << c.name;
        }
    }
}

TEST(WeakestLetters, AreNamedOnEvidenceNotOnOneOrTwoMisses) {
    struct Case {
        const char* name;
        Statistics figures;
        std::string weak;
    };
    // Every other letter: 40 keys, 1 miss (p near 2.5 %), hits at the player's 300 ms.
    const Letter usual{40, 1, 300};
    const Case cases[] = {
        {"no history", Statistics{}, ""},
        {"every letter alike", figures(usual, {}, 300), ""},
        {"one miss in two keys", figures(usual, {{'x', {2, 1, 300}}}, 300), ""},
        {"two misses in one game", figures(usual, {{'x', {4, 2, 300}}}, 300), ""},
        {"three misses in ten", figures(usual, {{'q', {10, 3, 300}}}, 300), "q"},
        {"a steady tenth missed", figures(usual, {{'z', {60, 6, 300}}}, 300), "z"},
        {"missed as often as the player", figures({40, 4, 300}, {{'z', {60, 6, 300}}}, 300), ""},
        {"slow on a few hits", figures(usual, {{'g', {4, 0, 900}}}, 300), ""},
        {"slow on many", figures(usual, {{'g', {40, 1, 450}}}, 300), "g"},
        // Two keys on evidence and a third drawn a little more often on two misses: two named.
        {"the noisy third left out",
         figures(usual, {{'q', {40, 10, 300}}, {'z', {40, 8, 300}}, {'k', {6, 2, 300}}}, 300),
         "qz"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(core::weakestLetters(core::practiceInput(c.figures)), c.weak) << c.name;
}

TEST(GraduatedLetters, AreKeysWeakOverEveryGameThatReachedTheGoalLately) {
    // Every letter over every game: 200 000 keys, 7 700 misses; lately 10 keys, no miss.
    Statistics s = figures({200000, 7700, 300}, {}, 300);
    for (services::KeyFigure& k : s.keys) {
        k.recentKeystrokes = 10;
        k.recentMisses = 0;
    }
    // L a little more often missed over so many keys: significant, but never weak.
    s.keys['l' - 'a'].misses = 7900;
    EXPECT_EQ(core::graduatedLetters(core::practiceInput(s), core::allTimeInput(s)), "");
    // Z missed one key in four over every game.
    s.keys['z' - 'a'].misses = 50000;
    EXPECT_EQ(core::graduatedLetters(core::practiceInput(s), core::allTimeInput(s)), "z");
    // Still missed lately: not yet.
    s.keys['z' - 'a'].recentMisses = 3;
    EXPECT_EQ(core::graduatedLetters(core::practiceInput(s), core::allTimeInput(s)), "");
}

TEST(PracticeDraw, EachLetterTakesItsShareOfTheUnitInAlphabeticalOrder) {
    core::LetterShares s{};
    s.fill(0.5 / 24);
    s[0] = 0.25;  // a: [0, 0.25)
    s[25] = 0.25; // z: [0.75, 1)
    EXPECT_EQ(core::drawnLetter(0.0f, s), 1);
    EXPECT_EQ(core::drawnLetter(0.2499f, s), 1);
    EXPECT_EQ(core::drawnLetter(0.2501f, s), 2);
    EXPECT_EQ(core::drawnLetter(0.7499f, s), 25);
    EXPECT_EQ(core::drawnLetter(0.7501f, s), 26);
    EXPECT_EQ(core::drawnLetter(0.9999999f, s), 26);
}

class Practice : public testkit::GameFixture {
protected:
    void finish() {
        while (state.cursor < 51 && !visible(core::resultsWindow::window))
            type(state.letters[static_cast<std::size_t>(state.cursor)]);
    }
    void practise() { ui::runCommand(game, ui::Action::practice); }
};

TEST_F(Practice, TheStripNeverWaitsForTheReadTheDrawTakesTheFiguresAtTheCountdownsEnd) {
    history.figures = Statistics{};
    std::mt19937 generator(3);
    std::uniform_real_distribution<float> unit(0.0f, 1.0f);
    random.values.clear();
    for (int i = 0; i < 51; ++i)
        random.values.push_back(unit(generator));
    const int reads = history.reads;
    practise();
    EXPECT_EQ(history.reads, reads) << "no read at the start";
    EXPECT_EQ(history.readsAhead, 1);
    // The figures come in during the countdown: the draw has them.
    history.figures = figures({100, 0, 300}, {{'q', {100, 90, 300}}}, 300);
    advance(4000);
    EXPECT_EQ(history.reads, reads + 1);
    const long qs = std::count(game.state.letters.begin(), game.state.letters.end(), "q");
    EXPECT_GT(qs, 10) << "Q drawn " << qs << " times";
}

// A read still going at the countdown's end (a large history's first read, an old one being
// brought over) holds the letters, the countdown looking again without ever waiting itself;
// the figures are taken once they are there, and only a history that cannot be read, or a read
// that never answers, gives the even draw.
TEST_F(Practice, LettersWaitAtTheCountdownsEndForFiguresStillBeingRead) {
    struct Case {
        const char* name;
        int answerAfterMs; // after the countdown's end; -1: never
        bool readable;     // what the read gives at last: figures, or none
        bool weighed;
    };
    const Case cases[] = {
        {"answered 2.5 s late", 2500, true, true},
        {"answered at last that it cannot be read", 2500, false, false},
        // The history's statistics() then gives nothing after its own wait.
        {"never answered", -1, false, false},
    };
    const services::Statistics heavyQ = figures({100, 0, 300}, {{'q', {100, 90, 300}}}, 300);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        history.figures = heavyQ;
        history.underway = true;
        history.answered = false;
        const int reads = history.reads;
        practise();
        advance(4000); // the countdown's last tick
        EXPECT_EQ(state.countdown, 0) << "the letters wait";
        EXPECT_EQ(history.reads, reads) << "no read waited for";
        if (c.answerAfterMs >= 0) {
            advance(c.answerAfterMs);
            EXPECT_EQ(state.countdown, 0) << "the letters still wait";
            if (!c.readable) history.figures.reset();
            history.answered = true;
            advance(core::practiceHoldLookMs);
        } else {
            advance(core::practiceHoldMs - 1000);
            EXPECT_EQ(state.countdown, 0) << "the letters still wait";
            if (!c.readable) history.figures.reset();
            advance(1000 + core::practiceHoldLookMs);
        }
        EXPECT_EQ(state.countdown, -1) << "the letters drawn";
        EXPECT_EQ(history.reads, reads + 1);
        ASSERT_TRUE(game.practice);
        const double q = (*game.practice)['q' - 'a'];
        if (c.weighed)
            EXPECT_GT(q, 0.2);
        else
            EXPECT_DOUBLE_EQ(q, 1.0 / 26);
        // The next countdown at its own pace.
        EXPECT_EQ(game.timer(core::mainWindow::countdownTimer).interval(),
                  core::mainWindow::countdownTickMs);
        history.underway = history.answered = false;
    }
}

TEST_F(Practice, TheDrawOverManyGamesFollowsTheShares) {
    history.figures = figures({100, 5, 300}, {{'p', {100, 25, 300}}, {'g', {100, 5, 600}}}, 300);
    const core::LetterShares shares = core::practiceShares(core::practiceInput(*history.figures));
    std::mt19937 generator(7);
    std::uniform_real_distribution<float> unit(0.0f, 1.0f);
    random.values.clear();
    for (int i = 0; i < 20011; ++i)
        random.values.push_back(unit(generator));

    const int games = 200;
    std::array<int, 26> counts{};
    for (int n = 0; n < games; ++n) {
        practise();
        advance(4000);
        for (const std::string& l : state.letters)
            ++counts[static_cast<std::size_t>(l[0] - 'a')];
    }
    const double draws = games * 51.0;
    for (std::size_t i = 0; i < 26; ++i) {
        // Within four and a half standard deviations of the share.
        const double mean = draws * shares[i];
        const double spread = 4.5 * std::sqrt(draws * shares[i] * (1 - shares[i]));
        EXPECT_NEAR(counts[i], mean, spread) << letters[i];
    }
    EXPECT_GT(counts['p' - 'a'], 1.7 * draws / 26);
}

TEST_F(Practice, IsNeverPlacedLeavesTheRankingFileAloneAndSaysItWasPractice) {
    std::string ranking;
    for (int i = 0; i < 101; ++i)
        ranking += "9999 59:59:09 000 00 slow\r\n";
    files.bytes[ranking::rankFileName] = ranking;
    const int readsBefore = files.reads;

    practise();
    advance(4300);
    finish();
    ASSERT_TRUE(visible(core::resultsWindow::window));
    EXPECT_EQ(ui.window(core::resultsWindow::window).caption(), "成績 (練習)");
    EXPECT_EQ(caption(core::resultsWindow::window, core::resultsWindow::frame), "練習");
    EXPECT_FALSE(visible(ranking::nameEntry::window)) << "no name entry";
    EXPECT_FALSE(visible(ranking::rankPopup::window)) << "no place shown";
    EXPECT_EQ(state.cursor, 0);
    closeByBox(core::resultsWindow::window);
    advance(5000);
    EXPECT_EQ(files.bytes[ranking::rankFileName], ranking);
    EXPECT_EQ(files.reads, readsBefore);
    EXPECT_EQ(files.writes, 0);
    ASSERT_EQ(history.games.size(), 1u);
    EXPECT_EQ(history.games[0].kind, GameKind::Practice);

    // F1 starts the standard game again: placed first, asked for a name, stored as standard.
    press(ui::keyF1);
    advance(4300);
    finish();
    EXPECT_EQ(ui.window(core::resultsWindow::window).caption(), "成績");
    EXPECT_EQ(caption(core::resultsWindow::window, core::resultsWindow::frame), "");
    EXPECT_TRUE(visible(ranking::nameEntry::window));
    advance(1000);
    ASSERT_EQ(history.games.size(), 2u);
    EXPECT_EQ(history.games[1].kind, GameKind::Standard);
}

// The whole road on a real database: two games in which every E is first slipped as R, then
// 苦手キー練習 from the strip's menu.
// Emptied first: process numbers come round again, on Windows soon.
struct ScratchFolder {
    ScratchFolder() {
        std::filesystem::remove_all(folder);
        std::filesystem::create_directories(folder);
    }
    // After the history has closed its file, which Windows does not remove while it is open.
    ~ScratchFolder() {
        std::error_code ec;
        std::filesystem::remove_all(folder, ec);
    }
    const std::filesystem::path folder =
        std::filesystem::temp_directory_path() / ("pimlet-practice-" + std::to_string(::getpid()));
};

struct DiskHistory : ScratchFolder {
    testkit::RecordingDiagnostics told;
    services::SqliteHistory store{folder / services::historyFileName, told};
};

class PracticeOnDisk : protected DiskHistory, public testkit::GameFixture {
protected:
    PracticeOnDisk() : GameFixture(store) {}
};

TEST_F(PracticeOnDisk, OnePauseNeitherShowsAsTheKeysTimeNorFloodsTheDraw) {
    press(ui::keyF1);
    advance(4000);
    std::string paused;
    while (!visible(core::resultsWindow::window)) {
        const std::string wanted = state.letters[state.cursor];
        // A pause of 31 s before the sixth letter, every other hit after 250 ms.
        const bool pause = state.cursor == 5;
        if (pause) paused = wanted;
        advance(pause ? 31000 : 250);
        type(wanted);
    }
    if (visible(ranking::nameEntry::window)) ui.closeRequest(ranking::nameEntry::window);
    closeByBox(core::resultsWindow::window);
    advance(1000);
    const auto s = store.statistics();
    ASSERT_TRUE(s);
    ASSERT_EQ(s->games, 1);
    // The stopwatch keeps the pause.
    EXPECT_GT(s->recent.back().tenths, 310);
    const services::KeyFigure& k = s->keys[static_cast<std::size_t>(paused[0] - 'a')];
    EXPECT_EQ(k.pauses, 1);
    EXPECT_LT(k.medianHitMs.value_or(0), 400) << paused;
    const core::LetterShares shares = core::practiceShares(core::practiceInput(*s));
    EXPECT_LT(share(shares, paused[0]), 1.1 * even) << paused;
    EXPECT_EQ(core::weakestLetters(core::practiceInput(*s)).find(paused[0]), std::string::npos);
}

// A game of `wanted[i]` keys of each letter, hit after 300 ms; of the letters in `slipped`,
// the first slipRate of them (to the nearest key) missed once before the hit.
services::GameRecord playedGame(const std::array<int, 26>& wanted, const std::string& slipped,
                                double slipRate, services::GameKind kind) {
    services::GameRecord g;
    g.kind = kind;
    g.tenths = 200;
    for (std::size_t i = 0; i < 26; ++i) {
        const char letter = letters[i];
        const long slips =
            slipped.find(letter) != std::string::npos ? std::lround(wanted[i] * slipRate) : 0;
        for (int n = 0; n < wanted[i]; ++n) {
            if (n < slips) {
                g.keys.push_back({letter, "!", false, 100});
                ++g.misses;
            }
            g.keys.push_back({letter, std::string(1, letter), true, 300});
        }
    }
    return g;
}

TEST(PracticeFromRecentPlay, AMendedKeyDriftsBackToTheEvenShareAndANewWeakKeyComesUp) {
    DiskHistory disk;
    auto sharesNow = [&disk] {
        const auto s = disk.store.statistics();
        EXPECT_TRUE(s);
        return core::practiceShares(core::practiceInput(s.value_or(Statistics{})));
    };
    auto weakNow = [&disk] {
        const auto s = disk.store.statistics();
        return core::weakestLetters(core::practiceInput(s.value_or(Statistics{})));
    };
    std::array<int, 26> even2{};
    even2.fill(2);
    // A weak player: 25 standard games, Q and Z missed four times in ten, the rest now and then.
    for (int n = 0; n < 25; ++n)
        ASSERT_TRUE(
            disk.store.record(playedGame(even2, n % 3 ? "qz" : "qzea", 0.4, GameKind::Standard)));
    core::LetterShares shares = sharesNow();
    EXPECT_GT(share(shares, 'z'), 1.8 * even);
    EXPECT_NE(weakNow().substr(0, 2).find('z'), std::string::npos) << weakNow();

    // Then practice games with no slip, each drawn by the shares of the moment.
    struct Row {
        int games;      // clean games played
        double most;    // Z's share at most, against the even 1/26
        bool namedWeak; // Z still among 苦手なキー
    };
    const Row rows[] = {{1, 3.0 * even, true}, {5, 2.0 * even, false}, {10, 1.15 * even, false}};
    int played = 0;
    for (const Row& r : rows) {
        for (; played < r.games; ++played) {
            std::array<int, 26> drawn{};
            for (std::size_t i = 0; i < 26; ++i)
                drawn[i] = static_cast<int>(std::lround(51 * shares[i]));
            ASSERT_TRUE(disk.store.record(playedGame(drawn, "", 0, GameKind::Practice)));
            shares = sharesNow();
        }
        EXPECT_LE(share(shares, 'z'), r.most) << r.games << " clean games";
        EXPECT_LE(share(shares, 'q'), r.most) << r.games << " clean games";
        EXPECT_EQ(weakNow().find('z') != std::string::npos, r.namedWeak)
            << r.games << " clean games: " << weakNow();
    }
    // The figures of every game stay: Z was missed once in each of the first 25.
    const auto all = disk.store.statistics();
    ASSERT_TRUE(all);
    EXPECT_EQ(all->keys['z' - 'a'].misses, 25);
    // Weak over every game, at the goal lately: Q and Z have graduated, and A and E, slipped
    // in every third game.
    EXPECT_EQ(core::graduatedLetters(core::practiceInput(*all), core::allTimeInput(*all)), "aeqz");

    // A key newly missed comes up within a few games.
    int games = 0;
    while (weakNow().find('m') == std::string::npos && games < 10) {
        ASSERT_TRUE(disk.store.record(playedGame(even2, "m", 1, GameKind::Standard)));
        ++games;
    }
    EXPECT_LE(games, 2) << weakNow();
    EXPECT_GT(share(sharesNow(), 'm'), 1.5 * even);
}

TEST_F(PracticeOnDisk, TwoGamesWithALetterAlwaysSlippedDrawItClearlyMoreOften) {
    std::mt19937 generator(11);
    std::uniform_real_distribution<float> unit(0.0f, 1.0f);
    random.values.clear();
    for (int i = 0; i < 5003; ++i)
        random.values.push_back(unit(generator));

    int wantedInGames = 0;
    for (int n = 0; n < 2; ++n) {
        press(ui::keyF1);
        advance(4000);
        while (!visible(core::resultsWindow::window)) {
            const std::string& wanted = state.letters[state.cursor];
            advance(250);
            if (wanted == "e") {
                type("r");
                ++wantedInGames;
                advance(250);
            }
            type(wanted);
        }
        if (visible(ranking::nameEntry::window)) ui.closeRequest(ranking::nameEntry::window);
        closeByBox(core::resultsWindow::window);
        advance(1000);
    }
    ASSERT_GT(wantedInGames, 0);

    // Twenty practice games drawn: E comes more than twice as often as in the even draw.
    ASSERT_EQ(ui::command(ui::Action::practice).caption, "苦手キー練習");
    long es = 0;
    for (int n = 0; n < 20; ++n) {
        ui::runCommand(game, ui::Action::practice);
        advance(4000);
        es += std::count(state.letters.begin(), state.letters.end(), "e");
    }
    EXPECT_GT(es / 20.0, 2 * 51.0 / 26) << "E drawn " << es << " times in 20 games";
    while (!visible(core::resultsWindow::window))
        type(state.letters[state.cursor]);
    advance(1000);

    const auto s = store.statistics();
    ASSERT_TRUE(s);
    EXPECT_EQ(s->games, 3);
    EXPECT_EQ(s->practiceGames, 1);
    ASSERT_EQ(s->recent.size(), 3u);
    EXPECT_EQ(s->recent[2].kind, GameKind::Practice);
    EXPECT_EQ(s->recent[2].bestSoFar, s->recent[1].bestSoFar) << "no best of its own";
    EXPECT_TRUE(told.lines.empty());
}

} // namespace
