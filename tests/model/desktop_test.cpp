/*
 * Tests a model of a desktop: designs are registered by name, windows are made from them at first
 * use, and input goes to the handlers set for a window's name. The fixture registers two designs
 * and handlers that record typed characters, mouse events and closes, so a test feeds in input and
 * then reads these records. What the shell would be told is read with takeChanges, which also
 * empties the list, so several tests call it once beforehand to drop what their setup caused.
 * Menus, stacking order, hide slots and discarded windows are tested the same way.
 */
#include "model/desktop.h"

#include <gtest/gtest.h>

using namespace model;

namespace {

constexpr WindowName dialogWindow{"Dialog"};
constexpr WindowName mainWindow{"Main"};
// Not registered by the fixture; the tests that use it register it themselves, with a maker.
constexpr WindowName laterWindow{"Later"};
constexpr ControlName label1{"Label1"};
constexpr ControlArray buttons{"Command1", 0, 3};

// A frame, a label inside it and three buttons 240 apart. The order in d.controls matters: the
// label comes second, and a test looks for it at controls()[1]. Tests that need another window
// take this design and change its name.
WindowDesign dialog() {
    WindowDesign d;
    d.name = dialogWindow.name;
    d.caption = "成績";
    d.placement = Placement::Centred;
    d.rect = {0, 0, 3000, 1500};
    ControlDesign frame;
    frame.name = windowFrame.name;
    frame.kind = ControlKind::Frame;
    frame.rect = {120, 0, 2800, 1400};
    ControlDesign label;
    label.name = label1.name;
    label.parent = windowFrame.name;
    label.rect = {120, 240, 900, 255};
    label.caption = "design";
    d.controls = {frame, label};
    for (int i = 0; i < 3; ++i) {
        ControlDesign key;
        key.name = buttons.name;
        key.index = i;
        key.kind = ControlKind::Button;
        key.rect = {i * 240, 0, 255, 255};
        d.controls.push_back(key);
    }
    return d;
}

class DesktopTest : public ::testing::Test {
protected:
    DesktopTest() {
        // Set before any window is made, since centring is worked out from the screen size.
        desktop.setScreen(19200, 14400);
        desktop.addDesign(dialog());
        WindowDesign main;
        main.name = mainWindow.name;
        main.frame = WindowFrame::None;
        main.rect = {1500, 1500, 2760, 1065};
        main.scaleWidth = 6.909085;
        main.scaleHeight = 1;
        ControlDesign cell;
        cell.name = label1.name;
        cell.rect = {120, 600, 255, 255};
        main.controls = {cell};
        desktop.addDesign(main);
        // Handlers are set for a name, not for a window: no window exists yet, and setting them
        // makes none.
        WindowHandlers& h = desktop.on(mainWindow);
        h.keyPress = [this](char16_t c, model::KeyMoment) { typed += c; };
        // Presses and moves go into the one list, so an index into it gives the order of both.
        // Releases have no handler here and leave no entry.
        h.mouseDown = [this](const MouseEvent& e) { mice.push_back(e); };
        h.mouseMove = [this](const MouseEvent& e) { mice.push_back(e); };
        desktop.on(dialogWindow).closed = [this] { ++closes; };
    }
    Desktop desktop;
    std::u16string typed;
    std::vector<MouseEvent> mice;
    int closes = 0;
};

TEST_F(DesktopTest, AWindowIsMadeHiddenFromItsDesignAtFirstTouchAndCentred) {
    EXPECT_FALSE(desktop.exists(dialogWindow));
    Window& w = desktop.window(dialogWindow);
    EXPECT_FALSE(w.visible());
    EXPECT_EQ(w.caption(), "成績");
    // Centring replaces the design's 0, 0 with 8100, 6450.
    EXPECT_EQ(w.rect(), (Rect{(19200 - 3000) / 2, (14400 - 1500) / 2, 3000, 1500}));
    EXPECT_EQ(w.control(buttons.at(2)).rect().left, 480);
}

TEST_F(DesktopTest, ADesignGivenByItsMakerIsBuiltAtTheWindowsFirstTouchAndOnlyOnce) {
    int built = 0;
    // The maker holds built by reference and runs only when the window is first touched, so built
    // must live as long as the desktop may still call it.
    desktop.addDesign(laterWindow, [&] {
        ++built;
        WindowDesign d = dialog();
        d.name = laterWindow.name;
        return d;
    });
    // Setting a handler must not count as a touch, or the design would be built here.
    desktop.on(laterWindow).load = [] {};
    EXPECT_EQ(built, 0) << "registered only";
    EXPECT_FALSE(desktop.exists(laterWindow));
    desktop.show(laterWindow);
    EXPECT_EQ(built, 1);
    EXPECT_EQ(desktop.window(laterWindow).caption(), "成績");
    EXPECT_EQ(desktop.window(laterWindow).control(buttons.at(2)).rect().left, 480);
    // Discarding drops the window but keeps its design, so the next show makes a new window
    // without calling the maker again.
    desktop.discard(laterWindow);
    desktop.show(laterWindow);
    EXPECT_EQ(built, 1) << "made anew from the design built before";
    EXPECT_EQ(desktop.window(laterWindow).control(label1).caption(), "design");
}

TEST_F(DesktopTest, TheMembersOfAControlArrayComeInTheOrderOfTheirIndexes) {
    Window& w = desktop.window(dialogWindow);
    // Asks for a number of members counted from the given one, so a start at index 1 with a count
    // of 2 gives members 1 and 2.
    const std::vector<Control*> keys = w.members(buttons.at(0), 3);
    ASSERT_EQ(keys.size(), 3u);
    for (int i = 0; i < 3; ++i) {
        // Addresses are compared, as the list must point at the window's own controls and not at
        // copies.
        EXPECT_EQ(keys[i], &w.control(buttons.at(i))) << i;
        EXPECT_EQ(keys[i]->rect().left, i * 240) << i;
    }
    EXPECT_EQ(w.members(buttons.at(1), 2).front(), &w.control(buttons.at(1)));
    EXPECT_TRUE(w.members(buttons.at(2), 0).empty());
    EXPECT_EQ(&w.control(label1), &w.controls()[1]) << "a control named alone";
    // Indexes 1, 2 and 3 are asked for, and the array ends at 2.
    EXPECT_DEATH(w.members(buttons.at(1), 3), "no control named Command1");
}

TEST_F(DesktopTest, AMakerWhoseDesignHasAnotherNameIsAFaultOfTheProgram) {
    constexpr WindowName mislabelled{"Mislabelled"};
    // Registering succeeds, since the maker has not run yet; the wrong name shows only when the
    // design is built.
    desktop.addDesign(mislabelled, [] { return dialog(); });
    EXPECT_DEATH(desktop.window(mislabelled), "no window named Mislabelled");
}

TEST_F(DesktopTest, TheRegistryListsEveryDesignWithItsHideSlotBeforeAnyIsMade) {
    constexpr WindowName slotted{"Slotted"};
    int built = 0;
    // Makes a maker. The inner lambda copies name and slot, because these parameters are gone by
    // the time it runs, and holds built by reference so that the makers share one count.
    const auto maker = [&](WindowName name, int slot) {
        return [&built, name, slot] {
            ++built;
            WindowDesign d = dialog();
            d.name = name.name;
            d.hideSlot = slot;
            return d;
        };
    };
    // The slot is given twice, in the design and at registration, so that the registry can list it
    // without building the design. The two must agree.
    desktop.addDesign(laterWindow, maker(laterWindow, 7), 7);
    desktop.addDesign(slotted, maker(slotted, 2), 2);
    WindowDesign first = dialog();
    first.name = "First";
    first.hideSlot = 0;
    desktop.addDesign(first);

    std::vector<std::pair<std::string_view, int>> listed;
    for (const Registered& r : desktop.registry())
        listed.emplace_back(r.name.name, r.hideSlot);
    // The registry comes in order of name, whatever the order of registration: First was added
    // last and is listed second.
    EXPECT_EQ(listed, (std::vector<std::pair<std::string_view, int>>{{"Dialog", noHideSlot},
                                                                     {"First", 0},
                                                                     {"Later", 7},
                                                                     {"Main", noHideSlot},
                                                                     {"Slotted", 2}}));
    std::vector<std::string_view> bySlot;
    for (const Registered& r : desktop.hideSlots())
        bySlot.push_back(r.name.name);
    // Ordered by slot, 0, 2, 7, with the windows that have no slot left out.
    EXPECT_EQ(bySlot, (std::vector<std::string_view>{"First", "Slotted", "Later"}));
    EXPECT_EQ(built, 0) << "listing a window makes nothing";
    EXPECT_FALSE(desktop.exists(laterWindow));
    EXPECT_EQ(desktop.window(slotted).design().hideSlot, 2);
}

TEST_F(DesktopTest, AHideSlotThatDisagreesOrIsTakenIsAFaultOfTheProgram) {
    // Static, so that the lambda can use it without a capture.
    static constexpr WindowName unslotted{"Unslotted"};
    desktop.addDesign(unslotted, [] {
        WindowDesign d = dialog();
        d.name = unslotted.name;
        d.hideSlot = 3;
        return d;
    });
    // A death test runs its statement in a child process, so the desktop here is unharmed and the
    // test can go on with it.
    EXPECT_DEATH(desktop.window(unslotted),
                 "window Unslotted made in hide slot 3, registered in -1");
    WindowDesign taken = dialog();
    taken.hideSlot = 4;
    // Registers Dialog a second time, now with slot 4 in place of none.
    desktop.addDesign(taken);
    // The clash is found at registration, before any window is made.
    EXPECT_DEATH(desktop.addDesign(laterWindow, dialog, 4),
                 "windows Dialog and Later in hide slot 4");
}

TEST_F(DesktopTest, ClosingByTheCloseBoxDiscardsTheWindowAndItsNextUseMakesItAnew) {
    desktop.show(dialogWindow);
    // This caption and the move below must both be lost with the window.
    desktop.window(dialogWindow).control(label1).setCaption("changed");
    desktop.window(dialogWindow).move(0, 0);
    desktop.closeRequest(dialogWindow);
    EXPECT_EQ(closes, 1);
    EXPECT_FALSE(desktop.exists(dialogWindow));
    Window& again = desktop.window(dialogWindow);
    EXPECT_EQ(again.control(label1).caption(), "design");
    // Back at the centred 8100, not at the 0 it was moved to.
    EXPECT_EQ(again.left(), (19200 - 3000) / 2);
    EXPECT_FALSE(again.visible());
}

TEST_F(DesktopTest, ShowMakesVisibleAndActiveAndOnlyTheActiveEnabledWindowGetsKeys) {
    desktop.show(mainWindow);
    desktop.keyPress(mainWindow, u'a');
    desktop.show(dialogWindow);
    desktop.keyPress(mainWindow, u'b'); // no longer the active window
    desktop.show(mainWindow);
    desktop.window(mainWindow).setEnabled(false);
    // Main is the active window again, but disabled, so neither this key nor the press after it
    // may arrive.
    desktop.keyPress(mainWindow, u'c');
    desktop.mouseDown(mainWindow, {}, leftButton, 0, {1500, 1500});
    EXPECT_EQ(typed, u"a");
    EXPECT_TRUE(mice.empty());
}

TEST_F(DesktopTest, MouseEventsAreRelativeToTheSurfaceAndCapturedUntilRelease) {
    desktop.show(mainWindow);
    // The bare surface reports its inner scale: 6.909085 units across, 1 down.
    desktop.mouseDown(mainWindow, {}, leftButton, 0, {1500 + 1380, 1500 + 1065});
    ASSERT_EQ(mice.size(), 1u);
    // 1380 is half of the width of 2760, and 1065 is the whole height.
    EXPECT_NEAR(mice[0].x, 6.909085 / 2, 1e-4);
    EXPECT_NEAR(mice[0].y, 1.0, 1e-6);
    // Moves go to the pressed surface even when the shell names another one.
    desktop.mouseMove(mainWindow, Surface::of(label1), leftButton, 0, {1500 + 2760, 1500});
    // An empty Surface stands for the bare window, where the press began.
    EXPECT_EQ(mice[1].surface, Surface{});
    // Ends the capture, so the next move goes to the surface the shell names.
    desktop.mouseUp(mainWindow, {}, leftButton, 0, {0, 0});
    desktop.mouseMove(mainWindow, Surface::of(label1), 0, 0, {1500 + 120 + 10, 1500 + 600 + 20});
    EXPECT_EQ(mice[2].surface, Surface::of(label1));
    // The cell starts at 120, 600 in the window and has no inner scale, so the rest of the offset
    // arrives unchanged.
    EXPECT_EQ(mice[2].x, 10);
    EXPECT_EQ(mice[2].y, 20);
}

TEST_F(DesktopTest, ChangesListEachChangedControlOnceInOrder) {
    Window& w = desktop.window(dialogWindow);
    // Drops the changes that making the window caused.
    desktop.takeChanges();
    w.control(label1).setCaption("x");
    w.control(label1).setForeColour(Colour::rgb(255, 0, 0));
    w.control(label1).setCaption("x"); // no change
    w.move(10, 10);
    const std::vector<Change> changes = desktop.takeChanges();
    // The new caption and colour are merged into one entry for the label, and the move adds one
    // for the window.
    ASSERT_EQ(changes.size(), 2u);
    EXPECT_EQ(changes[0].kind, Change::ControlProps);
    EXPECT_EQ(changes[0].control, w.controlNumber(w.control(label1)));
    EXPECT_EQ(changes[1].kind, Change::WindowProps);
    EXPECT_TRUE(desktop.takeChanges().empty());
}

// Adds a shown main window, as a hidden one opens no menu, and records the chosen items by their
// index.
class DesktopMenu : public DesktopTest {
protected:
    DesktopMenu() {
        desktop.on(mainWindow).menuChosen = [this](int item) { chosen.push_back(item); };
        desktop.show(mainWindow);
    }
    std::vector<MenuItem> items{{"スタート", "F1"}, {"統計", ""}};
    std::vector<int> chosen;
};

TEST_F(DesktopMenu, AChosenItemReachesTheWindowOnceAndClosesTheMenu) {
    desktop.popUpMenu(mainWindow, items, {2000, 1800});
    ASSERT_TRUE(desktop.menu());
    EXPECT_EQ(desktop.menu()->items, items);
    EXPECT_EQ(desktop.menu()->screen.x, 2000);
    // Each menu has its own serial, and an answer must quote it. That is how an answer that comes
    // too late is told from one about the open menu.
    const int serial = desktop.menu()->serial;
    desktop.menuChosen(serial, 1);
    desktop.menuChosen(serial, 0); // the same menu again: it is closed
    EXPECT_EQ(chosen, std::vector<int>{1});
    EXPECT_FALSE(desktop.menu());
}

TEST_F(DesktopMenu, ALateAnswerAboutAnOlderMenuLeavesTheNewerOneOpen) {
    desktop.popUpMenu(mainWindow, items, {});
    // Kept as a number, because the next popUpMenu replaces the menu it was read from.
    const int older = desktop.menu()->serial;
    desktop.popUpMenu(mainWindow, items, {});
    desktop.menuClosed(older);
    desktop.menuChosen(older, 0);
    ASSERT_TRUE(desktop.menu());
    EXPECT_TRUE(chosen.empty());
    // The serial is right but there are only items 0 and 1: nothing is chosen, yet the menu
    // closes.
    desktop.menuChosen(desktop.menu()->serial, 4); // no such item
    EXPECT_TRUE(chosen.empty());
    EXPECT_FALSE(desktop.menu());
}

TEST_F(DesktopMenu, AHiddenOrDisabledWindowOpensNoMenuAndTakesNoChoice) {
    desktop.window(mainWindow).setEnabled(false);
    desktop.popUpMenu(mainWindow, items, {});
    EXPECT_FALSE(desktop.menu());
    desktop.window(mainWindow).setEnabled(true);
    desktop.popUpMenu(mainWindow, items, {});
    const int serial = desktop.menu()->serial;
    // Disabled after the menu opened, so the choice itself has to check the window again.
    desktop.window(mainWindow).setEnabled(false);
    desktop.menuChosen(serial, 0);
    EXPECT_TRUE(chosen.empty());
}

TEST_F(DesktopMenu, TheMenuTakesThePointerFromThePressThatOpenedIt) {
    // This press captures the pointer for the cell, and no release follows. Unless opening the
    // menu ended the capture, the later move would go to the cell.
    desktop.mouseDown(mainWindow, Surface::of(label1), rightButton, 0, {1500 + 200, 1500 + 700});
    desktop.popUpMenu(mainWindow, items, {});
    // Removes the press, so that the move is the only event left.
    mice.clear();
    desktop.mouseMove(mainWindow, {}, 0, 0, {1500 + 30, 1500 + 30});
    ASSERT_EQ(mice.size(), 1u);
    EXPECT_EQ(mice[0].surface, Surface{}) << "the move is not captured by the pressed cell";
}

TEST_F(DesktopTest, EveryShowRaisesItsWindowInTheOrderOfTheCalls) {
    desktop.show(mainWindow);
    desktop.show(dialogWindow);
    desktop.show(mainWindow);
    // The order runs from back to front: the window shown last stands last.
    EXPECT_EQ(desktop.stacking(), (std::vector<WindowName>{dialogWindow, mainWindow}));
    desktop.takeChanges();

    desktop.show(dialogWindow); // already visible, only covered
    desktop.show(mainWindow);
    EXPECT_EQ(desktop.stacking(), (std::vector<WindowName>{dialogWindow, mainWindow}));
    // Only the raises are picked out, as showing a window may report other changes too.
    std::vector<std::string> raised;
    for (const Change& c : desktop.takeChanges())
        if (c.kind == Change::Raised) raised.push_back(c.window);
    EXPECT_EQ(raised, (std::vector<std::string>{"Dialog", "Main"})) << "as the shell is told";
    EXPECT_EQ(desktop.activeWindow(), mainWindow);

    // A window made visible comes up in front; a hidden or discarded one is in no order.
    desktop.window(dialogWindow).setVisible(false);
    EXPECT_EQ(desktop.stacking(), (std::vector<WindowName>{mainWindow}));
    desktop.window(dialogWindow).setVisible(true);
    EXPECT_EQ(desktop.stacking(), (std::vector<WindowName>{mainWindow, dialogWindow}));
    desktop.userActivated(mainWindow); // the player clicked it
    EXPECT_EQ(desktop.stacking(), (std::vector<WindowName>{dialogWindow, mainWindow}));
    desktop.closeRequest(dialogWindow);
    EXPECT_EQ(desktop.stacking(), (std::vector<WindowName>{mainWindow}));
}

TEST_F(DesktopTest, AWindowTheDesktopMovedIsWhereTheDesktopPutItWithNothingToApply) {
    desktop.show(dialogWindow);
    desktop.takeChanges();
    // Reports a move that has already happened on screen. Listing it as a change would tell the
    // shell to apply it again.
    desktop.userMoved(dialogWindow, {1500, 2250});
    EXPECT_EQ(desktop.window(dialogWindow).rect(), (Rect{1500, 2250, 3000, 1500}));
    EXPECT_TRUE(desktop.takeChanges().empty());
    // Mouse positions on it are taken from the real place.
    desktop.show(mainWindow);
    desktop.userMoved(mainWindow, {3000, 4500});
    desktop.mouseDown(mainWindow, Surface::of(label1), leftButton, 0,
                      {3000 + 120 + 7, 4500 + 600 + 9});
    // The offset 7, 9 is right only if the window's new place 3000, 4500 is used and not the 1500,
    // 1500 of its design.
    ASSERT_EQ(mice.size(), 1u);
    EXPECT_EQ(mice[0].x, 7);
    EXPECT_EQ(mice[0].y, 9);
    constexpr WindowName nowhere{"Nowhere"};
    // Unlike window(), which ends the program for an unknown name, this ignores one.
    desktop.userMoved(nowhere, {0, 0}); // a window already gone: nothing to do
}

} // namespace

