#pragma once

#include "services/hand_over.h"
#include "services/services.h"

#include <QObject>
#include <QString>

#include <filesystem>
#include <memory>

namespace shell {

class PosixFolderLock;
class PosixLocalServer;
class WindowsPipeServer;

// One claim per game folder, with a session bus or without: a lock file in a folder of the
// user's alone (the runtime folder when it is the user's and closed to others, else one of the
// user's own in the temporary or the cache folder; on Windows a named mutex), always taken by
// the folder's copy, with a local socket beside it that takes the launches of later starts. On
// the session bus the copy owns a name besides, the desktop's way in (the desktop id for the
// data folder the desktop menu starts the game in), and offers org.freedesktop.Application
// there: Activate, or ActivateAction "statistics" for --stats, with the startup id and
// activation token as its platform data. A later start hands over through whichever reaches the
// running copy, the bus first, so that a start with a bus and one without find each other.
class QtHandOver final : public QObject, public services::HandOver {
    Q_OBJECT
public:
    QtHandOver(const std::filesystem::path& folder, bool dataFolder,
               services::Diagnostics& diagnostics);
    ~QtHandOver() override;

    bool handOver(const services::Launch& launch) override;
    void listen(std::function<void(const services::Launch&)> arrived) override;

    // A launch handed over, as the bus or the socket brings it; delivered once the event loop
    // has answered the caller.
    void arrive(const services::Launch& launch);

private:
    bool claimBus();
    bool overBus(const services::Launch& launch);
    // Takes the folder's claim (and listens for later starts): false when another copy has it.
    bool claimSocket();
    // Gives the claim up again, to a copy that turned out to run elsewhere.
    void letGo();
    // Takes launches on the socket from now on; empty, or why it cannot.
    std::string listenOnSocket();
    bool overSocket(const services::Launch& launch);

    QString busName_;
    QString socketPath_;
#ifdef _WIN32
    void* mutex_ = nullptr; // the folder's, held while this copy runs
    WindowsPipeServer* server_ = nullptr;
    bool strangerTold_ = false;
#else
    std::unique_ptr<PosixFolderLock> lock_;
    PosixLocalServer* server_ = nullptr; // removes its socket file when this copy ends
#endif
    services::Diagnostics& diagnostics_;
    std::function<void(const services::Launch&)> arrived_;
};

} // namespace shell
