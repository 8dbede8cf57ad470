// The hand-over's socket of the shell's own: Windows takes QtNetwork's named pipe instead.
#ifndef _WIN32

#include "shell/posix_local_socket.h"

#include <QCoreApplication>
#include <QDir>
#include <QEventLoop>
#include <QFile>
#include <QTemporaryDir>
#include <QTimer>

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <ctime>
#include <functional>
#include <future>
#include <optional>
#include <string>
#include <vector>

#include <dirent.h>
#include <fcntl.h>
#include <grp.h>
#include <poll.h>
#include <pwd.h>
#include <sys/file.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

using shell::PosixFolderLock;
using shell::PosixLocalServer;
using shell::privateFolder;
using shell::sendToLocalServer;

constexpr int wait = 2000;

QByteArray name(const QString& path) {
    return QFile::encodeName(path);
}

// The user "nobody", for the processes and files of another user (the tests run as root in
// CI); empty where there is no such user or the tests cannot act as another.
struct OtherUser {
    uid_t uid = 0;
    gid_t gid = 0;
    static std::optional<OtherUser> find() {
        const passwd* pw = ::getpwnam("nobody");
        if (!pw || ::geteuid() != 0 || pw->pw_uid == 0) return std::nullopt;
        return OtherUser{pw->pw_uid, pw->pw_gid};
    }
    void become() const {
        if (::setgroups(0, nullptr) != 0 || ::setgid(gid) != 0 || ::setuid(uid) != 0) ::_exit(99);
    }
};

// Runs `body` in a child process, which ends with what it returns: only system calls there,
// no toolkit.
pid_t inChild(const std::function<int()>& body) {
    const pid_t pid = ::fork();
    if (pid == 0) ::_exit(body());
    return pid;
}

// Runs the event loop (the server's side) until `done` or `ms` have passed.
void runUntil(const std::function<bool()>& done, int ms) {
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
    while (!done() && std::chrono::steady_clock::now() < end) {
        QEventLoop loop;
        QTimer::singleShot(5, &loop, &QEventLoop::quit);
        loop.exec();
    }
}

// The status of the child when it ends, running the event loop meanwhile.
int statusOf(pid_t child, int ms = 10000) {
    int status = -1;
    runUntil([&] { return ::waitpid(child, &status, WNOHANG) == child; }, ms);
    if (status == -1) {
        ::kill(child, SIGKILL);
        ::waitpid(child, &status, 0);
        return -1;
    }
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// A connection made without the client's own checks, as any program may make one.
int rawConnect(const QString& path) {
    const int s = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    const QByteArray n = name(path);
    std::copy(n.begin(), n.end(), address.sun_path);
    if (::connect(s, reinterpret_cast<sockaddr*>(&address), sizeof address) < 0) {
        ::close(s);
        return -1;
    }
    return s;
}

// What a connection hears within `ms`, until the server closes it.
QByteArray heard(int s, int ms) {
    QByteArray text;
    pollfd p{s, POLLIN, 0};
    char buffer[64];
    while (::poll(&p, 1, ms) == 1) {
        const ssize_t n = ::recv(s, buffer, sizeof buffer, 0);
        if (n <= 0) break;
        text.append(buffer, static_cast<qsizetype>(n));
    }
    return text;
}

int openDescriptors() {
    int n = 0;
    if (DIR* d = ::opendir("/proc/self/fd")) {
        while (::readdir(d))
            ++n;
        ::closedir(d);
    }
    return n - 3; // ".", ".." and the directory's own
}

double threadCpuSeconds() {
    timespec t{};
    ::clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) / 1e9;
}

struct LocalSocketTest : ::testing::Test {
    QTemporaryDir dir;
    QString path = QDir(dir.path()).filePath(QStringLiteral("pimlet-test"));
    std::vector<QByteArray> received;
    PosixLocalServer server{[this](const QByteArray& m) { received.push_back(m); }, nullptr};

