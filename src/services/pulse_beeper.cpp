#include "services/pulse_beeper.h"

#include "services/miss_sound.h"

#include <pulse/context.h>
#include <pulse/error.h>
#include <pulse/mainloop.h>
#include <pulse/operation.h>
#include <pulse/proplist.h>
#include <pulse/scache.h>
#include <pulse/stream.h>

#include <dlfcn.h>
#include <pthread.h>
#include <sched.h>

#include <algorithm>
#include <chrono>
#include <iterator>
#include <utility>
#include <vector>

namespace services {

// The sound library is opened at the first connect instead of being linked: loaded with the
// program, it and the dozen libraries it pulls in would add to the time before the first window,
// and a machine without it still plays the game, with the bell.
#define PIMLET_PULSE_FUNCTIONS(X)                                                                  \
    X(pa_strerror)                                                                                 \
    X(pa_mainloop_new)                                                                             \
    X(pa_mainloop_free)                                                                            \
    X(pa_mainloop_get_api)                                                                         \
    X(pa_mainloop_iterate)                                                                         \
    X(pa_mainloop_wakeup)                                                                          \
    X(pa_proplist_new)                                                                             \
    X(pa_proplist_free)                                                                            \
    X(pa_proplist_sets)                                                                            \
    X(pa_context_new_with_proplist)                                                                \
    X(pa_context_connect)                                                                          \
    X(pa_context_disconnect)                                                                       \
    X(pa_context_unref)                                                                            \
    X(pa_context_get_state)                                                                        \
    X(pa_context_errno)                                                                            \
    X(pa_context_play_sample_with_proplist)                                                        \
    X(pa_stream_new_with_proplist)                                                                 \
    X(pa_stream_connect_upload)                                                                    \
    X(pa_stream_write)                                                                             \
    X(pa_stream_finish_upload)                                                                     \
    X(pa_stream_get_state)                                                                         \
    X(pa_stream_unref)                                                                             \
    X(pa_operation_unref)

// The macros' argument is a function's name, which declares, names and spells a member: no
// parentheses can go around it.
// NOLINTBEGIN(bugprone-macro-parentheses)
struct PulseBeeper::Library {
#define PIMLET_POINTER(name) decltype(&::name) name = nullptr;
    PIMLET_PULSE_FUNCTIONS(PIMLET_POINTER)
#undef PIMLET_POINTER

