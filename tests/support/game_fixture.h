#pragma once

#include "core/form1.h"
#include "core/game_state.h"
#include "model/desktop.h"
#include "model/scheduler.h"
#include "support/fakes.h"
#include "support/made_game.h"
#include "ui/command_menu.h"

#include <gtest/gtest.h>

#include <string>

namespace core {
struct Pimlet;
} // namespace core

namespace testkit {

// The whole game on the model, with a virtual clock and in-memory files and pictures, driven
// by the player's actions and read as the player sees it.
class GameFixture : public ::testing::Test, protected FakeServices {
protected:
    GameFixture();
    // The game keeping its games in this history instead of the fake one.
    explicit GameFixture(services::History& kept);

    // The player's actions. Keys go to the window the player is looking at (the active one).
    void press(int keyCode, int shift = 0);
    void type(std::u16string_view text);
    void type(std::string_view asciiText);
    void advance(model::Millis ms) { timers.advanceBy(ms); }
    void closeByBox(model::WindowName window) { ui.closeRequest(window); }
    void activate(model::WindowName window) { ui.userActivated(window); }
    // The player switched to another program.
    void activateElsewhere() { ui.userActivated(""); }
    // The letters the next draw makes, repeated over the 51 letters of a game ("a" to "z").
    void scriptLetters(std::string_view letters);
    // A right-click on the strip's centre cell, then the item of `action` in the menu it opens.
    void chooseFromMenu(ui::Action action);
    // F1 and the four seconds of the countdown: the letters are drawn and the game is timed.
    void startTyping() {
        press(112);
        advance(4000);
    }

    // What the player sees.
    const model::Control& control(model::WindowName window, model::ControlName c) {
        return ui.window(window).control(c);
    }
    std::string caption(model::WindowName window, model::ControlName c) {
        return control(window, c).caption();
    }
    std::string cell(int n) { return caption(core::mainWindow::window, core::mainWindow::cell(n)); }
    bool visible(model::WindowName window) {
        const model::Window* w = ui.find(window);
        return w && w->visible();
    }
    const std::string& active() { return ui.activeWindow(); }

    model::Desktop ui;
    model::Scheduler timers;

private:
    MadeGame made_;

protected:
    // The game and its state record, as the made game hands them out.
    core::Pimlet& game;
    core::GameState& state;
};

} // namespace testkit
