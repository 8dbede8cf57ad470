#include "ui/function_keys.h"

#include "core/countdown.h"
#include "core/form1.h"
#include "core/game_history.h"
#include "core/pimlet.h"
#include "model/desktop.h"
#include "ranking/best_ten.h"
#include "ranking/name_entry.h"
#include "services/services.h"
#include "ui/help_about.h"
#include "ui/hide_restore.h"
#include "ui/keyboard_window.h"
#include "ui/picture_window.h"

namespace ui {

void dispatchFunctionKey(core::Pimlet& g, int keyCode, int shift) {
    switch (keyCode) {
    case keyF1: core::startGame(g); break;
    case keyF2: ranking::showBestTen(g); break;
    case keyF3: toggleBeep(g); break;
    case keyF4:
        if (shift & model::altBit) endProgram(g);
        break;
    case keyF5: hideOrRestoreAll(g); break;
    case keyF6: togglePictureWindow(g); break;
    case keyF7: showKeyboard(g); break;
    case keyF8: showHelp(g); break;
    case keyF9: showAbout(g); break;
    default: break;
    }
}

void toggleBeep(core::Pimlet& g) {
    g.state.beepOff = g.state.beepOff == 0 ? 1 : 0;
}

void endProgram(core::Pimlet& g, int signal) {
    // A name confirmed moments ago would be lost with the process, and so would a game the
    // history was about to keep: they are the only things written. The statistics alone
    // (pimlet --stats) have no strip, no game and no name.
    if (g.ui.exists(core::mainWindow::window)) {
        ranking::storeConfirmedName(g);
        core::storeKeptGame(g);
    }
    // The history may store on a thread of its own: what it was handed is stored first.
    g.sys.history.finish();
    if (signal != 0)
        g.sys.process.endBySignal(signal);
    else
        g.sys.process.quitNow();
}

} // namespace ui
