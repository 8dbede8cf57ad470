/*
 * Plays games against a recording history and checks what is stored: every logged key with its
 * time, the counts, and which games count at all. A completed game is handed over
 * core::historyDelayMs after its last hit, so tests advance by that much before they look, or end
 * the program first to see that it is stored then. The log begins when the letters appear and can
 * hold fewer misses than the game's count.
 */
#include "core/completion.h"
#include "core/form1.h"
#include "core/game_history.h"
#include "support/game_fixture.h"
#include "ui/function_keys.h"

#include <algorithm>
#include <csignal>
#include <functional>
#include <vector>

namespace {

using services::Keystroke;

const std::string alphabet = "abcdefghijklmnopqrstuvwxyz";

class GameHistory : public testkit::GameFixture {
protected:
    GameHistory() { scriptLetters(alphabet); }
    void hit(int n) {
        for (int i = 0; i < n; ++i)
            type(state.letters[state.cursor]);
    }
    // The letters after the first `typed` ones, hit one after the other at once.
    void finish() { hit(51 - state.cursor); }
    const std::vector<services::GameRecord>& stored() { return history.games; }
};

// A game of its own for each row of a table.
class Player final : public GameHistory {
public:
    // Google Test's base class leaves TestBody pure, so it needs a body before a Player can be
    // made by hand. The using lines open the protected members to the plain functions and lambdas
    // in the tables.
    void TestBody() override {}
    using GameHistory::advance;
    using GameHistory::closeByBox;
    using GameHistory::finish;
    using GameHistory::game;
    using GameHistory::history;
    using GameHistory::hit;
    using GameHistory::press;
    using GameHistory::process;
    using GameHistory::startTyping;
    using GameHistory::stored;
};

TEST_F(GameHistory, EveryKeyOfACompletedGameIsStoredWithItsTimeSinceTheLetterCame) {
    startTyping();
    struct Step {
        model::Millis wait;
        const char* typed;
        Keystroke expected;
    };
    // The wait runs from the key before, the expected time from the moment the letter came. "b"
    // comes with the hit on "a", so its keys stand at 100, 100 + 40 = 140 and 140 + 60 = 200 ms; a
    // miss does not restart the count. A capital counts as a miss for its small letter.
    const Step steps[] = {
        {250, "a", {'a', "a", true, 250}},       {100, "x", {'b', "x", false, 100}},
        {40, "B", {'b', "B", false, 140}},       {60, "b", {'b', "b", true, 200}},
        {0, "c", {'c', "c", true, 0}},           {1000, "\r", {'d', "\r", false, 1000}},
        {5, "\x1b", {'d', "\x1b", false, 1005}},
    };
    for (const Step& s : steps) {
        advance(s.wait);
        type(s.typed);
    }
    // Given as one UTF-16 unit and logged as its two UTF-8 bytes. No time passes before it, so it
    // has the same 1005 ms as the key before.
    type(u"\u00e9");
    finish();

    ASSERT_TRUE(visible(core::resultsWindow::window));
    EXPECT_TRUE(stored().empty()) << "the results window comes first";
    advance(core::historyDelayMs);
    ASSERT_EQ(stored().size(), 1u);
    const services::GameRecord& g = stored()[0];
    // The seven steps, this one further miss, and the 48 letters left after the hits on a, b and
    // c.
    ASSERT_EQ(g.keys.size(), 7u + 1 + 48);
    for (std::size_t i = 0; i < std::size(steps); ++i) {
        const Keystroke& want = steps[i].expected;
        const Keystroke& got = g.keys[i];
        EXPECT_EQ(got.wanted, want.wanted) << "key " << i;
        EXPECT_EQ(got.typed, want.typed) << "key " << i;
        EXPECT_EQ(got.hit, want.hit) << "key " << i;
        EXPECT_EQ(got.ms, want.ms) << "key " << i;
    }
    EXPECT_EQ(g.keys[7].typed, "\xc3\xa9");
    EXPECT_EQ(g.keys[7].ms, 1005);
    EXPECT_TRUE(g.keys[8].hit);
    EXPECT_EQ(g.keys.back().wanted, 'y'); // letter 50 of a-z repeated
    EXPECT_EQ(g.misses, 5);
    // The 48 closing hits follow the last miss without a break.
    EXPECT_EQ(g.maxCombo, 48);
    EXPECT_EQ(g.tenths, state.elapsedTenths);
    EXPECT_EQ(g.tenths, 14); // 1.455 s of typing: 14 ticks of the stopwatch
}

TEST_F(GameHistory, EachKeyIsTimedFromItsOwnPressHoweverLateTheGameHandlesIt) {
    startTyping();
    const model::Millis shown = timers.now();
    // Each key pressed `gap` after the one before; around a held key the game stands still
    // from 100 ms before its press to 200 ms after it (a slow disk, a busy machine), and the
    // keys pressed meanwhile are handled at once after that.
    struct Key {
        model::Millis gap;
        bool hit;
        bool held;
    };
    const Key keys[] = {
        {250, true, true},  {180, true, false},  {140, false, true}, {90, true, false},
        {320, false, true}, {60, true, false},   {500, true, true},  {10, true, true},
        {75, true, false},  {400, false, false},
    };
    model::Millis pressed = shown;
    model::Millis handled = shown;
    model::Millis letterSince = shown;
    std::vector<model::Millis> expected;
    for (const Key& k : keys) {
        pressed += k.gap;
        // Keys pressed during a standstill wait for its end. The first is pressed at 250 ms and
        // handled at 450; the second, pressed at 430, is handled at 450 as well, yet its time must
        // be 430 - 250 = 180. The maximum keeps the handling in order, so the advance below is
        // never negative.
        handled = std::max(handled, pressed + (k.held ? 200 : 0));
        advance(handled - timers.now());
        const std::string letter = state.letters[state.cursor];
        ui.keyPress(ui.activeWindow(), static_cast<char16_t>(k.hit ? letter[0] : '#'), pressed);
        expected.push_back(pressed - letterSince);
        // Only a hit brings the next letter, so after a miss the following key is still timed from
        // the same moment.
        if (k.hit) letterSince = pressed;
    }
    finish();
    // finish() takes no simulated time, so its keys are all handled at this moment, 2025 ms after
    // the letters came. The last timed hit was pressed at 1625, so the first of them is logged
    // with 400 ms.
    const model::Millis completed = timers.now();
    advance(core::historyDelayMs);

    ASSERT_EQ(stored().size(), 1u);
    const services::GameRecord& g = stored()[0];
    ASSERT_GE(g.keys.size(), std::size(keys));
    for (std::size_t i = 0; i < std::size(keys); ++i) {
        EXPECT_EQ(g.keys[i].hit, keys[i].hit) << "key " << i;
        EXPECT_EQ(g.keys[i].ms, expected[i]) << "key " << i;
    }
    EXPECT_EQ(g.keys[std::size(keys)].ms, completed - letterSince)
        << "a key with no time of its own was pressed when it was handled";
    // The stopwatch counts its ticks as ever, up to the completing key's handling.
    EXPECT_EQ(g.tenths, (completed - shown) / 100);
    EXPECT_EQ(g.misses, 3);
}

TEST_F(GameHistory, KeysBeforeTheLettersAppearAreCountedInTheGameButNotLogged) {
    type("zz");
    press(112);
    // Together with the 2500 ms below this makes the four seconds of the countdown. F1 has cleared
    // the two misses typed before it, so only these two remain in the count.
    advance(1500);
    type("qq"); // misses of the countdown: in the ranking's count, but no letter was wanted
    advance(2500);
    finish();
    advance(core::historyDelayMs);
    ASSERT_EQ(stored().size(), 1u);
    EXPECT_EQ(stored()[0].misses, 2);
    EXPECT_EQ(stored()[0].keys.size(), 51u);
}

TEST_F(GameHistory, AKeyHeldThroughAGameIsLoggedUpToALimitAndCountedInFull) {
    startTyping();
    hit(10);
    for (int i = 0; i < core::maxLoggedMisses + 300; ++i) {
        advance(33);
        type("#");
    }
    finish();
    advance(core::historyDelayMs);
    ASSERT_EQ(stored().size(), 1u);
    EXPECT_EQ(stored()[0].misses, core::maxLoggedMisses + 300);
    // Hits are logged even when the misses have reached their limit, so all 51 are there and the
    // last entry is the completing one.
    EXPECT_EQ(stored()[0].keys.size(), 51u + core::maxLoggedMisses);
    EXPECT_TRUE(stored()[0].keys.back().hit);
}

TEST_F(GameHistory, OnlyGamesThatAreTypedToTheEndAfterACountdownAreStored) {
    struct Case {
        const char* name;
        void (*play)(Player&);
        std::size_t games;
    };
    const Case cases[] = {
        {"F1 in the middle of a game, then a completed one",
         [](Player& t) {
             t.startTyping();
             t.hit(20);
             t.startTyping();
             t.hit(3);
             t.finish();
         },
         1},
        {"F1 in the middle of a game and nothing after",
         [](Player& t) {
             t.startTyping();
             t.hit(20);
             t.press(112);
         },
         0},
        {"a second pass over the finished letters",
         [](Player& t) {
             t.startTyping();
             t.finish();
             // Lets the first pass be stored before the second begins; the second has no countdown
             // of its own and must add nothing.
             t.advance(core::historyDelayMs);
             t.closeByBox(core::resultsWindow::window);
             t.finish();
         },
         1},
        {"the old letters carried to their end during a countdown",
         [](Player& t) {
             t.startTyping();
             t.hit(30);
             t.press(112);
             // Types the 21 old letters that are left, before any tick of the new countdown.
             t.finish();
         },
         0},
    };
    for (const Case& c : cases) {
        // A new fixture for each row, so games stored by one row cannot count in the next.
        Player t;
        c.play(t);
        t.advance(5000);
        EXPECT_EQ(t.stored().size(), c.games) << c.name;
    }
}

// Every end of the program right after the last letter, before the history's timer: Alt+F4,
// the desktop's close request and the signals all keep the game, then end as each does.
TEST_F(GameHistory, EveryEndRightAfterTheCompletionStillStoresTheGame) {
    struct Way {
        const char* name;
        std::function<void(Player&)> end;
        int quits;
        std::vector<int> endedBy;
    };
    // Alt+F4 and the close request quit the program once and involve no signal; a signal is passed
    // on as the way the process ends, with no ordinary quit.
    const Way ways[] = {
        {"Alt+F4", [](Player& p) { ::ui::endProgram(p.game); }, 1, {}},
        {"close request", [](Player& p) { p.closeByBox(core::mainWindow::window); }, 1, {}},
        {"SIGTERM", [](Player& p) { ::ui::endProgram(p.game, SIGTERM); }, 0, {SIGTERM}},
#ifdef SIGHUP // not on Windows
        {"SIGHUP", [](Player& p) { ::ui::endProgram(p.game, SIGHUP); }, 0, {SIGHUP}},
#endif
        {"SIGINT", [](Player& p) { ::ui::endProgram(p.game, SIGINT); }, 0, {SIGINT}},
    };
    for (const Way& way : ways) {
        Player p;
        p.startTyping();
        p.finish();
        // The clock has not moved since the last letter, so the delay has not run out and the game
        // can only be stored by the ending itself.
        way.end(p);
        EXPECT_EQ(p.process.quits, way.quits) << way.name;
        EXPECT_EQ(p.process.endedBy, way.endedBy) << way.name;
        EXPECT_EQ(p.stored().size(), 1u) << way.name;
        // One entry with the value 1: the history was finished once, and by then held the one
        // game.
        EXPECT_EQ(p.history.finishedWith, std::vector<std::size_t>{1})
            << way.name << ": the history finishes after it was handed the game";
    }
}

TEST_F(GameHistory, AHistoryThatFailsLeavesTheResultsAndTheRankingAlone) {
    history.failWrites = true;
    startTyping();
    finish();
    advance(core::historyDelayMs);
    EXPECT_TRUE(stored().empty());
    EXPECT_TRUE(visible(core::resultsWindow::window));
    history.failWrites = false;
    closeByBox(core::resultsWindow::window);
    startTyping();
    finish();
    advance(core::historyDelayMs);
    // One and not two: the game whose write failed is not tried again later.
    EXPECT_EQ(stored().size(), 1u);
}

} // namespace
