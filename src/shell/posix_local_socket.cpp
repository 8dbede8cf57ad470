#include "shell/posix_local_socket.h"

#include <QFile>
#include <QSocketNotifier>
#include <QTimer>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstring>

#include <fcntl.h>
#include <poll.h>
#include <sys/file.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/time.h>
#include <sys/un.h>
#include <unistd.h>

namespace shell {

namespace {

// A launch is a few short lines: anything longer is nothing of ours.
constexpr qsizetype longestMessage = 4096;

bool addressOf(const QByteArray& path, sockaddr_un& address) {
    address = {};
    address.sun_family = AF_UNIX;
    if (path.isEmpty() || static_cast<std::size_t>(path.size()) >= sizeof address.sun_path)
        return false;
    std::memcpy(address.sun_path, path.constData(), static_cast<std::size_t>(path.size()));
    return true;
}

// Waits until the socket is ready for `events`, at most `waitMs` ms.
bool ready(int socket, short events, int waitMs) {
    pollfd p{socket, events, 0};
    int n;
    do {
        n = ::poll(&p, 1, waitMs);
    } while (n < 0 && errno == EINTR);
    return n == 1 && (p.revents & events);
}

// Closes a socket of its own at the end of the scope.
struct OwnSocket {
    int fd;
    ~OwnSocket() { ::close(fd); }
};

// The user of the process at the other end of a connected socket, or -1.
long long peerUser(int socket) {
    ucred peer{};
    socklen_t size = sizeof peer;
    if (::getsockopt(socket, SOL_SOCKET, SO_PEERCRED, &peer, &size) < 0 || size != sizeof peer)
        return -1;
    return peer.uid;
}

bool usersOwn(const struct stat& st) {
    return st.st_uid == ::geteuid();
}

} // namespace

bool socketPathFits(const QString& path) {
    sockaddr_un address;
    return addressOf(QFile::encodeName(path), address);
}

QString privateFolder(const std::vector<FolderChoice>& choices) {
    for (const FolderChoice& choice : choices) {
        if (choice.path.isEmpty() || !choice.path.startsWith(u'/')) continue;
        const QByteArray path = QFile::encodeName(choice.path);
        if (choice.make) ::mkdir(path.constData(), 0700); // or there already: looked at below
        struct stat st {};
        // lstat: a link is passed over, wherever it leads.
        if (::lstat(path.constData(), &st) == 0 && S_ISDIR(st.st_mode) && usersOwn(st) &&
            (st.st_mode & 077) == 0)
            return choice.path;
    }
    return {};
}

PosixFolderLock::~PosixFolderLock() {
    unlock();
}

void PosixFolderLock::unlock() {
    // The file stays: removing it would let a start that opened it a moment before lock a file
    // that no later start finds.
    if (fd_ >= 0) ::close(fd_);
    fd_ = -1;
}

bool PosixFolderLock::tryLock(const QString& path, std::string* why) {
    unlock();
    const QByteArray name = QFile::encodeName(path);
    // Twice at most: a file that is not the user's is removed once and made anew.
    for (int attempt = 0; attempt < 2; ++attempt) {
        const int fd = ::open(name.constData(), O_RDWR | O_CREAT | O_NOFOLLOW | O_CLOEXEC, 0600);
        struct stat st {};
        if (fd >= 0 && ::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && usersOwn(st)) {
            if (::flock(fd, LOCK_EX | LOCK_NB) == 0) {
                fd_ = fd;
                return true;
            }
            const int error = errno;
            ::close(fd);
            if (error != EWOULDBLOCK && why) *why = std::strerror(error);
            return false;
        }
        const int error = errno;
        if (fd >= 0) ::close(fd);
        // A link (ELOOP), or a file of someone else's: not a claim of the user's.
        if (fd < 0 && error != ELOOP && error != EACCES) {
            if (why) *why = std::strerror(error);
            return false;
        }
        ::unlink(name.constData());
    }
    if (why) *why = "the claim's file is not the user's and cannot be replaced";
    return false;
}

PosixLocalServer::PosixLocalServer(std::function<void(const QByteArray&)> received, QObject* parent)
    : QObject(parent), received_(std::move(received)) {}

PosixLocalServer::~PosixLocalServer() {
    while (!connections_.empty())
        drop(connections_.begin());
    if (socket_ < 0) return;
    ::close(socket_);
    ::unlink(path_.constData());
}

std::string PosixLocalServer::listen(const QString& path) {
    path_ = QFile::encodeName(path);
    sockaddr_un address;
    if (!addressOf(path_, address))
        return "the socket's path is longer than a socket's address may be: " + path.toStdString();
    const int s = ::socket(AF_UNIX, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
    if (s < 0) return std::strerror(errno);
    // Left by a copy that ended without closing it; this copy holds the folder's claim.
    ::unlink(path_.constData());
    // The user's alone from the start: no other user may hand a launch over.
    const mode_t mask = ::umask(077);
    const int bound = ::bind(s, reinterpret_cast<const sockaddr*>(&address), sizeof address);
    ::umask(mask);
    if (bound < 0 || ::listen(s, mostConnections) < 0) {
        std::string why = std::strerror(errno);
        ::close(s);
        return why;
    }
    socket_ = s;
    notifier_ = new QSocketNotifier(s, QSocketNotifier::Read, this);
    connect(notifier_, &QSocketNotifier::activated, this, &PosixLocalServer::accept);
    return {};
}

void PosixLocalServer::accept() {
    bool dropped = false;
    for (;;) {
        const int fd = ::accept4(socket_, nullptr, nullptr, SOCK_NONBLOCK | SOCK_CLOEXEC);
        if (fd >= 0) {
            take(fd);
            continue;
        }
        const int error = errno;
        if (error == EAGAIN || error == EWOULDBLOCK) return;                      // no more waiting
        if (error == EINTR || error == ECONNABORTED || error == EPROTO) continue; // gone already
        // No descriptor left for the connection that waits (or no memory): the socket stays
        // readable, and trying again at once would spin. The oldest connection gives its
        // descriptor to the newest; when that is not enough, the waiting one waits a little.
        if ((error == EMFILE || error == ENFILE) && !dropped && !connections_.empty()) {
            drop(connections_.begin());
            dropped = true;
            continue;
        }
        pause();
        return;
    }
}

void PosixLocalServer::pause() {
    notifier_->setEnabled(false);
    QTimer::singleShot(pauseMs, this, [this] {
        if (notifier_) notifier_->setEnabled(true);
    });
}

void PosixLocalServer::take(int fd) {
    // A process of another user is not heard, wherever it found the socket.
    if (peerUser(fd) != static_cast<long long>(::geteuid())) {
        ::close(fd);
        return;
    }
    Connection connection{++serials_, fd, {}, nullptr, nullptr};
    // A later start sends its launch as soon as it is connected: it is often here already.
    if (!read(connection)) return;
    if (static_cast<int>(connections_.size()) >= mostConnections) drop(connections_.begin());
    const quint64 serial = connection.serial;
    auto find = [this, serial] {
        auto c = connections_.begin();
        while (c != connections_.end() && c->serial != serial)
            ++c;
        return c;
    };
    connection.notifier = new QSocketNotifier(fd, QSocketNotifier::Read, this);
    connect(connection.notifier, &QSocketNotifier::activated, this, [this, find] {
        const auto c = find();
        if (c == connections_.end()) return;
        if (!read(*c)) {
            // read() closed it already.
            c->fd = -1;
            drop(c);
        }
    });
    connection.timer = new QTimer(this);
    connection.timer->setSingleShot(true);
    connect(connection.timer, &QTimer::timeout, this, [this, find] {
        if (const auto c = find(); c != connections_.end()) drop(c);
    });
    connection.timer->start(connectionMs);
    connections_.push_back(std::move(connection));
}

bool PosixLocalServer::read(Connection& connection) {
    for (;;) {
        char buffer[1024];
        const ssize_t n = ::recv(connection.fd, buffer, sizeof buffer, 0);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) return true; // the rest later
        if (n > 0) connection.text.append(buffer, static_cast<qsizetype>(n));
        const qsizetype end = connection.text.indexOf("\n\n");
        if (end < 0 && n > 0 && connection.text.size() <= longestMessage) continue;
        // The whole message, or a caller that went away or sent more than a launch.
        if (end >= 0) {
            static constexpr char ok[] = "ok\n";
            ::send(connection.fd, ok, sizeof ok - 1, MSG_NOSIGNAL);
        }
        ::close(connection.fd);
        connection.fd = -1;
        if (end >= 0) received_(connection.text.left(end));
        return false;
    }
}

void PosixLocalServer::drop(std::list<Connection>::iterator connection) {
    if (connection->notifier) {
        connection->notifier->setEnabled(false);
        connection->notifier->deleteLater();
    }
    if (connection->timer) {
        connection->timer->stop();
        connection->timer->deleteLater();
    }
    if (connection->fd >= 0) ::close(connection->fd);
    connections_.erase(connection);
}

namespace {

enum class Sent { answered, refused, dropped };

using Clock = std::chrono::steady_clock;

int msUntil(Clock::time_point end) {
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(end - Clock::now());
    return static_cast<int>(std::max<std::chrono::milliseconds::rep>(left.count(), 0));
}

// One try: refused when there is no server of the user's there (or it said no), dropped when
// the server closed the connection before it answered (a busy one gives up its oldest).
Sent sendOnce(const QByteArray& name, const sockaddr_un& address, const QByteArray& message,
              Clock::time_point end) {
    // A link, or a socket that is not the user's, is nobody's to hand a launch to.
    struct stat st {};
    if (::lstat(name.constData(), &st) < 0 || !S_ISSOCK(st.st_mode) || !usersOwn(st))
        return Sent::refused;
    const int s = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (s < 0) return Sent::refused;
    const OwnSocket closing{s};
    // The connection waits its turn while the server's queue is full, as long as the wait.
    const int waitMs = std::max(msUntil(end), 1);
    const timeval wait{waitMs / 1000, (waitMs % 1000) * 1000};
    ::setsockopt(s, SOL_SOCKET, SO_SNDTIMEO, &wait, sizeof wait);
    if (::connect(s, reinterpret_cast<const sockaddr*>(&address), sizeof address) < 0)
        return Sent::refused;
    if (::fcntl(s, F_SETFL, ::fcntl(s, F_GETFL) | O_NONBLOCK) < 0) return Sent::refused;
    // The file may be the user's and the server still another's: not told the launch.
    if (peerUser(s) != static_cast<long long>(::geteuid())) return Sent::refused;
    for (qsizetype sent = 0; sent < message.size();) {
        if (!ready(s, POLLOUT, msUntil(end))) return Sent::refused;
        const ssize_t n = ::send(s, message.constData() + sent,
                                 static_cast<std::size_t>(message.size() - sent), MSG_NOSIGNAL);
        if (n < 0 && errno != EAGAIN && errno != EINTR) return Sent::dropped;
        if (n > 0) sent += n;
    }
    QByteArray reply;
    while (!reply.contains('\n')) {
        if (!ready(s, POLLIN, msUntil(end))) return Sent::refused;
        char buffer[64];
        const ssize_t n = ::recv(s, buffer, sizeof buffer, 0);
        if (n == 0) break;
        if (n > 0)
            reply.append(buffer, static_cast<qsizetype>(n));
        else if (errno != EAGAIN && errno != EINTR)
            break;
    }
    if (reply.isEmpty()) return Sent::dropped;
    return reply.startsWith("ok\n") ? Sent::answered : Sent::refused;
}

} // namespace

bool sendToLocalServer(const QString& path, const QByteArray& message, int waitMs) {
    const QByteArray name = QFile::encodeName(path);
    sockaddr_un address;
    if (!addressOf(name, address)) return false;
    const Clock::time_point end = Clock::now() + std::chrono::milliseconds(waitMs);
    for (;;) {
        switch (sendOnce(name, address, message, end)) {
        case Sent::answered: return true;
        case Sent::refused: return false;
        case Sent::dropped: break;
        }
        if (msUntil(end) <= 0) return false;
        // Dropped among many connections: again, after a moment.
        ::usleep(10'000);
    }
}

} // namespace shell