    // Empty when every function was found, else why not. The library stays loaded for the rest
    // of the process: it cannot be unloaded safely.
    std::string open() {
        void* handle = dlopen("libpulse.so.0", RTLD_NOW | RTLD_LOCAL);
        if (!handle) return std::string("cannot load the sound library: ") + dlerror();
#define PIMLET_LOOKUP(name)                                                                        \
    name = reinterpret_cast<decltype(name)>(dlsym(handle, #name));                                 \
    if (!name) return "the sound library lacks " #name;
        PIMLET_PULSE_FUNCTIONS(PIMLET_LOOKUP)
#undef PIMLET_LOOKUP
        return {};
    }
};
// NOLINTEND(bugprone-macro-parentheses)

namespace {

// The name the sound has in the server's sample cache, where it is uploaded once per connection
// so that each miss only asks the server to play it.
constexpr const char* sampleName = "pimlet-miss";

// Desktops give event sounds a volume of their own ("system sounds").
pa_proplist* eventProperties(const PulseBeeper::Library& pa) {
    pa_proplist* p = pa.pa_proplist_new();
    pa.pa_proplist_sets(p, PA_PROP_MEDIA_ROLE, "event");
    pa.pa_proplist_sets(p, PA_PROP_EVENT_DESCRIPTION, "Typing miss");
    return p;
}

pa_context* newContext(const PulseBeeper::Library& pa, pa_mainloop* loop) {
    pa_proplist* p = pa.pa_proplist_new();
    pa.pa_proplist_sets(p, PA_PROP_APPLICATION_NAME, "Pimlet");
    pa.pa_proplist_sets(p, PA_PROP_APPLICATION_ID, "org.pimlet.Pimlet");
    pa.pa_proplist_sets(p, PA_PROP_APPLICATION_ICON_NAME, "pimlet");
    pa_context* context =
        pa.pa_context_new_with_proplist(pa.pa_mainloop_get_api(loop), "Pimlet", p);
    pa.pa_proplist_free(p);
    return context;
}

} // namespace

PulseBeeper::PulseBeeper(Beeper& fallback, Diagnostics& diagnostics)
    : fallback_(fallback), diagnostics_(diagnostics), library_(std::make_unique<Library>()) {}

PulseBeeper::~PulseBeeper() {
    stopping_ = true;
    wake();
    if (thread_.joinable()) thread_.join();
}

void PulseBeeper::connect() {
    State expected = State::NotStarted;
    if (!state_.compare_exchange_strong(expected, State::Connecting)) return;
    thread_ = std::thread([this] { run(); });
}

void PulseBeeper::beep() {
    if (state_ == State::NotStarted) connect();
    const State now = state_;
    if (now == State::Ready) {
        if (std::exchange(toldMissing_, false))
            diagnostics_.warn("the sound server answers again: a miss plays the miss sound");
        ++pending_;
        if (!later_)
            wake();
        else if (!std::exchange(wakeAsked_, true))
            later_([this] {
                wakeAsked_ = false;
                wake();
            });
        return;
    }
    if (now == State::Unavailable && !std::exchange(toldMissing_, true)) {
        std::lock_guard lock(failureMutex_);
        diagnostics_.warn(failure_);
    }
    fallback_.beep();
}

void PulseBeeper::wake() {
    std::lock_guard lock(loopMutex_);
    if (loop_) library_->pa_mainloop_wakeup(static_cast<pa_mainloop*>(loop_));
    pauseEnds_.notify_all();
}

bool PulseBeeper::pause(int ms) {
    std::unique_lock lock(loopMutex_);
    pauseEnds_.wait_for(lock, std::chrono::milliseconds(ms), [this] { return stopping_.load(); });
    return !stopping_;
}

void PulseBeeper::unavailable(const std::string& why) {
    // The first reason stands until a server answers again: a server gone away is tried at
    // once, and the refusal of that attempt says less.
    if (state_ == State::Unavailable) return;
    {
        std::lock_guard lock(failureMutex_);
        failure_ =
            "no sound server plays the miss sound (" + why + "); a miss rings the bell instead";
    }
    state_ = State::Unavailable;
}

void PulseBeeper::run() {
    // A batch thread does not preempt a running thread when it wakes: the miss's beep then
    // never delays the paint of its red flash. Its work takes microseconds, and a sound that
    // starts a millisecond later is not heard later.
    sched_param unused{};
    pthread_setschedparam(pthread_self(), SCHED_BATCH, &unused);
    // Without the library no server can ever be reached: the bell it is, for good.
    if (std::string why = library_->open(); !why.empty()) return unavailable(why);
    pa_mainloop* loop = library_->pa_mainloop_new();
    if (!loop) return unavailable("cannot make a main loop for the sound server");
    {
        std::lock_guard lock(loopMutex_);
        loop_ = loop;
    }
    // A connection that worked and dropped (the server restarted) is made anew at once; one
    // that failed is tried again after a wait that grows with each failure in a row.
    std::size_t failures = 0;
    for (;;) {
        const Ending ending = session();
        if (ending == Ending::Stopped) break;
        if (ending == Ending::Dropped) {
            failures = 0;
            continue;
        }
        const std::size_t last = std::size(retryDelays) - 1;
        if (!pause(retryDelays[std::min(failures++, last)])) break;
    }
    {
        std::lock_guard lock(loopMutex_);
        loop_ = nullptr;
    }
    library_->pa_mainloop_free(loop);
}

// One connection, from connecting to its end: Dropped when it had been ready, Failed when it
// never was.
PulseBeeper::Ending PulseBeeper::session() {
    const Library& pa = *library_;
    auto* loop = static_cast<pa_mainloop*>(loop_);
    const std::vector<std::int16_t> sound = missSound();
    const std::size_t bytes = sound.size() * sizeof(sound[0]);
    pa_proplist* event = eventProperties(pa);
    pa_context* context = newContext(pa, loop);
    pa_stream* upload = nullptr;
    bool written = false;
    bool ready = false;
    std::string why;
    auto lastError = [&] { return std::string(pa.pa_strerror(pa.pa_context_errno(context))); };

    if (!context)
        why = "cannot make a sound server context";
    else if (pa.pa_context_connect(context, nullptr, PA_CONTEXT_NOAUTOSPAWN, nullptr) < 0)
        why = lastError();
    while (why.empty() && !stopping_) {
        if (pa.pa_mainloop_iterate(loop, 1, nullptr) < 0) {
            why = "the sound server's main loop failed";
            break;
        }
        const pa_context_state_t state = pa.pa_context_get_state(context);
        if (!PA_CONTEXT_IS_GOOD(state)) {
            why = lastError();
            break;
        }
        if (state != PA_CONTEXT_READY) continue;
        if (!upload) {
            const pa_sample_spec format{PA_SAMPLE_S16LE, missSoundRate, 1};
            upload = pa.pa_stream_new_with_proplist(context, sampleName, &format, nullptr, event);
            if (!upload || pa.pa_stream_connect_upload(upload, bytes) < 0) {
                why = "the miss sound cannot be uploaded: " + lastError();
                break;
            }
        }
        if (!ready) {
            const pa_stream_state_t uploading = pa.pa_stream_get_state(upload);
            if (uploading == PA_STREAM_READY && !written) {
                written = true;
                if (pa.pa_stream_write(upload, sound.data(), bytes, nullptr, 0, PA_SEEK_RELATIVE) <
                        0 ||
                    pa.pa_stream_finish_upload(upload) < 0) {
                    why = "the miss sound cannot be uploaded: " + lastError();
                    break;
                }
            } else if (uploading == PA_STREAM_FAILED) {
                why = "the sound server did not take the miss sound: " + lastError();
                break;
            } else if (uploading == PA_STREAM_TERMINATED) {
                ready = true;
                pending_ = 0;
                state_ = State::Ready;
            }
            continue;
        }
        for (int n = pending_.exchange(0); n > 0; --n)
            if (pa_operation* played = pa.pa_context_play_sample_with_proplist(
                    context, sampleName, nullptr, PA_VOLUME_NORM, event, nullptr, nullptr))
                pa.pa_operation_unref(played);
    }

    if (upload) pa.pa_stream_unref(upload);
    if (context) {
        pa.pa_context_disconnect(context);
        pa.pa_context_unref(context);
    }
    pa.pa_proplist_free(event);
    if (stopping_) return Ending::Stopped;
    if (ready) {
        // Misses ring the bell until a server is back; the next attempt starts at once.
        unavailable("the sound server went away");
        return Ending::Dropped;
    }
    unavailable(why.empty() ? "no answer" : why);
    return Ending::Failed;
}

} // namespace services
