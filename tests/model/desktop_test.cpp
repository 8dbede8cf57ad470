#include "model/desktop.h"

#include <gtest/gtest.h>

using namespace model;

namespace {

WindowDesign dialog() {
    WindowDesign d;
    d.name = "Dialog";
    d.caption = "成績";
    d.placement = Placement::Centred;
    d.rect = {0, 0, 3000, 1500};
    ControlDesign frame;
    frame.name = "Frame1";
    frame.kind = ControlKind::Frame;
    frame.rect = {120, 0, 2800, 1400};
    ControlDesign label;
    label.name = "Label1";
    label.parent = "Frame1";
    label.rect = {120, 240, 900, 255};
    label.caption = "design";
    d.controls = {frame, label};
    for (int i = 0; i < 3; ++i) {
        ControlDesign key;
        key.name = "Command1";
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
        desktop.setScreen(19200, 14400);
        desktop.addDesign(dialog());
        WindowDesign main;
        main.name = "Main";
        main.frame = WindowFrame::None;
        main.rect = {1500, 1500, 2760, 1065};
        main.scaleWidth = 6.909085;
        main.scaleHeight = 1;
        ControlDesign cell;
        cell.name = "Label1";
        cell.rect = {120, 600, 255, 255};
        main.controls = {cell};
        desktop.addDesign(main);
        WindowHandlers& h = desktop.on("Main");
        h.keyPress = [this](char16_t c) { typed += c; };
        h.mouseDown = [this](const MouseEvent& e) { mice.push_back(e); };
        h.mouseMove = [this](const MouseEvent& e) { mice.push_back(e); };
        desktop.on("Dialog").closed = [this] { ++closes; };
    }
    Desktop desktop;
    std::u16string typed;
    std::vector<MouseEvent> mice;
    int closes = 0;
};

TEST_F(DesktopTest, AWindowIsMadeHiddenFromItsDesignAtFirstTouchAndCentred) {
    EXPECT_FALSE(desktop.exists("Dialog"));
    Window& w = desktop.window("Dialog");
    EXPECT_FALSE(w.visible());
    EXPECT_EQ(w.caption(), "成績");
    EXPECT_EQ(w.rect(), (Rect{(19200 - 3000) / 2, (14400 - 1500) / 2, 3000, 1500}));
    EXPECT_EQ(w.control("Command1", 2).rect().left, 480);
}

TEST_F(DesktopTest, ADesignGivenByItsMakerIsBuiltAtTheWindowsFirstTouchAndOnlyOnce) {
    int built = 0;
    desktop.addDesign("Later", [&] {
        ++built;
        WindowDesign d = dialog();
        d.name = "Later";
        return d;
    });
    desktop.on("Later").load = [] {};
    EXPECT_EQ(built, 0) << "registered only";
    EXPECT_FALSE(desktop.exists("Later"));
    desktop.show("Later");
    EXPECT_EQ(built, 1);
    EXPECT_EQ(desktop.window("Later").caption(), "成績");
    EXPECT_EQ(desktop.window("Later").control("Command1", 2).rect().left, 480);
    desktop.discard("Later");
    desktop.show("Later");
    EXPECT_EQ(built, 1) << "made anew from the design built before";
    EXPECT_EQ(desktop.window("Later").control("Label1").caption(), "design");
}

TEST_F(DesktopTest, TheMembersOfAControlArrayComeInTheOrderOfTheirIndexes) {
    Window& w = desktop.window("Dialog");
    const std::vector<Control*> keys = w.members("Command1", 0, 3);
    ASSERT_EQ(keys.size(), 3u);
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(keys[i], &w.control("Command1", i)) << i;
        EXPECT_EQ(keys[i]->rect().left, i * 240) << i;
    }
    EXPECT_EQ(w.members("Command1", 1, 2).front(), &w.control("Command1", 1));
    EXPECT_TRUE(w.members("Command1", 2, 0).empty());
    EXPECT_EQ(&w.control("Label1"), &w.controls()[1]) << "a control named alone";
    EXPECT_DEATH(w.members("Command1", 1, 3), "no control named Command1");
}

TEST_F(DesktopTest, AMakerWhoseDesignHasAnotherNameIsAFaultOfTheProgram) {
    desktop.addDesign("Mislabelled", [] { return dialog(); });
    EXPECT_DEATH(desktop.window("Mislabelled"), "no window named Mislabelled");
}

TEST_F(DesktopTest, ClosingByTheCloseBoxDiscardsTheWindowAndItsNextUseMakesItAnew) {
    desktop.show("Dialog");
    desktop.window("Dialog").control("Label1").setCaption("changed");
    desktop.window("Dialog").move(0, 0);
    desktop.closeRequest("Dialog");
    EXPECT_EQ(closes, 1);
    EXPECT_FALSE(desktop.exists("Dialog"));
    Window& again = desktop.window("Dialog");
    EXPECT_EQ(again.control("Label1").caption(), "design");
    EXPECT_EQ(again.left(), (19200 - 3000) / 2);
    EXPECT_FALSE(again.visible());
}

