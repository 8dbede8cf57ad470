#pragma once

#include "core/form1.h"
#include "core/game_events.h"
#include "core/game_log.h"
#include "core/game_state.h"
#include "model/desktop.h"
#include "model/scheduler.h"
#include "services/services.h"

#include <array>
#include <optional>
#include <set>
#include <string>

namespace core {

// The share of each letter "a" to "z" in a draw; they add up to 1.
using LetterShares = std::array<double, 26>;

// Everything a handler works on: the state record, the windows, the timers and the services.
struct Pimlet {
    // Built as { state, ui, timers, services }; what the handlers keep besides starts empty.
    Pimlet(GameState s, model::Desktop& d, model::Scheduler& t, services::Services services)
        : state(std::move(s)), ui(d), timers(t), sys(services) {}

    GameState state;
    model::Desktop& ui;
    model::Scheduler& timers;
    services::Services sys;
    // Picture files already reported missing: each is named once for the life of the program.
    std::set<std::string> pictureFilesReported;
    // The picture window's own drag state: dragging it never moves the main window.
    GameState::Drag pictureDrag;
    // The keys of the game being typed, for the history.
    GameLog log;
    // Set from the start of a practice game to the next F1: the shares its letters are drawn
    // by. The game it starts is never placed in the ranking.
    std::optional<LetterShares> practice;
    // What the windows beside the game do at its moments; filled in by the program.
    GameEvents events;

    model::Window& form1() { return ui.window(mainWindow::window); }
    model::Control& form1(model::ControlName control) { return form1().control(control); }
    model::Timer& timer(model::TimerName name) { return timers.timer(name); }
    // "Show" the main window again: to the front and active, so it keeps receiving the keys.
    void showMain() { ui.show(mainWindow::window); }
};

} // namespace core
