#include "support/game_fixture.h"
#include "ui/function_keys.h"

namespace {

using namespace platform;

class HideRestore : public testkit::GameFixture {
protected:
    const Window& window(const std::string& name) { return ui.window(name); }
    void moveWindow(const std::string& name, int left, int top) { ui.window(name).move(left, top); }
    // F8 leaves the help window active; the player clicks the main window to go on.
    void openHelp() {
        press(ui::keyF8);
        activate("Form1");
    }
};

TEST_F(HideRestore, WithOnlyTheMainWindowItShrinksToTheCornerAndComesBackExactly) {
    const Rect home = window("Form1").rect();
    press(ui::keyF5);
    EXPECT_EQ(window("Form1").rect(), (Rect{0, 0, 100, 100}));
    EXPECT_TRUE(visible("Form1"));
    EXPECT_EQ(active(), "Form1");
    EXPECT_TRUE(timers.timer("Timer8").enabled());
    for (const char* other :
         {"Dialog1", "Dialog2", "Dialog3", "Dialog4", "Dialog5", "Dialog6", "Dialog7"})
        EXPECT_FALSE(visible(other)) << other;

    advance(500); // the square is dark now
    press(ui::keyF5);
    EXPECT_EQ(window("Form1").rect(), home);
    EXPECT_EQ(window("Form1").backColour(), sys::ButtonFace);
    EXPECT_FALSE(timers.timer("Timer8").enabled());
    EXPECT_EQ(active(), "Form1");
    for (const char* other :
         {"Dialog1", "Dialog2", "Dialog3", "Dialog4", "Dialog5", "Dialog6", "Dialog7"})
        EXPECT_FALSE(visible(other)) << other;
}

TEST_F(HideRestore, TheSquareFirstTurnsDarkHalfASecondAfterTheHideAndKeepsItsPhase) {
    press(ui::keyF5);
    const Colour expected[] = {sys::ButtonFace, sys::ButtonShadow, sys::ButtonFace,
                               sys::ButtonShadow};
    for (Colour c : expected) {
        advance(250);
        EXPECT_EQ(window("Form1").backColour(), c) << "at " << timers.now();
    }
    advance(250); // face again; the next tick would paint shadow
    press(ui::keyF5);
    EXPECT_EQ(window("Form1").backColour(), sys::ButtonFace);
    press(ui::keyF5);
    advance(250);
    EXPECT_EQ(window("Form1").backColour(), sys::ButtonShadow);
}

TEST_F(HideRestore, OpenWindowsVanishAndComeBackAtTheirPlacesWithTheMainWindowActive) {
    openHelp();
    press(ui::keyF6); // the picture window
    moveWindow("Dialog2", 450, 600);
    const Rect help = window("Dialog2").rect();
    const Rect picture = window("Dialog7").rect();
    ASSERT_TRUE(visible("Dialog7"));

    press(ui::keyF5);
    EXPECT_FALSE(visible("Dialog2"));
    EXPECT_FALSE(visible("Dialog7"));
    EXPECT_EQ(active(), "Form1");
    press(ui::keyF3); // the shrunk window still takes the keys
    EXPECT_EQ(game.state.beepOff, 1);

    press(ui::keyF5);
    EXPECT_TRUE(visible("Dialog2"));
    EXPECT_TRUE(visible("Dialog7"));
    EXPECT_EQ(window("Dialog2").rect(), help);
    EXPECT_EQ(window("Dialog7").rect(), picture);
    EXPECT_EQ(active(), "Form1");
    EXPECT_FALSE(visible("Dialog1")) << "never opened, never shown";
}

TEST_F(HideRestore, AWindowMovedBetweenTwoHidesComesBackWhereTheLaterHideFoundIt) {
    openHelp();
    press(ui::keyF5);
    press(ui::keyF5);
    moveWindow("Dialog2", 900, 1200);
    press(ui::keyF5);
    press(ui::keyF5);
    EXPECT_EQ(window("Dialog2").left(), 900);
    EXPECT_EQ(window("Dialog2").top(), 1200);
}

TEST_F(HideRestore, AWindowThePlayerMovedByItsTitleBarComesBackWhereThePlayerLeftIt) {
    openHelp();
    ui.userMoved("Dialog2", {1500, 1800}); // dragged by its title bar, on the real desktop
    ui.userMoved("Form1", {3000, 4500});   // placed by the window manager
    press(ui::keyF5);
    press(ui::keyF5);
    EXPECT_EQ(window("Dialog2").left(), 1500);
    EXPECT_EQ(window("Dialog2").top(), 1800);
    EXPECT_EQ(window("Form1").left(), 3000);
    EXPECT_EQ(window("Form1").top(), 4500);
}

TEST_F(HideRestore, AWindowOnceHiddenComesBackAtEveryRestoreAlsoAfterItWasClosed) {
    openHelp();
    moveWindow("Dialog2", 300, 450);
    press(ui::keyF5);
    press(ui::keyF5);
    closeByBox("Dialog2");
    EXPECT_FALSE(ui.exists("Dialog2"));
    EXPECT_EQ(active(), "Form1");

    press(ui::keyF5);
    EXPECT_FALSE(visible("Dialog2")) << "made anew, hidden, by the look at it";
    press(ui::keyF5);
    EXPECT_TRUE(visible("Dialog2"));
    EXPECT_EQ(window("Dialog2").left(), 300);
    EXPECT_EQ(window("Dialog2").top(), 450);
    EXPECT_EQ(active(), "Form1");
}

TEST_F(HideRestore, TheMainWindowComesBackToItsPlaceAlsoFarOutOnAWideDesktop) {
    moveWindow("Form1", 40000, 20000);
    press(ui::keyF5);
    press(ui::keyF5);
    EXPECT_EQ(window("Form1").rect(), (Rect{40000, 20000, 2760, 1065}));
}

} // namespace
