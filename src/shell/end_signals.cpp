/*
 * Carries signals from an async handler to a callback on the Qt event loop through a pipe. The
 * pipe and the saved actions are shared by the whole process, because a signal handler gets no
 * object pointer. The pipe must be open before the handlers go in.
 */
#ifndef _WIN32

#include "shell/end_signals.h"

#include <QSocketNotifier>

#include <cerrno>
#include <csignal>
#include <cstdio>

#include <fcntl.h>
#include <unistd.h>

namespace shell {

namespace {

constexpr int endSignals[] = {SIGTERM, SIGHUP, SIGINT};

int signalPipe[2] = {-1, -1};
struct sigaction previous[std::size(endSignals)];
bool handled[std::size(endSignals)];

// Restores errno because the signal may land between a failed call and the interrupted code's look
// at errno.
extern "C" void writeSignal(int signal) {
    const int saved = errno;
    const unsigned char number = static_cast<unsigned char>(signal);
    // A full pipe already holds a signal that ends the program; this one can go.
    if (::write(signalPipe[1], &number, 1) < 0) {
    }
    errno = saved;
}

bool openPipe() {
    if (::pipe(signalPipe) != 0) return false;
    for (const int fd : signalPipe) {
        ::fcntl(fd, F_SETFD, FD_CLOEXEC);
        // The handler must never wait.
        ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) | O_NONBLOCK);
    }
    return true;
}

} // namespace

EndSignals::EndSignals(std::function<void(int signal)> onSignal) : onSignal_(std::move(onSignal)) {
    if (!openPipe()) {
        std::fprintf(stderr, "pimlet: no pipe for signals; the end of the session ends the "
                             "game without storing a waiting name\n");
        return;
    }
    notifier_ = new QSocketNotifier(signalPipe[0], QSocketNotifier::Read, this);
    connect(notifier_, &QSocketNotifier::activated, this, [this] { readSignals(); });
    struct sigaction action {};
    action.sa_handler = writeSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    for (std::size_t i = 0; i < std::size(endSignals); ++i) {
        handled[i] = false;
        // The first call only queries, so an ignored signal is never caught, even briefly.
        if (::sigaction(endSignals[i], nullptr, &previous[i]) != 0) continue;
        if (previous[i].sa_handler == SIG_IGN) continue;
        handled[i] = ::sigaction(endSignals[i], &action, nullptr) == 0;
    }
}

// The old actions return first, so that writeSignal no longer runs for a new signal once the pipe
// closes.
EndSignals::~EndSignals() {
    for (std::size_t i = 0; i < std::size(endSignals); ++i)
        if (handled[i]) ::sigaction(endSignals[i], &previous[i], nullptr);
    delete notifier_;
    for (int& fd : signalPipe) {
        if (fd >= 0) ::close(fd);
        fd = -1;
    }
}

void EndSignals::readSignals() {
    unsigned char number;
    // Drains every waiting byte; the non-blocking read fails on an empty pipe, which ends the loop
    // instead of stalling the event loop.
    while (::read(signalPipe[0], &number, 1) == 1)
        onSignal_(number);
}

} // namespace shell

#endif
