/*
 * Runs a beeper against a sound server that cannot be reached and checks that misses fall back to
 * the bell, with the failure told once and not before a miss. The fixture redirects PULSE_SERVER
 * before a test makes its beeper and puts it back afterwards. The connection has its own thread,
 * so a test that needs the outcome waits in settled first.
 */
#ifdef PIMLET_SOUND_SERVER
#include "services/pulse_beeper.h"

#include "support/fakes.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <optional>
#include <string>
#include <thread>

namespace {

using services::PulseBeeper;

// Points the sound library at a server that is not there for the length of a test.
class NoSoundServer : public testing::Test {
protected:
    void SetUp() override {
        // Copied into a string, since setenv may overwrite the text getenv points to. An unset
        // variable leaves saved_ empty, and TearDown then unsets it instead of leaving an empty
        // value.
        if (const char* s = std::getenv("PULSE_SERVER")) saved_ = s;
        setenv("PULSE_SERVER", "unix:/nonexistent/pimlet-test/native", 1);
    }
    void TearDown() override {
        if (saved_)
            setenv("PULSE_SERVER", saved_->c_str(), 1);
        else
            unsetenv("PULSE_SERVER");
    }

    // The connection runs on a thread of its own: waits for its outcome.
    static PulseBeeper::State settled(const PulseBeeper& b) {
        // Gives up after 2000 waits of 5 ms, about ten seconds, and returns Connecting, so the
        // caller's check fails instead of hanging.
        for (int i = 0; i < 2000 && b.state() == PulseBeeper::State::Connecting; ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        return b.state();
    }

    testkit::CountingBeeper bell;
    testkit::RecordingDiagnostics diagnostics;

private:
    std::optional<std::string> saved_;
};

TEST_F(NoSoundServer, EveryMissRingsTheBellAndTheMissingServerIsSaidOnce) {
    PulseBeeper beeper(bell, diagnostics);
    beeper.connect();
    ASSERT_EQ(settled(beeper), PulseBeeper::State::Unavailable);
    EXPECT_TRUE(diagnostics.lines.empty()) << "said before any miss needed the server";
    for (int miss = 1; miss <= 5; ++miss)
        beeper.beep();
    EXPECT_EQ(bell.beeps, 5);
    ASSERT_EQ(diagnostics.lines.size(), 1u);
    EXPECT_NE(diagnostics.lines[0].find("no sound server"), std::string::npos)
        << diagnostics.lines[0];
}

TEST_F(NoSoundServer, AMissBeforeTheConnectionRingsTheBellAndStartsConnecting) {
    PulseBeeper beeper(bell, diagnostics);
    beeper.beep();
    EXPECT_EQ(bell.beeps, 1);
    // The thread may be connecting or already done, so just having left NotStarted is certain.
    EXPECT_NE(beeper.state(), PulseBeeper::State::NotStarted);
    EXPECT_EQ(settled(beeper), PulseBeeper::State::Unavailable);
    beeper.connect(); // a second connect changes nothing
    EXPECT_EQ(beeper.state(), PulseBeeper::State::Unavailable);
}

TEST_F(NoSoundServer, ABeeperThatNeverConnectedEndsQuietly) {
    { PulseBeeper beeper(bell, diagnostics); }
    {
        PulseBeeper beeper(bell, diagnostics);
        beeper.connect(); // ended while it may still be connecting
    }
    EXPECT_EQ(bell.beeps, 0);
    EXPECT_TRUE(diagnostics.lines.empty());
}

} // namespace
#endif
