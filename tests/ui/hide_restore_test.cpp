/*
 * Checks F5, which hides the game's windows and shrinks the main one to a blinking square, then
 * brings everything back on the second press. Windows take part through the hide slot in their
 * design, and the slot decides the stacking after the restore. Places are remembered from one hide
 * to the next, even for a window closed in between. As F5 has to reach the main window, the tests
 * activate it after opening a window that takes the keys.
 */
#include "core/form1.h"
#include "ranking/best_ten.h"
#include "ranking/name_entry.h"
#include "ranking/rank_popup.h"
#include "support/game_fixture.h"
#include "ui/function_keys.h"
#include "ui/help_about.h"
#include "ui/keyboard_window.h"
#include "ui/picture_window.h"

namespace {

using namespace model;

class HideRestore : public testkit::GameFixture {
protected:
    const Window& window(WindowName name) { return ui.window(name); }
    void moveWindow(WindowName name, int left, int top) { ui.window(name).move(left, top); }
    // The last entry is the window in front.
    std::vector<WindowName> shownBackToFront() { return ui.stacking(); }
    // F8 leaves the help window active; the player clicks the main window to go on.
    void openHelp() {
        press(ui::keyF8);
        activate(core::mainWindow::window);
    }
};

TEST_F(HideRestore, WithOnlyTheMainWindowItShrinksToTheCornerAndComesBackExactly) {
    // A copy, since `window` returns a reference to the live window, whose rectangle the hide
    // changes.
    const Rect home = window(core::mainWindow::window).rect();
    press(ui::keyF5);
    EXPECT_EQ(window(core::mainWindow::window).rect(), (Rect{0, 0, 100, 100}));
    EXPECT_TRUE(visible(core::mainWindow::window));
    EXPECT_EQ(active(), core::mainWindow::window.name);
    EXPECT_TRUE(timers.timer(core::mainWindow::blinkTimer).enabled());
    // Goes through the registered windows with a hide slot; the main window is let through because
    // it stays visible as the square.
    for (const Registered& other : ui.hideSlots())
        EXPECT_TRUE(other.name == core::mainWindow::window || !visible(other.name)) << other.name;

    // Half a second brings the blink to its shadow colour, so the restore has to paint the face
    // colour back and not simply leave what is there.
    advance(500); // the square is dark now
    press(ui::keyF5);
    EXPECT_EQ(window(core::mainWindow::window).rect(), home);
    EXPECT_EQ(window(core::mainWindow::window).backColour(), sys::ButtonFace);
    EXPECT_FALSE(timers.timer(core::mainWindow::blinkTimer).enabled());
    EXPECT_EQ(active(), core::mainWindow::window.name);
    for (const Registered& other : ui.hideSlots())
        EXPECT_TRUE(other.name == core::mainWindow::window || !visible(other.name)) << other.name;
}

TEST_F(HideRestore, TheSquareFirstTurnsDarkHalfASecondAfterTheHideAndKeepsItsPhase) {
    press(ui::keyF5);
    // One entry per tick of 250 ms. The first tick paints the face colour the square already has,
    // so the first visible change comes with the second, at 500 ms.
    const Colour expected[] = {sys::ButtonFace, sys::ButtonShadow, sys::ButtonFace,
                               sys::ButtonShadow};
    for (Colour c : expected) {
        advance(250);
        EXPECT_EQ(window(core::mainWindow::window).backColour(), c) << "at " << timers.now();
    }
    advance(250); // face again; the next tick would paint shadow
    press(ui::keyF5);
    EXPECT_EQ(window(core::mainWindow::window).backColour(), sys::ButtonFace);
    // The second hide goes on with the phase the first one stopped in: its first tick paints
    // shadow. Had the phase been reset, this tick would paint face, as the first one did above.
    press(ui::keyF5);
    advance(250);
    EXPECT_EQ(window(core::mainWindow::window).backColour(), sys::ButtonShadow);
}

TEST_F(HideRestore, OpenWindowsVanishAndComeBackAtTheirPlacesWithTheMainWindowActive) {
    // Help is opened first and the main window activated, so that F6 reaches it.
    openHelp();
    press(ui::keyF6); // the picture window
    // Moved off its centred opening place, so that a restore that merely reopened the window would
    // be noticed.
    moveWindow(ui::help::window, 450, 600);
    const Rect help = window(ui::help::window).rect();
    const Rect picture = window(ui::pictureWindow::window).rect();
    ASSERT_TRUE(visible(ui::pictureWindow::window));

    press(ui::keyF5);
    EXPECT_FALSE(visible(ui::help::window));
    EXPECT_FALSE(visible(ui::pictureWindow::window));
    EXPECT_EQ(active(), core::mainWindow::window.name);
    // F3 switches the beep, which shows that the square handles keys like the full window.
    press(ui::keyF3); // the shrunk window still takes the keys
    EXPECT_EQ(state.beepOff, 1);

    press(ui::keyF5);
    EXPECT_TRUE(visible(ui::help::window));
    EXPECT_TRUE(visible(ui::pictureWindow::window));
    EXPECT_EQ(window(ui::help::window).rect(), help);
    EXPECT_EQ(window(ui::pictureWindow::window).rect(), picture);
    EXPECT_EQ(active(), core::mainWindow::window.name);
    EXPECT_FALSE(visible(ui::about::window)) << "never opened, never shown";
}

TEST_F(HideRestore, AWindowMovedBetweenTwoHidesComesBackWhereTheLaterHideFoundIt) {
    openHelp();
    press(ui::keyF5);
    press(ui::keyF5);
    // Moved after one complete hide and restore; the second hide must replace the place remembered
    // by the first.
    moveWindow(ui::help::window, 900, 1200);
    press(ui::keyF5);
    press(ui::keyF5);
    EXPECT_EQ(window(ui::help::window).left(), 900);
    EXPECT_EQ(window(ui::help::window).top(), 1200);
}

TEST_F(HideRestore, AWindowThePlayerMovedByItsTitleBarComesBackWhereThePlayerLeftIt) {
    openHelp();
    // `userMoved` reports a move that came from outside the program, unlike `move` in the other
    // tests. The hide must take such reported places into account for the main window as well.
    ui.userMoved(ui::help::window, {1500, 1800}); // dragged by its title bar, on the real desktop
    ui.userMoved(core::mainWindow::window, {3000, 4500}); // placed by the window manager
    press(ui::keyF5);
    press(ui::keyF5);
    EXPECT_EQ(window(ui::help::window).left(), 1500);
    EXPECT_EQ(window(ui::help::window).top(), 1800);
    EXPECT_EQ(window(core::mainWindow::window).left(), 3000);
    EXPECT_EQ(window(core::mainWindow::window).top(), 4500);
}

TEST_F(HideRestore, AWindowOnceHiddenComesBackAtEveryRestoreAlsoAfterItWasClosed) {
    openHelp();
    moveWindow(ui::help::window, 300, 450);
    press(ui::keyF5);
    press(ui::keyF5);
    // The window object is gone after this, yet its record of having been hidden stays.
    closeByBox(ui::help::window);
    EXPECT_FALSE(ui.exists(ui::help::window));
    EXPECT_EQ(active(), core::mainWindow::window.name);

    // This hide finds no help window to hide but still must not show one.
    press(ui::keyF5);
    EXPECT_FALSE(visible(ui::help::window)) << "made anew, hidden, by the look at it";
    press(ui::keyF5);
    EXPECT_TRUE(visible(ui::help::window));
    // The place of the first hide. A help window made anew would stand centred, so the remembered
    // place must outlive the closed window.
    EXPECT_EQ(window(ui::help::window).left(), 300);
    EXPECT_EQ(window(ui::help::window).top(), 450);
    EXPECT_EQ(active(), core::mainWindow::window.name);
}

TEST_F(HideRestore, TheMainWindowComesBackToItsPlaceAlsoFarOutOnAWideDesktop) {
    // 40000 lies above 32767, the largest signed 16-bit value, so the remembered place needs a
    // wider type to come back unchanged.
    moveWindow(core::mainWindow::window, 40000, 20000);
    press(ui::keyF5);
    press(ui::keyF5);
    EXPECT_EQ(window(core::mainWindow::window).rect(), (Rect{40000, 20000, 2760, 1065}));
}

TEST_F(HideRestore, TheWindowsComeBackInTheOrderOfTheirSlotsWithTheMainWindowInFront) {
    // Opened in falling order of their slots, 7 aside: 6, 7, 3, 2. The restored order 2, 3, 6, 7
    // can thus not come from the order of opening.
    press(ui::keyF7); // the keyboard, slot 6
    press(ui::keyF6); // the picture, slot 7
    press(ui::keyF2); // the best ten, slot 3
    openHelp();       // slot 2
    press(ui::keyF5);
    press(ui::keyF5);
    EXPECT_EQ(
        shownBackToFront(),
        (std::vector<WindowName>{ui::help::window, ranking::bestTen::window, ui::keyboard::window,
                                 ui::pictureWindow::window, core::mainWindow::window}));
}

// A window of the game's own that it adds later: its design's slot is all F5 needs, in the
// order of the slots, however many there are.
constexpr WindowName added{"added"};

TEST_F(HideRestore, ANewWindowWithAHideSlotIsHiddenAndRestoredWithTheOthers) {
    // Being `constexpr`, it can be used in the lambda below without a capture. The number lies
    // above the slots named in the test before, which puts the window behind the main one and in
    // front of help.
    constexpr int slot = 12;
    // The slot is given twice, in the design and as the last argument, so both places have to
    // change together.
    ui.addDesign(
        added,
        [] {
            return WindowDesign{
                .name = std::string(added.name), .rect = {600, 900, 1200, 600}, .hideSlot = slot};
        },
        slot);
    openHelp();
    ui.show(added);
    activate(core::mainWindow::window);
    // Away from the design's 600, 900, so that the restored rectangle shows the remembered place
    // and not the design's.
    ui.window(added).move(1500, 2100);

    press(ui::keyF5);
    EXPECT_FALSE(visible(added));
    EXPECT_FALSE(visible(ui::help::window));
    press(ui::keyF5);
    EXPECT_TRUE(visible(added));
    EXPECT_EQ(window(added).rect(), (Rect{1500, 2100, 1200, 600}));
    EXPECT_EQ(shownBackToFront(),
              (std::vector<WindowName>{ui::help::window, added, core::mainWindow::window}));
    EXPECT_EQ(active(), core::mainWindow::window.name);

    // Repeats the closed-window case for a window the hiding code does not know by name.
    closeByBox(added);
    press(ui::keyF5);
    press(ui::keyF5);
    EXPECT_TRUE(visible(added)) << "once hidden, it comes back at every restore";
}

} // namespace
