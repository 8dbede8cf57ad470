#pragma once

#include "services/services.h"

#include <atomic>
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>

namespace services {

// Plays the miss sound through the desktop's sound server (PulseAudio, or PipeWire's PulseAudio
// service), as desktop programs play their event sounds. The sound library is loaded and the
// server contacted on a thread of its own, and a beep only hands the sound to that thread, so
// the caller never waits for the server. Until the server is ready, and while none answers, a
// miss rings the fallback instead. A server that is missing, or goes away (it restarted, or was
// stopped), is asked for again and again, at growing intervals: once one answers, misses play
// the sound again. Each change is said once, at the first miss it concerns: that no server
// plays the sound, and that one does again.
class PulseBeeper final : public Beeper {
public:
    PulseBeeper(Beeper& fallback, Diagnostics& diagnostics);
    ~PulseBeeper() override;
    PulseBeeper(const PulseBeeper&) = delete;
    PulseBeeper& operator=(const PulseBeeper&) = delete;

    // Starts connecting, once; a game's start and a beep before it start connecting too.
    void connect();
    void prepare() override { connect(); }
    void beep() override;
    // Where the sound thread's wake-up after a beep should wait for something (the frame that
    // shows the miss): `later` runs the wake-up it is given then. Without it, a beep wakes the
    // thread at once.
    void wakeAfter(std::function<void(std::function<void()>)> later) { later_ = std::move(later); }

    // Unavailable: no server answers now (or the sound library is missing, for good).
    enum class State { NotStarted, Connecting, Ready, Unavailable };
    State state() const { return state_.load(); }

    // The waits between two attempts to reach a server that did not answer, in ms: short at
    // first, for a server that is restarting, then longer, up to the last one, which repeats.
    static constexpr int retryDelays[] = {250, 500, 1000, 2000, 4000, 8000, 15000};

    struct Library; // the sound library's functions, opened at the first connect

private:
    enum class Ending { Stopped, Failed, Dropped };
    void run();
    Ending session();
    void unavailable(const std::string& why);
    void wake();
    // Waits between attempts; false when the beeper is being destroyed.
    bool pause(int ms);

    Beeper& fallback_;
    Diagnostics& diagnostics_;
    std::atomic<State> state_{State::NotStarted};
    std::atomic<int> pending_{0};
    std::function<void(std::function<void()>)> later_;
    bool wakeAsked_ = false; // a wake-up waits in later_
    std::atomic<bool> stopping_{false};
    std::mutex failureMutex_;
    std::string failure_;      // why no server plays the sound, written by the sound thread
    bool toldMissing_ = false; // the player was told that misses ring the bell
    std::unique_ptr<Library> library_;
    std::mutex loopMutex_; // keeps a wake-up off a main loop that is being freed
    void* loop_ = nullptr;
    std::condition_variable pauseEnds_; // with loopMutex_
    std::thread thread_;
};

} // namespace services
