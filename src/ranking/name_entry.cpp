#include "ranking/name_entry.h"

#include "core/completion.h"
#include "core/form1.h"
#include "core/pimlet.h"
#include "model/desktop.h"
#include "model/scheduler.h"
#include "ranking/placement.h"
#include "ranking/rank_file.h"
#include "ranking/save_failed.h"

namespace ranking {

using namespace model;
using namespace nameEntry;

namespace {

constexpr int enterKey = 13;

// The lines were sorted with the new result tracked when it was placed, so `rankIndex` is the
// new result's own line, also among equal keys; nothing else touches the lines until this
// commit (F2 reads the file for display only). The named line is placed anew among the
// lines on disk: another copy of the game may have stored results since.
void storeName(core::Pimlet& g) {
    core::GameState& s = g.state;
    const Window* entry = g.ui.find(window);
    // A name entry closed by its close box is gone with its text: the name is empty.
    const std::string name = entry ? entry->control(nameBox).caption() : std::string();
    std::string line = s.rankLines[static_cast<std::size_t>(s.rankIndex)];
    line += ' ';
    line += storedName(name);
    std::optional<Placed> stored = storeRecord(g.sys.files, line);
    g.timer(core::mainWindow::nameCommitTimer).setEnabled(false);
    if (!stored) {
        tellSaveFailed(g);
        return;
    }
    keepPlaced(s, std::move(*stored));
}

} // namespace

WindowDesign nameEntryDesign() {
    return {.name = std::string(window.name),
            .rect = {10050, 8145, 2760, 930},
            .hideSlot = hideSlot,
            .controls = {frame1({120, 0, 2535, 855}, "1 位"),
                         {.name = std::string(time.name),
                          .parent = std::string(frame.name),
                          .rect = {120, 240, 1815, 255},
                          .caption = "00:00:00"},
                         {.name = std::string(nameBox.name),
                          .kind = ControlKind::TextBox,
                          .parent = std::string(frame.name),
                          .rect = {120, 480, 1695, 270},
                          .back = sys::Window},
                         {.name = std::string(ok.name),
                          .kind = ControlKind::Button,
                          .parent = std::string(frame.name),
                          .rect = {1920, 480, 495, 255},
                          .caption = "OK"}}};
}

void installNameEntry(core::Pimlet& g) {
    g.ui.addDesign(window, nameEntryDesign, hideSlot);
    WindowHandlers& on = g.ui.on(window);
    on.click = [&g](const Surface& s) {
        if (s == ok) closeNameEntry(g);
    };
    on.keyDown = [&g](const std::string& control, const KeyDown& k) {
        if (control == nameBox.name && k.keyCode == enterKey) closeNameEntry(g);
    };
    on.closed = [&g] { closeNameEntry(g); };
}

void openNameEntry(core::Pimlet& g) {
    Window& entry = g.ui.window(window);
    entry.control(frame).setCaption(std::to_string(g.state.rankIndex + 1) + "位");
    g.ui.show(window);
    g.timer(core::mainWindow::nameCommitTimer).setEnabled(true);
}

void closeNameEntry(core::Pimlet& g) {
    // Only hidden, so that the next name entry offers the name typed last; after the close
    // box the window is already gone.
    if (g.ui.exists(window)) g.ui.hide(window);
    if (g.ui.exists(core::resultsWindow::window)) g.ui.hide(core::resultsWindow::window);
    core::unlockMainWindow(g);
}

void commitNameEntry(core::Pimlet& g) {
    const Window* entry = g.ui.find(window);
    if (entry && entry->visible()) return;
    storeName(g);
}

bool namePending(core::Pimlet& g) {
    return g.timer(core::mainWindow::nameCommitTimer).enabled();
}

void storeConfirmedName(core::Pimlet& g) {
    if (namePending(g)) commitNameEntry(g);
}

void commitPendingNow(core::Pimlet& g) {
    storeName(g);
    if (g.ui.exists(window)) g.ui.hide(window);
}

} // namespace ranking
