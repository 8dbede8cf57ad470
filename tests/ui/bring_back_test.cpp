#include "../ranking/ranking_fixture.h"
#include "ui/bring_back.h"
#include "ui/function_keys.h"

namespace {

using namespace model;

class BringBack : public testkit::RankingFixture {};

TEST_F(BringBack, EveryWindowShownComesForwardInItsOrderTheStripLastWithTheKeys) {
    press(ui::keyF7);
    press(ui::keyF6);
    press(ui::keyF8); // the help keeps the keys
    activate("");     // another program took them
    ui::bringBack(game);
    EXPECT_EQ(ui.stacking(), (std::vector<std::string>{"Dialog6", "Dialog7", "Dialog2", "Form1"}));
    EXPECT_EQ(active(), "Form1");
    type("q");
    EXPECT_EQ(game.state.missCount, 1) << "the keys reach the strip";
}

TEST_F(BringBack, WhileF5HidesEverythingItAllComesBackAsF5Would) {
    press(ui::keyF7);
    const Rect strip = ui.window("Form1").rect();
    press(ui::keyF5);
    ASSERT_FALSE(visible("Dialog6"));
    ui::bringBack(game);
    EXPECT_TRUE(visible("Dialog6"));
    EXPECT_EQ(ui.window("Form1").rect(), strip);
    EXPECT_EQ(active(), "Form1");
    press(ui::keyF5);
    EXPECT_FALSE(visible("Dialog6")) << "the next F5 hides again";
}

TEST_F(BringBack, WhileTheResultsLockTheStripTheNameEntryOrTheResultsTakeTheKeys) {
    struct Case {
        const char* what;
        int tenths;
        const char* keys;
    };
    const Case cases[] = {
        {"a best-ten result asks for the name", 155, "Dialog4"},
        {"a result of place 11 to 100 shows the results", 255, "Dialog"},
    };
    for (const Case& c : cases) {
        store(testkit::ladder());
        complete(c.tenths);
        ASSERT_FALSE(mainEnabled()) << c.what;
        activate("");
        ui::bringBack(game);
        EXPECT_EQ(active(), c.keys) << c.what;
        EXPECT_EQ(ui.stacking().back(), c.keys) << c.what;
        closeByBox("Dialog");
        if (visible("Dialog4")) enterInName();
        advance(3000);
    }
}

} // namespace
