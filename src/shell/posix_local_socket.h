#pragma once

#include <QByteArray>
#include <QObject>
#include <QString>

#include <functional>
#include <string>

class QSocketNotifier;

namespace shell {

// A stream socket in the file system, as QLocalServer gives one, without QtNetwork: every start
// of the game would load that library for a socket that only a later start without a session
// bus ever uses. A message ends with an empty line ("\n\n"); the server answers "ok\n" and
// hands the message on, without it. Only the user may connect.
class PosixLocalServer final : public QObject {
public:
    PosixLocalServer(std::function<void(const QByteArray&)> received, QObject* parent);
    ~PosixLocalServer() override; // closes the socket and removes its file

    // Listens at `path`, replacing a socket file left there; empty, or why it cannot.
    std::string listen(const QString& path);

private:
    void accept();
    void read(int connection, QSocketNotifier* notifier, QByteArray& text);

    std::function<void(const QByteArray&)> received_;
    QByteArray path_;
    int socket_ = -1;
};

// Sends `message` to the server at `path` and waits up to `waitMs` ms for each step: true when
// the server answered "ok".
bool sendToLocalServer(const QString& path, const QByteArray& message, int waitMs);

} // namespace shell
