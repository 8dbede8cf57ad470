/*
 * Builds and destroys the game here, where core::Pimlet is complete, as the unique_ptr's deletion
 * needs.
 */
#include "support/made_game.h"

#include "core/pimlet.h"

namespace testkit {

MadeGame::MadeGame(model::Desktop& ui, model::Scheduler& timers, services::Services services)
    : made_(std::make_unique<core::Pimlet>(core::GameState{}, ui, timers, services)), game(*made_),
      state(made_->state) {}

MadeGame::~MadeGame() = default;

} // namespace testkit
