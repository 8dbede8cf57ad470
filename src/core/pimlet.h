#pragma once

#include "core/game_events.h"
#include "core/game_log.h"
#include "core/game_state.h"
#include "core/letter_shares.h"
#include "services/service_bundle.h"

#include <optional>
#include <set>
#include <string>

namespace model {
class Control;
class Desktop;
class Scheduler;
class Timer;
class Window;
struct ControlName;
struct TimerName;
} // namespace model

namespace core {

// Everything a handler works on: the state record, the windows, the timers and the services.
// A handler includes the headers of what it reaches through it (the desktop, the scheduler, a
// window's names); this header holds only what the game keeps by value.
struct Pimlet {
    // Built as { state, ui, timers, services }; what the handlers keep besides starts empty.
    Pimlet(GameState s, model::Desktop& d, model::Scheduler& t, services::Services services)
        : state(std::move(s)), ui(d), timers(t), sys(services) {}

    GameState state;
    model::Desktop& ui;
    model::Scheduler& timers;
    // The services, each by reference.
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
    // A practice game begun: its shares are taken from the figures as its letters are drawn,
    // at the countdown's end, the read of them begun at its start.
    bool practiceAwaitsFigures = false;
    // How long its letters have waited at the countdown's end for figures still being read.
    int practiceHeldMs = 0;
    // What the windows beside the game do at its moments; filled in by the program.
    GameEvents events;

    model::Window& form1();
    model::Control& form1(model::ControlName control);
    model::Timer& timer(model::TimerName name);
    // "Show" the main window again: to the front and active, so it keeps receiving the keys.
    void showMain();
};

} // namespace core
