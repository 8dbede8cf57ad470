// Kills a process that keeps rewriting the ranking file, at random moments, and checks after
// every kill that the file holds exactly the ranking before the interrupted rewrite or exactly
// the one it was writing, and that what the kill left behind does not stop the next rewrite.
//
//   crash_injector [kills] [seed]     (defaults: 300 kills, a random seed)
//   crash_injector --in-place [kills] [seed]
//   crash_injector --two-copies [kills] [seed]
//   crash_injector --two-copies-read-early [kills] [seed]
//   crash_injector --history [kills] [seed]
//
// --in-place rewrites the file where it stands, as a plain truncate and write does: the
// checks must catch it, which shows that they can see a torn file. --two-copies runs two
// copies of the game that store results in the same file at the same time (two_copies.cpp);
// --two-copies-read-early has them write back the lines read before the commit, which the
// checks must catch as a lost result. --history kills a copy that stores games in the history
// database (history_crash.cpp).

#include "history_crash.h"
#include "kill_timing.h"
#include "ranking_content.h"
#include "two_copies.h"

#include "ranking/rank_file.h"
#include "services/text_files.h"

#include <algorithm>
#include <array>

#include <cinttypes>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <random>
#include <string>

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

namespace fs = std::filesystem;
using reliability::fileBytes;
using reliability::rankingOfGeneration;

namespace {

const std::string& rankFile = ranking::rankFileName;

// The ranking's own rewrite of the file.
bool rewrite(services::DiskTextFiles& files, const std::vector<std::string>& lines) {
    std::array<std::string, ranking::rankLineCount> slots;
    std::copy(lines.begin(), lines.end(), slots.begin());
    return ranking::writeRankFile(files, slots);
}

// What the writer tells the parent through a pipe: each message is one kind byte and the
// generation, small enough to arrive whole.
struct Message {
    char kind; // 'B': begins writing, 'D': done, 'F': the rewrite failed
    std::uint64_t generation;
};

void send(int fd, char kind, std::uint64_t generation) {
    const Message m{kind, generation};
    if (::write(fd, &m, sizeof m) != static_cast<ssize_t>(sizeof m)) ::_exit(3);
}

bool writeInPlace(const fs::path& folder, const std::vector<std::string>& lines) {
    std::FILE* f = std::fopen((folder / rankFile).c_str(), "wb");
    if (!f) return false;
    for (const std::string& line : lines)
        std::fputs((line + "\r\n").c_str(), f);
    std::fflush(f);
    ::fsync(::fileno(f));
    return std::fclose(f) == 0;
}

bool inPlace = false;

[[noreturn]] void writeForever(const fs::path& folder, std::uint64_t generation, int fd) {
    services::DiskTextFiles files(folder);
    for (;; ++generation) {
        const std::vector<std::string> lines = rankingOfGeneration(generation);
        send(fd, 'B', generation);
        const bool ok = inPlace ? writeInPlace(folder, lines) : rewrite(files, lines);
        send(fd, ok ? 'D' : 'F', generation);
        if (!ok) ::_exit(2);
    }
}

struct Round {
    std::uint64_t firstBegun = 0;
    std::uint64_t lastBegun = 0;
    std::uint64_t lastDone = 0;
    bool anyBegun = false;
    bool anyDone = false;
    bool failed = false;
};

Round readMessages(int fd, Round r) {
    Message m;
    while (::read(fd, &m, sizeof m) == static_cast<ssize_t>(sizeof m)) {
        if (m.kind == 'B') {
            if (!r.anyBegun) r.firstBegun = m.generation;
            r.lastBegun = m.generation;
            r.anyBegun = true;
        } else if (m.kind == 'D') {
            r.lastDone = m.generation;
            r.anyDone = true;
        } else {
            r.failed = true;
        }
    }
    return r;
}

// Microseconds one rewrite takes here, so that the kills spread over every step of it.
long rewriteMicros(const fs::path& folder) {
    services::DiskTextFiles files(folder);
    return reliability::microsPerStep(
        20, [&](int i) { rewrite(files, rankingOfGeneration(static_cast<std::uint64_t>(i))); });
}

int fail(const char* what, int kill, std::uint64_t seed) {
    std::fprintf(stderr, "FAIL after kill %d (seed %" PRIu64 "): %s\n", kill, seed, what);
    return 1;
}

} // namespace

