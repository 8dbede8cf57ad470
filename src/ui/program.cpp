// The game is put together here, above the parts it joins: core knows neither the ranking nor
// the windows beside the strip, the ranking knows core, and ui already builds on both. So the
// one function that knows every part stands in ui rather than in a folder of its own.
#include "ui/program.h"

#include "core/completion.h"
#include "core/form1.h"
#include "core/game_history.h"
#include "core/pimlet.h"
#include "model/desktop.h"
#include "model/scheduler.h"
#include "ranking/name_entry.h"
#include "ranking/placement.h"
#include "ranking/rank_popup.h"
#include "ui/command_menu.h"
#include "ui/dragging.h"
#include "ui/function_keys.h"
#include "ui/help_about.h"
#include "ui/hide_restore.h"
#include "ui/keyboard_window.h"
#include "ui/marquee.h"
#include "ui/picture_window.h"
#include "ui/statistics_window.h"

namespace ui {

namespace {

// What the windows beside the game do at each moment the game reports.
void reactToTheGame(core::Pimlet& g) {
    g.events = {
        .letterWithdrawn = [&g] { clearLetterKeys(g); },
        .letterAsked = [&g](const std::string& letter) { lightLetterKey(g, letter); },
        .started = [&g] { pictureOnStart(g); },
        .hit = [&g] { pictureOnHit(g); },
        .missed = [&g] { pictureOnMiss(g); },
        .completing = [&g] { pictureOnFinish(g); },
        .resultReady = [&g] { ranking::placeResult(g); },
        // An open statistics window shows the game now that it is stored.
        .gameStored = [&g] { refreshStatistics(g); },
    };
}

// The main window's events and timers beyond the typing: the commands, the dragging, the
// marquee, the hiding, the name entry and the rank pop-up.
void wireMainWindow(core::Pimlet& g) {
    using namespace core::mainWindow;
    model::WindowHandlers& on = g.ui.on(window);
    on.keyDown = [&g](const std::string&, const model::KeyDown& k) {
        dispatchFunctionKey(g, k.keyCode, k.shift);
    };
    on.mouseDown = [&g](const model::MouseEvent& e) {
        form1MouseDown(g, e);
        openCommandMenu(g, e);
    };
    on.mouseMove = [&g](const model::MouseEvent& e) { form1MouseMove(g, e); };
    on.mouseUp = [&g](const model::MouseEvent& e) { form1MouseUp(g, e); };
    on.captureLost = [&g] { form1CaptureLost(g); };
    // The main window has no close box: a close request from the desktop (Alt+F4 on most
    // window managers) ends the game as the quit command does.
    on.closed = [&g] { endProgram(g); };

    g.timer(marqueeTimer).onTick([&g] { marqueeTick(g); });
    g.timer(nameCommitTimer).onTick([&g] { ranking::commitNameEntry(g); });
    g.timer(rankPopupTimer).onTick([&g] { ranking::endRankPopup(g); });
    g.timer(blinkTimer).onTick([&g] { blinkTick(g); });
}

} // namespace

void startProgram(core::Pimlet& g) {
    core::installForm1(g);
    wireMainWindow(g);
    reactToTheGame(g);
    ranking::installRanking(g);
    core::installResultsWindow(g);
    installPictureWindow(g);
    installKeyboardWindow(g);
    installHelpAndAbout(g);
    installPictureDragging(g);
    installStatisticsWindow(g, StatisticsOpening::FromGame);
    installCommandMenu(g);
    core::installGameHistory(g);
    g.ui.show(core::mainWindow::window);
}

} // namespace ui
