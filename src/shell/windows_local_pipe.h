#pragma once

#ifdef _WIN32

#include <QByteArray>
#include <QObject>
#include <QString>

#include <functional>
#include <string>

class QLocalServer;

namespace shell {

// The name of a folder's hand-over objects on Windows, from its mark: the user's SID and the
// session are in it, since named pipes are the whole machine's and a name without them would
// lead another user's start, or one of another session of the same user, to this one.
QString windowsHandOverName(const QString& mark);

// The folder's claim: a named mutex in the session's namespace, made for the user alone (its
// owner, and the only one allowed in), which Windows ends with the copy however the copy ends.
// Empty with `*handle` set when this copy holds it now; empty with no handle when another copy
// of the user's holds it; else why the claim cannot be made (another user's object of that
// name is in the way, or the system refused).
std::string claimWindowsMutex(const QString& name, void** handle);

// A named pipe of the user's alone. A message ends with an empty line ("\n\n"); the server
// answers "ok\n" to a program of the same user in the same session and hands the message on,
// without it, and answers nothing to any other. The connection ends when the caller has read
// the answer and closes its end: a pipe that its server disconnects drops what the caller has
// not yet read.
class WindowsPipeServer final : public QObject {
public:
    WindowsPipeServer(std::function<void(const QByteArray&)> received, QObject* parent);

    // Listens on the pipe of that name; empty, or why it cannot.
    std::string listen(const QString& name);

private:
    void answer();

    std::function<void(const QByteArray&)> received_;
    QLocalServer* server_;
};

// Sends `message` to the pipe server of that name, once its process is known to be the user's
// in this session, and waits up to `waitMs` ms in all: empty when it answered "ok", else why
// not.
std::string sendToPipeServer(const QString& name, const QByteArray& message, int waitMs);

// True when the process runs as this process's user, in its session.
bool sameUserAndSession(unsigned long processId);

} // namespace shell

#endif
