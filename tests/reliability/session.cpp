/*
 * Plays the game by sending key and window events to the desktop model and moving a virtual clock,
 * so nothing here waits in real time. The game's changes are taken after each key and each
 * advance. A full game goes through playGame, which hands over to typeRestOfGame, and then
 * finishGame, which deals with the windows left open. The last two methods measure the model so
 * that a long run can notice growth.
 */
#include "session.h"
#include "core/completion.h"
#include "core/pimlet.h"
#include "ranking/name_entry.h"

#include "model/geometry.h"
#include "ui/program.h"

#include <algorithm>

namespace reliability {

model::PicturePtr SteadyPictures::load(const std::string& name) {
    auto p = std::make_shared<model::Picture>();
    p->name = name;
    p->widthTwips = p->heightTwips = 100 * model::twipsPerPixel;
    return p;
}

// The random source reads the virtual clock, so a run with the same seed and input repeats. The
// game is declared last in the class: it is built after the members it is given and destroyed
// before them.
Session::Session(services::TextFiles* files, std::uint64_t seed, services::History* history)
    : random_([this] { return static_cast<std::uint64_t>(timers_.now()); }, seed),
      game_(std::make_unique<core::Pimlet>(
          core::GameState{}, ui_, timers_,
          services::Services{beeper_, process_, files ? *files : memory_, pictures_, random_,
                             diagnostics_, history ? *history : history_})) {
    ui_.setScreen(1920 * model::twipsPerPixel, 1080 * model::twipsPerPixel);
    ui::startProgram(*game_);
}

// Defined here because the header only declares core::Pimlet, and deleting the game needs the
// complete type.
Session::~Session() = default;

core::GameState& Session::state() {
    return game_->state;
}

void Session::key(int keyCode, char16_t character) {
    // Read before the key goes down, so that the character goes to the same window even if the key
    // activates another.
    const std::string window = ui_.activeWindow();
    ui_.keyDown(window, "", {keyCode, 0});
    if (character != 0) ui_.keyPress(window, character);
    // The shell takes the changes after every event.
    ui_.takeChanges();
}

void Session::advance(model::Millis ms) {
    timers_.advanceBy(ms);
    ui_.takeChanges();
}

bool Session::visible(model::WindowName window) const {
    const model::Window* w = ui_.find(window);
    return w && w->visible();
}

void Session::playGame(model::Millis msPerKey, int missesFirst) {
    key(keyF1);
    advance(4000);
    // Each miss takes one pace: with msPerKey 10 and 3 misses, the first letter comes 4030 ms
    // after F1.
    for (int i = 0; i < missesFirst; ++i) {
        key('3', wrongKey);
        advance(msPerKey);
    }
    typeRestOfGame(msPerKey);
}

void Session::typeRestOfGame(model::Millis msPerKey) {
    // A reference, so the loop sees the cursor each key leaves behind.
    const core::GameState& s = game_->state;
    while (s.cursor >= 0 && s.cursor < static_cast<int>(s.letters.size()) &&
           game_->form1().enabled()) {
        const std::string& letter = s.letters[static_cast<std::size_t>(s.cursor)];
        const char16_t c = letter.empty() ? wrongKey : static_cast<char16_t>(letter[0]);
        key(c - u'a' + 'A', c);
        advance(msPerKey);
    }
}

void Session::finishGame(const std::string& utf8Name) {
    if (visible(ranking::nameEntry::window)) {
        // The player clicks into the name box, types and presses Enter there.
        ui_.userActivated(ranking::nameEntry::window);
        ui_.window(ranking::nameEntry::window)
            .control(ranking::nameEntry::nameBox)
            .takeTypedText(utf8Name);
        ui_.keyDown(ranking::nameEntry::window, std::string(ranking::nameEntry::nameBox.name),
                    {enterKey, 0});
        advance(2000);
    }
    // Checked after naming as well, so one call can both confirm a name and close the results.
    if (ui_.exists(core::resultsWindow::window) &&
        ui_.window(core::resultsWindow::window).visible())
        ui_.closeRequest(core::resultsWindow::window);
}

std::size_t Session::modelEntries() const {
    std::size_t entries = game_->pictureFilesReported.size();
    // A window counts as one entry plus its controls: two windows with 3 and 5 controls make 10.
    for (const model::Window* w : ui_.windows())
        entries += 1 + w->controls().size();
    return entries;
}

std::size_t Session::longestText() const {
    std::size_t longest = game_->state.timeText.size();
    for (const model::Window* w : ui_.windows()) {
        longest = std::max(longest, w->caption().size());
        for (const model::Control& c : w->controls())
            longest = std::max(longest, c.caption().size());
    }
    for (const std::string& text : game_->state.letters)
        longest = std::max(longest, text.size());
    for (const std::string& line : game_->state.rankLines)
        longest = std::max(longest, line.size());
    return longest;
}

} // namespace reliability
