#pragma once

#include "core/game_state.h"
#include "services/service_bundle.h"

#include <memory>

namespace core {
struct Pimlet;
} // namespace core

namespace model {
class Desktop;
class Scheduler;
} // namespace model

namespace testkit {

// The game on a desktop and a scheduler of the test's, made in the test kit's source: a test
// that hands it to handlers and reads its state record needs no more than this header, one
// that reaches further into the game includes core/pimlet.h.
class MadeGame {
public:
    MadeGame(model::Desktop& ui, model::Scheduler& timers, services::Services services);
    MadeGame(const MadeGame&) = delete;
    MadeGame& operator=(const MadeGame&) = delete;
    ~MadeGame();

private:
    std::unique_ptr<core::Pimlet> made_;

public:
    core::Pimlet& game;
    core::GameState& state;
};

} // namespace testkit
