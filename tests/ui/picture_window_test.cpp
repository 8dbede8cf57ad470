/*
 * Follows the small picture window through games: which file is loaded on a start, a hit, a miss
 * and the end, and how F6 shows and sizes the window. `state.pictureStep` holds the position in a
 * cycle of 14 pictures, and the loads happen whether or not the window is visible. The fake
 * picture source logs the names asked for, so the tests compare stretches of that log. Removing a
 * name from its sizes stands for a missing file.
 */
#include "core/completion.h"
#include "core/form1.h"
#include "support/game_fixture.h"
#include "ui/function_keys.h"
#include "ui/picture_window.h"

#include <algorithm>

namespace {

using model::Rect;
using model::twipsPerPixel;

const std::string alphabet = "abcdefghijklmnopqrstuvwxyz";

class PictureWindow : public testkit::GameFixture {
protected:
    PictureWindow() { scriptLetters(alphabet); }
    // The letter is looked up again for each hit, as the cursor has moved.
    void hit(int n) {
        for (int i = 0; i < n; ++i)
            type(state.letters[state.cursor]);
    }
    const model::Control& image() {
        return control(ui::pictureWindow::window, ui::pictureWindow::image);
    }
    // Gives "" for an image without a picture, so a failed load can be compared like a name.
    std::string shown() {
        const model::PicturePtr& p = image().picture();
        return p ? p->name : "";
    }
    // The pictures loaded from now on.
    std::vector<std::string> loadsAfter(std::size_t mark) {
        return {pictures.loads.begin() + static_cast<std::ptrdiff_t>(mark), pictures.loads.end()};
    }
};

TEST_F(PictureWindow, IsABorderlessImageWaitingHiddenAtItsPlace) {
    const model::Window& w = ui.window(ui::pictureWindow::window);
    EXPECT_FALSE(w.visible());
    EXPECT_EQ(w.design().frame, model::WindowFrame::None);
    EXPECT_FALSE(w.design().inTaskbar);
    EXPECT_EQ(w.rect(), (Rect{7035, 7410, 135, 120}));
    EXPECT_EQ(image().rect().left, 0);
    EXPECT_EQ(image().rect().top, 0);
    EXPECT_EQ(shown(), "");
}

TEST_F(PictureWindow, HitsStepThroughFourteenPicturesAndAMissStartsTheCycleOver) {
    press(ui::keyF1);
    EXPECT_EQ(shown(), "pic1.gif");
    EXPECT_EQ(state.pictureStep, 1);
    advance(4000);
    // Taken after the start's own pic1.gif, so that the log compared holds the hits alone.
    std::size_t mark = pictures.loads.size();
    // The start left the step at 1, so the hits load 2 to 14, which is 13 pictures, and then 1 and
    // 2 again.
    hit(15);
    std::vector<std::string> cycle;
    for (int i = 2; i <= 14; ++i)
        cycle.push_back("pic" + std::to_string(i) + ".gif");
    cycle.insert(cycle.end(), {"pic1.gif", "pic2.gif"});
    EXPECT_EQ(loadsAfter(mark), cycle);

    mark = pictures.loads.size();
    type("!");
    EXPECT_EQ(shown(), "picX.gif");
    // Step 0 means that the next hit loads pic1.gif.
    EXPECT_EQ(state.pictureStep, 0);
    hit(1);
    EXPECT_EQ(loadsAfter(mark), (std::vector<std::string>{"picX.gif", "pic1.gif"}));
}

TEST_F(PictureWindow, TheLastHitShowsItsStepPictureAndThenTheEndPicture) {
    startTyping();
    hit(50);
    // A copy, because the last hit moves the step. One after the start plus 50 hits is 51, and 51
    // % 14 = 9, so the last hit loads pic10.gif before the end picture.
    const std::int16_t step = state.pictureStep;
    const std::size_t mark = pictures.loads.size();
    hit(1);
    EXPECT_EQ(loadsAfter(mark),
              (std::vector<std::string>{"pic" + std::to_string(step + 1) + ".gif", "picE.gif"}));
    // The remainder matters at step 13, where pic14.gif is shown and the step goes back to 0.
    EXPECT_EQ(state.pictureStep, (step + 1) % 14) << "the end picture keeps the step";
}

TEST_F(PictureWindow, F6ShowsTheFirstPictureSizedToItAndKeepsTheKeysOnTheMainWindow) {
    // Set before the start, and different from the 100 x 100 px of the other pictures, so that the
    // window's size shows which picture it was fitted to.
    pictures.sizes["pic1.gif"] = {80, 60};
    startTyping();
    // From step 1 six hits lead to 7.
    hit(6);
    ASSERT_EQ(state.pictureStep, 7);
    press(ui::keyF6);
    const model::Window& w = ui.window(ui::pictureWindow::window);
    EXPECT_TRUE(w.visible());
    EXPECT_EQ(shown(), "pic1.gif");
    EXPECT_EQ(w.rect(), (Rect{7035, 7410, 80 * twipsPerPixel, 60 * twipsPerPixel}));
    EXPECT_EQ(active(), core::mainWindow::window.name);
    EXPECT_EQ(state.pictureShown, 1);
    // F6 puts pic1.gif in the image but leaves the step alone, so the next hit goes on with
    // pic8.gif.
    EXPECT_EQ(state.pictureStep, 7);

    hit(1);
    EXPECT_EQ(shown(), "pic8.gif") << "the cycle goes on from its step";
    // The image grows to 100 px while the window stays at 80: fitting happens on F6, not on a hit.
    EXPECT_EQ(w.width(), 80 * twipsPerPixel) << "a larger picture is not fitted";
    EXPECT_EQ(image().rect().width, 100 * twipsPerPixel);

    press(ui::keyF6);
    EXPECT_FALSE(ui.window(ui::pictureWindow::window).visible());
    EXPECT_EQ(active(), core::mainWindow::window.name);
    EXPECT_EQ(state.pictureShown, 0);
}

TEST_F(PictureWindow, ShowingAgainKeepsTheWindowWhereItWasLeft) {
    press(ui::keyF6);
    // Moved while shown; the next two presses hide it and show it again. The size 1500 is 100 px
    // at 15 units each.
    ui.window(ui::pictureWindow::window).move(3000, 4500);
    press(ui::keyF6);
    press(ui::keyF6);
    EXPECT_EQ(ui.window(ui::pictureWindow::window).rect(), (Rect{3000, 4500, 1500, 1500}));
    EXPECT_TRUE(visible(ui::pictureWindow::window));
}

TEST_F(PictureWindow, F1LoadsTheFirstPictureAlsoWhileTheWindowIsHidden) {
    press(ui::keyF1);
    EXPECT_FALSE(visible(ui::pictureWindow::window));
    EXPECT_EQ(shown(), "pic1.gif");
}

TEST_F(PictureWindow, AMissingPictureLeavesTheImageEmptyAndIsReportedOnce) {
    // The first is loaded by a hit, the second by a miss, so both ways meet a missing file.
    pictures.sizes.erase("pic3.gif");
    pictures.sizes.erase("picX.gif");
    startTyping();
    hit(1);
    EXPECT_EQ(shown(), "pic2.gif");
    hit(1);
    EXPECT_EQ(shown(), "");
    // Two misses ask for the same missing picture, yet just one line about it is expected below.
    type("!");
    type("!");
    EXPECT_EQ(state.missCount, 2);
    // With the two hits above, 51, which completes the game. The misses set the step to 0, so
    // these hits come to pic3.gif again at the 3rd, 17th, 31st and 45th.
    hit(49);
    EXPECT_TRUE(visible(core::resultsWindow::window)) << "the game went on to its end";
    ASSERT_EQ(diagnostics.lines.size(), 2u);
    EXPECT_NE(diagnostics.lines[0].find("pic3.gif"), std::string::npos);
    EXPECT_NE(diagnostics.lines[1].find("picX.gif"), std::string::npos);
    EXPECT_GT(std::count(pictures.loads.begin(), pictures.loads.end(), "pic3.gif"), 1)
        << "each use reads the file anew";
}

TEST_F(PictureWindow, WithoutItsFirstPictureF6ShowsTheWindowAtItsLastSize) {
    pictures.sizes.erase("pic1.gif");
    press(ui::keyF6);
    EXPECT_TRUE(visible(ui::pictureWindow::window));
    // With nothing to fit to, the window keeps the size of its design.
    EXPECT_EQ(ui.window(ui::pictureWindow::window).rect(), (Rect{7035, 7410, 135, 120}));
    EXPECT_EQ(shown(), "");
    EXPECT_EQ(diagnostics.lines.size(), 1u);
}

} // namespace
