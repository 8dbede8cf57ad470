/*
 * Forks two child processes per round that store results in the same ranking file and report the
 * start and end of each commit through a pipe. The parent lets them run for random delays, kills
 * them with SIGKILL, then reads what is left in the pipes. From those messages it knows which
 * results must be in the file and which may be, and compares the file's lines with that. A child
 * never returns into the parent's code: it ends by _exit or by the kill.
 */
#include "two_copies.h"

#include "kill_timing.h"
#include "ranking_content.h"

#include "ranking/rank_file.h"
#include "services/text_files.h"

#include <algorithm>
#include <array>
#include <cinttypes>
#include <cstdio>
#include <map>
#include <random>
#include <set>
#include <string>

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

namespace reliability {

namespace fs = std::filesystem;

namespace {

// Each round starts from a ranking whose records all take 20 s or more; the copies' results
// are faster, all different, so that none of them pushes another out of the 101 lines.
constexpr int resultsPerCopy = 90;

// Even tenths belong to copy 0 and odd ones to copy 1, so no two results share a time. With n = 3
// and copy = 1 the time is 190 - 6 - 1 = 183, written "00:18:03". The range runs from 190 down to
// 11 (n = 89, copy 1), below the 20 s of the starting lines.
std::string resultLine(int round, int copy, int n) {
    const int tenths = 190 - 2 * n - copy;
    char fixed[32];
    std::snprintf(fixed, sizeof fixed, "00:%02d:0%d", tenths / 10 % 60, tenths % 10);
    return ranking::recordLine(static_cast<std::int16_t>(tenths), fixed, 1, 2) + " r" +
           std::to_string(round) + "c" + std::to_string(copy) + "n" + std::to_string(n);
}

// Sent as raw bytes between a process and its own fork, so both sides agree on the layout. It is
// far smaller than PIPE_BUF, so a kill cannot leave half a message in the pipe.
struct Message {
    char kind; // 'B': a commit begins, 'D': it finished, 'F': it failed
    int n;
};

// The way a copy stored before it placed the result among the lines on disk under the lock:
// the lines read when the game completed, written back at the commit.
bool storeReadEarly(services::DiskTextFiles& files, const std::string& line) {
    // What the other copy stores after this read is missing from `lines`.
    const auto lines = ranking::readRankFile(files);
    const ranking::Placed placed =
        ranking::placeLine(lines.value_or(std::vector<std::string>{}), line);
    ::usleep(1000); // the player types the name
    // Writes back the old view, so a result the other copy finished meanwhile disappears, which
    // the check for finished commits reports.
    return ranking::writeRankFile(files, placed.lines);
}

// Runs in the child. `_exit` skips destructors and stdio buffers, which here are copies of the
// parent's; a normal exit could remove the scratch folder under the parent.
[[noreturn]] void storeResults(const fs::path& folder, int round, int copy, int fd,
                               bool readEarly) {
    services::DiskTextFiles files(folder);
    for (int n = 0; n < resultsPerCopy; ++n) {
        // 'B' goes out before the commit and 'D' after it. Whenever the kill falls, a result that
        // could be in the file has been announced, and one reported done has really returned from
        // its commit.
        Message m{'B', n};
        if (::write(fd, &m, sizeof m) != static_cast<ssize_t>(sizeof m)) ::_exit(3);
        const std::string line = resultLine(round, copy, n);
        const bool stored =
            readEarly ? storeReadEarly(files, line) : ranking::storeRecord(files, line).has_value();
        m.kind = stored ? 'D' : 'F';
        if (::write(fd, &m, sizeof m) != static_cast<ssize_t>(sizeof m)) ::_exit(3);
    }
    ::pause();
    ::_exit(0);
}

// The parent's view of one child. A number in `begun` but not in `done` is a commit the kill cut
// short, either inside the commit or just before its 'D' was sent.
struct Copy {
    pid_t pid = -1;
    int fd = -1;
    std::set<int> begun;
    std::set<int> done;
    bool failed = false;
};

// Returns once the first 'B' has arrived, so the delay before the kill is not spent on the child's
// start-up.
bool start(Copy& c, const fs::path& folder, int round, int copy, bool readEarly) {
    int fds[2];
    if (::pipe(fds) != 0) return false;
    c.pid = ::fork();
    if (c.pid < 0) return false;
    if (c.pid == 0) {
        ::close(fds[0]);
        storeResults(folder, round, copy, fds[1], readEarly);
    }
    ::close(fds[1]);
    // The parent's write end must be closed by now: otherwise `finish` would never see the end of
    // the pipe.
    c.fd = fds[0];
    Message first;
    if (::read(c.fd, &first, sizeof first) != static_cast<ssize_t>(sizeof first)) return false;
    // This message is consumed here and `finish` will not see it again.
    c.begun.insert(first.n);
    return true;
}

// The child is reaped before the pipe is read, so it can neither send more nor touch the file
// afterwards. Messages already in the pipe outlive it, and the loop ends at end-of-file.
void finish(Copy& c) {
    ::kill(c.pid, SIGKILL);
    ::waitpid(c.pid, nullptr, 0);
    Message m;
    while (::read(c.fd, &m, sizeof m) == static_cast<ssize_t>(sizeof m)) {
        if (m.kind == 'B') c.begun.insert(m.n);
        if (m.kind == 'D') c.done.insert(m.n);
        if (m.kind == 'F') c.failed = true;
    }
    ::close(c.fd);
}

// Microseconds one commit takes here, so that the kills spread over every step of it.
long commitMicros(const fs::path& folder) {
    // These lines carry round 0, and the first round overwrites the file they went into.
    services::DiskTextFiles files(folder);
    return microsPerStep(20, [&](int n) { ranking::storeRecord(files, resultLine(0, 0, n)); });
}

// Returns 1 so that callers can return the call itself; the seed lets a run draw the same delays
// again.
int fail(const char* what, int round, std::uint64_t seed) {
    std::fprintf(stderr, "FAIL in round %d (seed %" PRIu64 "): %s\n", round, seed, what);
    return 1;
}

} // namespace

int killTwoCopies(int kills, std::uint64_t seed, bool readEarly) {
    std::mt19937_64 random(seed);
    ScratchFolder scratch("copies");
    const fs::path& folder = scratch.path();
    services::DiskTextFiles files(folder);
    const long micros = commitMicros(folder);
    // With a commit of 500 us the delays run from 0 to 3000 us, so a kill can fall in the first
    // commit or after several.
    std::uniform_int_distribution<long> delay(0, 6 * micros);

    long finished = 0, cutShort = 0, cutShortStored = 0;
    int strayRounds = 0;
    for (int round = 1; round <= kills; ++round) {
        const std::vector<std::string> base = rankingOfGeneration(static_cast<unsigned>(round));
        // `base` must not be longer than the slots, since std::copy does not check; a shorter one
        // would leave empty lines at the end.
        std::array<std::string, ranking::rankLineCount> slots;
        std::copy(base.begin(), base.end(), slots.begin());
        if (!ranking::writeRankFile(files, slots))
            return fail("the round's ranking could not be written", round, seed);

        Copy copies[2];
        for (int c = 0; c < 2; ++c)
            if (!start(copies[c], folder, round, c, readEarly))
                return fail("a copy did not start", round, seed);
        // Each copy is killed at a moment of its own.
        long waits[2] = {delay(random), delay(random)};
        // Both waits count from the same moment. With waits of 700 and 300 us, copy 1 dies after
        // 300 and copy 0 after 400 more, storing on its own in between.
        const int first = waits[0] <= waits[1] ? 0 : 1;
        ::usleep(static_cast<useconds_t>(waits[first]));
        finish(copies[first]);
        ::usleep(static_cast<useconds_t>(waits[1 - first] - waits[first]));
        finish(copies[1 - first]);

        const auto bytes = readBytes(folder / ranking::rankFileName);
        const auto lines = crLfLines(bytes.value_or(""));
        if (!lines || lines->size() != 101u)
            return fail("the ranking file is torn or not 101 lines", round, seed);
        // Equal keys may stand next to each other; only a smaller key after a larger one fails.
        for (std::size_t i = 1; i < lines->size(); ++i)
            if (ranking::keyOf((*lines)[i]) < ranking::keyOf((*lines)[i - 1]))
                return fail("the ranking file is out of key order", round, seed);
        // The set drops repeats, so it is smaller than `lines` when a line stands twice.
        const std::set<std::string> present(lines->begin(), lines->end());
        // Grows by each result begun, finished or not. A starting line missing from the file is no
        // failure, as faster results push slow ones out.
        std::set<std::string> known(base.begin(), base.end());
        for (int c = 0; c < 2; ++c) {
            if (copies[c].failed) return fail("a commit failed", round, seed);
            for (const int n : copies[c].begun) {
                const std::string line = resultLine(round, c, n);
                known.insert(line);
                const bool stored = present.count(line) != 0;
                if (copies[c].done.count(n)) {
                    if (!stored) return fail("a finished commit's result is gone", round, seed);
                    ++finished;
                } else {
                    // A commit cut short may have stored its result or not; both are accepted and
                    // only counted.
                    ++cutShort;
                    cutShortStored += stored;
                }
            }
        }
        if (present.size() != lines->size())
            return fail("a line stands in the file twice", round, seed);
        for (const std::string& line : *lines)
            if (!known.count(line)) return fail("a line no one wrote is in the file", round, seed);
        // Counts rounds, not files, and must run before the next round writes the ranking again.
        strayRounds += temporariesIn(folder) != 0;
    }

    // Both children are dead here, so this commit must get past anything they left, such as a lock
    // or a temporary file.
    if (!ranking::storeRecord(files, resultLine(0, 0, 0)))
        return fail("the commit after the last kill failed", kills, seed);
    if (temporariesIn(folder) != 0)
        return fail("a temporary file stayed after a commit", kills, seed);

    std::printf("two copies killed in %d rounds (seed %" PRIu64 ")\n", kills, seed);
    std::printf("  one commit takes about %ld us alone; %ld commits finished, all stored\n", micros,
                finished);
    std::printf("  %ld commits cut short by a kill, %ld of them had stored their result\n",
                cutShort, cutShortStored);
    std::printf("  %d rounds left a temporary file behind; the next commit removed it\n",
                strayRounds);
    return 0;
}

} // namespace reliability
