#include "shell/posix_local_socket.h"

#include <QFile>
#include <QSocketNotifier>

#include <cerrno>
#include <cstring>

#include <poll.h>
#include <sys/socket.h>
#include <sys/stat.h>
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

} // namespace

PosixLocalServer::PosixLocalServer(std::function<void(const QByteArray&)> received, QObject* parent)
    : QObject(parent), received_(std::move(received)) {}

PosixLocalServer::~PosixLocalServer() {
    if (socket_ < 0) return;
    ::close(socket_);
    ::unlink(path_.constData());
}

std::string PosixLocalServer::listen(const QString& path) {
    path_ = QFile::encodeName(path);
    sockaddr_un address;
    if (!addressOf(path_, address)) return "the socket's path is too long: " + path.toStdString();
    const int s = ::socket(AF_UNIX, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
    if (s < 0) return std::strerror(errno);
    // Left by a copy that ended without closing it; this copy holds the folder's lock.
    ::unlink(path_.constData());
    // The user's alone from the start: no other user may hand a launch over.
    const mode_t mask = ::umask(077);
    const int bound = ::bind(s, reinterpret_cast<const sockaddr*>(&address), sizeof address);
    ::umask(mask);
    if (bound < 0 || ::listen(s, 8) < 0) {
        std::string why = std::strerror(errno);
        ::close(s);
        return why;
    }
    socket_ = s;
    auto* notifier = new QSocketNotifier(s, QSocketNotifier::Read, this);
    connect(notifier, &QSocketNotifier::activated, this, &PosixLocalServer::accept);
    return {};
}

void PosixLocalServer::accept() {
    for (;;) {
        const int connection = ::accept4(socket_, nullptr, nullptr, SOCK_NONBLOCK | SOCK_CLOEXEC);
        if (connection < 0) return; // no more waiting, or one that went away already
        auto* notifier = new QSocketNotifier(connection, QSocketNotifier::Read, this);
        auto text = std::make_shared<QByteArray>();
        connect(notifier, &QSocketNotifier::activated, this,
                [this, connection, notifier, text] { read(connection, notifier, *text); });
    }
}

void PosixLocalServer::read(int connection, QSocketNotifier* notifier, QByteArray& text) {
    char buffer[1024];
    const ssize_t n = ::recv(connection, buffer, sizeof buffer, 0);
    if (n < 0 && (errno == EAGAIN || errno == EINTR)) return;
    if (n > 0) text.append(buffer, static_cast<qsizetype>(n));
    const qsizetype end = text.indexOf("\n\n");
    if (end < 0 && n > 0 && text.size() <= longestMessage) return;
    // The whole message, or a caller that went away or sent more than a launch.
    notifier->setEnabled(false);
    notifier->deleteLater();
    if (end >= 0) {
        static constexpr char ok[] = "ok\n";
        ::send(connection, ok, sizeof ok - 1, MSG_NOSIGNAL);
    }
    ::close(connection);
    if (end >= 0) received_(text.left(end));
}

bool sendToLocalServer(const QString& path, const QByteArray& message, int waitMs) {
    sockaddr_un address;
    if (!addressOf(QFile::encodeName(path), address)) return false;
    const int s = ::socket(AF_UNIX, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
    if (s < 0) return false;
    const OwnSocket closing{s};
    // A local connection is made at once, or not at all (no server, or one too busy).
    if (::connect(s, reinterpret_cast<const sockaddr*>(&address), sizeof address) < 0) return false;
    for (qsizetype sent = 0; sent < message.size();) {
        if (!ready(s, POLLOUT, waitMs)) return false;
        const ssize_t n = ::send(s, message.constData() + sent,
                                 static_cast<std::size_t>(message.size() - sent), MSG_NOSIGNAL);
        if (n < 0 && errno != EAGAIN && errno != EINTR) return false;
        if (n > 0) sent += n;
    }
    QByteArray reply;
    while (!reply.contains('\n')) {
        if (!ready(s, POLLIN, waitMs)) return false;
        char buffer[64];
        const ssize_t n = ::recv(s, buffer, sizeof buffer, 0);
        if (n == 0) break;
        if (n > 0)
            reply.append(buffer, static_cast<qsizetype>(n));
        else if (errno != EAGAIN && errno != EINTR)
            return false;
    }
    return reply.startsWith("ok\n");
}

} // namespace shell
