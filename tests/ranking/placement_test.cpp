/*
 * Covers where a finished game lands in the ranking of 101 lines and what is written for it. The
 * tests expect a new result to take the slot of the last line and then move up behind lines whose
 * key is equal or smaller. Places 1 to 10 wait for a name, places 11 to 100 are only shown in a
 * pop-up, and a result at the end is stored at once without a name. A waiting name is placed again
 * among the lines on disk when it is committed, so changes made meanwhile survive. Failed reads,
 * writes and locks must leave the old file as it was.
 */
#include "core/completion.h"
#include "core/form1.h"
#include "ranking/best_ten.h"
#include "ranking/name_entry.h"
#include "ranking/rank_popup.h"
#include "ranking/save_failed.h"
#include "ranking_fixture.h"
#include "ui/function_keys.h"

#include <algorithm>

namespace {

using testkit::ladder;
using testkit::storedLine;

class Placement : public testkit::RankingFixture {};

TEST_F(Placement, AResultAmongTheBestTenIsStoredWithItsNameAtItsPlace) {
    const std::vector<std::string> before = ladder();
    store(before);
    complete(155, 3, 12); // between p5 (15 s) and p6 (16 s)
    EXPECT_TRUE(visible(ranking::nameEntry::window));
    EXPECT_EQ(place(), "7位");
    EXPECT_EQ(caption(ranking::nameEntry::window, ranking::nameEntry::time), "00:15:05");
    EXPECT_EQ(state.rankIndex, 6);
    EXPECT_EQ(state.cursor, 0);
    EXPECT_EQ(files.writes, 0); // nothing is written before the name

    typeName("abc");
    clickOk();
    advance(2000);
    const std::vector<std::string> after = stored();
    // The file keeps exactly 101 lines: the new line goes in at index 6, the lines from there on
    // move down by one, and the former last line drops out.
    ASSERT_EQ(after.size(), 101u);
    EXPECT_EQ(after[6], "0155 00:15:05 003 12 abc");
    EXPECT_EQ(std::vector(after.begin(), after.begin() + 6),
              std::vector(before.begin(), before.begin() + 6));
    EXPECT_EQ(std::vector(after.begin() + 7, after.end()),
              std::vector(before.begin() + 6, before.end() - 1));
    EXPECT_EQ(after[10], before[9]); // the former tenth is eleventh
    // Lines end in CR LF, which accounts for the two extra characters in the comparison.
    EXPECT_EQ(fileBytes().substr(0, before[0].size() + 2), before[0] + "\r\n");
    EXPECT_FALSE(timers.timer(core::mainWindow::nameCommitTimer).enabled());
}

TEST_F(Placement, TheFastestResultEverIsTheFirstPlace) {
    store(ladder());
    complete(42);
    EXPECT_EQ(place(), "1位");
}

TEST_F(Placement, APlaceFromElevenToAHundredIsShownForThreeSecondsAndNotStored) {
    store(ladder());
    const std::string before = fileBytes();
    complete(555); // after p45 (55 s): place 47
    EXPECT_TRUE(visible(ranking::rankPopup::window));
    EXPECT_EQ(caption(ranking::rankPopup::window, ranking::rankPopup::place), "47");
    // The name entry may not have been made yet in this test, so its existence is checked before
    // its visibility.
    EXPECT_FALSE(ui.exists(ranking::nameEntry::window) && visible(ranking::nameEntry::window));
    EXPECT_EQ(state.cursor, 0);
    advance(2999);
    EXPECT_TRUE(visible(ranking::rankPopup::window));
    advance(1);
    EXPECT_FALSE(visible(ranking::rankPopup::window));
    EXPECT_FALSE(mainEnabled()); // only the results window unlocks it
    EXPECT_EQ(fileBytes(), before);
    EXPECT_EQ(files.writes, 0);
}

TEST_F(Placement, ThePlacesElevenAndAHundredAreBothPopUps) {
    struct Case {
        int tenths;
        const char* shown;
    };
    // These are the two edges of the pop-up range. 195 falls between p9 (190) and p10 (200), which
    // is index 10 and place 11; 1085 falls between p98 (1080) and p99 (1090), which is index 99
    // and place 100.
    for (const Case c : {Case{195, "11"}, Case{1085, "100"}}) {
        store(ladder());
        complete(c.tenths);
        EXPECT_EQ(caption(ranking::rankPopup::window, ranking::rankPopup::place), c.shown)
            << c.tenths;
        EXPECT_EQ(files.writes, 0);
        // The results lock the main window, so they are closed before the next case starts its
        // game.
        closeByBox(core::resultsWindow::window);
    }
}

TEST_F(Placement, AResultSlowerThanAllIsStoredAtOnceAsTheLastLine) {
    const std::vector<std::string> before = ladder();
    store(before);
    complete(1500);
    const std::vector<std::string> after = stored();
    ASSERT_EQ(after.size(), 101u);
    // A line stored without asking for a name ends after the run, with no trailing space. A name
    // entered as empty does leave that space.
    EXPECT_EQ(after[100], "1500 02:30:00 003 12");
    EXPECT_EQ(std::vector(after.begin(), after.end() - 1),
              std::vector(before.begin(), before.end() - 1));
    EXPECT_FALSE(visible(ranking::nameEntry::window));
    EXPECT_FALSE(visible(ranking::rankPopup::window));
    EXPECT_EQ(state.cursor, 0);
}

TEST_F(Placement, ANewResultRanksAfterOlderResultsWithTheSameKey) {
    std::vector<std::string> lines = ladder();
    lines[5] = storedLine(150, "old"); // p5 has the key 0150 already
    store(lines);
    complete(150);
    // The older 150 keeps index 5 and the new one goes behind it to index 6, which is place 7.
    // Equal times never push an earlier result down.
    EXPECT_EQ(place(), "7位");
    typeName("new");
    clickOk();
    advance(2000);
    const std::vector<std::string> after = stored();
    EXPECT_EQ(after[5], storedLine(150, "old"));
    EXPECT_EQ(after[6], "0150 00:15:00 003 12 new");
    EXPECT_EQ(after[7], lines[6]);
}

TEST_F(Placement, ATieThatPushesTheResultToPlaceElevenIsAPopUp) {
    std::vector<std::string> lines = ladder();
    // Ten lines share the key 300 and the rest run from 410 to 500. A new 300 goes behind all ten,
    // to place 11, so a time equal to the first place still earns no name entry.
    for (int i = 0; i < 101; ++i)
        lines[static_cast<std::size_t>(i)] = storedLine(i < 10 ? 300 : 400 + i, "p");
    store(lines);
    complete(300);
    EXPECT_TRUE(visible(ranking::rankPopup::window));
    EXPECT_EQ(caption(ranking::rankPopup::window, ranking::rankPopup::place), "11");
    EXPECT_FALSE(timers.timer(core::mainWindow::nameCommitTimer).enabled());
}

TEST_F(Placement, TheFirstGameWithoutAFileTakesTheTopOfANewFile) {
    complete(123, 5, 24);
    EXPECT_EQ(place(), "1位");
    typeName("abc");
    clickOk();
    advance(2000);
    const std::vector<std::string> after = stored();
    ASSERT_EQ(after.size(), 101u);
    EXPECT_EQ(after[0], "0123 00:12:03 005 24 abc");
    // The lines that fill up a new file carry the key 9999, so a real result with a smaller key
    // sorts before them.
    for (std::size_t i = 1; i < after.size(); ++i)
        EXPECT_EQ(after[i], "9999 --:--:-- --- --") << i;

    complete(555);
    EXPECT_EQ(place(), "2位"); // every placeholder is slower
}

TEST_F(Placement, AGameOfMoreThan9999TenthsIsKeyed9999AndKeepsItsTime) {
    store(ladder());
    complete(12000);
    const std::vector<std::string> after = stored();
    // The key has only four digits and stops at 9999, while the time text keeps the full 12000
    // tenths as 20 minutes.
    EXPECT_EQ(after[100], "9999 20:00:00 003 12");
    EXPECT_EQ(after[99], ladder()[99]);
}

TEST_F(Placement, AShortFileIsPaddedWithTheSlowestResults) {
    store(ladder(3));
    complete(500);
    EXPECT_EQ(place(), "4位");
    // lineCount holds the lines found in the file, not the 101 that remain after padding.
    EXPECT_EQ(state.lineCount, 3);
    clickOk();
    advance(2000);
    const std::vector<std::string> after = stored();
    ASSERT_EQ(after.size(), 101u);
    EXPECT_EQ(std::vector(after.begin(), after.begin() + 3), ladder(3));
    EXPECT_EQ(after[3], "0500 00:50:00 003 12 ");
    EXPECT_EQ(after[4], ranking::placeholderLine);
}

TEST_F(Placement, OnlyTheFirst101LinesOfALongerFileCount) {
    std::vector<std::string> lines = ladder(105);
    store(lines);
    // Of 105 lines the last four are never considered. The new result replaces the line at index
    // 100, so the first 100 lines stay and the rewritten file has 101.
    complete(5000);
    const std::vector<std::string> after = stored();
    ASSERT_EQ(after.size(), 101u);
    EXPECT_EQ(std::vector(after.begin(), after.end() - 1),
              std::vector(lines.begin(), lines.begin() + 100));
    EXPECT_EQ(state.lineCount, 101);
}

TEST_F(Placement, ALineWithoutANumericKeyCountsAsTheSlowestAndStaysAsItStands) {
    std::vector<std::string> lines = ladder();
    lines[2] = "garbage \x80\xFF line";
    store(lines);
    complete(155);
    // The unreadable key counts as 9999, so only 100, 110, 130, 140 and 150 stand before 155. That
    // makes index 5 and place 6.
    EXPECT_EQ(place(), "6位");
    clickOk();
    advance(2000);
    std::vector<std::string> after = stored();
    ASSERT_EQ(after.size(), 101u);
    EXPECT_EQ(after[2], lines[3]);
    EXPECT_EQ(after[5], "0155 00:15:05 003 12 ");
    // The new result took the slot of the last line, p100, before sorting. The garbage line was at
    // index 2 then, so it is not the one dropped; it sinks to the end with its bytes unchanged.
    EXPECT_EQ(after[100], lines[2]);

    closeByBox(core::resultsWindow::window);
    complete(12000); // the last line gives way to the new one
    after = stored();
    EXPECT_EQ(std::count(after.begin(), after.end(), lines[2]), 0);
    EXPECT_EQ(after[100], "9999 20:00:00 003 12");
}

TEST_F(Placement, LinesAreWrittenBackByteForByteAndANewNameInCodePage932) {
    std::vector<std::string> lines = ladder();
    lines[0] = "0100 00:10:00 001 10 \x8E\x52\x93\x63"; // 山田
    lines[1] = "0110 00:11:00 001 10 a\\b~c";           // backslash and tilde
    lines[2] = "0120 00:12:00 001 10 \x80\xA0\xFD\x81"; // bytes that decode to nothing
    lines[3] = "0130 00:13:00 001 10 \x87\x40\x81\x60"; // ①～
    store(lines);
    complete(125);
    EXPECT_EQ(place(), "4位");
    typeName("鈴木😀");
    enterInName();
    advance(2000);
    const std::vector<std::string> after = stored();
    // The two kanji are stored as two bytes each, and the emoji, which code page 932 cannot hold,
    // becomes a single question mark.
    EXPECT_EQ(after[3], "0125 00:12:05 003 12 \x97\xE9\x96\xD8?");
    std::string expected;
    for (std::size_t i = 0; i < 101; ++i)
        expected += (i < 3 ? lines[i] : i == 3 ? after[3] : lines[i - 1]) + "\r\n";
    EXPECT_EQ(fileBytes(), expected);
}

TEST_F(Placement, AnUnreadableFileIsPlayedOnAsIfThereWereNone) {
    files.bytes[ranking::rankFileName] = "x";
    files.unreadable.insert(ranking::rankFileName);
    complete(600);
    EXPECT_EQ(place(), "1位");
    EXPECT_EQ(state.lineCount, 0);
    // The results in it are not thrown away: the player is told the result was not stored.
    ui.click(ranking::nameEntry::window, model::Surface::of(ranking::nameEntry::ok));
    advance(2000);
    EXPECT_EQ(files.bytes[ranking::rankFileName], "x");
    EXPECT_TRUE(visible(ranking::saveFailed::window));
}

TEST_F(Placement, AFailedRewriteLeavesTheOldFileAndTellsThePlayer) {
    store(ladder());
    const std::string before = fileBytes();
    files.failWrites = true;
    complete(5000);
    EXPECT_EQ(fileBytes(), before);
    EXPECT_TRUE(visible(ranking::saveFailed::window));
    // The message takes the keys from the main window and must return them when it is dismissed.
    EXPECT_EQ(active(), ranking::saveFailed::window.name);
    EXPECT_EQ(ui.window(ranking::saveFailed::window).caption(), "Pimlet");
    EXPECT_EQ(caption(ranking::saveFailed::window, ranking::saveFailed::message),
              "成績を保存できませんでした。");
    EXPECT_EQ(state.cursor, 0);
    ui.click(ranking::saveFailed::window, model::Surface::of(ranking::saveFailed::ok));
    EXPECT_FALSE(visible(ranking::saveFailed::window));
    EXPECT_EQ(active(), core::mainWindow::window.name);
}

TEST_F(Placement, AFailedCommitLeavesTheOldFileTellsOnceAndGivesTheKeysBack) {
    store(ladder());
    const std::string before = fileBytes();
    files.failWrites = true;
    complete(155);
    typeName("abc");
    clickOk();
    advance(2000);
    EXPECT_EQ(fileBytes(), before);
    EXPECT_TRUE(visible(ranking::saveFailed::window));
    // A failed commit also stops the timer. If it kept running, the same failure would be tried
    // and reported again at the next look.
    EXPECT_FALSE(timers.timer(core::mainWindow::nameCommitTimer).enabled());
    closeByBox(ranking::saveFailed::window);
    EXPECT_EQ(active(), core::mainWindow::window.name);
    EXPECT_TRUE(mainEnabled());
}

TEST_F(Placement, F2BeforeTheCommitLeavesTheWaitingResultAlone) {
    std::vector<std::string> lines = ladder();
    store(lines);
    complete(155);
    closeByBox(
        core::resultsWindow::window); // the main window takes the keys; the name entry stays open
    lines[0] = storedLine(20, "elsewhere");
    store(lines); // the file changed meanwhile
    press(ui::keyF2);
    // F2 reads the changed file and shows it without keys. The waiting result must not be touched
    // by that read, or the commit below would lose or misplace it.
    EXPECT_EQ(caption(ranking::bestTen::window, ranking::bestTen::rows.at(0)),
              " 00:02:00 001 10 elsewhere");
    typeName("abc");
    clickOk();
    advance(2000);
    const std::vector<std::string> after = stored();
    // The commit places the name among the lines on disk now: what changed there is kept.
    EXPECT_EQ(after[0], storedLine(20, "elsewhere"));
    EXPECT_EQ(after[6], "0155 00:15:05 003 12 abc");
}

// Another copy of the game in the same folder stored a result after this one's placement: the
// commit places the named result among the lines on disk, by the same rule.
TEST_F(Placement, AResultAnotherCopyStoredMeanwhileIsKeptAndTiesGoAfterIt) {
    struct Case {
        int otherTenths;
        std::size_t otherAt, oursAt;
    };
    // In all three cases the other copy's line ends up before ours, so our result moves from index
    // 6 to 7. 125 and 20 are faster, and 155 is a tie in which the line already on disk goes
    // first.
    for (const Case c : {Case{125, 3, 7}, Case{155, 6, 7}, Case{20, 0, 7}}) {
        SCOPED_TRACE(c.otherTenths);
        store(ladder());
        complete(155);
        typeName("abc");
        enterInName();
        std::vector<std::string> other = ladder();
        other.insert(other.begin() + static_cast<long>(c.otherAt),
                     storedLine(c.otherTenths, "other"));
        // The other copy keeps the file at 101 lines too, so inserting its result drops its last
        // line.
        other.pop_back();
        store(other);
        advance(2000);
        const std::vector<std::string> after = stored();
        ASSERT_EQ(after.size(), 101u);
        EXPECT_EQ(after[c.otherAt], storedLine(c.otherTenths, "other"));
        EXPECT_EQ(after[c.oursAt], "0155 00:15:05 003 12 abc");
        EXPECT_EQ(after[100], other[99]);
        // The index set at the completion was 6. The commit must update it to the line really
        // used.
        EXPECT_EQ(state.rankIndex, static_cast<std::int16_t>(c.oursAt));
    }
}

TEST_F(Placement, ALockHeldByAnotherCopyTooLongLeavesTheFileAndTellsThePlayer) {
    store(ladder());
    const std::string before = fileBytes();
    complete(155);
    typeName("abc");
    clickOk();
    // The lock is taken by the other copy only after OK, so the placement went through and it is
    // the commit that fails.
    files.lockHeld = true;
    advance(2000);
    EXPECT_EQ(fileBytes(), before);
    EXPECT_TRUE(visible(ranking::saveFailed::window));
    EXPECT_FALSE(timers.timer(core::mainWindow::nameCommitTimer).enabled());
}

// Letters typed on during a countdown complete a game at 0 tenths.
TEST_F(Placement, AGameOfNoTimeShowsItsResultsAndIsNotPlaced) {
    for (const bool withFile : {true, false}) {
        SCOPED_TRACE(withFile);
        files.bytes.clear();
        if (withFile) store(ladder());
        // The whole set of files is compared, so the round without a file also shows that none is
        // created.
        const auto before = files.bytes;
        complete(0);
        EXPECT_TRUE(visible(core::resultsWindow::window));
        // A game of zero tenths has no time to divide by, so a dash stands where the speed would
        // be.
        EXPECT_EQ(caption(core::resultsWindow::window, core::resultsWindow::speed), "秒間 - 文字");
        EXPECT_FALSE(ui.exists(ranking::nameEntry::window) && visible(ranking::nameEntry::window));
        EXPECT_FALSE(ui.exists(ranking::rankPopup::window) && visible(ranking::rankPopup::window));
        EXPECT_FALSE(timers.timer(core::mainWindow::nameCommitTimer).enabled());
        EXPECT_EQ(state.cursor, 0);
        advance(4000);
        EXPECT_EQ(files.bytes, before);
        EXPECT_EQ(files.writes, 0);
        closeByBox(core::resultsWindow::window);
    }
}

TEST_F(Placement, ASecondGameStoresTheWaitingNameBeforeItIsPlaced) {
    store(ladder());
    complete(155);
    closeByBox(core::resultsWindow::window);
    typeName("first");
    complete(125); // the name entry is still open
    const std::vector<std::string> between = stored();
    // A new game stores the waiting result with whatever is in the name box, even though OK was
    // never pressed. An end of the program, by contrast, drops an unconfirmed name.
    EXPECT_EQ(between[6], "0155 00:15:05 003 12 first");
    EXPECT_EQ(place(), "4位");
    EXPECT_EQ(caption(ranking::nameEntry::window, ranking::nameEntry::time), "00:12:05");
    typeName("second");
    clickOk();
    advance(2000);
    const std::vector<std::string> after = stored();
    ASSERT_EQ(after.size(), 101u);
    EXPECT_EQ(after[3], "0125 00:12:05 003 12 second");
    // The first result moves from index 6 to 7 because 125 goes in above it at index 3. Two lines
    // have been added in all, so p99 and p100 are gone and p98 is last.
    EXPECT_EQ(after[7], "0155 00:15:05 003 12 first");
    EXPECT_EQ(after[100], ladder()[98]);
}

TEST_F(Placement, ASecondGameOutsideTheBestTenStillStoresTheWaitingName) {
    store(ladder());
    complete(155);
    typeName("first");
    clickOk();
    complete(555); // before Timer5 came round
    EXPECT_EQ(stored()[6], "0155 00:15:05 003 12 first");
    EXPECT_FALSE(visible(ranking::nameEntry::window));
    // On the untouched ladder 555 takes place 47. It is 48 here because the waiting 155 is stored
    // first and counts as one more faster line.
    EXPECT_EQ(caption(ranking::rankPopup::window, ranking::rankPopup::place), "48");
    EXPECT_FALSE(timers.timer(core::mainWindow::nameCommitTimer).enabled());
    // The waiting name was written by the second completion, so the count is taken afterwards: the
    // old timer must not store it again.
    const int writes = files.writes;
    advance(4000);
    EXPECT_EQ(files.writes, writes);
}

} // namespace
