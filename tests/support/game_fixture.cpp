/*
 * Sets up a started game on a modelled desktop and turns the player's actions into desktop events.
 * Construction sets the screen and starts the program, so a test body begins with the game already
 * running. Keys go to whichever window is active at that moment, while a menu command takes a
 * right-click, a search by caption and the serial of the menu that opened.
 */
#include "support/game_fixture.h"

#include "ui/program.h"

namespace testkit {

namespace {

void startOnScreen(model::Desktop& ui, core::Pimlet& game) {
    // The screen size is set first, so the program finds it when it starts.
    ui.setScreen(1920 * model::twipsPerPixel, 1080 * model::twipsPerPixel);
    ui::startProgram(game);
}

} // namespace

// Not delegating to the other: its argument, the fake history, would be named before the
// fakes exist.
GameFixture::GameFixture() : made_(ui, timers, services()), game(made_.game), state(made_.state) {
    startOnScreen(ui, game);
}

GameFixture::GameFixture(services::History& kept)
    : made_(ui, timers, services(kept)), game(made_.game), state(made_.state) {
    startOnScreen(ui, game);
}

void GameFixture::press(int keyCode, int shift) {
    ui.keyDown(ui.activeWindow(), "", {keyCode, shift});
}

void GameFixture::type(std::u16string_view text) {
    // The active window is asked for anew at each character, so the text follows a focus that
    // moves midway.
    for (char16_t ch : text)
        ui.keyPress(ui.activeWindow(), ch);
}

void GameFixture::type(std::string_view asciiText) {
    for (char ch : asciiText)
        ui.keyPress(ui.activeWindow(), static_cast<char16_t>(ch));
}

void GameFixture::chooseFromMenu(ui::Action action) {
    using core::mainWindow::window;
    const model::Surface cell = model::Surface::of(core::mainWindow::centreCell);
    const model::Window& strip = ui.window(window);
    const model::Point inside = strip.origin(cell);
    const model::Point at{strip.left() + inside.x + 45, strip.top() + inside.y + 30};
    ui.mouseDown(window, cell, model::rightButton, 0, at);
    ui.mouseUp(window, cell, model::rightButton, 0, at);
    const std::string_view caption = ui::command(action).caption;
    // A failure here returns from this helper only; the calling test goes on.
    ASSERT_TRUE(ui.menu()) << "no menu for " << caption;
    const std::vector<model::MenuItem>& items = ui.menu()->items;
    for (std::size_t i = 0; i < items.size(); ++i)
        if (items[i].caption == caption)
            return ui.menuChosen(ui.menu()->serial, static_cast<int>(i));
    FAIL() << "no item " << caption;
}

void GameFixture::scriptLetters(std::string_view letters) {
    // A draw r gives the letter floor(r * 26) + 1: the middle of each letter's share.
    random.values.clear();
    // For 'c' the draw is 2.5 / 26, about 0.096, which gives floor(2.5) + 1 = 3, clear of rounding
    // at either edge.
    for (char letter : letters)
        random.values.push_back((static_cast<float>(letter - 'a') + 0.5f) / 26.0f);
    random.position = 0;
}

} // namespace testkit