TEST_F(DesktopTest, ShowMakesVisibleAndActiveAndOnlyTheActiveEnabledWindowGetsKeys) {
    desktop.show("Main");
    desktop.keyPress("Main", u'a');
    desktop.show("Dialog");
    desktop.keyPress("Main", u'b'); // no longer the active window
    desktop.show("Main");
    desktop.window("Main").setEnabled(false);
    desktop.keyPress("Main", u'c');
    desktop.mouseDown("Main", {}, leftButton, 0, {1500, 1500});
    EXPECT_EQ(typed, u"a");
    EXPECT_TRUE(mice.empty());
}

TEST_F(DesktopTest, MouseEventsAreRelativeToTheSurfaceAndCapturedUntilRelease) {
    desktop.show("Main");
    // The bare surface reports its inner scale: 6.909085 units across, 1 down.
    desktop.mouseDown("Main", {}, leftButton, 0, {1500 + 1380, 1500 + 1065});
    ASSERT_EQ(mice.size(), 1u);
    EXPECT_NEAR(mice[0].x, 6.909085 / 2, 1e-4);
    EXPECT_NEAR(mice[0].y, 1.0, 1e-6);
    // Moves go to the pressed surface even when the shell names another one.
    desktop.mouseMove("Main", {"Label1"}, leftButton, 0, {1500 + 2760, 1500});
    EXPECT_EQ(mice[1].surface, Surface{});
    desktop.mouseUp("Main", {}, leftButton, 0, {0, 0});
    desktop.mouseMove("Main", {"Label1"}, 0, 0, {1500 + 120 + 10, 1500 + 600 + 20});
    EXPECT_EQ(mice[2].surface, Surface{"Label1"});
    EXPECT_EQ(mice[2].x, 10);
    EXPECT_EQ(mice[2].y, 20);
}

TEST_F(DesktopTest, ChangesListEachChangedControlOnceInOrder) {
    Window& w = desktop.window("Dialog");
    desktop.takeChanges();
    w.control("Label1").setCaption("x");
    w.control("Label1").setForeColour(Colour::rgb(255, 0, 0));
    w.control("Label1").setCaption("x"); // no change
    w.move(10, 10);
    const std::vector<Change> changes = desktop.takeChanges();
    ASSERT_EQ(changes.size(), 2u);
    EXPECT_EQ(changes[0].kind, Change::ControlProps);
    EXPECT_EQ(changes[0].control, w.controlNumber(w.control("Label1")));
    EXPECT_EQ(changes[1].kind, Change::WindowProps);
    EXPECT_TRUE(desktop.takeChanges().empty());
}

class DesktopMenu : public DesktopTest {
protected:
    DesktopMenu() {
        desktop.on("Main").menuChosen = [this](int item) { chosen.push_back(item); };
        desktop.show("Main");
    }
    std::vector<MenuItem> items{{"スタート", "F1"}, {"統計", ""}};
    std::vector<int> chosen;
};

TEST_F(DesktopMenu, AChosenItemReachesTheWindowOnceAndClosesTheMenu) {
    desktop.popUpMenu("Main", items, {2000, 1800});
    ASSERT_TRUE(desktop.menu());
    EXPECT_EQ(desktop.menu()->items, items);
    EXPECT_EQ(desktop.menu()->screen.x, 2000);
    const int serial = desktop.menu()->serial;
    desktop.menuChosen(serial, 1);
    desktop.menuChosen(serial, 0); // the same menu again: it is closed
    EXPECT_EQ(chosen, std::vector<int>{1});
    EXPECT_FALSE(desktop.menu());
}

TEST_F(DesktopMenu, ALateAnswerAboutAnOlderMenuLeavesTheNewerOneOpen) {
    desktop.popUpMenu("Main", items, {});
    const int older = desktop.menu()->serial;
    desktop.popUpMenu("Main", items, {});
    desktop.menuClosed(older);
    desktop.menuChosen(older, 0);
    ASSERT_TRUE(desktop.menu());
    EXPECT_TRUE(chosen.empty());
    desktop.menuChosen(desktop.menu()->serial, 4); // no such item
    EXPECT_TRUE(chosen.empty());
    EXPECT_FALSE(desktop.menu());
}

