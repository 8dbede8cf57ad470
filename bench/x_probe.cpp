// Starts one program under the X server in $DISPLAY and measures it from outside, in the order
// a player meets it: the window appearing, memory, the idle screen, then (with --f1) a running
// game and typed keys. Prints one "name value..." line per figure.
#include "proc_stats.h"
#include "x_session.h"

#include <X11/keysym.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <random>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

namespace {

using namespace bench;
using std::chrono::milliseconds;

struct Options {
    int memoryAtMs = 3000;
    int idleMs = 10000;
    bool startGame = false; // F1, then wait for the countdown
    int countdownMs = 4500;
    int gameMs = 10000;
    int keys = 0;
    int keyGapMs = 250;
    int keyJitterMs = 100;
    bool misses = false; // digits, which the game never asks for, instead of letters
    unsigned seed = 1;
    const char* log = "/dev/null";
    std::vector<char*> command;
};

[[noreturn]] void usage() {
    std::fprintf(
        stderr,
        "usage: pimlet_bench_probe [--memory-at MS] [--idle MS] [--f1] [--countdown MS]\n"
        "       [--game MS] [--keys N] [--key-gap MS] [--key-jitter MS] [--misses] [--seed N]\n"
        "       [--log FILE] -- PROGRAM [ARGS...]\n");
    std::exit(2);
}

Options parse(int argc, char** argv) {
    Options o;
    int i = 1;
    auto number = [&](int& into) {
        if (++i >= argc) usage();
        into = std::atoi(argv[i]);
    };
    for (; i < argc; ++i) {
        const std::string a = argv[i];
        if (a == "--") {
            o.command.assign(argv + i + 1, argv + argc);
            break;
        }
        if (a == "--memory-at")
            number(o.memoryAtMs);
        else if (a == "--idle")
            number(o.idleMs);
        else if (a == "--f1")
            o.startGame = true;
        else if (a == "--countdown")
            number(o.countdownMs);
        else if (a == "--game")
            number(o.gameMs);
        else if (a == "--keys")
            number(o.keys);
        else if (a == "--key-gap")
            number(o.keyGapMs);
        else if (a == "--key-jitter")
            number(o.keyJitterMs);
        else if (a == "--misses")
            o.misses = true;
        else if (a == "--seed") {
            int s = 0;
            number(s);
            o.seed = static_cast<unsigned>(s);
        } else if (a == "--log") {
            if (++i >= argc) usage();
            o.log = argv[i];
        } else
            usage();
    }
    if (o.command.empty()) usage();
    o.command.push_back(nullptr);
    return o;
}

pid_t launch(const Options& o) {
    const pid_t pid = fork();
    if (pid < 0) throw std::runtime_error("fork failed");
    if (pid == 0) {
        const int log = open(o.log, O_WRONLY | O_CREAT | O_TRUNC, 0644);
        if (log >= 0) {
            dup2(log, STDOUT_FILENO);
            dup2(log, STDERR_FILENO);
            close(log);
        }
        execvp(o.command[0], o.command.data());
        std::perror("exec");
        _exit(127);
    }
    return pid;
}

void stop(pid_t pid) {
    kill(pid, SIGTERM);
    for (int i = 0; i < 100; ++i) {
        if (waitpid(pid, nullptr, WNOHANG) == pid) return;
        std::this_thread::sleep_for(milliseconds(20));
    }
    kill(pid, SIGKILL);
    waitpid(pid, nullptr, 0);
}

// CPU time and voluntary switches of the process over the next ms milliseconds.
void printPhase(const char* name, pid_t pid, Clock::time_point from, int ms) {
    std::this_thread::sleep_until(from);
    const ProcSample a = sampleProcess(pid);
    std::this_thread::sleep_until(from + milliseconds(ms));
    const ProcSample b = sampleProcess(pid);
    std::printf("%s_cpu_ms %.3f\n", name, static_cast<double>(b.cpuNs - a.cpuNs) / 1e6);
    std::printf("%s_stat_cpu_ms %.0f\n", name,
                static_cast<double>(b.statTicks - a.statTicks) * msPerTick());
    std::printf("%s_vcsw %lld\n", name,
                static_cast<long long>(b.voluntarySwitches - a.voluntarySwitches));
    std::printf("%s_ivcsw %lld\n", name,
                static_cast<long long>(b.involuntarySwitches - a.involuntarySwitches));
}

// Types letters (or digits) at random and times each one to the first change of the centre of
// the window.
void typeKeys(XSession& x, Window w, const Options& o) {
    const Box size = x.geometry(w);
    const Box centre{size.width / 2 - 8, 0, 16, size.height};
    std::mt19937 random(o.seed);
    std::uniform_int_distribution<int> letter(0, o.misses ? 9 : 25),
        jitter(0, std::max(0, o.keyJitterMs));
    const KeySym first = o.misses ? XK_0 : XK_a;
    std::printf("key_ms");
    for (int k = 0; k < o.keys; ++k) {
        x.drain();
        const Clock::time_point sent =
            x.typeKey(first + static_cast<unsigned long>(letter(random)));
        const auto shown = x.waitForDamage(centre, sent + milliseconds(1000));
        std::printf(" %.3f", shown ? msBetween(sent, *shown) : -1.0);
        std::this_thread::sleep_until(sent + milliseconds(o.keyGapMs + jitter(random)));
    }
    std::printf("\n");
}

int run(const Options& o) {
    XSession x;
    x.watchRoot();
    const Clock::time_point started = Clock::now();
    const pid_t pid = launch(o);
    const auto mapped = x.waitForMap(started + milliseconds(30000));
    if (!mapped) {
        std::fprintf(stderr, "probe: no window was mapped\n");
        stop(pid);
        return 1;
    }
    const auto [window, at] = *mapped;
    std::printf("start_ms %.3f\n", msBetween(started, at));
    // The first content follows the Expose that comes with the map, so watching from here on
    // sees it.
    x.watchDamage(window);
    const Box everywhere{0, 0, 1 << 15, 1 << 15};
    const auto painted = x.waitForDamage(everywhere, at + milliseconds(5000));
    std::printf("first_paint_ms %.3f\n", painted ? msBetween(started, *painted) : -1.0);
    const Box size = x.geometry(window);
    std::printf("window %dx%d+%d+%d\n", size.width, size.height, size.x, size.y);
    x.focus(window);

    const Clock::time_point idleFrom = started + milliseconds(o.memoryAtMs);
    std::this_thread::sleep_until(idleFrom);
    const Memory m = memoryOf(pid);
    std::printf("rss_kb %lld\nhwm_kb %lld\n", static_cast<long long>(m.rssKb),
                static_cast<long long>(m.hwmKb));
    if (o.idleMs > 0) printPhase("idle", pid, idleFrom, o.idleMs);

    if (o.startGame) {
        x.drain();
        const Clock::time_point f1 = x.typeKey(XK_F1);
        printPhase("game", pid, f1 + milliseconds(o.countdownMs), o.gameMs);
    }
    if (o.keys > 0) typeKeys(x, window, o);
    const Memory end = memoryOf(pid);
    std::printf("end_hwm_kb %lld\n", static_cast<long long>(end.hwmKb));
    int status = 0;
    const bool alive = waitpid(pid, &status, WNOHANG) == 0;
    std::printf("alive %d\n", alive ? 1 : 0);
    if (alive) stop(pid);
    return alive ? 0 : 1;
}

} // namespace

int main(int argc, char** argv) {
    try {
        return run(parse(argc, argv));
    } catch (const std::exception& e) {
        std::fprintf(stderr, "probe: %s\n", e.what());
        return 1;
    }
}
