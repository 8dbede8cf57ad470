#pragma once

#include "platform/services.h"

#include <atomic>
#include <memory>
#include <mutex>
#include <string>
#include <thread>

namespace platform {

// Plays the miss sound through the desktop's sound server (PulseAudio, or PipeWire's PulseAudio
// service), as desktop programs play their event sounds. The sound library is loaded and the
// server contacted on a thread of its own, and a beep only hands the sound to that thread, so
// the caller never waits for the server. Until the server is ready, and for good when none
// answers, a miss rings the fallback instead; a missing server is reported once, at the first
// miss it silences.
class PulseBeeper final : public Beeper {
public:
    PulseBeeper(Beeper& fallback, Diagnostics& diagnostics);
    ~PulseBeeper() override;
    PulseBeeper(const PulseBeeper&) = delete;
    PulseBeeper& operator=(const PulseBeeper&) = delete;

    // Starts connecting, once; a beep before it starts connecting too.
    void connect();
    void beep() override;

    enum class State { NotStarted, Connecting, Ready, Unavailable };
    State state() const { return state_.load(); }

    struct Library; // the sound library's functions, opened at the first connect

private:
    void run();
    bool session();
    void giveUp(std::string why);
    void wake();

    Beeper& fallback_;
    Diagnostics& diagnostics_;
    std::atomic<State> state_{State::NotStarted};
    std::atomic<int> pending_{0};
    std::atomic<bool> stopping_{false};
    std::string failure_; // set by the sound thread before the state becomes Unavailable
    bool told_ = false;
    std::unique_ptr<Library> library_;
    std::mutex loopMutex_; // keeps a wake-up off a main loop that is being freed
    void* loop_ = nullptr;
    std::thread thread_;
};

} // namespace platform
