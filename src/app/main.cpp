#include "app/options.h"
#include "core/pimlet.h"
#include "services/disk_file.h"
#include "services/display.h"
#include "services/game_folder.h"
#include "ui/program.h"
#ifdef PIMLET_SOUND_SERVER
#include "services/pulse_beeper.h"
#endif
#include "services/history_thread.h"
#ifdef _WIN32
#include "services/windows_beeper.h"
#endif
#include "services/random.h"
#include "services/sqlite_history.h"
#include "services/text_files.h"
#include "shell/look.h"
#include "shell/qt_hand_over.h"
#include "shell/qt_services.h"
#include "shell/qt_shell.h"
#include "ui/bring_back.h"
#include "ui/function_keys.h"
#include "ui/statistics_window.h"

#ifndef _WIN32
#include "shell/end_signals.h"
#endif

#include <QApplication>
#include <QIcon>
#include <QImage>
#include <QImageReader>
#include <QPixmap>
#include <QScreen>
#include <QTimer>

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <utility>

#ifdef _WIN32
#include <windows.h>
#endif

namespace {

// Windows are placed at absolute positions, which needs X11: in a Wayland session the game
// runs on XWayland unless the user chose a platform.
void preferX11() {
    if (qEnvironmentVariableIsSet("QT_QPA_PLATFORM")) return;
    if (qEnvironmentVariableIsSet("WAYLAND_DISPLAY") && qEnvironmentVariableIsSet("DISPLAY"))
        qputenv("QT_QPA_PLATFORM", "xcb");
}

std::optional<std::string> environment(const char* name) {
    if (!qEnvironmentVariableIsSet(name)) return std::nullopt;
    return qEnvironmentVariable(name).toStdString();
}

// A folder named by a variable, as the system spells it. Windows keeps its variables in UTF-16:
// read through the ANSI code page, a user name in letters it lacks (山田 on a Windows of a
// Western language) or read as if it were in it (UTF-8 bytes one by one) names another folder.
// A Unix path is bytes, taken as they are.
std::optional<std::filesystem::path> environmentPath(const char* name) {
    if (!qEnvironmentVariableIsSet(name)) return std::nullopt;
#ifdef _WIN32
    return std::filesystem::path(qEnvironmentVariable(name).toStdWString());
#else
    return std::filesystem::path(qgetenv(name).toStdString());
#endif
}

services::FolderEnvironment folderEnvironment() {
    const std::filesystem::path program = QCoreApplication::applicationDirPath().toStdU16String();
#ifdef _WIN32
    return {std::filesystem::current_path(), program / "share" / "pimlet",
            environmentPath("APPDATA"), std::nullopt};
#else
    return {std::filesystem::current_path(), program.parent_path() / "share" / "pimlet",
            environmentPath("XDG_DATA_HOME"), environmentPath("HOME")};
#endif
}

#ifdef _WIN32
// A GUI program has no console of its own: started from one, it writes --help, --version and
// its diagnostics there, unless they were sent elsewhere (a pipe or a file).
void writeToParentConsole() {
    const auto unset = [](DWORD which) {
        const HANDLE h = GetStdHandle(which);
        return h == nullptr || h == INVALID_HANDLE_VALUE;
    };
    const bool out = unset(STD_OUTPUT_HANDLE), err = unset(STD_ERROR_HANDLE);
    if (!(out || err) || !AttachConsole(ATTACH_PARENT_PROCESS)) return;
    if (out) std::freopen("CONOUT$", "w", stdout);
    if (err) std::freopen("CONOUT$", "w", stderr);
}
#endif

// The sizes a desktop shows a window's own icon at: title bars and task bars 16 to 24 pixels,
// window switchers 32 to 64, twice the smaller ones on a screen of double density; larger ones
// come from the icon theme through the desktop entry. Each is read as what it is, a PNG, so
// that no image plugin is loaded to find out.
QIcon programIcon() {
    QIcon icon;
    for (int size : {16, 24, 32, 48, 64}) {
        QImageReader reader(QStringLiteral(":/pimlet/pimlet-%1.png").arg(size), "png");
        if (QImage image = reader.read(); !image.isNull())
            icon.addPixmap(QPixmap::fromImage(std::move(image)));
    }
    return icon;
}

} // namespace

