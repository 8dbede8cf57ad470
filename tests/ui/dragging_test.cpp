/*
 * Checks window dragging by sending presses, moves and releases to the desktop and reading where
 * the window ends up. Pointer positions are screen twips, and the expected place is the window's
 * place at the press plus the pointer's travel since then. The strip and the picture window keep
 * separate drag records, state.drag and game.pictureDrag, whose dragging field is -1 while a drag
 * runs and 0 once it has ended. Later tests cover drags cut short, places past the 16-bit range,
 * windows placed by the desktop and the rounding of drag values.
 */
#include "core/form1.h"
#include "core/pimlet.h"
#include "support/game_fixture.h"
#include "ui/dragging.h"
#include "ui/function_keys.h"
#include "ui/picture_window.h"

#include <functional>

namespace {

using namespace model;

// The main window's design place, and points on its surfaces, on the screen in twips.
constexpr Point home{7575, 6330};
// 60 twips in from the left edge, short of the 120 from which onFrame is measured.
constexpr Point onBareSurface{home.x + 60, home.y + 500};
constexpr Point onFrame{home.x + 120 + 30, home.y + 100};
constexpr Point onCentreCell{home.x + 120 + 960 + 45, home.y + 240 + 30};
constexpr Point onFirstCell{home.x + 120 + 120 + 200, home.y + 600 + 200};
constexpr Point onCombo{home.x + 120 + 120 + 40, home.y + 240 + 40};

Point offset(Point p, int dx, int dy) {
    return {p.x + dx, p.y + dy};
}

class Dragging : public testkit::GameFixture {
protected:
    // Read anew from the desktop, so it is the place the window has now, not the design place.
    Point place(WindowName window) {
        const Window& w = ui.window(window);
        return {w.left(), w.top()};
    }
    void down(WindowName window, const Surface& s, Point p, int button = leftButton) {
        ui.mouseDown(window, s, button, 0, p);
    }
    // Reports the left button as held, even after a release, so a test can tell whether the drag
    // itself has ended.
    void move(WindowName window, const Surface& s, Point p) {
        ui.mouseMove(window, s, leftButton, 0, p);
    }
    void up(WindowName window, const Surface& s, Point p, int button = leftButton) {
        ui.mouseUp(window, s, button, 0, p);
    }
};

// Neither check is fatal, so a failure reports both axes and the test goes on with its next step.
void expectAt(Point actual, Point expected, const std::string& what) {
    EXPECT_EQ(actual.x, expected.x) << what;
    EXPECT_EQ(actual.y, expected.y) << what;
}

TEST_F(Dragging, TheMainWindowFollowsThePointerOnEverySurfaceThatDragsIt) {
    struct Case {
        Surface surface;
        Point press;
    };
    const Case cases[] = {
        {Surface::of(core::mainWindow::centreCell), onCentreCell},
        {Surface::of(core::mainWindow::cell(1)), onFirstCell},
        {Surface::of(core::mainWindow::frame), onFrame},
        {{""}, onBareSurface}, // reports the pointer in the window's own scale
    };
    for (const Case& c : cases) {
        const std::string what = "surface '" + c.surface.control + "'";
        // Each surface starts from the design place; otherwise the displacement of the round
        // before would be carried over.
        ui.window(core::mainWindow::window).move(home.x, home.y);
        down(core::mainWindow::window, c.surface, c.press);
        move(core::mainWindow::window, c.surface, offset(c.press, 210, 95));
        expectAt(place(core::mainWindow::window), offset(home, 210, 95), what);
        // The offset counts from the press, not from the first move: 7575 - 1333 = 6242 and 6330 -
        // 4017 = 2313. Adding up the two moves would put the window 210, 95 away from that.
        move(core::mainWindow::window, c.surface, offset(c.press, -1333, -4017));
        expectAt(place(core::mainWindow::window), offset(home, -1333, -4017),
                 what + ", second move");
        up(core::mainWindow::window, c.surface, offset(c.press, -1333, -4017));
        expectAt(place(core::mainWindow::window), offset(home, -1333, -4017), what + ", release");
        EXPECT_EQ(ui.window(core::mainWindow::window).width(), 2760);
        EXPECT_EQ(state.drag.dragging, 0);
    }
}

TEST_F(Dragging, APressAndReleaseWithoutMovingLeavesTheWindowWhereItWas) {
    down(core::mainWindow::window, model::Surface::of(core::mainWindow::cell(3)), onCentreCell);
    // The press alone starts the drag, before the pointer has moved.
    EXPECT_EQ(state.drag.dragging, -1);
    up(core::mainWindow::window, model::Surface::of(core::mainWindow::cell(3)), onCentreCell);
    expectAt(place(core::mainWindow::window), home, "click");
}

TEST_F(Dragging, OnlyTheLeftButtonStartsADragAndAnyReleaseEndsIt) {
    // The combined value means left and right together: a left button that isn't alone starts
    // nothing.
    for (int button : {rightButton, middleButton, leftButton | rightButton}) {
        down(core::mainWindow::window, model::Surface::of(core::mainWindow::cell(3)), onCentreCell,
             button);
        move(core::mainWindow::window, model::Surface::of(core::mainWindow::cell(3)),
             offset(onCentreCell, 500, 500));
        up(core::mainWindow::window, model::Surface::of(core::mainWindow::cell(3)),
           offset(onCentreCell, 500, 500), button);
        expectAt(place(core::mainWindow::window), home, "button " + std::to_string(button));
    }
    // Here the left press does start a drag, and the release of a different button must still end
    // it, so the move after it changes nothing.
    down(core::mainWindow::window, model::Surface::of(core::mainWindow::cell(3)), onCentreCell);
    up(core::mainWindow::window, model::Surface::of(core::mainWindow::cell(3)), onCentreCell,
       rightButton);
    move(core::mainWindow::window, model::Surface::of(core::mainWindow::cell(3)),
         offset(onCentreCell, 500, 500));
    expectAt(place(core::mainWindow::window), home, "after the right button's release");
}

TEST_F(Dragging, ADragEndsWhenItsReleaseCannotReachTheWindow) {
    // Each way a left drag loses its release; after it a press of another button and a move,
    // or a move with no button at all, must leave the window where the drag left it.
    struct Case {
        const char* what;
        std::function<void()> interrupt;
    };
    const Case cases[] = {
        {"a right press opens the command menu, which takes the left release",
         [&] {
             // The right press comes while the left drag is running. ASSERT_TRUE leaves only this
             // lambda, so the loop goes on to its own checks.
             down(core::mainWindow::window, model::Surface::of(core::mainWindow::cell(3)),
                  offset(onCentreCell, 300, 0), rightButton);
             ASSERT_TRUE(ui.menu());
             ui.menuClosed(ui.menu()->serial);
         }},
        {"the game ends and disables the strip before the release",
         [&] {
             // The release arrives while the strip is disabled, yet the drag has to be over
             // afterwards. The strip is enabled again so that the later events could move it if
             // the drag were still running.
             ui.window(core::mainWindow::window).setEnabled(false);
             up(core::mainWindow::window, model::Surface::of(core::mainWindow::cell(3)),
                offset(onCentreCell, 300, 0));
             ui.window(core::mainWindow::window).setEnabled(true);
         }},
    };
    for (const Case& c : cases) {
        ui.window(core::mainWindow::window).move(home.x, home.y);
        down(core::mainWindow::window, model::Surface::of(core::mainWindow::cell(3)), onCentreCell);
        move(core::mainWindow::window, model::Surface::of(core::mainWindow::cell(3)),
             offset(onCentreCell, 300, 0));
        c.interrupt();
        EXPECT_EQ(state.drag.dragging, 0) << c.what;
        const Point left = place(core::mainWindow::window);
        // 7575 + 300 = 7875: the drag stopped at its last move and didn't snap back.
        expectAt(left, offset(home, 300, 0), c.what);
        // A drag left running would follow one of the next two moves. Neither ends at 300, 0, so a
        // single comparison after both is enough.
        down(core::mainWindow::window, model::Surface::of(core::mainWindow::cell(3)),
             offset(onCentreCell, 300, 0), middleButton);
        ui.mouseMove(core::mainWindow::window, model::Surface::of(core::mainWindow::cell(3)),
                     middleButton, 0, offset(onCentreCell, 900, 700));
        up(core::mainWindow::window, model::Surface::of(core::mainWindow::cell(3)),
           offset(onCentreCell, 900, 700), middleButton);
        ui.mouseMove(core::mainWindow::window, model::Surface::of(core::mainWindow::cell(3)), 0, 0,
                     offset(onCentreCell, -500, -400));
        expectAt(place(core::mainWindow::window), left,
                 std::string(c.what) + ", then a middle drag and a move");
    }
}

TEST_F(Dragging, ThePictureWindowsDragEndsWhenTheWindowGoesDuringIt) {
    press(ui::keyF6);
    const Point picture = place(ui::pictureWindow::window);
    activate(ui::pictureWindow::window);
    down(ui::pictureWindow::window, model::Surface::of(ui::pictureWindow::image),
         offset(picture, 100, 100));
    // Makes sure a drag is running, or the check after the discard would prove nothing.
    ASSERT_EQ(game.pictureDrag.dragging, -1);
    // No release is sent: losing the window has to clear the record by itself.
    ui.discard(ui::pictureWindow::window);
    EXPECT_EQ(game.pictureDrag.dragging, 0);
}

TEST_F(Dragging, TheTimeAndComboLabelsDoNotDrag) {
    for (ControlName label : {core::mainWindow::stopwatch, core::mainWindow::combo}) {
        // The same point serves both labels, as the event names its surface itself.
        down(core::mainWindow::window, Surface::of(label), onCombo);
        move(core::mainWindow::window, Surface::of(label), offset(onCombo, 300, 300));
        up(core::mainWindow::window, Surface::of(label), offset(onCombo, 300, 300));
        expectAt(place(core::mainWindow::window), home, std::string(label.name));
    }
}

TEST_F(Dragging, FarOutOnAWideDesktopTheWindowStillFollows) {
    ui.setScreen(5120 * twipsPerPixel, 1440 * twipsPerPixel);
    down(core::mainWindow::window, model::Surface::of(core::mainWindow::cell(3)), onCentreCell);
    // The pointer travels 70000 - 8700 = 61300 twips, so the strip lands at 7575 + 61300 = 68875.
    move(core::mainWindow::window, model::Surface::of(core::mainWindow::cell(3)),
         {70000, onCentreCell.y});
    up(core::mainWindow::window, model::Surface::of(core::mainWindow::cell(3)),
       {70000, onCentreCell.y});
    const Point far = place(core::mainWindow::window);
    EXPECT_EQ(far.x, home.x + 70000 - onCentreCell.x);
    // Holds the test to places that a signed 16-bit number can't carry.
    ASSERT_GT(far.x, 32767);
    // A new drag starts from that place and goes on to the right.
    const Point grip = offset(far, onCentreCell.x - home.x, onCentreCell.y - home.y);
    // The grip is the same spot on the centre cell, 1125, 270 from the strip's corner, which is
    // now at 70000, 6600.
    down(core::mainWindow::window, model::Surface::of(core::mainWindow::cell(3)), grip);
    move(core::mainWindow::window, model::Surface::of(core::mainWindow::cell(3)),
         offset(grip, 4000, 0));
    expectAt(place(core::mainWindow::window), offset(far, 4000, 0), "second drag");
}

TEST_F(Dragging, ThePictureWindowMovesAloneAndLettingGoGivesTheKeysBack) {
    press(ui::keyF6);
    const Point picture = place(ui::pictureWindow::window);
    const Point grip = offset(picture, 100, 100);
    activate(ui::pictureWindow::window); // the press brings the picture window to the front
    down(ui::pictureWindow::window, model::Surface::of(ui::pictureWindow::image), grip);
    move(ui::pictureWindow::window, model::Surface::of(ui::pictureWindow::image),
         offset(grip, -700, 250));
    expectAt(place(ui::pictureWindow::window), offset(picture, -700, 250), "picture window");
    expectAt(place(core::mainWindow::window), home, "main window");
    // Read in mid-drag: moving the picture window leaves the strip's record alone.
    EXPECT_EQ(state.drag.dragging, 0);
    up(ui::pictureWindow::window, model::Surface::of(ui::pictureWindow::image),
       offset(grip, -700, 250));
    EXPECT_EQ(active(), core::mainWindow::window.name);

    // Activated again, as the release before gave the focus to the strip; this time there is no
    // move between press and release.
    activate(ui::pictureWindow::window);
    const Point moved = place(ui::pictureWindow::window);
    down(ui::pictureWindow::window, model::Surface::of(ui::pictureWindow::image),
         offset(moved, 10, 10));
    up(ui::pictureWindow::window, model::Surface::of(ui::pictureWindow::image),
       offset(moved, 10, 10));
    EXPECT_EQ(active(), core::mainWindow::window.name) << "a plain click also gives the keys back";
    expectAt(place(ui::pictureWindow::window), moved, "after the click");

    down(core::mainWindow::window, model::Surface::of(core::mainWindow::cell(3)), onCentreCell);
    move(core::mainWindow::window, model::Surface::of(core::mainWindow::cell(3)),
         offset(onCentreCell, 150, 150));
    up(core::mainWindow::window, model::Surface::of(core::mainWindow::cell(3)),
       offset(onCentreCell, 150, 150));
    expectAt(place(ui::pictureWindow::window), moved, "dragging the main window");
    EXPECT_EQ(game.pictureDrag.dragging, 0);
}

TEST_F(Dragging, ADragStartsFromWhereTheDesktopPutTheWindow) {
    const Point real{3000, 4500}; // the window manager placed the strip elsewhere
    // The desktop moves the strip without the game asking. A drag that began from a remembered
    // place would jump back towards 7575, 6330 at the first move.
    ui.userMoved(core::mainWindow::window, real);
    const Point grip = offset(real, 120 + 960 + 45, 240 + 30); // on the centre cell
    down(core::mainWindow::window, model::Surface::of(core::mainWindow::cell(3)), grip);
    move(core::mainWindow::window, model::Surface::of(core::mainWindow::cell(3)),
         offset(grip, 300, -150));
    up(core::mainWindow::window, model::Surface::of(core::mainWindow::cell(3)),
       offset(grip, 300, -150));
    expectAt(place(core::mainWindow::window), offset(real, 300, -150), "main window");

    press(ui::keyF6);
    const Point picture{6000, 1500};
    ui.userMoved(ui::pictureWindow::window, picture);
    activate(ui::pictureWindow::window);
    down(ui::pictureWindow::window, model::Surface::of(ui::pictureWindow::image),
         offset(picture, 10, 10));
    move(ui::pictureWindow::window, model::Surface::of(ui::pictureWindow::image),
         offset(picture, 60, 70));
    up(ui::pictureWindow::window, model::Surface::of(ui::pictureWindow::image),
       offset(picture, 60, 70));
    // The press was 10, 10 inside the window, so the travel is 60 - 10 = 50 across and 70 - 10 =
    // 60 down.
    expectAt(place(ui::pictureWindow::window), offset(picture, 50, 60), "picture window");
}

TEST_F(Dragging, WorksOnTheShrunkWindowWhileEverythingIsHidden) {
    press(ui::keyF5);
    down(core::mainWindow::window, {""}, {50, 50});
    move(core::mainWindow::window, {""}, {2050, 1050});
    up(core::mainWindow::window, {""}, {2050, 1050});
    // The pointer travelled 2000, 1000 and the window is expected at exactly that place, so the
    // shrunk window started out at 0, 0.
    expectAt(place(core::mainWindow::window), {2000, 1000}, "hidden square");
}

TEST(DragValue, GoesToTheNearestIntegerAndAHalfToTheEvenOne) {
    // Rounding halves up would give 3 for 2.5, and cutting off the fraction would give -7 for
    // -7.6, so the mix rules out both. 40000 also lies past the signed 16-bit range.
    const std::pair<double, std::int32_t> cases[] = {
        {2.5, 2}, {3.5, 4}, {-2.5, -2}, {0.5, 0}, {1.4999, 1}, {-7.6, -8}, {40000.5, 40000},
    };
    for (const auto& [value, expected] : cases)
        EXPECT_EQ(ui::dragValue(value), expected) << value;
}

} // namespace
