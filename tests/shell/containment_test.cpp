#include "core/completion.h"
#include "ranking/name_entry.h"
#include "ranking/rank_popup.h"
#include "shown_game.h"
#include "support/statistics_sample.h"
#include "ui/command_menu.h"
#include "ui/statistics_window.h"

#include <functional>
#include <map>

using namespace model;

namespace {

// Every window the game has, as the registry of the started game lists them: each controls
// inside its frame and its window, each caption's ink inside its control as the window draws
// it at its own size.
class Containment : public shelltest::ShownGame {
protected:
    struct State {
        std::string what;
        std::function<void()> set;
    };
    // The states that change a window's captions, where they are cheap to reach; every window
    // is looked at as its design makes it first.
    std::vector<State> statesOf(WindowName window) {
        std::vector<State> states;
        if (window == core::mainWindow::window) {
            for (int run = 1; run <= 51; ++run)
                states.push_back(
                    {"a run of " + std::to_string(run), [this, run] {
                         Window& strip = desktop.window(core::mainWindow::window);
                         strip.control(core::mainWindow::combo)
                             .setCaption(std::to_string(run) + " Combo!");
                         strip.control(core::mainWindow::stopwatch).setVisible(true);
                         strip.control(core::mainWindow::stopwatch).setCaption("59:59:09");
                         strip.control(core::mainWindow::frame)
                             .setCaption("残" + std::to_string(run) + "文字");
                     }});
        } else if (window == ranking::rankPopup::window) {
            for (int place = 11; place <= 100; ++place)
                states.push_back({"place " + std::to_string(place),
                                  [this, place] { ranking::showRankPopup(game, place); }});
        } else if (window == core::resultsWindow::window) {
            // The widest each figure can be: a 16-bit count of misses, a time of the longest
            // game the key holds, five characters of speed; as a practice and as a game.
            for (const bool practice : {false, true})
                states.push_back(
                    {practice ? "the widest figures of a practice" : "the widest figures",
                     [this, practice] {
                         Window& results = desktop.window(core::resultsWindow::window);
                         results.control(core::resultsWindow::frame)
                             .setCaption(practice ? "練習" : "");
                         results.control(core::resultsWindow::time).setCaption("54:36:07");
                         results.control(core::resultsWindow::misses).setCaption("32767 回");
                         results.control(core::resultsWindow::maxCombo).setCaption("51 COMBO");
                         results.control(core::resultsWindow::speed).setCaption("秒間 0.015 文字");
                     }});
        } else if (window == ranking::nameEntry::window) {
            for (int place = 1; place <= 10; ++place)
                states.push_back(
                    {"place " + std::to_string(place), [this, place] {
                         Window& entry = desktop.window(ranking::nameEntry::window);
                         entry.control(ranking::nameEntry::frame)
                             .setCaption(std::to_string(place) + "位");
                         entry.control(ranking::nameEntry::time).setCaption("54:36:07");
                     }});
        } else if (window == ui::statistics::window) {
            states.push_back({"the sample statistics", [this] {
                                  history.figures = testkit::sampleStatistics();
                                  ui::showStatistics(game);
                              }});
            states.push_back({"no store", [this] {
                                  history.figures.reset();
                                  ui::showStatistics(game);
                              }});
        }
        return states;
    }
};

TEST_F(Containment, EveryWindowFromItsDesignAndInTheStatesThatChangeItsCaptions) {
    // The second run of these tests doubles every pixel: it must see them doubled.
    if (qEnvironmentVariable("QT_SCALE_FACTOR") == "2") {
        shell.deliver([&] { desktop.show(core::mainWindow::window); });
        ASSERT_EQ(shell.widget(core::mainWindow::window.name)->devicePixelRatioF(), 2.0);
    }
    const std::vector<Registered> windows = desktop.registry();
    ASSERT_GE(windows.size(), 11u) << "the strip and its ten windows at least";
    for (const Registered& w : windows) {
        shell.deliver([&] { desktop.show(w.name); });
        expectWhole(w.name, std::string(w.name.name) + " as designed");
        for (const State& s : statesOf(w.name)) {
            shell.deliver(s.set);
            expectWhole(w.name, std::string(w.name.name) + ", " + s.what);
        }
    }
}

TEST_F(Containment, TheStripsMenuShowsEveryItemWhole) {
    shell.deliver([&] {
        ui::openCommandMenu(game, {.surface = {},
                                   .button = rightButton,
                                   .screen = {300 * twipsPerPixel, 200 * twipsPerPixel}});
    });
    for (const std::string& fault : menuFaults(shell.menu()))
        ADD_FAILURE() << fault;
}

} // namespace
