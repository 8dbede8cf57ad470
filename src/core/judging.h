#pragma once

#include "model/scheduler.h"

#include <string>

namespace core {

struct Pimlet;

// The key-press handler of the main window: every typed character is judged against the
// letter the centre cell asks for, in every phase of the game. `pressedAt` is when the key was
// pressed, on the game's clock: the time logged for the key runs to it, not to the moment the
// game got round to the key.
void judgeKey(Pimlet& g, char16_t typed, model::Millis pressedAt);

// The one-character text of a typed UTF-16 code unit, as UTF-8.
std::string textOf(char16_t typed);

} // namespace core
