#pragma once

#include <QByteArray>
#include <QObject>
#include <QString>

#include <functional>
#include <list>
#include <string>
#include <vector>

class QSocketNotifier;
class QTimer;

namespace shell {

// A folder that may hold the claim of a game folder and its socket.
struct FolderChoice {
    QString path;
    bool make = false; // made (mode 0700) when it is missing
};

// The first of `choices` that is the user's alone: a folder itself (not a link to one), owned by
// the user and closed to everyone else (no group or other bits). A folder another user made first
// under a name anyone can compute is passed over, as is one of the user's that others may enter.
// Empty when none is.
QString privateFolder(const std::vector<FolderChoice>& choices);

// Whether a socket's address can hold `path` (on Linux 107 bytes).
bool socketPathFits(const QString& path);

// The claim of a game folder: a file in a private folder, locked (flock) while this copy runs.
// The system lets go of it however the copy ends, so a copy that was killed leaves no claim
// behind, and no process number that another program may have by now decides anything.
class PosixFolderLock {
public:
    PosixFolderLock() = default;
    PosixFolderLock(const PosixFolderLock&) = delete;
    PosixFolderLock& operator=(const PosixFolderLock&) = delete;
    ~PosixFolderLock();

    // True when this process holds the claim from now on; false when another process holds it,
    // or it cannot be made (`why` says why then). A file there that is not the user's, or a
    // link, is not taken for a claim: it is replaced.
    bool tryLock(const QString& path, std::string* why = nullptr);
    void unlock();
    bool held() const { return fd_ >= 0; }

private:
    int fd_ = -1;
};

// A stream socket in the file system, as QLocalServer gives one, without QtNetwork: every start
// of the game would load that library for a socket that only a later start ever uses. A message
// ends with an empty line ("\n\n"); the server answers "ok\n" and hands the message on, without
// it. Only the user may connect: the file is the user's alone, and a connection from a process
// of another user is closed unheard. The server stays bounded whatever connects: a few
// connections at a time (a new one ends the oldest), each with a short time to say its launch,
// and when the process has no descriptor left it pauses instead of trying again at once.
class PosixLocalServer final : public QObject {
public:
    static constexpr int mostConnections = 8;
    static constexpr int connectionMs = 500; // well within a later start's wait
    static constexpr int pauseMs = 100;      // after the process ran out of descriptors

    PosixLocalServer(std::function<void(const QByteArray&)> received, QObject* parent);
    ~PosixLocalServer() override; // closes the socket and removes its file

    // Listens at `path`, replacing a socket file left there; empty, or why it cannot.
    std::string listen(const QString& path);
    // The connections open now, waiting for the rest of their launch.
    int connections() const { return static_cast<int>(connections_.size()); }

private:
    struct Connection {
        quint64 serial;
        int fd;
        QByteArray text;
        QSocketNotifier* notifier;
        QTimer* timer;
    };
    void accept();
    void take(int fd);
    // False when the connection is done with (answered, or dropped).
    bool read(Connection& connection);
    void drop(std::list<Connection>::iterator connection);
    void pause();

    std::function<void(const QByteArray&)> received_;
    QByteArray path_;
    int socket_ = -1;
    QSocketNotifier* notifier_ = nullptr;
    std::list<Connection> connections_; // the oldest first
    quint64 serials_ = 0;
};

// Sends `message` to the server at `path` and waits up to `waitMs` ms in all: true when the
// server answered "ok". A connection the server dropped unanswered (it was busy) is made again
// within the wait. A socket file or link that is not the user's, or a server of another user,
// counts as none: nothing is sent there.
bool sendToLocalServer(const QString& path, const QByteArray& message, int waitMs);

} // namespace shell