namespace {

// Names are taken as views: a window discarded, raised or activated by a name that is its own,
// or the stack's, is handled as by any other copy of that name.
TEST_F(DesktopTest, AWindowNamedByItsOwnNameOrTheStacksIsDiscardedRaisedAndActivatedAsAnyOther) {
    desktop.show(mainWindow);
    desktop.show(dialogWindow);
    // The backmost window is Main, and its name comes from the very stack that the call reorders.
    desktop.show(desktop.stacking().front());
    EXPECT_EQ(desktop.stacking(), (std::vector<WindowName>{dialogWindow, mainWindow}));
    desktop.userActivated(desktop.activeWindow());
    EXPECT_EQ(desktop.activeWindow(), mainWindow);
    // The name belongs to the window that this call destroys, so it must stay usable until the
    // discard is done with it.
    desktop.discard(desktop.find(dialogWindow)->name());
    EXPECT_FALSE(desktop.exists(dialogWindow));
    EXPECT_EQ(desktop.stacking(), (std::vector<WindowName>{mainWindow}));
    EXPECT_EQ(desktop.activeWindow(), mainWindow);
    desktop.takeChanges();
    desktop.discard(desktop.activeWindow());
    EXPECT_FALSE(desktop.exists(mainWindow));
    EXPECT_EQ(desktop.activeWindow(), "");
    const std::vector<Change> changes = desktop.takeChanges();
    ASSERT_EQ(changes.size(), 1u);
    EXPECT_EQ(changes[0].kind, Change::Discarded);
    // The change still has to name the window after it is gone.
    EXPECT_EQ(changes[0].window, mainWindow) << "the shell is told which window went";
}

} // namespace
