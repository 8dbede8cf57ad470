#ifdef _WIN32

#include "shell/windows_local_pipe.h"

#include <QDeadlineTimer>
#include <QLocalServer>
#include <QLocalSocket>
#include <QTimer>

#include <algorithm>
#include <memory>
#include <utility>
#include <vector>

#include <windows.h>

#include <aclapi.h>
#include <sddl.h>

namespace shell {

namespace {

// How long the server keeps a connection whose caller neither sends a whole launch nor closes
// its end after the answer: longer than any caller waits.
constexpr int connectionWait = 10000;

std::string systemError(DWORD code) {
    return "system error " + std::to_string(code);
}

// The TOKEN_USER of a process; empty when its token cannot be read (a process of a user of
// higher rights, or one that has ended).
std::vector<BYTE> tokenUser(HANDLE process) {
    HANDLE token = nullptr;
    if (!OpenProcessToken(process, TOKEN_QUERY, &token)) return {};
    DWORD size = 0;
    GetTokenInformation(token, TokenUser, nullptr, 0, &size);
    std::vector<BYTE> buffer(size);
    const bool read = size >= sizeof(TOKEN_USER) &&
                      GetTokenInformation(token, TokenUser, buffer.data(), size, &size);
    CloseHandle(token);
    if (!read) buffer.clear();
    return buffer;
}

PSID sidOf(std::vector<BYTE>& user) {
    return reinterpret_cast<TOKEN_USER*>(user.data())->User.Sid;
}

std::wstring sidString(std::vector<BYTE>& user) {
    if (user.empty()) return {};
    wchar_t* text = nullptr;
    if (!ConvertSidToStringSidW(sidOf(user), &text)) return {};
    std::wstring s(text);
    LocalFree(text);
    return s;
}

HANDLE handleOf(const QLocalSocket& socket) {
    return reinterpret_cast<HANDLE>(socket.socketDescriptor());
}

int remaining(const QDeadlineTimer& deadline) {
    return static_cast<int>(std::clamp<qint64>(deadline.remainingTime(), 0, INT32_MAX));
}

bool ownedBy(HANDLE object, PSID user) {
    PSID owner = nullptr;
    PSECURITY_DESCRIPTOR descriptor = nullptr;
    if (GetSecurityInfo(object, SE_KERNEL_OBJECT, OWNER_SECURITY_INFORMATION, &owner, nullptr,
                        nullptr, nullptr, &descriptor) != ERROR_SUCCESS)
        return false;
    const bool mine = owner && EqualSid(owner, user);
    LocalFree(descriptor);
    return mine;
}

} // namespace

QString windowsHandOverName(const QString& mark) {
    std::vector<BYTE> me = tokenUser(GetCurrentProcess());
    DWORD session = 0;
    ProcessIdToSessionId(GetCurrentProcessId(), &session);
    return QStringLiteral("pimlet-%1-%2-%3")
        .arg(QString::fromStdWString(sidString(me)))
        .arg(session)
        .arg(mark);
}

bool sameUserAndSession(unsigned long processId) {
    DWORD mine = 0, theirs = 0;
    if (!ProcessIdToSessionId(GetCurrentProcessId(), &mine) ||
        !ProcessIdToSessionId(processId, &theirs) || mine != theirs)
        return false;
    const HANDLE process = OpenProcess(PROCESS_QUERY_LIMITED_INFORMATION, FALSE, processId);
    if (!process) return false;
    std::vector<BYTE> user = tokenUser(process);
    CloseHandle(process);
    std::vector<BYTE> me = tokenUser(GetCurrentProcess());
    return !user.empty() && !me.empty() && EqualSid(sidOf(user), sidOf(me));
}

std::string claimWindowsMutex(const QString& name, void** handle) {
    *handle = nullptr;
    std::vector<BYTE> me = tokenUser(GetCurrentProcess());
    const std::wstring sid = sidString(me);
    if (sid.empty()) return "the user's SID cannot be read";
    // The user owns it and is the only one let in; P: nothing inherited from the namespace.
    const std::wstring sddl = L"O:" + sid + L"D:P(A;;GA;;;" + sid + L")";
    PSECURITY_DESCRIPTOR descriptor = nullptr;
    if (!ConvertStringSecurityDescriptorToSecurityDescriptorW(sddl.c_str(), SDDL_REVISION_1,
                                                              &descriptor, nullptr))
        return systemError(GetLastError());
    SECURITY_ATTRIBUTES attributes{sizeof(SECURITY_ATTRIBUTES), descriptor, FALSE};
    const std::wstring full = L"Local\\" + name.toStdWString();
    const HANDLE mutex = CreateMutexW(&attributes, FALSE, full.c_str());
    const DWORD error = GetLastError();
    LocalFree(descriptor);
    constexpr const char* inTheWay = "another user's object has its name";
    if (!mutex) return error == ERROR_ACCESS_DENIED ? inTheWay : systemError(error);
    if (error == ERROR_ALREADY_EXISTS) {
        // Another copy's, or one that another user made first and lets this user open.
        const bool mine = ownedBy(mutex, sidOf(me));
        CloseHandle(mutex);
        return mine ? std::string() : inTheWay;
    }
    *handle = mutex;
    return {};
}

WindowsPipeServer::WindowsPipeServer(std::function<void(const QByteArray&)> received,
                                     QObject* parent)
    : QObject(parent), received_(std::move(received)), server_(new QLocalServer(this)) {
    // The pipe's access list lets the user alone open it.
    server_->setSocketOptions(QLocalServer::UserAccessOption);
    connect(server_, &QLocalServer::newConnection, this, &WindowsPipeServer::answer);
}

std::string WindowsPipeServer::listen(const QString& name) {
    if (!server_->listen(name)) return server_->errorString().toStdString();
    return {};
}

void WindowsPipeServer::answer() {
    while (QLocalSocket* socket = server_->nextPendingConnection()) {
        connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
        QTimer::singleShot(connectionWait, socket, [socket] { socket->abort(); });
        // Another user's program may have joined the pipe's name: it is told nothing, and what
        // it sends is not acted on.
        DWORD client = 0;
        if (!GetNamedPipeClientProcessId(handleOf(*socket), &client) ||
            !sameUserAndSession(client)) {
            socket->abort();
            continue;
        }
        auto text = std::make_shared<QByteArray>();
        auto answered = std::make_shared<bool>(false);
        auto take = [this, socket, text, answered] {
            if (*answered) {
                socket->readAll();
                return;
            }
            *text += socket->readAll();
            const qsizetype end = text->indexOf("\n\n");
            if (end < 0) {
                // A launch is a few short lines: anything longer is nothing of ours.
                if (text->size() > 4096) socket->abort();
                return;
            }
            *answered = true;
            // The caller ends the connection once it has read this: a pipe that the server
            // disconnects drops what its caller has not yet read.
            socket->write("ok\n");
            socket->flush();
            received_(text->left(end));
        };
        connect(socket, &QLocalSocket::readyRead, this, take);
        // The pipe may have read the whole launch before the connection was handed out: no
        // readyRead comes for what is already there.
        if (socket->bytesAvailable() > 0) take();
    }
}

std::string sendToPipeServer(const QString& name, const QByteArray& message, int waitMs) {
    const QDeadlineTimer deadline(waitMs);
    QLocalSocket socket;
    socket.connectToServer(name);
    if (socket.state() != QLocalSocket::ConnectedState) return socket.errorString().toStdString();
    DWORD server = 0;
    if (!GetNamedPipeServerProcessId(handleOf(socket), &server))
        return "its server cannot be told: " + systemError(GetLastError());
    if (!sameUserAndSession(server)) return "its server is another user's program";
    socket.write(message);
    // The answer, and the end of the connection with it, can come before the write is
    // reported done: then the wait says false, and the answer is there to be read all the same.
    socket.waitForBytesWritten(remaining(deadline));
    QByteArray reply = socket.readAll();
    while (!reply.contains('\n') && socket.state() == QLocalSocket::ConnectedState &&
           socket.waitForReadyRead(remaining(deadline)))
        reply += socket.readAll();
    reply += socket.readAll();
    if (reply.startsWith("ok\n")) return {};
    return reply.isEmpty() ? "no answer" : "an answer of another program";
}

} // namespace shell

#endif
