#pragma once

#include "core/game_state.h"
#include "platform/desktop.h"
#include "platform/scheduler.h"
#include "platform/services.h"

namespace core {

// Everything a handler works on: the state record, the windows, the timers and the services.
struct Pimlet {
    GameState state;
    platform::Desktop& ui;
    platform::Scheduler& timers;
    platform::Services sys;

    platform::Window& form1() { return ui.window("Form1"); }
    platform::Control& form1(std::string_view control, int index = -1) {
        return form1().control(control, index);
    }
    platform::Timer& timer(const std::string& name) { return timers.timer(name); }
    // "Show" the main window again: to the front and active, so it keeps receiving the keys.
    void showMain() { ui.show("Form1"); }
};

} // namespace core
