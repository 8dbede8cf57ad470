/*
 * Checks the window that F2 opens with the first ten lines of the ranking file. A test puts lines
 * into the in-memory files with store, presses F2 through the fixture and reads the rows back with
 * row(). F2 only reads: the tests expect no write and no new file. The main window stays active
 * after F2, so a second F2 still reaches it and reads the file again.
 */
#include "core/form1.h"
#include "ranking/best_ten.h"
#include "ranking_fixture.h"
#include "ui/function_keys.h"

namespace {

using model::Rect;

class BestTen : public testkit::RankingFixture {
protected:
    std::string row(int index) {
        return caption(ranking::bestTen::window, ranking::bestTen::rows.at(index));
    }
};

TEST_F(BestTen, IsACentredFixedDialogWithTheRanksAndTheHeader) {
    press(ui::keyF2);
    const model::Window& w = ui.window(ranking::bestTen::window);
    EXPECT_EQ(w.caption(), "BEST10");
    EXPECT_EQ(w.design().frame, model::WindowFrame::FixedDialog);
    EXPECT_FALSE(w.design().inTaskbar);
    // The origin is half of the space left on a 1920 by 1080 screen at 15 units per pixel. Integer
    // division drops the half unit: (28800 - 3735) / 2 = 12532 and (16200 - 3105) / 2 = 6547.
    EXPECT_EQ(w.rect(), (Rect{(1920 * 15 - 3735) / 2, (1080 * 15 - 3105) / 2, 3735, 3105}));
    EXPECT_EQ(w.design().font, (model::Font{model::gothic, 9}));
    EXPECT_EQ(caption(ranking::bestTen::window, ranking::bestTen::frame), "ランキング");
    EXPECT_EQ(control(ranking::bestTen::window, ranking::bestTen::frame).rect(),
              (Rect{120, 0, 3495, 3015}));
    const model::Control& header = control(ranking::bestTen::window, ranking::bestTen::heading);
    EXPECT_EQ(header.caption(), "時間    ミス 連 名前");
    EXPECT_EQ(header.foreColour(), model::sys::ButtonShadow);
    EXPECT_EQ(header.rect(), (Rect{720, 240, 2535, 255}));

    struct Rank {
        int index;
        const char* caption;
        int top;
    };
    // Control index 19 holds first place, and 10 to 18 hold second to tenth, so index order is not
    // rank order.
    const Rank ranks[] = {{19, "1位", 480},  {10, "2位", 720},  {11, "3位", 960},
                          {12, "4位", 1200}, {13, "5位", 1440}, {14, "6位", 1680},
                          {15, "7位", 1920}, {16, "8位", 2160}, {17, "9位", 2400},
                          {18, "10位", 2640}};
    for (const Rank& r : ranks) {
        const model::Control& c =
            control(ranking::bestTen::window, ranking::bestTen::places.at(r.index));
        EXPECT_EQ(c.caption(), r.caption);
        EXPECT_EQ(c.rect(), (Rect{120, r.top, 495, 255})) << r.caption;
        EXPECT_FALSE(c.border());
        // The rows count from 0 in rank order, so a place index must be converted: 19 gives row 0,
        // 10 gives row 1 and 18 gives row 9.
        const model::Control& value = control(
            ranking::bestTen::window, ranking::bestTen::rows.at(r.index == 19 ? 0 : r.index - 9));
        EXPECT_EQ(value.rect(), (Rect{600, r.top, 2775, 255})) << r.caption;
        EXPECT_TRUE(value.border());
        EXPECT_EQ(value.parent(), ranking::bestTen::frame.name);
    }
}

TEST_F(BestTen, F2ShowsTheFirstTenLinesWithoutTheirKeysAndKeepsTheKeysOnTheMainWindow) {
    std::vector<std::string> lines = testkit::ladder();
    lines[0] = "0123 00:12:03 005 24 abc";
    lines[1] = "0124 00:12:04 005 24 " + std::string(40, 'x');
    store(lines);
    press(ui::keyF2);
    EXPECT_TRUE(visible(ranking::bestTen::window));
    EXPECT_EQ(active(), core::mainWindow::window.name);
    EXPECT_EQ(row(0), " 00:12:03 005 24 abc");
    // A row shows at most 50 characters after the four-digit key. The space, time, misses and run
    // take 17 of them, which leaves 33 of the 40 name characters.
    EXPECT_EQ(row(1), " 00:12:04 005 24 " + std::string(33, 'x'));
    EXPECT_EQ(row(9), " 00:19:00 001 10 p9");
    EXPECT_EQ(files.writes, 0);
}

TEST_F(BestTen, F2WhileOpenRefreshesFromTheFile) {
    store(testkit::ladder());
    press(ui::keyF2);
    std::vector<std::string> lines = testkit::ladder();
    lines[0] = testkit::storedLine(50, "new");
    store(lines);
    press(ui::keyF2);
    EXPECT_EQ(row(0), " 00:05:00 001 10 new");
    EXPECT_EQ(row(1), " 00:11:00 001 10 p1");
}

TEST_F(BestTen, WithoutAFileShowsEmptyRowsAndCreatesNothing) {
    press(ui::keyF2);
    EXPECT_TRUE(visible(ranking::bestTen::window));
    for (int i = 0; i < 10; ++i)
        EXPECT_EQ(row(i), "") << i;
    EXPECT_TRUE(files.bytes.empty());

    // A file that exists but cannot be read must look the same as no file: empty rows and no
    // failure.
    files.bytes[ranking::rankFileName] = "x";
    files.unreadable.insert(ranking::rankFileName);
    press(ui::keyF2);
    EXPECT_EQ(row(0), "");
}

TEST_F(BestTen, AShortFileFillsItsRowsAndLeavesTheRestEmpty) {
    store(testkit::ladder(3));
    press(ui::keyF2);
    EXPECT_EQ(row(2), " 00:12:00 001 10 p2");
    EXPECT_EQ(row(3), "");
    EXPECT_EQ(row(9), "");
}

TEST_F(BestTen, ShowsANameStoredInCodePage932) {
    store({"0123 00:12:03 005 24 \x8E\x52\x93\x63"});
    press(ui::keyF2);
    EXPECT_EQ(row(0), " 00:12:03 005 24 山田");
}

TEST_F(BestTen, ItsCloseBoxGivesTheKeysBackAndTheNextF2MakesItAnew) {
    store(testkit::ladder());
    press(ui::keyF2);
    activate(ranking::bestTen::window);
    // Closing destroys the window instead of hiding it, so the next F2 has to build it and fill
    // its rows again.
    closeByBox(ranking::bestTen::window);
    EXPECT_FALSE(ui.exists(ranking::bestTen::window));
    EXPECT_EQ(active(), core::mainWindow::window.name);
    press(ui::keyF2);
    EXPECT_TRUE(visible(ranking::bestTen::window));
    EXPECT_EQ(row(0), " 00:10:00 001 10 p0");
}

} // namespace