    // Sends from a thread of its own, as a later start does, while this one answers.
    bool send(const QByteArray& message, int waitMs = wait) {
        auto sent = std::async(std::launch::async,
                               [&] { return sendToLocalServer(path, message, waitMs); });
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
        // Dropped each time it is made again, until the wait is over.
        EXPECT_FALSE(send(c.message, 2 * PosixLocalServer::connectionMs)) << c.what;
    EXPECT_TRUE(received.empty());
    EXPECT_TRUE(send("activate\n\n")) << "the server goes on taking launches";
}

TEST_F(LocalSocketTest, APathTooLongForASocketIsSaidAndNothingListens) {
    const QString longPath = QDir(dir.path()).filePath(QString(120, u'p'));
    EXPECT_NE(server.listen(longPath), "");
    EXPECT_FALSE(sendToLocalServer(longPath, "activate\n\n", wait));
}

TEST(PrivateFolder, OnlyAFolderOfTheUsersAloneHoldsTheClaims) {
    QTemporaryDir dir;
    const QString base = dir.path();
    const QString fallback = base + "/fallback";
    const auto other = OtherUser::find();
    const struct {
        const char* what;
        std::function<void(const QString&)> make; // makes what is at the path
        bool mayMake;
        bool chosen;
    } cases[] = {
        {"the user's, 0700", [](const QString& p) { ::mkdir(name(p), 0700); }, false, true},
        {"missing, to be made", [](const QString&) {}, true, true},
        {"missing, not to be made", [](const QString&) {}, false, false},
        {"the user's, open to the group",
         [](const QString& p) {
             ::mkdir(name(p), 0700);
             ::chmod(name(p), 0750);
         },
         true, false},
        {"the user's, open to everyone",
         [](const QString& p) {
             ::mkdir(name(p), 0700);
             ::chmod(name(p), 0777);
         },
         true, false},
        {"a link to a folder of the user's alone",
         [&](const QString& p) {
             ::mkdir(name(base + "/real"), 0700);
             EXPECT_EQ(::symlink(name(base + "/real"), name(p)), 0);
         },
         true, false},
        {"a file", [](const QString& p) { ::close(::creat(name(p), 0600)); }, true, false},
        {"another user's, made first",
         [&](const QString& p) {
             ::mkdir(name(p), 0700);
             if (other) {
                 EXPECT_EQ(::chown(name(p), other->uid, other->gid), 0);
             }
         },
         true, !other},
    };
    for (const auto& c : cases) {
        const QString path = base + "/choice";
        QDir(base).removeRecursively();
        ::mkdir(name(base), 0700);
        c.make(path);
        const QString expected = c.chosen ? path : fallback;
        EXPECT_EQ(privateFolder({{path, c.mayMake}, {fallback, true}}), expected) << c.what;
        struct stat st {};
        ASSERT_EQ(::lstat(name(expected), &st), 0) << c.what;
        EXPECT_EQ(st.st_mode & 0777, 0700u) << c.what;
    }
    EXPECT_EQ(privateFolder({{"", false}, {"relative", true}}), "") << "no absolute path";
}

TEST(FolderLock, OneHolderAtATimeAndAKilledOneLeavesNoClaim) {
    QTemporaryDir dir;
    const QString path = dir.filePath("pimlet-test.lock");
    {
        PosixFolderLock first, second;
        ASSERT_TRUE(first.tryLock(path));
        EXPECT_FALSE(second.tryLock(path)) << "held by the first";
        first.unlock();
        EXPECT_TRUE(second.tryLock(path)) << "let go by the first";
    }
    // A copy that was killed holding the claim.
    int ready[2];
    ASSERT_EQ(::pipe(ready), 0);
    const pid_t holder = inChild([&] {
        PosixFolderLock lock;
        if (!lock.tryLock(path)) return 1;
        if (::write(ready[1], "x", 1) != 1) return 2;
        ::pause();
        return 0;
    });
    char x;
    ASSERT_EQ(::read(ready[0], &x, 1), 1);
    PosixFolderLock later;
    EXPECT_FALSE(later.tryLock(path)) << "held by the child";
    ::kill(holder, SIGKILL);
    ::waitpid(holder, nullptr, 0);
    EXPECT_TRUE(later.tryLock(path)) << "the killed child's claim is gone with it";
    ::close(ready[0]);
    ::close(ready[1]);
}

TEST(FolderLock, AClaimThatIsNotTheUsersCountsAsNone) {
    QTemporaryDir dir;
    const QString path = dir.filePath("pimlet-test.lock");
    const QString elsewhere = dir.filePath("elsewhere.lock");
    const auto other = OtherUser::find();
    PosixFolderLock held; // a claim that is held, to which a link leads
    ASSERT_TRUE(held.tryLock(elsewhere));
    const struct {
        const char* what;
        bool otherUser; // planted as another user: only where the test may act as one
        std::function<bool()> plant;
    } cases[] = {
        {"a link to a claim that is held", false,
         [&] { return ::symlink(name(elsewhere), name(path)) == 0; }},
        {"a link that leads nowhere", false,
         [&] { return ::symlink(name(dir.filePath("none")), name(path)) == 0; }},
        {"a file of another user's", true,
         [&] {
             ::close(::open(name(path), O_CREAT | O_WRONLY, 0644));
             return ::chown(name(path), other->uid, other->gid) == 0;
         }},
    };
    for (const auto& c : cases) {
        ::unlink(name(path));
        if (c.otherUser && !other) continue;
        if (!c.plant()) {
            ADD_FAILURE() << c.what << ": not planted";
            continue;
        }
        PosixFolderLock lock;
        std::string why;
        EXPECT_TRUE(lock.tryLock(path, &why)) << c.what << ": " << why;
        struct stat st {};
        ASSERT_EQ(::lstat(name(path), &st), 0) << c.what;
        EXPECT_TRUE(S_ISREG(st.st_mode) && st.st_uid == ::geteuid()) << c.what;
    }
}

TEST_F(LocalSocketTest, AProcessOfAnotherUserIsNotHeard) {
    const auto other = OtherUser::find();
    if (!other) GTEST_SKIP() << "needs root and the user nobody";
    ASSERT_EQ(server.listen(path), "");
    // Open to everyone, as if the folder and file had been: the server still asks who it is.
    ::chmod(name(dir.path()), 0777);
    ::chmod(name(path), 0777);
    const pid_t child = inChild([&] {
        other->become();
        const int s = rawConnect(path);
        if (s < 0) return 2;
        ::send(s, "activate\n\n", 10, MSG_NOSIGNAL);
        return heard(s, wait).contains("ok") ? 1 : 0;
    });
    EXPECT_EQ(statusOf(child), 0) << "1: answered, 2: not connected";
    EXPECT_TRUE(received.empty());
    EXPECT_TRUE(send("activate\n\n")) << "the user's own start is heard";
    EXPECT_EQ(received.size(), 1u);
}

TEST_F(LocalSocketTest, ASocketOfAnotherUserIsNotToldTheLaunch) {
    const auto other = OtherUser::find();
    if (!other) GTEST_SKIP() << "needs root and the user nobody";
    const QString theirs = dir.filePath("theirs");
    ::mkdir(name(theirs), 0755);
    ASSERT_EQ(::chown(name(theirs), other->uid, other->gid), 0);
    ::chmod(name(dir.path()), 0755);
    QString planted = theirs + "/pimlet-planted";
    const struct {
        const char* what;
        std::function<QString()> target; // where the later start looks, once it listens
    } cases[] = {
        {"a socket of another user's", [&] { return planted; }},
        {"a link of the user's to it",
         [&] {
             EXPECT_EQ(::symlink(name(planted), name(path)), 0);
             return path;
         }},
        {"a socket file made the user's, the server another's",
         [&] {
             EXPECT_EQ(::lchown(name(planted), ::geteuid(), ::getegid()), 0);
             return planted;
         }},
    };
    for (const auto& c : cases) {
        ::unlink(name(path));
        ::unlink(name(planted));
        // Another user's server that answers "ok" to anything and counts what it is told.
        int ready[2], done[2], told[2];
        ASSERT_EQ(::pipe(ready) | ::pipe(done) | ::pipe(told), 0);
        const pid_t planter = inChild([&] {
            other->become();
            const int s = ::socket(AF_UNIX, SOCK_STREAM, 0);
            sockaddr_un address{};
            address.sun_family = AF_UNIX;
            const QByteArray n = name(planted);
            std::copy(n.begin(), n.end(), address.sun_path);
            if (::bind(s, reinterpret_cast<sockaddr*>(&address), sizeof address) < 0 ||
                ::listen(s, 8) < 0)
                return 1;
            ::chmod(n.constData(), 0777);
            if (::write(ready[1], "x", 1) != 1) return 2;
            long bytes = 0;
            pollfd p[2] = {{s, POLLIN, 0}, {done[0], POLLIN, 0}};
            while (::poll(p, 2, 5000) > 0 && !(p[1].revents & (POLLIN | POLLHUP))) {
                const int c = ::accept(s, nullptr, nullptr);
                if (c < 0) continue;
                ::send(c, "ok\n", 3, MSG_NOSIGNAL);
                bytes += heard(c, 200).size();
                ::close(c);
            }
            return ::write(told[1], &bytes, sizeof bytes) == sizeof bytes ? 0 : 2;
        });
        char x;
        ASSERT_EQ(::read(ready[0], &x, 1), 1) << c.what;
        EXPECT_FALSE(sendToLocalServer(c.target(), "activate\n\n", wait)) << c.what;
        EXPECT_EQ(::write(done[1], "x", 1), 1);
        long bytes = -1;
        EXPECT_EQ(::read(told[0], &bytes, sizeof bytes), static_cast<ssize_t>(sizeof bytes));
        EXPECT_EQ(bytes, 0) << c.what << ": the planted server was told the launch";
        EXPECT_EQ(statusOf(planter), 0) << c.what;
        for (int fd : {ready[0], ready[1], done[0], done[1], told[0], told[1]})
            ::close(fd);
    }
}

TEST_F(LocalSocketTest, AFloodOfIdleConnectionsNeitherKeepsALaunchOutNorStays) {
    ASSERT_EQ(server.listen(path), "");
    const int before = openDescriptors();
    // A program of the user's own that connects a thousand times and says nothing.
    int progress[2], stop[2];
    ASSERT_EQ(::pipe(progress) | ::pipe(stop), 0);
    constexpr int flood = 1000;
    const pid_t flooder = inChild([&] {
        rlimit limit{};
        ::getrlimit(RLIMIT_NOFILE, &limit);
        limit.rlim_cur = std::max<rlim_t>(limit.rlim_cur, std::min<rlim_t>(limit.rlim_max, 2048));
        ::setrlimit(RLIMIT_NOFILE, &limit);
        int made = 0;
        for (int i = 0; i < flood; ++i) {
            if (rawConnect(path) >= 0) ++made; // kept open, idle
            if (i == 100 && ::write(progress[1], "x", 1) != 1) return 2;
        }
        if (::write(progress[1], &made, sizeof made) != sizeof made) return 2;
        char x;
        return ::read(stop[0], &x, 1) == 1 ? 0 : 2;
    });
    // The server's side runs while the flood goes on: the launch is sent in the middle of it.
    ::fcntl(progress[0], F_SETFL, O_NONBLOCK);
    int most = 0;
    char x;
    runUntil(
        [&] {
            most = std::max(most, server.connections());
            return ::read(progress[0], &x, 1) == 1;
        },
        10000);
    auto sent = std::async(std::launch::async,
                           [&] { return sendToLocalServer(path, "activate\n\n", 3000); });
    while (sent.wait_for(std::chrono::milliseconds(0)) != std::future_status::ready) {
        QEventLoop loop;
        QTimer::singleShot(1, &loop, &QEventLoop::quit);
        loop.exec();
        most = std::max(most, server.connections());
    }
    EXPECT_TRUE(sent.get()) << "the launch did not get through the flood";
    EXPECT_EQ(received, (std::vector<QByteArray>{"activate"}));
    // The rest of the flood: taken, bounded, and dropped for saying nothing.
    int made = 0;
    runUntil(
        [&] {
            most = std::max(most, server.connections());
            return ::read(progress[0], &made, sizeof made) == sizeof made;
        },
        30000);
    EXPECT_GT(made, flood / 2) << "the flood did not get through to the server";
    EXPECT_LE(most, PosixLocalServer::mostConnections);
    EXPECT_LE(openDescriptors(), before + PosixLocalServer::mostConnections + 4);
    runUntil([&] { return server.connections() == 0; }, 3 * PosixLocalServer::connectionMs);
    EXPECT_EQ(server.connections(), 0) << "idle connections stay while their program lives";
    EXPECT_EQ(::write(stop[1], "x", 1), 1);
    EXPECT_EQ(statusOf(flooder), 0);
    for (int fd : {progress[0], progress[1], stop[0], stop[1]})
        ::close(fd);
}

TEST_F(LocalSocketTest, NoDescriptorLeftWaitsInsteadOfSpinning) {
#if defined(__SANITIZE_ADDRESS__)
    // The sanitizers' runtime needs descriptors of its own for its checks (a pipe to probe
    // memory), which the full table below denies it: it then reports faults that are none.
    GTEST_SKIP() << "a full descriptor table leaves the sanitizers' own checks none";
#endif
    const struct {
        const char* what;
        bool idleConnection; // one the server may give up for the launch
    } cases[] = {{"no connection to give up", false}, {"an idle connection open", true}};
    for (const auto& c : cases) {
        received.clear();
        PosixLocalServer own{[this](const QByteArray& m) { received.push_back(m); }, nullptr};
        const QString at = path + (c.idleConnection ? "-idle" : "");
        ASSERT_EQ(own.listen(at), "") << c.what;
        int idle = -1;
        if (c.idleConnection) {
            idle = rawConnect(at);
            runUntil([&] { return own.connections() == 1; }, wait);
            ASSERT_EQ(own.connections(), 1) << c.what;
        }
        // A launch waits in the queue while the process has no descriptor left for it.
        const int launch = rawConnect(at);
        ASSERT_GE(launch, 0) << c.what;
        ASSERT_EQ(::send(launch, "activate\n\n", 10, MSG_NOSIGNAL), 10) << c.what;
        rlimit saved{};
        ::getrlimit(RLIMIT_NOFILE, &saved);
        rlimit low = saved;
        low.rlim_cur = 64;
        ASSERT_EQ(::setrlimit(RLIMIT_NOFILE, &low), 0);
        std::vector<int> fillers;
        for (int fd; (fd = ::open("/dev/null", O_RDONLY | O_CLOEXEC)) >= 0;)
            fillers.push_back(fd);
        ASSERT_EQ(errno, EMFILE) << c.what;

        const double cpu = threadCpuSeconds();
        // The idle one given up for the launch, well before its own time would run out.
        runUntil([&] { return !received.empty(); },
                 c.idleConnection ? PosixLocalServer::connectionMs / 2 : 1000);
        const double spent = threadCpuSeconds() - cpu;
        for (int fd : fillers)
            ::close(fd);
        ::setrlimit(RLIMIT_NOFILE, &saved);
        // Spinning takes the whole second; waiting, a few hundredths at most.
        EXPECT_LT(spent, 0.2) << c.what << ": the server spun on the full descriptor table";
        EXPECT_EQ(received.empty(), !c.idleConnection) << c.what;
        // Once there are descriptors again, the launch gets through and is answered.
        runUntil([&] { return !received.empty(); }, wait);
        EXPECT_EQ(received, (std::vector<QByteArray>{"activate"})) << c.what;
        EXPECT_TRUE(heard(launch, wait).startsWith("ok\n")) << c.what;
        ::close(launch);
        if (idle >= 0) ::close(idle);
    }
}

} // namespace

#endif
