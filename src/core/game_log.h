#pragma once

#include "platform/history.h"
#include "platform/scheduler.h"

#include <optional>
#include <vector>

namespace core {

// The keystrokes of the game being typed, kept for the history. It runs from the moment the
// letters appear to the completion; F1 throws away what an unfinished game left.
struct GameLog {
    bool typing = false;
    // When the letter in the centre cell came there.
    platform::Millis letterShownAt = 0;
    std::vector<platform::Keystroke> keys;
    int missesLogged = 0;
    // A completed game waiting to be stored once its results are on screen.
    std::optional<platform::GameRecord> finished;
};

} // namespace core
