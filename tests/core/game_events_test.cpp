/*
 * Puts a recorder around each callback of game.events and checks the order in which a game calls
 * them. The recorder notes the name and then runs the reaction that was there before, so the game
 * plays on as usual. A practice game is compared with an ordinary one: it is stored too, but
 * reports no resultReady.
 */
#include "core/form1.h"
#include "core/game_events.h"
#include "core/game_history.h"
#include "core/pimlet.h"
#include "core/practice.h"
#include "support/game_fixture.h"
#include "ui/function_keys.h"

#include <utility>
#include <vector>

namespace {

const std::string alphabet = "abcdefghijklmnopqrstuvwxyz";

// Each moment the game reports is written down, and then the windows react as in the game.
class GameEvents : public testkit::GameFixture {
protected:
    GameEvents() {
        scriptLetters(alphabet);
        core::GameEvents& e = game.events;
        auto note = [this](std::function<void()>& event, std::string name) {
            // The capture copies the old callback before the assignment replaces it, so the
            // wrapper calls that one and not itself. The callback must already be set, since
            // calling an empty std::function throws.
            event = [this, name = std::move(name), reaction = event] {
                reported.push_back(name);
                reaction();
            };
        };
        note(e.letterWithdrawn, "letterWithdrawn");
        note(e.started, "started");
        note(e.hit, "hit");
        note(e.missed, "missed");
        note(e.completing, "completing");
        note(e.resultReady, "resultReady");
        note(e.gameStored, "gameStored");
        e.letterAsked = [this, reaction = e.letterAsked](const std::string& letter) {
            reported.push_back("letterAsked " + letter);
            reaction(letter);
        };
    }
    // Empties the list as it returns it, so each check sees just the moments since the last call.
    std::vector<std::string> taken() { return std::exchange(reported, {}); }
    void hit() { type(state.letters[state.cursor]); }

    std::vector<std::string> reported;
};

using Said = std::vector<std::string>;

TEST_F(GameEvents, AGameReportsEachMomentInTheOrderOfItsSteps) {
    press(ui::keyF1);
    EXPECT_EQ(taken(), (Said{"letterWithdrawn", "started"})) << "F1";
    advance(3000);
    EXPECT_EQ(taken(), Said{}) << "the countdown's numbers";
    advance(1000);
    EXPECT_EQ(taken(), Said{"letterAsked a"}) << "the end of the countdown";
    type("!");
    EXPECT_EQ(taken(), (Said{"letterWithdrawn", "missed", "letterAsked a"})) << "a miss";
    hit();
    EXPECT_EQ(taken(), (Said{"letterWithdrawn", "hit", "letterAsked b"})) << "a hit";
    // One letter was hit above, so these 49 bring the count to 50 and leave the completing hit for
    // later.
    for (int i = 1; i < 50; ++i)
        hit();
    taken();
    // Puts one tenth on the stopwatch; otherwise the game would end at zero.
    advance(100);
    hit();
    const std::string last = state.letters[50];
    EXPECT_EQ(taken(),
              (Said{"letterWithdrawn", "hit", "completing", "resultReady", "letterAsked " + last}))
        << "the 51st hit";
    advance(core::historyDelayMs);
    EXPECT_EQ(taken(), Said{"gameStored"}) << "the game handed to the history";
}

TEST_F(GameEvents, APracticeGameReportsNoResultToPlace) {
    core::startPractice(game);
    EXPECT_EQ(taken(), (Said{"letterWithdrawn", "started"}));
    advance(4000);
    taken();
    for (int i = 0; i < 50; ++i)
        hit();
    taken();
    advance(100);
    hit();
    EXPECT_EQ(taken(),
              (Said{"letterWithdrawn", "hit", "completing", "letterAsked " + state.letters[50]}));
    EXPECT_EQ(state.cursor, 0) << "the next pass begins at the first letter all the same";
    advance(core::historyDelayMs);
    EXPECT_EQ(taken(), Said{"gameStored"});
}

} // namespace
