/*
 * Follows a finished game through the name entry window to the ranking file. complete() ends a
 * game, which locks the main window behind the results and, for a place in the best ten, opens the
 * name entry. Confirming or closing the entry only marks the result as ready; nameCommitTimer
 * writes it later, so tests advance the clock by two seconds before reading the file. An end of
 * the program or another game can force that write earlier. The remaining tests cover which window
 * holds the keys and which one unlocks the main window.
 */
#include "core/completion.h"
#include "core/form1.h"
#include "ranking/best_ten.h"
#include "ranking/name_entry.h"
#include "ranking/rank_popup.h"
#include "ranking_fixture.h"
#include "ui/function_keys.h"

#include <csignal>
#include <functional>

namespace {

using model::Rect;

class NameEntry : public testkit::RankingFixture {
protected:
    NameEntry() { store(testkit::ladder()); }
    // Index 6 counts from zero, so this is the seventh line. A result of 155 tenths lands there,
    // because the ladder runs in steps of ten from 100 and has 150 at index 5 and 160 at index 6.
    std::string sixth() { return stored()[6]; }
};

TEST_F(NameEntry, IsAFixedDialogAtItsPlaceWithThePlaceTheTimeAndANameBox) {
    complete(155);
    const model::Window& w = ui.window(ranking::nameEntry::window);
    EXPECT_EQ(w.caption(), "");
    EXPECT_EQ(w.design().frame, model::WindowFrame::FixedDialog);
    EXPECT_FALSE(w.design().inTaskbar);
    EXPECT_EQ(w.rect(), (Rect{10050, 8145, 2760, 930}));
    EXPECT_EQ(control(ranking::nameEntry::window, ranking::nameEntry::frame).rect(),
              (Rect{120, 0, 2535, 855}));
    EXPECT_EQ(control(ranking::nameEntry::window, ranking::nameEntry::time).rect(),
              (Rect{120, 240, 1815, 255}));
    const model::Control& box = control(ranking::nameEntry::window, ranking::nameEntry::nameBox);
    EXPECT_EQ(box.kind(), model::ControlKind::TextBox);
    EXPECT_EQ(box.rect(), (Rect{120, 480, 1695, 270}));
    EXPECT_EQ(box.caption(), "");
    const model::Control& ok = control(ranking::nameEntry::window, ranking::nameEntry::ok);
    EXPECT_EQ(ok.kind(), model::ControlKind::Button);
    EXPECT_EQ(ok.caption(), "OK");
    EXPECT_EQ(ok.rect(), (Rect{1920, 480, 495, 255}));
    EXPECT_EQ(active(), ranking::nameEntry::window.name);
    EXPECT_FALSE(mainEnabled());
}

TEST_F(NameEntry, EveryCompletionGivesItTheTimeEvenWithoutANameToAsk) {
    complete(555); // a pop-up
    EXPECT_FALSE(visible(ranking::nameEntry::window));
    // The time reads minutes, seconds and tenths: 555 tenths are 55 seconds and 5 tenths.
    EXPECT_EQ(caption(ranking::nameEntry::window, ranking::nameEntry::time), "00:55:05");
}

TEST_F(NameEntry, OkOrEnterHidesItAndTheResultsAndUnlocksTheMainWindow) {
    for (const bool byEnter : {false, true}) {
        // The first round left its result in the file. Without a fresh ladder the second 155 would
        // tie with it and land one line lower, at index 7.
        store(testkit::ladder());
        complete(155);
        typeName("abc");
        byEnter ? enterInName() : clickOk();
        EXPECT_FALSE(visible(ranking::nameEntry::window));
        EXPECT_FALSE(visible(core::resultsWindow::window));
        EXPECT_TRUE(mainEnabled());
        EXPECT_EQ(active(), core::mainWindow::window.name);
        advance(2000);
        EXPECT_EQ(sixth(), "0155 00:15:05 003 12 abc") << (byEnter ? "Enter" : "OK");
    }
}

TEST_F(NameEntry, OtherKeysInTheNameBoxDoNotCloseIt) {
    complete(155);
    ui.keyDown(ranking::nameEntry::window, std::string(ranking::nameEntry::nameBox.name), {65, 0});
    // Key 13 is Enter, but here it is not sent to the name box, so it must not confirm the name.
    ui.keyDown(ranking::nameEntry::window, "", {13, 0});
    EXPECT_TRUE(visible(ranking::nameEntry::window));
}

TEST_F(NameEntry, TheCommitWaitsWhileTheWindowIsOpenAndComesWithinTwoSecondsOfItsClose) {
    complete(155);
    typeName("abc");
    // The timer looks every 2000 ms, so the looks at 2000, 4000, 6000 and 8000 find the window
    // still open and must leave both the file and the timer alone. The next look is due at 10000,
    // which is 1000 ms after the click on OK.
    advance(9000);
    EXPECT_EQ(files.writes, 0);
    EXPECT_TRUE(timers.timer(core::mainWindow::nameCommitTimer).enabled());
    clickOk(); // half-way between two looks
    advance(999);
    EXPECT_EQ(files.writes, 0);
    advance(1);
    EXPECT_EQ(files.writes, 1);
    EXPECT_EQ(sixth(), "0155 00:15:05 003 12 abc");
}

// Every end of the program: Alt+F4, the desktop's close request on the strip, and a signal
// (the session ends, Ctrl+C), which the shell hands to the same end with its number.
TEST_F(NameEntry, EveryEndOfTheProgramFirstStoresANameConfirmedButNotYetStored) {
    struct Way {
        const char* name;
        std::function<void()> end;
        // An ordinary close counts as one quit. A signal counts as none and is recorded by its
        // number in endedBy instead, so the two kinds of end can be told apart.
        int quits;
        std::vector<int> endedBy;
    };
    const Way ways[] = {
        {"Alt+F4", [this] { press(ui::keyF4, model::altBit); }, 1, {}},
        {"close request", [this] { closeByBox(core::mainWindow::window); }, 1, {}},
        {"SIGTERM", [this] { ui::endProgram(game, SIGTERM); }, 0, {SIGTERM}},
#ifdef SIGHUP // not on Windows
        {"SIGHUP", [this] { ui::endProgram(game, SIGHUP); }, 0, {SIGHUP}},
#endif
        {"SIGINT", [this] { ui::endProgram(game, SIGINT); }, 0, {SIGINT}},
    };
    for (const Way& way : ways) {
        SCOPED_TRACE(way.name);
        // All ways share one fixture, so the file and the counters are reset here; otherwise a
        // write or a quit from the way before would be counted again.
        store(testkit::ladder());
        files.writes = 0;
        process.quits = 0;
        process.endedBy.clear();
        complete(155);
        typeName("abc");
        enterInName();
        // 300 ms is well before the first look of the timer at 2000 ms, so the name is confirmed
        // but still waiting when the program ends.
        advance(300);
        way.end();
        EXPECT_EQ(process.quits, way.quits);
        EXPECT_EQ(process.endedBy, way.endedBy);
        EXPECT_EQ(files.writes, 1);
        EXPECT_EQ(sixth(), "0155 00:15:05 003 12 abc");
        EXPECT_FALSE(timers.timer(core::mainWindow::nameCommitTimer).enabled());
        advance(2000); // had the program lived on, the result is stored once
        EXPECT_EQ(files.writes, 1);
    }
}

TEST_F(NameEntry, ANameEntryStillOpenAtTheEndStaysUnstored) {
    const std::string before = testkit::RankingFixture::fileBytes();
    complete(155);
    closeByBox(
        core::resultsWindow::window); // the main window takes the keys; the name entry stays open
    typeName("ab");
    press(ui::keyF4, model::altBit);
    // Even a direct call must leave the result alone, because being typed is not enough: the name
    // has not been confirmed by OK, Enter or the close box.
    ranking::storeConfirmedName(game);
    EXPECT_EQ(process.quits, 1);
    EXPECT_EQ(files.writes, 0);
    EXPECT_EQ(testkit::RankingFixture::fileBytes(), before);
}

TEST_F(NameEntry, AnEndWithNothingWaitingWritesNothing) {
    complete(155);
    typeName("abc");
    clickOk();
    advance(2000);
    // The commit must have happened before the end is tried, or the count below would not show
    // that a stored result is left alone the second time.
    ASSERT_EQ(files.writes, 1);
    press(ui::keyF4, model::altBit);
    EXPECT_EQ(process.quits, 1);
    EXPECT_EQ(files.writes, 1);
}

TEST_F(NameEntry, AnEmptyNameIsStoredWithATrailingSpace) {
    complete(155);
    clickOk();
    advance(2000);
    // The space that separates the run from the name is written even when the name is empty.
    EXPECT_EQ(sixth(), "0155 00:15:05 003 12 ");
}

TEST_F(NameEntry, ItsCloseBoxUnlocksTooAndStoresAnEmptyName) {
    complete(155);
    typeName("abc");
    // The close box drops the typed text but not the result: the line is still stored, with
    // nothing after the separating space.
    closeByBox(ranking::nameEntry::window);
    EXPECT_FALSE(visible(core::resultsWindow::window));
    EXPECT_TRUE(mainEnabled());
    EXPECT_EQ(active(), core::mainWindow::window.name);
    advance(2000);
    EXPECT_EQ(sixth(), "0155 00:15:05 003 12 ");
}

TEST_F(NameEntry, TheNextEntryOffersTheLastNameAfterOkButNotAfterTheCloseBox) {
    complete(155);
    typeName("abc");
    clickOk();
    advance(2000);
    // 125 tenths is also among the best ten, so the entry opens again and can show the name kept
    // from the last OK. Closing it by the box clears that name, which the third game at 115 tenths
    // then shows.
    complete(125);
    EXPECT_EQ(caption(ranking::nameEntry::window, ranking::nameEntry::nameBox), "abc");
    closeByBox(ranking::nameEntry::window);
    advance(2000);
    complete(115);
    EXPECT_EQ(caption(ranking::nameEntry::window, ranking::nameEntry::nameBox), "");
}

TEST_F(NameEntry, ClosingTheResultsFirstUnlocksTheMainWindowAndLeavesTheEntryOpen) {
    complete(155);
    activate(core::resultsWindow::window);
    closeByBox(core::resultsWindow::window);
    // Closing the results unlocks the main window although the name entry is still open. The later
    // OK must cope with results that are already hidden and a window that is already unlocked.
    EXPECT_TRUE(mainEnabled());
    EXPECT_EQ(active(), core::mainWindow::window.name);
    EXPECT_TRUE(visible(ranking::nameEntry::window));
    activate(ranking::nameEntry::window);
    typeName("abc");
    clickOk();
    EXPECT_TRUE(mainEnabled());
    EXPECT_EQ(active(), core::mainWindow::window.name);
    advance(2000);
    EXPECT_EQ(sixth(), "0155 00:15:05 003 12 abc");
}

TEST_F(NameEntry, ThePopUpNeverUnlocksTheMainWindowButTheResultsDo) {
    complete(555);
    advance(3000);
    EXPECT_FALSE(visible(ranking::rankPopup::window));
    // Being active and being enabled are separate states: the main window gets the keys back when
    // the pop-up goes, yet stays locked until the results are closed.
    EXPECT_EQ(active(), core::mainWindow::window.name);
    EXPECT_FALSE(mainEnabled());
    closeByBox(core::resultsWindow::window);
    EXPECT_TRUE(mainEnabled());
}

TEST_F(NameEntry, ThePopUpsCloseBoxGivesTheKeysBackAndItsTimerStillEndsIt) {
    complete(555);
    closeByBox(ranking::rankPopup::window);
    EXPECT_EQ(active(), core::mainWindow::window.name);
    // The timer is not tied to the close box. It runs out its three seconds on a window that is
    // already gone and then switches itself off.
    advance(3000);
    EXPECT_FALSE(timers.timer(core::mainWindow::rankPopupTimer).enabled());
    EXPECT_FALSE(visible(ranking::rankPopup::window));
}

TEST_F(NameEntry, AStoredLastLineLeavesOnlyTheResultsToClose) {
    // 5000 tenths is slower than the whole ladder, which ends at 1100, so the line is stored at
    // once and no name is asked for.
    complete(5000);
    EXPECT_FALSE(visible(ranking::nameEntry::window));
    EXPECT_FALSE(visible(ranking::rankPopup::window));
    EXPECT_FALSE(mainEnabled());
    closeByBox(core::resultsWindow::window);
    EXPECT_TRUE(mainEnabled());
    EXPECT_EQ(active(), core::mainWindow::window.name);
}

TEST_F(NameEntry, AnOpenBestTenShowsTheWholeLinesAfterACompletion) {
    press(ui::keyF2);
    complete(155);
    // After a completion the rows keep the four-digit key that F2 cuts off. Row 9 still holds p9,
    // although the new result is seventh, because it is not in the file until its name is
    // committed.
    EXPECT_EQ(caption(ranking::bestTen::window, ranking::bestTen::rows.at(0)),
              "0100 00:10:00 001 10 p0");
    EXPECT_EQ(caption(ranking::bestTen::window, ranking::bestTen::rows.at(9)),
              "0190 00:19:00 001 10 p9");
}

TEST_F(NameEntry, APlayedGameReachesTheRankingThroughTheLastHit) {
    scriptLetters("a");
    startTyping();
    // 4200 ms make 42 tenths, so the key is 0042 and the time 00:04:02. The 51 faultless hits give
    // 000 misses and a run of 51.
    advance(4200);
    type(std::string(51, 'a'));
    EXPECT_EQ(place(), "1位");
    EXPECT_EQ(caption(ranking::nameEntry::window, ranking::nameEntry::time), "00:04:02");
    typeName("me");
    enterInName();
    advance(2000);
    EXPECT_EQ(stored()[0], "0042 00:04:02 000 51 me");
}

} // namespace
