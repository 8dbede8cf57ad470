#pragma once

#ifndef _WIN32

#include <QObject>

#include <functional>

class QSocketNotifier;

namespace shell {

// SIGTERM and SIGHUP (the session ends: logout, shutdown) and SIGINT (Ctrl+C in a terminal)
// as calls on the event loop. The handler only writes the signal's number into a pipe; a
// socket notifier reads it between two events, so whatever the game does about it runs as any
// other event does, never inside the handler. A signal ignored when the program started (as
// nohup leaves SIGHUP) stays ignored. One at a time; the destructor restores what was there.
class EndSignals final : public QObject {
public:
    explicit EndSignals(std::function<void(int signal)> onSignal);
    ~EndSignals() override;
    EndSignals(const EndSignals&) = delete;
    EndSignals& operator=(const EndSignals&) = delete;

private:
    void readSignals();

    std::function<void(int)> onSignal_;
    QSocketNotifier* notifier_ = nullptr;
};

} // namespace shell

#endif
