/*
 * Wires the game at start-up: each part's install function runs once on the one shared Pimlet, and
 * the main window is shown after them.
 */
#include "core/program.h"

#include "core/completion.h"
#include "core/form1.h"
#include "core/game_history.h"
#include "ranking/placement.h"
#include "ui/command_menu.h"
#include "ui/dragging.h"
#include "ui/help_about.h"
#include "ui/keyboard_window.h"
#include "ui/picture_window.h"
#include "ui/statistics_window.h"

namespace core {

void startProgram(Pimlet& g) {
    installForm1(g);
    ranking::installRanking(g);
    installResultsWindow(g);
    ui::installPictureWindow(g);
    ui::installKeyboardWindow(g);
    ui::installHelpAndAbout(g);
    ui::installPictureDragging(g);
    ui::installStatisticsWindow(g, ui::StatisticsOpening::FromGame);
    ui::installCommandMenu(g);
    installGameHistory(g);
    // Last, because showing creates the window, which needs its design registered by then.
    g.ui.show(mainWindow::window);
}

} // namespace core
