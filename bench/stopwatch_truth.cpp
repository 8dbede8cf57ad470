// Runs the game's own handlers on the real Qt shell and event loop, starts a game with F1 and
// compares the stopwatch with the monotonic clock while the machine is busy or the event loop
// stalls. Prints one "stopwatch ..." line; exits 1 when the stopwatch is off by more than a tick.
#include "core/form1.h"
#include "core/pimlet.h"
#include "services/random.h"
#include "services/text_files.h"
#include "shell/look.h"
#include "shell/qt_services.h"
#include "shell/qt_shell.h"
#include "ui/program.h"

#include <QApplication>
#include <QTimer>

#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

namespace {

struct Options {
    int seconds = 60;
    bool load = false; // every core busy with a spinning process
    int stalls = 0;    // times the event loop is blocked
    int stallMs = 350;
};

Options parse(int argc, char** argv) {
    Options o;
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        auto next = [&] { return i + 1 < argc ? std::atoi(argv[++i]) : 0; };
        if (a == "--seconds")
            o.seconds = next();
        else if (a == "--load")
            o.load = true;
        else if (a == "--stalls")
            o.stalls = next();
        else if (a == "--stall-ms")
            o.stallMs = next();
        else if (a.rfind("-platform", 0) != 0) {
            std::fprintf(stderr, "usage: pimlet_bench_stopwatch [--seconds S] [--load] "
                                 "[--stalls N] [--stall-ms MS]\n");
            std::exit(2);
        }
    }
    return o;
}

// Busy children, one per core, that die with this process.
std::vector<pid_t> spinOnEveryCore() {
    std::vector<pid_t> children;
    const long cores = std::max(1L, sysconf(_SC_NPROCESSORS_ONLN));
    for (long i = 0; i < cores; ++i) {
        const pid_t pid = fork();
        if (pid == 0) {
            prctl(PR_SET_PDEATHSIG, SIGKILL);
            volatile unsigned long spins = 0;
            for (;;)
                spins = spins + 1;
        }
        if (pid > 0) children.push_back(pid);
    }
    return children;
}

void stopAll(const std::vector<pid_t>& children) {
    for (pid_t pid : children)
        kill(pid, SIGKILL);
    for (pid_t pid : children)
        waitpid(pid, nullptr, 0);
}

constexpr int countdownMs = 4000; // F1 to the letters: the countdown's four ticks of 1 s
constexpr int f1AtMs = 500;

} // namespace

int main(int argc, char** argv) {
    const Options o = parse(argc, argv);
    const std::vector<pid_t> spinners = o.load ? spinOnEveryCore() : std::vector<pid_t>{};

    QApplication app(argc, argv);
    QApplication::setQuitOnLastWindowClosed(false);
    shell::installFontSubstitutes();

    const std::filesystem::path folder = std::filesystem::current_path();
    shell::QtBeeper beeper;
    shell::ExitProcess process;
    services::DiskTextFiles files(folder);
    shell::QtPictures pictures({folder});
    services::ClockSeededRandom random(services::ClockSeededRandom::systemClock());
    shell::StderrDiagnostics diagnostics;
    services::NoHistory history;
    model::Desktop desktop;
    model::Scheduler scheduler;
    shell::QtShell shell(desktop, scheduler);
    core::Pimlet game{
        {}, desktop, scheduler, {beeper, process, files, pictures, random, diagnostics, history}};
    shell.deliver([&] { ui::startProgram(game); });

    // The clock the game should agree with, from the moment the letters are due.
    using Clock = std::chrono::steady_clock;
    Clock::time_point gameStart;
    int worst = 0;
    int samples = 0;
    auto difference = [&] {
        const auto ms =
            std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - gameStart);
        return static_cast<int>(game.state.elapsedTenths) - static_cast<int>(ms.count() / 100);
    };

    QTimer::singleShot(f1AtMs, Qt::PreciseTimer, [&] {
        gameStart = Clock::now() + std::chrono::milliseconds(countdownMs);
        shell.deliver([&] { desktop.keyDown(core::mainWindow::window, "", {112, 0}); });
    });

    // One look a second, half-way between ticks, away from the stalls.
    QTimer sampler;
    sampler.setTimerType(Qt::PreciseTimer);
    QObject::connect(&sampler, &QTimer::timeout, [&] {
        const int d = difference();
        if (std::abs(d) > std::abs(worst)) worst = d;
        ++samples;
    });
    QTimer::singleShot(f1AtMs + countdownMs + 1050, Qt::PreciseTimer, [&] { sampler.start(1000); });

    // The event loop blocked: a handler that does not return for stallMs, evenly spread.
    QTimer staller;
    int stallsLeft = o.stalls;
    const int stallEvery = o.stalls > 0 ? std::max(1, o.seconds / (o.stalls + 1)) * 1000 : 0;
    QObject::connect(&staller, &QTimer::timeout, [&] {
        if (stallsLeft-- <= 0) return staller.stop();
        std::this_thread::sleep_for(std::chrono::milliseconds(o.stallMs));
    });
    if (o.stalls > 0)
        QTimer::singleShot(f1AtMs + countdownMs + 530, [&] { staller.start(stallEvery); });

    int finalDifference = 0;
    QTimer::singleShot(f1AtMs + countdownMs + o.seconds * 1000 + 50, Qt::PreciseTimer, [&] {
        finalDifference = difference();
        QCoreApplication::exit(0);
    });
    QApplication::exec();
    stopAll(spinners);

    const bool ok = std::abs(finalDifference) <= 1 && std::abs(worst) <= 1;
    std::printf("stopwatch seconds %d load %d stalls %d stall_ms %d elapsed_tenths %d "
                "final_diff_tenths %d worst_diff_tenths %d samples %d %s\n",
                o.seconds, o.load ? 1 : 0, o.stalls - std::max(0, stallsLeft), o.stallMs,
                static_cast<int>(game.state.elapsedTenths), finalDifference, worst, samples,
                ok ? "ok" : "OFF");
    return ok ? 0 : 1;
}
