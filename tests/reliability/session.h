#pragma once

#include "core/game_state.h"
#include "model/desktop.h"
#include "model/scheduler.h"
#include "services/random.h"
#include "support/fakes.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

namespace core {
struct Pimlet;
} // namespace core

namespace reliability {

// The game's pictures, found and not recorded: a fake that logged every load would itself grow
// over hours of play.
class SteadyPictures final : public services::Pictures {
public:
    model::PicturePtr load(const std::string& name) override;
};

// Counts the warnings the game gives instead of keeping them.
class CountingDiagnostics final : public services::Diagnostics {
public:
    void warn(const std::string&) override { ++warnings; }
    long warnings = 0;
};

// The whole game on the model with a virtual clock, played the way a player does, for the
// programs that run it for a long time or with arbitrary input. The ranking file lives in
// `files`, or in memory when none is given; the games go to `history`, or nowhere.
class Session {
public:
    explicit Session(services::TextFiles* files = nullptr, std::uint64_t seed = 1,
                     services::History* history = nullptr);
    Session(const Session&) = delete;
    Session& operator=(const Session&) = delete;
    ~Session();

    // The game, made in the session's source: a program that reaches into it includes
    // core/pimlet.h.
    core::Pimlet& game() { return *game_; }
    core::GameState& state();
    model::Desktop& ui() { return ui_; }
    model::Scheduler& timers() { return timers_; }
    testkit::MemoryFiles& memoryFiles() { return memory_; }
    long warnings() const { return diagnostics_.warnings; }

    // A key as the keyboard sends it to the active window: key down, then its character.
    void key(int keyCode, char16_t character = 0);
    void advance(model::Millis ms);
    bool visible(model::WindowName window) const;

    // F1 and the countdown, then the game's letters one every `msPerKey`; `missesFirst`
    // wrong keys go before the first letter.
    void playGame(model::Millis msPerKey, int missesFirst = 0);
    // The game just finished: its letters typed until the 51st hit, one every `msPerKey`.
    void typeRestOfGame(model::Millis msPerKey);
    // After a game: a name for a best-ten result typed and confirmed with Enter, then the two
    // seconds until it is stored; the results window closed by its close box otherwise.
    void finishGame(const std::string& utf8Name);

    // The entries of the model: windows, controls and pictures reported missing. Besides
    // windows made at their first use, it must not grow while the game runs.
    std::size_t modelEntries() const;
    // The longest text the model or the state holds: a caption or line that keeps growing
    // shows here.
    std::size_t longestText() const;

private:
    model::Desktop ui_;
    model::Scheduler timers_;
    testkit::CountingBeeper beeper_;
    testkit::RecordingProcess process_;
    testkit::MemoryFiles memory_;
    SteadyPictures pictures_;
    services::ClockSeededRandom random_;
    CountingDiagnostics diagnostics_;
    services::NoHistory history_;
    std::unique_ptr<core::Pimlet> game_;
};

// Letters typed that hit nothing in a game: upper case is never drawn.
inline constexpr char16_t wrongKey = u'#';
inline constexpr int enterKey = 13;
inline constexpr int keyF1 = 112;

} // namespace reliability