// An exception that gets this far is an allocation failing or a broken installation: the
// runtime's report of it as the program ends is all there is to say.
// NOLINTNEXTLINE(bugprone-exception-escape)
int main(int argc, char** argv) {
#ifndef _WIN32
    // A standard error whose reader has gone (pimlet 2>&1 | head -1) must not end the game at
    // its first warning: the warning is lost, the game goes on.
    std::signal(SIGPIPE, SIG_IGN);
#else
    writeToParentConsole();
#endif
    // Options are read before Qt opens a display, so that --help works anywhere.
    const app::CommandLine line = app::parseCommandLine(app::argumentsOf(argc, argv));
    if (!line.error.empty()) {
        std::fprintf(stderr, "pimlet: %s\nTry 'pimlet --help' for the options.\n",
                     line.error.c_str());
        return 2;
    }
    if (line.options.help || line.options.version) {
        std::fputs((line.options.help ? app::helpText() : app::versionText()).c_str(), stdout);
        return std::fflush(stdout) == 0 ? 0 : 1;
    }

    preferX11();
#ifndef _WIN32
    // Without a display the toolkit would abort the program with a message of its own.
    auto probe = std::make_unique<services::SystemDisplayProbe>();
    const services::DisplayEnvironment display{
        environment("QT_QPA_PLATFORM"), environment("DISPLAY"), environment("WAYLAND_DISPLAY"),
        environment("XDG_RUNTIME_DIR"), environment("XDG_SESSION_TYPE")};
    if (const auto missing = services::missingDisplay(display, *probe)) {
        std::fprintf(stderr, "%s\n", missing->c_str());
        return 1;
    }
#endif
    // Read before the toolkit starts, which takes the startup id for itself.
    const services::Launch launch{line.options.stats,
                                  environment("DESKTOP_STARTUP_ID").value_or(""),
                                  environment("XDG_ACTIVATION_TOKEN").value_or("")};
    // Qt sees no argument: they are all the game's own, and none of them is one of Qt's.
    int qtArgc = 1;
    QApplication app(qtArgc, argv);
#ifndef _WIN32
    probe.reset(); // the toolkit has its own connection now
#endif
    // The windows name the desktop entry, so that docks and task bars group them with their
    // launcher: WM_CLASS on X11 matches the entry's StartupWMClass, the desktop file name
    // serves Wayland.
    QApplication::setApplicationName(QStringLiteral("pimlet"));
    QApplication::setDesktopFileName(QStringLiteral("org.pimlet.Pimlet"));
    // The game decides when it ends (Alt+F4), never the closing of a window.
    QApplication::setQuitOnLastWindowClosed(false);
    shell::installFontSubstitutes();

    const services::FolderEnvironment where = folderEnvironment();
    const services::GameFolder folder = services::chooseGameFolder(where);
    shell::ExitProcess process;
    services::DiskTextFiles files(folder.files);
    shell::QtPictures pictures(folder.pictures);
    services::ClockSeededRandom random(services::ClockSeededRandom::systemClock());
    shell::StderrDiagnostics diagnostics;
    // A game already running in this folder takes the start over: it comes to the front.
    shell::QtHandOver handOver(folder.files, folder.files != where.workingDirectory, diagnostics);
    if (handOver.handOver(launch)) return 0;
    shell::QtBeeper bell;
#ifdef PIMLET_SOUND_SERVER
    services::PulseBeeper beeper(bell, diagnostics);
#elif defined(_WIN32)
    services::WindowsBeeper beeper(bell, diagnostics);
#else
    services::Beeper& beeper = bell;
#endif
    // Opened at the first completed game or look at the statistics, not here.
    // Stored on a thread of its own: the game never waits for the disk or another copy. A game
    // that finds the database held by another copy is tried again later, so a store waits for
    // it only briefly, and the figures asked for meanwhile are not held up behind it.
    services::SqliteHistory historyFile(folder.files / services::historyFileName, diagnostics,
                                        services::HistoryThread::storeWaitMs);
    services::HistoryThread history(historyFile, diagnostics);

    model::Desktop desktop;
    model::Scheduler scheduler;
    shell::QtShell shell(desktop, scheduler);
    // A ranking file that another program holds (an editor, a hung copy) is waited for without
    // freezing the windows.
    services::setPauseBetweenTries([&shell] { shell.keepWindowsAlive(); });
    if (const QScreen* screen = QGuiApplication::primaryScreen()) {
        const QRect r = screen->geometry();
        desktop.setScreen(r.width() * model::twipsPerPixel, r.height() * model::twipsPerPixel);
    }

#ifdef PIMLET_SOUND_SERVER
    // A miss wakes the sound thread once its red flash has gone to the screen: the woken thread
    // and the sound server it asks never stand between the key and the frame, and a sound a
    // millisecond later is not heard later.
    beeper.wakeAfter(
        [&shell](std::function<void()> wake) { shell.afterNextFrame(std::move(wake)); });
#endif

    core::Pimlet game{
        {}, desktop, scheduler, {beeper, process, files, pictures, random, diagnostics, history}};
#ifndef _WIN32
    // The end of the session or Ctrl+C ends the game as Alt+F4 does, and then by the signal.
    shell::EndSignals endSignals(
        [&](int signal) { shell.deliver([&] { ui::endProgram(game, signal); }); });
#endif
    shell.deliver([&] {
        // --stats: the statistics window alone, over the same folder as the game's.
        if (line.options.stats)
            ui::startStatisticsProgram(game);
        else
            ui::startProgram(game);
    });
    handOver.listen([&](const services::Launch& later) {
        shell.activateFor(later);
        shell.deliver([&] { later.stats ? ui::showStatistics(game) : ui::bringBack(game); });
    });
    // Once the first frame is on its way to the screen: the windows already shown take the icon
    // then, the later ones from the start.
    shell.afterFirstFrame([&] {
        QApplication::setWindowIcon(programIcon());
#ifdef PIMLET_SOUND_SERVER
        // A second later the sound library is loaded and the server reached on the sound's own
        // thread, clear of the start's work, and in time for a miss typed at the attract screen;
        // a game's start or a miss before that gets it going too.
        if (!line.options.stats) QTimer::singleShot(1000, &shell, [&beeper] { beeper.connect(); });
#endif
    });
    return QApplication::exec();
}
