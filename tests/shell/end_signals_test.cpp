// Signals are POSIX's: Windows has none of these to end the game with.
#ifndef _WIN32

#include "shell/end_signals.h"
#include "shell/qt_services.h"

#include <QCoreApplication>

#include <gtest/gtest.h>

#include <csignal>
#include <vector>

#include <sys/wait.h>
#include <unistd.h>

namespace {

using shell::EndSignals;

// Raises the signals one after another and returns those that reached the callback, in order.
// `ends` is declared after `delivered`, so it is destroyed first and its callback cannot outlive
// the vector it writes to.
std::vector<int> deliveredAfter(const std::vector<int>& raised) {
    std::vector<int> delivered;
    EndSignals ends([&](int signal) { delivered.push_back(signal); });
    for (const int signal : raised)
        ::raise(signal);
    // The handler only wrote into the pipe: nothing has run yet.
    EXPECT_TRUE(delivered.empty());
    // At most 100 rounds of up to 10 ms: a signal that gets lost fails the caller's comparison
    // after about a second instead of hanging the test.
    for (int i = 0; i < 100 && delivered.size() < raised.size(); ++i)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    return delivered;
}

TEST(EndSignals, TheEndOfTheSessionAndCtrlCReachTheEventLoop) {
    EXPECT_EQ(deliveredAfter({SIGTERM, SIGHUP, SIGINT}),
              (std::vector<int>{SIGTERM, SIGHUP, SIGINT}));
}

TEST(EndSignals, WhatWasThereIsBackAfterwardsAndAnIgnoredSignalStaysIgnored) {
    // SIGHUP must be ignored before the helper creates its EndSignals. The second std::signal call
    // both reports what was left in place and restores the earlier handler.
    const auto before = std::signal(SIGHUP, SIG_IGN);
    EXPECT_EQ(deliveredAfter({SIGTERM}), std::vector<int>{SIGTERM});
    EXPECT_EQ(std::signal(SIGHUP, before), SIG_IGN);
    struct sigaction now;
    ::sigaction(SIGTERM, nullptr, &now);
    EXPECT_EQ(now.sa_handler, SIG_DFL);
}

TEST(EndSignals, TheProgramEndsByTheSignalItGot) {
    for (const int signal : {SIGTERM, SIGHUP, SIGINT}) {
        const pid_t child = ::fork();
        ASSERT_GE(child, 0);
        if (child == 0) shell::ExitProcess().endBySignal(signal);
        // WTERMSIG means something just when WIFSIGNALED holds, hence both checks.
        int status = 0;
        ::waitpid(child, &status, 0);
        EXPECT_TRUE(WIFSIGNALED(status)) << signal;
        EXPECT_EQ(WTERMSIG(status), signal);
    }
}

} // namespace

#endif