TEST_F(DesktopMenu, AHiddenOrDisabledWindowOpensNoMenuAndTakesNoChoice) {
    desktop.window("Main").setEnabled(false);
    desktop.popUpMenu("Main", items, {});
    EXPECT_FALSE(desktop.menu());
    desktop.window("Main").setEnabled(true);
    desktop.popUpMenu("Main", items, {});
    const int serial = desktop.menu()->serial;
    desktop.window("Main").setEnabled(false);
    desktop.menuChosen(serial, 0);
    EXPECT_TRUE(chosen.empty());
}

TEST_F(DesktopMenu, TheMenuTakesThePointerFromThePressThatOpenedIt) {
    desktop.mouseDown("Main", {"Label1"}, rightButton, 0, {1500 + 200, 1500 + 700});
    desktop.popUpMenu("Main", items, {});
    mice.clear();
    desktop.mouseMove("Main", {}, 0, 0, {1500 + 30, 1500 + 30});
    ASSERT_EQ(mice.size(), 1u);
    EXPECT_EQ(mice[0].surface, Surface{}) << "the move is not captured by the pressed cell";
}

TEST_F(DesktopTest, EveryShowRaisesItsWindowInTheOrderOfTheCalls) {
    desktop.show("Main");
    desktop.show("Dialog");
    desktop.show("Main");
    EXPECT_EQ(desktop.stacking(), (std::vector<std::string>{"Dialog", "Main"}));
    desktop.takeChanges();

    desktop.show("Dialog"); // already visible, only covered
    desktop.show("Main");
    EXPECT_EQ(desktop.stacking(), (std::vector<std::string>{"Dialog", "Main"}));
    std::vector<std::string> raised;
    for (const Change& c : desktop.takeChanges())
        if (c.kind == Change::Raised) raised.push_back(c.window);
    EXPECT_EQ(raised, (std::vector<std::string>{"Dialog", "Main"}));
    EXPECT_EQ(desktop.activeWindow(), "Main");

    // A window made visible comes up in front; a hidden or discarded one is in no order.
    desktop.window("Dialog").setVisible(false);
    EXPECT_EQ(desktop.stacking(), (std::vector<std::string>{"Main"}));
    desktop.window("Dialog").setVisible(true);
    EXPECT_EQ(desktop.stacking(), (std::vector<std::string>{"Main", "Dialog"}));
    desktop.userActivated("Main"); // the player clicked it
    EXPECT_EQ(desktop.stacking(), (std::vector<std::string>{"Dialog", "Main"}));
    desktop.closeRequest("Dialog");
    EXPECT_EQ(desktop.stacking(), (std::vector<std::string>{"Main"}));
}

TEST_F(DesktopTest, AWindowTheDesktopMovedIsWhereTheDesktopPutItWithNothingToApply) {
    desktop.show("Dialog");
    desktop.takeChanges();
    desktop.userMoved("Dialog", {1500, 2250});
    EXPECT_EQ(desktop.window("Dialog").rect(), (Rect{1500, 2250, 3000, 1500}));
    EXPECT_TRUE(desktop.takeChanges().empty());
    // Mouse positions on it are taken from the real place.
    desktop.show("Main");
    desktop.userMoved("Main", {3000, 4500});
    desktop.mouseDown("Main", {"Label1"}, leftButton, 0, {3000 + 120 + 7, 4500 + 600 + 9});
    ASSERT_EQ(mice.size(), 1u);
    EXPECT_EQ(mice[0].x, 7);
    EXPECT_EQ(mice[0].y, 9);
    desktop.userMoved("Nowhere", {0, 0}); // a window already gone: nothing to do
}

} // namespace

namespace {

// Names are taken as views: a window discarded, raised or activated by a name that is its own,
// or the stack's, is handled as by any other copy of that name.
TEST_F(DesktopTest, AWindowNamedByItsOwnNameOrTheStacksIsDiscardedRaisedAndActivatedAsAnyOther) {
    desktop.show("Main");
    desktop.show("Dialog");
    desktop.show(desktop.stacking().front());
    EXPECT_EQ(desktop.stacking(), (std::vector<std::string>{"Dialog", "Main"}));
    desktop.userActivated(desktop.activeWindow());
    EXPECT_EQ(desktop.activeWindow(), "Main");
    desktop.discard(desktop.find("Dialog")->name());
    EXPECT_FALSE(desktop.exists("Dialog"));
    EXPECT_EQ(desktop.stacking(), (std::vector<std::string>{"Main"}));
    EXPECT_EQ(desktop.activeWindow(), "Main");
    desktop.takeChanges();
    desktop.discard(desktop.activeWindow());
    EXPECT_FALSE(desktop.exists("Main"));
    EXPECT_EQ(desktop.activeWindow(), "");
    const std::vector<Change> changes = desktop.takeChanges();
    ASSERT_EQ(changes.size(), 1u);
    EXPECT_EQ(changes[0].kind, Change::Discarded);
    EXPECT_EQ(changes[0].window, "Main") << "the shell is told which window went";
}

} // namespace
