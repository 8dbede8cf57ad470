#include "shell/qt_hand_over.h"

#include <QCryptographicHash>
#include <QDeadlineTimer>
#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>
#include <QThread>

#include <memory>
#include <utility>

#ifdef _WIN32
#include "shell/windows_local_pipe.h"

#include <windows.h>
#else
#include "shell/posix_local_socket.h"

#include <unistd.h>
#endif

#ifdef PIMLET_HAVE_DBUS
#include <QDBusAbstractAdaptor>
#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#endif

namespace shell {

namespace {

constexpr int answerWait = 3000; // ms a later start waits for the running copy
constexpr const char* desktopId = "org.pimlet.Pimlet";
constexpr const char* objectPath = "/org/pimlet/Pimlet";
constexpr const char* applicationInterface = "org.freedesktop.Application";
constexpr const char* statisticsAction = "statistics"; // the desktop entry's action

// A folder's mark in names: the first 16 hex digits of the SHA-256 of its absolute path.
QString folderMark(const std::filesystem::path& folder) {
    std::error_code error;
    std::filesystem::path absolute = std::filesystem::weakly_canonical(folder, error);
    if (error) absolute = std::filesystem::absolute(folder);
    const QByteArray bytes = QString::fromStdU16String(absolute.u16string()).toUtf8();
    return QString::fromLatin1(
        QCryptographicHash::hash(bytes, QCryptographicHash::Sha256).toHex().left(16));
}

// The launch on the local socket: its lines, ending with an empty one.
QByteArray encode(const services::Launch& l) {
    QByteArray text = l.stats ? "statistics\n" : "activate\n";
    text += "startup-id=" + QByteArray::fromStdString(l.startupId) + '\n';
    text += "activation-token=" + QByteArray::fromStdString(l.activationToken) + "\n\n";
    return text;
}

services::Launch decode(const QByteArray& text) {
    services::Launch l;
    const QList<QByteArray> lines = text.split('\n');
    l.stats = !lines.isEmpty() && lines[0] == "statistics";
    for (const QByteArray& line : lines) {
        if (line.startsWith("startup-id=")) l.startupId = line.mid(11).toStdString();
        if (line.startsWith("activation-token=")) l.activationToken = line.mid(17).toStdString();
    }
    return l;
}

#ifndef _WIN32

// Where the claims and sockets live: never where another user may write, as another user could
// plant a claim there that keeps the game from starting, or a socket that listens to its
// launches. The runtime folder when it is the user's alone; else a folder of the user's own in
// the temporary folder, made with mode 0700; and when another user made that one first (its
// name is easy to foresee), one in the user's cache folder. A folder where the socket's path
// would be too long for a socket's address is passed over while another one is left; where
// none is, the first still holds the claim, and the game says that later starts cannot reach
// it. Empty when there is no folder of the user's alone at all.
QString claimsFolder(const QString& socketName) {
    const QString mine = QStringLiteral("pimlet-%1").arg(::geteuid());
    std::vector<FolderChoice> choices{{qEnvironmentVariable("XDG_RUNTIME_DIR"), false},
                                      {QDir(QDir::tempPath()).filePath(mine), true}};
    QString first;
    for (std::size_t i = 0; i < 3; ++i) {
        if (i == 2) {
            // Made only where it is needed.
            const QString cache =
                QStandardPaths::writableLocation(QStandardPaths::GenericCacheLocation);
            if (cache.isEmpty() || !QDir().mkpath(cache)) break;
            choices.push_back({QDir(cache).filePath(mine), true});
        }
        QString found = privateFolder({choices[i]});
        if (found.isEmpty()) continue;
        if (socketPathFits(QDir(found).filePath(socketName))) return found;
        if (first.isEmpty()) first = found;
    }
    return first;
}

#endif

} // namespace

#ifdef PIMLET_HAVE_DBUS

// org.freedesktop.Application on the bus, for the copy that owns the folder's name.
class ApplicationAdaptor final : public QDBusAbstractAdaptor {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.Application")
public:
    explicit ApplicationAdaptor(QtHandOver* owner) : QDBusAbstractAdaptor(owner), owner_(owner) {}

public Q_SLOTS:
    void Activate(const QVariantMap& platformData) { owner_->arrive(launch(false, platformData)); }
    void ActivateAction(const QString& name, const QVariantList&, const QVariantMap& platformData) {
        owner_->arrive(launch(name == QLatin1String(statisticsAction), platformData));
    }

private:
    static services::Launch launch(bool stats, const QVariantMap& data) {
        return {stats, data.value(QStringLiteral("desktop-startup-id")).toString().toStdString(),
                data.value(QStringLiteral("activation-token")).toString().toStdString()};
    }
    QtHandOver* owner_;
};

#endif

QtHandOver::QtHandOver(const std::filesystem::path& folder, bool dataFolder,
                       services::Diagnostics& diagnostics)
    : diagnostics_(diagnostics) {
    const QString mark = folderMark(folder);
    busName_ = dataFolder ? QString::fromLatin1(desktopId)
                          : QStringLiteral("%1.Folder_%2").arg(QLatin1String(desktopId), mark);
#ifdef _WIN32
    socketPath_ = windowsHandOverName(mark);
#else
    const QString name = QStringLiteral("pimlet-%1").arg(mark);
    if (const QString claims = claimsFolder(name); !claims.isEmpty())
        socketPath_ = QDir(claims).filePath(name);
#endif
}

QtHandOver::~QtHandOver() {
#ifdef _WIN32
    delete server_;
    if (mutex_) CloseHandle(mutex_);
#endif
}

bool QtHandOver::handOver(const services::Launch& launch) {
    bool bus = false;
#ifdef PIMLET_HAVE_DBUS
    bus = QDBusConnection::sessionBus().isConnected();
#endif
    const auto reach = [&] { return (bus && overBus(launch)) || overSocket(launch); };
    // The statistics alone claim nothing: they ask once, and start quietly when no game answers.
    if (launch.stats) return reach();
    // A copy that has only just taken the claim may not answer yet: while another holds it,
    // the later start asks again, up to the wait.
    const QDeadlineTimer deadline(answerWait);
    for (;;) {
        if (claimSocket()) {
            if (!bus || claimBus()) return false;
            // The desktop's name is another copy's, one that keeps its claim elsewhere (started
            // with another runtime folder): that one takes the launch.
            if (overBus(launch)) {
                letGo();
                return true;
            }
            diagnostics_.warn("the desktop's launchers cannot reach this game: its name on the "
                              "session bus is another program's, which does not answer");
            return false;
        }
        if (reach()) return true;
        if (deadline.hasExpired()) break;
        QThread::msleep(20);
    }
    diagnostics_.warn("the game that runs in this folder does not answer; starting a second copy");
    return false;
}

void QtHandOver::listen(std::function<void(const services::Launch&)> arrived) {
    arrived_ = std::move(arrived);
}

void QtHandOver::arrive(const services::Launch& launch) {
    // After the caller has had its answer: it ends at once, while the windows come forward.
    QMetaObject::invokeMethod(
        this,
        [this, launch] {
            if (arrived_) arrived_(launch);
        },
        Qt::QueuedConnection);
}

#ifdef PIMLET_HAVE_DBUS

bool QtHandOver::claimBus() {
    QDBusConnection bus = QDBusConnection::sessionBus();
    // The object first, so that the name never leads to a copy that cannot answer yet.
    new ApplicationAdaptor(this);
    if (!bus.registerObject(QLatin1String(objectPath), this)) return false;
    const auto reply =
        bus.interface()->registerService(busName_, QDBusConnectionInterface::DontQueueService,
                                         QDBusConnectionInterface::DontAllowReplacement);
    if (reply.isValid() && reply.value() == QDBusConnectionInterface::ServiceRegistered)
        return true;
    bus.unregisterObject(QLatin1String(objectPath));
    return false;
}

bool QtHandOver::overBus(const services::Launch& launch) {
    QDBusMessage call = QDBusMessage::createMethodCall(
        busName_, QLatin1String(objectPath), QLatin1String(applicationInterface),
        launch.stats ? QStringLiteral("ActivateAction") : QStringLiteral("Activate"));
    // To the copy that runs, never to one the bus would start for the call: this start is the
    // one to run when none does.
    call.setAutoStartService(false);
    QVariantMap data;
    if (!launch.startupId.empty())
        data.insert(QStringLiteral("desktop-startup-id"), QString::fromStdString(launch.startupId));
    if (!launch.activationToken.empty())
        data.insert(QStringLiteral("activation-token"),
                    QString::fromStdString(launch.activationToken));
    if (launch.stats)
        call << QString::fromLatin1(statisticsAction) << QVariantList() << data;
    else
        call << data;
    const QDBusMessage reply = QDBusConnection::sessionBus().call(call, QDBus::Block, answerWait);
    return reply.type() == QDBusMessage::ReplyMessage;
}

#else

bool QtHandOver::claimBus() {
    return false;
}
bool QtHandOver::overBus(const services::Launch&) {
    return false;
}

#endif

bool QtHandOver::claimSocket() {
#ifdef _WIN32
    // A named mutex, which Windows ends with the copy however it ends: a lock file left by a
    // copy that was killed would name a process number that Windows soon gives to another
    // program, even to the next copy of the game, and stay taken.
    if (const std::string why = claimWindowsMutex(socketPath_, &mutex_); !why.empty()) {
        diagnostics_.warn("the claim of this game folder cannot be made: " + why);
        return true;
    }
    if (!mutex_) return false; // another copy's
#else
    if (socketPath_.isEmpty()) {
        diagnostics_.warn("no folder of the user's alone holds the claim of this game folder: a "
                          "later start there cannot find this game");
        return true;
    }
    auto lock = std::make_unique<PosixFolderLock>();
    std::string why;
    if (!lock->tryLock(socketPath_ + QStringLiteral(".lock"), &why)) {
        if (why.empty()) return false; // another copy's
        diagnostics_.warn("the claim of this game folder cannot be made: " + why);
        return true;
    }
    lock_ = std::move(lock);
#endif
    if (const std::string why = listenOnSocket(); !why.empty())
        diagnostics_.warn("a later start of the game cannot reach this one: " + why);
    return true; // the folder is this copy's all the same
}

void QtHandOver::letGo() {
    delete server_;
    server_ = nullptr;
#ifdef _WIN32
    if (mutex_) CloseHandle(mutex_);
    mutex_ = nullptr;
#else
    lock_.reset();
#endif
}

#ifdef _WIN32

std::string QtHandOver::listenOnSocket() {
    server_ = new WindowsPipeServer([this](const QByteArray& text) { arrive(decode(text)); }, this);
    return server_->listen(socketPath_);
}

bool QtHandOver::overSocket(const services::Launch& launch) {
    const std::string why = sendToPipeServer(socketPath_, encode(launch), answerWait);
    // Told once: the start asks again until its wait is over.
    if (why.find("another user") != std::string::npos && !std::exchange(strangerTold_, true))
        diagnostics_.warn("the folder's pipe is not this game's: " + why);
    return why.empty();
}

#else

std::string QtHandOver::listenOnSocket() {
    server_ = new PosixLocalServer([this](const QByteArray& text) { arrive(decode(text)); }, this);
    return server_->listen(socketPath_);
}

bool QtHandOver::overSocket(const services::Launch& launch) {
    return sendToLocalServer(socketPath_, encode(launch), answerWait);
}

#endif

} // namespace shell

#include "qt_hand_over.moc"
