/*
 * Lays out the on-screen keyboard from a table of key runs and colours its letter keys as the game
 * asks for letters. Letters and keys are tied by position: a letter's place in keyLetters plus
 * firstLetterKey is its key index, for captions and for lighting alike. Clearing and lighting
 * reach the window through the desktop, which makes it hidden if it does not exist, so the colours
 * are kept up while it is out of sight. The statistics window builds its own keys from this
 * design, so a change of layout shows there too.
 */
#include "ui/keyboard_window.h"

#include "core/pimlet.h"
#include "model/desktop.h"

#include <cctype>

namespace ui {

using namespace model;

namespace {

constexpr Colour unlit = sys::ButtonFace;
constexpr Colour lit = sys::InfoBackground;

// Keys with consecutive indices side by side in one row, 240 twips apart.
struct KeyRun {
    // Index of the run's leftmost key in keyboard::keys; the following keys count up from it.
    int firstIndex;
    int count;
    int top;
    int left;
    int width;
    bool graphical;
};

// Less than the usual key width of 255, so neighbours share 15 twips at their edges; the
// statistics window subtracts that overlap again.
constexpr int keyStep = 240;
constexpr int keyHeight = 255;

// Listed by place on the screen, not by index. Together the runs must cover every index from 0 to
// 65 exactly once, and the letter runs at 10, 20 and 29 must match the rows of keyLetters: 10, 9
// and 7 letters.
constexpr KeyRun keyRuns[] = {
    {38, 1, 240, 120, 255, false},   {0, 10, 240, 360, 255, true},
    {40, 4, 240, 2760, 255, false}, //
    {39, 1, 480, 120, 375, false},   {10, 10, 480, 480, 255, true},
    {44, 2, 480, 2880, 255, false},  {46, 1, 480, 3360, 375, false}, //
    {36, 1, 720, 120, 495, false},   {20, 9, 720, 600, 255, true},
    {47, 4, 720, 2760, 255, false}, //
    {37, 1, 960, 120, 615, false},   {29, 7, 960, 720, 255, true},
    {51, 4, 960, 2400, 255, false},  {55, 1, 960, 3360, 375, false}, //
    {56, 4, 1200, 120, 255, false},  {60, 1, 1200, 1080, 1335, true},
    {61, 4, 1200, 2400, 255, false}, {65, 1, 1200, 3360, 375, true},
};

// Index 10 gives "Q" and 35 gives "M"; 9 and 36 fall outside the letters and get an empty caption.
std::string letterCaption(int index) {
    const int letter = index - firstLetterKey;
    if (letter < 0 || letter >= static_cast<int>(keyLetters.size())) return "";
    return std::string(1, static_cast<char>(std::toupper(keyLetters[letter])));
}

} // namespace

WindowDesign keyboardWindowDesign() {
    WindowDesign w{.name = std::string(keyboard::window.name),
                   .caption = "キーボード",
                   .rect = {7755, 8955, 4065, 1665},
                   .hideSlot = keyboard::hideSlot};
    w.controls.push_back(frame1({120, 0, 3855, 1575}));

    // Sized in advance because the runs fill it out of order; an index that no run covers would
    // stay a design without a name.
    std::vector<ControlDesign> keys(static_cast<std::size_t>(keyboard::keys.count));
    for (const KeyRun& run : keyRuns) {
        for (int i = 0; i < run.count; ++i) {
            const int index = run.firstIndex + i;
            // For the run starting at index 10, i = 9 is key 19, "P", at 480 + 9 * 240 = 2640
            // twips from the left.
            keys[index] = {.name = std::string(keyboard::keys.name),
                           .index = keyboard::keys.at(index).index,
                           .kind = ControlKind::Button,
                           .parent = std::string(keyboard::frame.name),
                           .rect = {run.left + i * keyStep, run.top, run.width, keyHeight},
                           .caption = letterCaption(index),
                           .font = {pGothic, 9},
                           .back = unlit,
                           .enabled = false,
                           .graphical = run.graphical};
        }
    }
    w.controls.insert(w.controls.end(), keys.begin(), keys.end());
    return w;
}

void installKeyboardWindow(core::Pimlet& g) {
    // The close box discards the window with its colours; the game does nothing on it.
    g.ui.addDesign(keyboard::window, keyboardWindowDesign, keyboard::hideSlot);
}

void clearLetterKeys(core::Pimlet& g) {
    // Every key of the game darkens them all: one look for the 26.
    const int letters = static_cast<int>(keyLetters.size());
    const model::ControlName from = keyboard::keys.at(firstLetterKey);
    keyboard::keys.at(firstLetterKey + letters - 1);
    for (Control* key : g.ui.window(keyboard::window).members(from, letters))
        key->setBackColour(unlit);
}

// Leaves the other keys as they are, so the letter lit before must be darkened by clearLetterKeys.
// An "a" stands at position 10 of keyLetters and lights key 20, the first of the second letter
// row.
void lightLetterKey(core::Pimlet& g, const std::string& letter) {
    if (letter.size() != 1) return;
    const std::size_t at = keyLetters.find(letter[0]);
    if (at == std::string_view::npos) return;
    g.ui.window(keyboard::window)
        .control(keyboard::keys.at(firstLetterKey + static_cast<int>(at)))
        .setBackColour(lit);
}

void showKeyboard(core::Pimlet& g) {
    g.ui.show(keyboard::window);
    g.showMain();
}

} // namespace ui