int main(int argc, char** argv) {
    bool twoCopies = false, readEarly = false, history = false;
    if (argc > 1 && std::string(argv[1]) == "--history") {
        history = true;
        --argc;
        ++argv;
    } else if (argc > 1 && std::string(argv[1]) == "--in-place") {
        inPlace = true;
        --argc;
        ++argv;
    } else if (argc > 1 && std::string(argv[1]).starts_with("--two-copies")) {
        twoCopies = true;
        readEarly = std::string(argv[1]) == "--two-copies-read-early";
        --argc;
        ++argv;
    }
    const int kills = argc > 1 ? std::atoi(argv[1]) : 300;
    const std::uint64_t seed =
        argc > 2 ? std::strtoull(argv[2], nullptr, 10)
                 : std::random_device{}() * 4294967296ull + std::random_device{}();
    if (twoCopies) return reliability::killTwoCopies(kills, seed, readEarly);
    if (history) return reliability::killHistoryWriters(kills, seed);
    std::mt19937_64 random(seed);
    reliability::ScratchFolder scratch("crash");
    const fs::path& folder = scratch.path();
    const fs::path target = folder / rankFile;

    const long micros = rewriteMicros(folder);
    std::uint64_t stored = 0; // the generation the file is known to hold
    services::DiskTextFiles files(folder);
    if (!rewrite(files, rankingOfGeneration(stored)))
        return fail("the first ranking could not be written", 0, seed);

    int keptOld = 0, tookNew = 0, strayTemporary = 0;
    std::uint64_t rewritesDone = 0;
    std::uniform_int_distribution<long> delay(0, 3 * micros);
    for (int k = 1; k <= kills; ++k) {
        int pipeFds[2];
        if (::pipe(pipeFds) != 0) return fail("no pipe", k, seed);
        const pid_t child = ::fork();
        if (child < 0) return fail("no fork", k, seed);
        if (child == 0) {
            ::close(pipeFds[0]);
            writeForever(folder, stored + 1, pipeFds[1]);
        }
        ::close(pipeFds[1]);
        // Wait for the first rewrite to begin, then let it and its successors run a while.
        Message first;
        if (::read(pipeFds[0], &first, sizeof first) != static_cast<ssize_t>(sizeof first))
            return fail("the writer did not start", k, seed);
        ::usleep(static_cast<useconds_t>(delay(random)));
        ::kill(child, SIGKILL);
        int status = 0;
        ::waitpid(child, &status, 0);
        Round r;
        r.anyBegun = true;
        r.firstBegun = r.lastBegun = first.generation;
        r = readMessages(pipeFds[0], r);
        ::close(pipeFds[0]);

        if (r.failed) return fail("a rewrite failed after the kill before it", k, seed);
        if (!WIFSIGNALED(status) || WTERMSIG(status) != SIGKILL)
            return fail("the writer ended before it was killed", k, seed);
        if (r.anyDone) rewritesDone += r.lastDone - r.firstBegun + 1;
        const std::uint64_t old = r.anyDone ? r.lastDone : stored;
        const auto bytes = reliability::readBytes(target);
        if (!bytes) return fail("the ranking file is gone", k, seed);
        if (*bytes == fileBytes(rankingOfGeneration(old))) {
            ++keptOld;
            stored = old;
        } else if (r.lastBegun != old && *bytes == fileBytes(rankingOfGeneration(r.lastBegun))) {
            ++tookNew;
            stored = r.lastBegun;
        } else {
            std::fprintf(stderr, "file of %zu bytes; old generation %" PRIu64 ", new %" PRIu64 "\n",
                         bytes->size(), old, r.lastBegun);
            return fail("the ranking file is neither the old nor the new one", k, seed);
        }
        const auto lines = ranking::readRankFile(files);
        if (!lines || lines->size() != 101)
            return fail("the file does not read as 101 lines", k, seed);
        if (reliability::temporariesIn(folder) != 0) ++strayTemporary;
    }

    // A later start rewrites the file over whatever the last kill left behind.
    if (!rewrite(files, rankingOfGeneration(stored + 1)))
        return fail("the rewrite after the last kill failed", kills, seed);
    if (reliability::temporariesIn(folder) != 0)
        return fail("a temporary file stayed after a rewrite", kills, seed);

    std::printf("kills survived: %d of %d (seed %" PRIu64 ")\n", kills, kills, seed);
    std::printf("  one rewrite takes about %ld us; %" PRIu64 " rewrites completed between kills\n",
                micros, rewritesDone);
    std::printf("  file held the old ranking after %d kills, the new one after %d\n", keptOld,
                tookNew);
    std::printf("  %d kills left a temporary file behind; the next rewrite removed it\n",
                strayTemporary);
    return 0;
}
