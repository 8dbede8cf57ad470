#pragma once

#include "services/hand_over.h"
#include "services/services.h"

#include <QLockFile>
#include <QObject>
#include <QString>

#include <filesystem>
#include <memory>

class QLocalServer;

namespace shell {

class PosixLocalServer;

// The desktop's way first: on the session bus the folder's copy owns a name (the desktop id
// for the data folder the desktop menu starts the game in) and offers the desktop's
// org.freedesktop.Application there, which a later start calls: Activate, or ActivateAction
// "statistics" for --stats, with the startup id and activation token as its platform data.
// Without a bus, a lock file in the user's runtime folder tells the folder's copy, and a local
// socket beside it takes the launches.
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
    bool claimSocket();
    // Takes launches on the socket from now on; empty, or why it cannot.
    std::string listenOnSocket();
    bool overSocket(const services::Launch& launch);

    QString busName_;
    QString socketPath_;
#ifdef _WIN32
    void answer();
    void* mutex_ = nullptr; // the folder's, held while this copy runs
    QLocalServer* server_ = nullptr;
#else
    std::unique_ptr<QLockFile> lock_;
    PosixLocalServer* server_ = nullptr; // removes its socket file when this copy ends
#endif
    services::Diagnostics& diagnostics_;
    std::function<void(const services::Launch&)> arrived_;
};

} // namespace shell
