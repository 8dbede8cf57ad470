#pragma once

#include "model/scheduler.h"
#include "services/history.h"

#include <optional>
#include <vector>

namespace core {

// The keystrokes of the game being typed, kept for the history. It runs from the moment the
// letters appear to the completion; F1 throws away what an unfinished game left.
struct GameLog {
    bool typing = false;
    // When the letter in the centre cell became the one to type: the first letter of a game
    // when the letters were shown, each other one when the hit before it was pressed.
    model::Millis letterShownAt = 0;
    std::vector<services::Keystroke> keys;
    int missesLogged = 0;
    // A completed game waiting to be stored once its results are on screen.
    std::optional<services::GameRecord> finished;
};

} // namespace core
