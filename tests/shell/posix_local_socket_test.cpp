// The hand-over's socket of the shell's own: Windows takes QtNetwork's named pipe instead.
#ifndef _WIN32

#include "shell/posix_local_socket.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <future>
#include <string>
#include <vector>

#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

namespace {

using shell::PosixLocalServer;
using shell::sendToLocalServer;

constexpr int wait = 2000;

struct LocalSocketTest : ::testing::Test {
    QTemporaryDir dir;
    QString path = QDir(dir.path()).filePath(QStringLiteral("pimlet-test"));
    std::vector<QByteArray> received;
    PosixLocalServer server{[this](const QByteArray& m) { received.push_back(m); }, nullptr};

    // Sends from a thread of its own, as a later start does, while this one answers.
    bool send(const QByteArray& message) {
        auto sent =
            std::async(std::launch::async, [&] { return sendToLocalServer(path, message, wait); });
        while (sent.wait_for(std::chrono::milliseconds(1)) != std::future_status::ready)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        return sent.get();
    }
};

TEST_F(LocalSocketTest, LaunchesArriveWithoutTheirEndAndTheSenderHearsOk) {
    ASSERT_EQ(server.listen(path), "");
    EXPECT_TRUE(send("activate\nstartup-id=x_TIME5\n\n"));
    EXPECT_TRUE(send("statistics\n\n"));
    EXPECT_EQ(received, (std::vector<QByteArray>{"activate\nstartup-id=x_TIME5", "statistics"}));
}

TEST_F(LocalSocketTest, OnlyTheUserMayConnectAndTheFileGoesWithTheServer) {
    {
        PosixLocalServer own([](const QByteArray&) {}, nullptr);
        ASSERT_EQ(own.listen(path), "");
        struct stat st {};
        ASSERT_EQ(::stat(QFile::encodeName(path).constData(), &st), 0);
        EXPECT_TRUE(S_ISSOCK(st.st_mode));
        EXPECT_EQ(st.st_mode & 077, 0u) << std::oct << st.st_mode;
    }
    EXPECT_FALSE(QFile::exists(path));
}

TEST_F(LocalSocketTest, ASocketLeftByACopyThatWasKilledIsTakenOver) {
    // Bound and closed without removing its file, as a killed copy leaves it.
    const int left = ::socket(AF_UNIX, SOCK_STREAM, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    const QByteArray name = QFile::encodeName(path);
    std::copy(name.begin(), name.end(), address.sun_path);
    ASSERT_EQ(::bind(left, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
    ::close(left);
    EXPECT_FALSE(send("activate\n\n")); // nobody answers there

    ASSERT_EQ(server.listen(path), "");
    EXPECT_TRUE(send("activate\n\n"));
    EXPECT_EQ(received.size(), 1u);
}

TEST_F(LocalSocketTest, WhatIsNoLaunchIsDroppedUnanswered) {
    ASSERT_EQ(server.listen(path), "");
    const struct {
        const char* what;
        QByteArray message;
    } cases[] = {
        {"no end", "activate\n"},
        {"longer than any launch", QByteArray(5000, 'x')},
    };
    for (const auto& c : cases)
        EXPECT_FALSE(send(c.message)) << c.what;
    EXPECT_TRUE(received.empty());
    EXPECT_TRUE(send("activate\n\n")) << "the server goes on taking launches";
}

TEST_F(LocalSocketTest, APathTooLongForASocketIsSaidAndNothingListens) {
    const QString longPath = QDir(dir.path()).filePath(QString(120, u'p'));
    EXPECT_NE(server.listen(longPath), "");
    EXPECT_FALSE(sendToLocalServer(longPath, "activate\n\n", wait));
}

} // namespace

#endif
