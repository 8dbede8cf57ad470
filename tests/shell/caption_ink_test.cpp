/*
 * Puts the game's windows into states with wide or tall captions and has expectWhole check each
 * one as drawn. Some states are reached by playing, with keys and advancing time; others are set
 * straight into the controls, the ranking file or the statistics, because play would reach them
 * slowly or by chance. One test also compares the drawn text of ranking rows with their captions,
 * where a name too long for its row must end in an ellipsis.
 */
#include "core/completion.h"
#include "core/form1.h"
#include "core/pimlet.h"
#include "ranking/best_ten.h"
#include "ranking/name_entry.h"
#include "ranking/rank_popup.h"
#include "ranking/save_failed.h"
#include "shown_game.h"
#include "ui/function_keys.h"
#include "ui/help_about.h"
#include "ui/keyboard_window.h"
#include "ui/statistics_window.h"

#include <string>

using namespace model;
using namespace services;

namespace {

const std::string alphabet = "abcdefghijklmnopqrstuvwxyz";
constexpr WindowName strip = core::mainWindow::window;

// Every caption as the shell draws it with the shipped fonts, in the states of the game that
// fill the windows: its ink inside its control's inner edge, and all of it shown where the
// window draws the control at its own size.
class CaptionInk : public shelltest::ShownGame {};

TEST_F(CaptionInk, TheStripAtRestInTheCountdownAndInEachLetterOfEachCell) {
    // The check comes before the advance, so the first round sees the strip at rest; twelve rounds
    // cover 4800 ms of the marquee.
    for (int tick = 0; tick < 12; ++tick) {
        expectWhole(strip, "marquee tick " + std::to_string(tick));
        advance(400);
    }
    press(ui::keyF1);
    for (int second = 0; second < 3; ++second) {
        expectWhole(strip, "countdown " + std::to_string(3 - second));
        advance(1000);
    }
    // Four seconds have now passed since F1, one more than the three figures of the countdown.
    advance(1000);
    for (char letter : alphabet) {
        shell.deliver([&] {
            Window& form = desktop.window(strip);
            // The same letter goes into the whole row of cells, so 26 rounds show each letter in
            // each cell without waiting for the game to deal it.
            for (model::ControlName cell : core::mainWindow::cells)
                form.control(cell).setCaption(std::string(1, letter));
            form.control(core::mainWindow::stopwatch).setCaption("59:59:09");
            form.control(core::mainWindow::combo).setCaption("51 Combo!");
            // The count runs with the letter, 1 for a to 26 for z, so one and two digits are both
            // drawn.
            form.control(core::mainWindow::frame)
                .setCaption("残" + std::to_string(letter - 'a' + 1) + "文字");
        });
        expectWhole(strip, std::string("letter ") + letter);
    }
}

TEST_F(CaptionInk, TheResultsAndTheNameEntryWithALongName) {
    playGame(12);
    expectWhole(core::resultsWindow::window, "results");
    expectWhole(strip, "the strip at the end");
    shell.deliver([&] {
        desktop.window(ranking::nameEntry::window)
            .control(ranking::nameEntry::nameBox)
            .setCaption("gjpqy漢字かなgjpqyWW");
    });
    expectWhole(ranking::nameEntry::window, "name entry");
}

TEST_F(CaptionInk, TheRankingFullOfTwelveCharacterNames) {
    std::string lines;
    // Place 1 gives "1001 00:11:01 011 11" and place 100 gives "1100 00:10:00 020 30". Adding 10
    // to the remainders keeps those fields at two digits, so the columns have the same width in
    // all 101 rows.
    for (int place = 1; place <= 101; ++place)
        lines += std::to_string(1000 + place) + " 00:" + std::to_string(10 + place % 50) + ":0" +
                 std::to_string(place % 10) + " 0" + std::to_string(10 + place % 90) + " " +
                 std::to_string(10 + place % 40) + " gjpqyWMgjpqy\r\n";
    files.bytes["pimlet.log"] = lines;
    press(ui::keyF2);
    expectWhole(ranking::bestTen::window, "ranking");
}

TEST_F(CaptionInk, ANameLongerThanItsRowEndsInAnEllipsisThereAndStaysWholeInTheFile) {
    // Slow results below, and in second place a name of wide characters (漢字かな in the
    // file's code page) that runs on past its row as well.
    std::string lines = "0100 00:10:00 000 10 Short\r\n0101 00:10:01 000 10 ";
    // Four characters of two bytes, eight times: 32 wide characters in 64 bytes.
    for (int i = 0; i < 8; ++i)
        lines += "\x8a\xbf\x8e\x9a\x82\xa9\x82\xc8";
    lines += "\r\n";
    // Places 3 to 101 are 99 rows, which with the two above make a file of 101.
    for (int place = 3; place <= 101; ++place)
        lines += "9999 16:39:09 000 00\r\n";
    files.bytes["pimlet.log"] = lines;
    const std::string name = "gjpqyWMgjpqyWMgjpqyWMgjpqyWMgjpqyWMgjpqy";
    playGame(0);
    shell.deliver([&] {
        desktop.window(ranking::nameEntry::window)
            .control(ranking::nameEntry::nameBox)
            .setCaption(name);
        // Key 13 is Enter, which confirms the name; the file is examined after that.
        desktop.keyDown(ranking::nameEntry::window, std::string(ranking::nameEntry::nameBox.name),
                        {13, 0});
    });
    advance(2000);
    const std::string& stored = files.bytes["pimlet.log"];
    EXPECT_NE(stored.find(" 51 " + name + "\r\n"), std::string::npos)
        << "the file keeps the whole name: " << stored.substr(0, 200);
    press(ui::keyF2);
    expectWhole(ranking::bestTen::window, "ranking with long names");
    // The game just played takes row 0 and moves the file's first two results down, so "Short" is
    // in row 1 and the wide name in row 2.
    for (int row = 0; row < 3; ++row) {
        const QString caption = QString::fromStdString(desktop.window(ranking::bestTen::window)
                                                           .control(ranking::bestTen::rows.at(row))
                                                           .caption());
        const QString shown = written(ranking::bestTen::window, ranking::bestTen::rows.at(row));
        if (row == 1) {
            EXPECT_EQ(shown, caption) << "a short name shows whole";
            continue;
        }
        ASSERT_TRUE(shown.endsWith(u'…')) << "row " << row << ": " << shown.toStdString();
        // The ellipsis is a single QString unit, so chopping one leaves the text before it, which
        // must be the unchanged start of the caption.
        EXPECT_TRUE(caption.startsWith(shown.chopped(1)))
            << "row " << row << ": " << shown.toStdString() << " of " << caption.toStdString();
        // The figures before the name take 21 characters with their blank, so a row cut down to
        // little more than an ellipsis fails here.
        EXPECT_GT(shown.size(), 20) << "row " << row << " shows as much as fits";
    }
}

TEST_F(CaptionInk, HelpAboutTheRankPopUpAndTheSaveFailure) {
    press(ui::keyF8);
    expectWhole(ui::help::window, "help");
    shell.deliver([&] { desktop.closeRequest(ui::help::window); });
    press(ui::keyF9);
    expectWhole(ui::about::window, "about");
    // The ends of the range 11 to 100 and one place between them.
    for (int place : {11, 57, 100}) {
        shell.deliver([&] { ranking::showRankPopup(game, place); });
        expectWhole(ranking::rankPopup::window, "rank pop-up " + std::to_string(place));
    }
    // Shown directly, so no save has to fail first.
    shell.deliver([&] { desktop.show(ranking::saveFailed::window); });
    expectWhole(ranking::saveFailed::window, "save failed");
}

TEST_F(CaptionInk, TheKeyboardAndTheStatisticsOfManyGames) {
    press(ui::keyF7);
    expectWhole(ui::keyboard::window, "keyboard");

    Statistics s;
    s.games = 99999;
    s.keystrokes = 5'099'949;
    s.accuracy = 0.987654;
    s.bestTenths = 599;
    s.medianLastTenTenths = 9999.5;
    s.practiceGames = 9999;
    s.medianHitMs = 99999;
    // Entries 0, 3, 6 and so on are practice games. Entry 3 has 600 + 111 = 711 tenths and 99 + 3
    // = 102 misses, so the figures differ from row to row.
    for (int i = 0; i < recentGameCount; ++i)
        s.recent.push_back({.number = 99900 + i,
                            .playedAt = 4'000'000'000 + i * 3600,
                            .kind = i % 3 ? GameKind::Standard : GameKind::Practice,
                            .tenths = 600 + (i * 37) % 9000,
                            .misses = 99 + i % 900,
                            .maxCombo = i % 51,
                            .keystrokes = 9999,
                            .hits = 51,
                            .bestSoFar = 599});
    s.slipsTiedWithLast = 99;
    for (std::size_t k = 0; k < s.keys.size(); ++k)
        s.keys[k] = {.keystrokes = 99999,
                     .misses = 9999,
                     .missRate = 0.0999,
                     .medianHitMs = k % 2 ? 9999 : 99999};
    // Blank, Enter, Backspace and Tab have no glyph of their own, and the counts fall from five
    // digits to one.
    s.slips = {
        {'q', "W", 99999}, {'g', " ", 9999}, {'j', "\r", 999}, {'p', "\b", 99}, {'y', "\t", 9}};
    // The figures must be in the store before showStatistics, which fills the window from them.
    history.figures = s;
    shell.deliver([&] { ui::showStatistics(game); });
    expectWhole(ui::statistics::window, "statistics");
}

} // namespace
