// Starts one program under the X server in $DISPLAY and measures it from outside, in the order
// a player meets it: the window appearing, memory, the idle screen, then (with --f1) a running
// game and typed keys, or (with --play) a whole game played to its results window. Prints one
// "name value..." line per figure.
#include "proc_stats.h"
#include "x_session.h"

#include <X11/keysym.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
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

// How much longer than natively a program may take to answer: under callgrind it runs some
// fifty times slower.
int patience = 1;

milliseconds waitUpTo(int ms) {
    return milliseconds(ms * patience);
}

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
    bool play = false;   // a whole game: every letter the keyboard window lights
    int letters = 51;
    int letterGapMs = 150;
    int afterMs = 1500; // looked at again this long after the results window
    unsigned seed = 1;
    // The program runs under callgrind: each phase ends with a dump of its instruction counts,
    // named for the phase, and every wait for the program is made long enough for it.
    bool callgrind = false;
    const char* log = "/dev/null";
    std::vector<char*> command;
};

[[noreturn]] void usage() {
    std::fprintf(
        stderr,
        "usage: pimlet_bench_probe [--memory-at MS] [--idle MS] [--f1] [--countdown MS]\n"
        "       [--game MS] [--keys N] [--key-gap MS] [--key-jitter MS] [--misses] [--seed N]\n"
        "       [--play] [--letters N] [--letter-gap MS] [--after MS] [--callgrind]\n"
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
        else if (a == "--play")
            o.play = true;
        else if (a == "--letters")
            number(o.letters);
        else if (a == "--letter-gap")
            number(o.letterGapMs);
        else if (a == "--after")
            number(o.afterMs);
        else if (a == "--callgrind") {
            o.callgrind = true;
            patience = 50;
        } else if (a == "--seed") {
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

// Under callgrind: the instruction counts since the last mark are written out, named for the
// phase that ends here (callgrind_control, which reaches the program through valgrind's
// gdbserver), and counting starts again from zero.
void mark(const Options& o, pid_t pid, const char* phase) {
    if (!o.callgrind) return;
    const std::string dump = std::string("--dump=") + phase;
    const std::string target = std::to_string(pid);
    const pid_t control = fork();
    if (control < 0) throw std::runtime_error("fork failed");
    if (control == 0) {
        const int quiet = open("/dev/null", O_WRONLY);
        dup2(quiet, STDOUT_FILENO);
        execlp("callgrind_control", "callgrind_control", dump.c_str(), target.c_str(), nullptr);
        _exit(127);
    }
    int status = 0;
    waitpid(control, &status, 0);
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0)
        throw std::runtime_error(std::string("callgrind_control did not mark ") + phase);
}

// Types letters (or digits) at random and times each one to the first change of the centre of
// the window. Under callgrind the first key is counted apart: it reads what a program reads
// once (the miss picture), the others show what every key costs.
void typeKeys(XSession& x, Window w, pid_t pid, const Options& o) {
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
        const auto shown = x.waitForDamage(centre, sent + waitUpTo(1000));
        std::printf(" %.3f", shown ? msBetween(sent, *shown) : -1.0);
        std::this_thread::sleep_until(sent + milliseconds(o.keyGapMs + jitter(random)));
        if (k == 0) mark(o, pid, "first-key");
    }
    std::printf("\n");
}

// A top-level window of that title being mapped, skipping the others.
std::optional<std::pair<Window, Clock::time_point>>
waitForMapOf(XSession& x, const std::string& title, Clock::time_point deadline) {
    for (;;) {
        const auto mapped = x.waitForMap(deadline);
        if (!mapped || x.name(mapped->first) == title) return mapped;
    }
}

// The letter whose key the keyboard window lights: the one key whose face differs from the
// others'. The points are inside each letter key, clear of its bevel and caption.
std::optional<char> litLetter(XSession& x, Window keyboard) {
    constexpr int twipsPerPixel = 15, frameLeft = 120, keyStep = 240;
    struct Row {
        int top, firstLeft;
        const char* letters;
    };
    static constexpr Row rows[] = {
        {480, 480, "qwertyuiop"}, {720, 600, "asdfghjkl"}, {960, 720, "zxcvbnm"}};
    std::string letters;
    std::vector<std::pair<int, int>> points;
    for (const Row& r : rows)
        for (int i = 0; r.letters[i]; ++i) {
            letters += r.letters[i];
            points.emplace_back((frameLeft + r.firstLeft + keyStep * i) / twipsPerPixel + 4,
                                r.top / twipsPerPixel + 4);
        }
    const std::vector<unsigned long> colours = x.pixelsAt(keyboard, points);
    if (colours.size() != letters.size()) return std::nullopt;
    unsigned long face = colours[0];
    std::size_t most = 0;
    for (unsigned long c : colours) {
        const auto n = static_cast<std::size_t>(std::count(colours.begin(), colours.end(), c));
        if (n > most) most = n, face = c;
    }
    std::optional<char> lit;
    for (std::size_t i = 0; i < colours.size(); ++i) {
        if (colours[i] == face) continue;
        if (lit) return std::nullopt;
        lit = letters[i];
    }
    return lit;
}

// Plays a game as a player does: F7 shows the keyboard window, F1 starts, and each letter is
// read off the key the keyboard lights and typed. Of a whole game (51 letters), the key that
// completes it is timed to the results window mapped and to its first content; fewer letters
// leave the game running.
void playGame(XSession& x, Window main, pid_t pid, const Options& o) {
    x.drain();
    x.typeKey(XK_F7);
    const auto keyboard = waitForMapOf(x, "キーボード", Clock::now() + waitUpTo(5000));
    if (!keyboard) throw std::runtime_error("F7 showed no keyboard window");
    x.focus(main);
    x.drain();
    const Clock::time_point f1 = x.typeKey(XK_F1);
    std::this_thread::sleep_until(f1 + milliseconds(o.countdownMs));
    mark(o, pid, "play-countdown");
    const bool completes = o.letters >= 51;
    const std::string resultsTitle = "成績";
    bool watchedBefore = false;
    Clock::time_point last{};
    ProcSample before;
    for (int k = 0; k < o.letters; ++k) {
        std::optional<char> letter;
        for (const auto until = Clock::now() + waitUpTo(5000); !letter;) {
            letter = litLetter(x, keyboard->first);
            if (letter) break;
            if (Clock::now() > until)
                throw std::runtime_error("after " + std::to_string(k) +
                                         " letters the keyboard lights no single key");
            std::this_thread::sleep_for(milliseconds(10));
        }
        if (completes && k + 1 == o.letters) {
            // The results window, if the program made it before showing it: its first paint
            // is then seen however soon it comes after the map.
            if (const auto results = x.findTopLevel(resultsTitle)) {
                x.watchDamage(*results);
                watchedBefore = true;
            }
            x.drain();
            before = sampleProcess(pid);
        }
        last = x.typeKey(XK_a + static_cast<unsigned long>(*letter - 'a'));
        if (k + 1 < o.letters) std::this_thread::sleep_until(last + milliseconds(o.letterGapMs));
    }
    if (!completes) {
        std::this_thread::sleep_until(last + milliseconds(o.letterGapMs));
        mark(o, pid, "hits");
        return;
    }
    const auto results = waitForMapOf(x, resultsTitle, last + waitUpTo(5000));
    if (!results) throw std::runtime_error("no results window after the last letter");
    std::printf("results_map_ms %.3f\n", msBetween(last, results->second));
    if (!watchedBefore) x.watchDamage(results->first);
    const Box everywhere{0, 0, 1 << 15, 1 << 15};
    const auto painted = x.waitForDamage(everywhere, results->second + waitUpTo(5000));
    std::printf("results_paint_ms %.3f\n", painted ? msBetween(last, *painted) : -1.0);
    std::printf("results_watched_before %d\n", watchedBefore ? 1 : 0);
    std::this_thread::sleep_until(results->second + milliseconds(o.afterMs));
    // What the completion cost the program, the results and the game's storing with it.
    std::printf("after_cpu_ms %.3f\n",
                static_cast<double>(sampleProcess(pid).cpuNs - before.cpuNs) / 1e6);
    std::printf("history_open_after %d\n", openFilesNamed(pid, ".sqlite"));
}

int run(const Options& o) {
    XSession x;
    x.watchRoot();
    const Clock::time_point started = Clock::now();
    const pid_t pid = launch(o);
    const auto mapped = x.waitForMap(started + waitUpTo(30000));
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
    const auto painted = x.waitForDamage(everywhere, at + waitUpTo(5000));
    std::printf("first_paint_ms %.3f\n", painted ? msBetween(started, *painted) : -1.0);
    const Box size = x.geometry(window);
    std::printf("window %dx%d+%d+%d\n", size.width, size.height, size.x, size.y);
    x.focus(window);

    // Under callgrind the start itself takes seconds: the phases are counted from the window.
    const Clock::time_point idleFrom = (o.callgrind ? at : started) + milliseconds(o.memoryAtMs);
    std::this_thread::sleep_until(idleFrom);
    const Memory m = memoryOf(pid);
    std::printf("rss_kb %lld\nhwm_kb %lld\n", static_cast<long long>(m.rssKb),
                static_cast<long long>(m.hwmKb));
    // The history's database (and its journal) open in the program by now.
    std::printf("history_open %d\n", openFilesNamed(pid, ".sqlite"));
    mark(o, pid, "start");
    if (o.idleMs > 0) {
        printPhase("idle", pid, idleFrom, o.idleMs);
        mark(o, pid, "attract");
    }

    if (o.startGame) {
        x.drain();
        const Clock::time_point f1 = x.typeKey(XK_F1);
        std::this_thread::sleep_until(f1 + milliseconds(o.countdownMs));
        mark(o, pid, "f1-countdown");
        printPhase("game", pid, f1 + milliseconds(o.countdownMs), o.gameMs);
        mark(o, pid, "running");
    }
    if (o.play) playGame(x, window, pid, o);
    if (o.keys > 0) {
        typeKeys(x, window, pid, o);
        mark(o, pid, "keys");
    }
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
