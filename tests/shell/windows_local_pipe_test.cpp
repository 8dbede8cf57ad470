// The hand-over's mutex and pipe on Windows (run under wine on Linux).
#ifdef _WIN32

#include "shell/windows_local_pipe.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QTimer>

#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <future>
#include <string>
#include <vector>

#include <windows.h>

#include <sddl.h>

namespace {

using shell::claimWindowsMutex;
using shell::sameUserAndSession;
using shell::sendToPipeServer;
using shell::windowsHandOverName;
using shell::WindowsPipeServer;

// A name of the test's own, so that runs side by side never meet.
QString uniqueName(const char* what) {
    return windowsHandOverName(QStringLiteral("%1-%2-%3")
                                   .arg(QLatin1String(what))
                                   .arg(GetCurrentProcessId())
                                   .arg(GetTickCount64()));
}

// Runs the event loop, as the game's does, until `done` says so or 5 seconds are over.
void runUntil(const std::function<bool()>& done) {
    QElapsedTimer clock;
    clock.start();
    while (!done() && clock.elapsed() < 5000)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
}

TEST(WindowsHandOver, TheNamesHoldTheUsersSidAndTheSession) {
    const QString name = windowsHandOverName(QStringLiteral("0123456789abcdef"));
    DWORD session = 0;
    ASSERT_TRUE(ProcessIdToSessionId(GetCurrentProcessId(), &session));
    EXPECT_TRUE(name.startsWith(QLatin1String("pimlet-S-1-"))) << name.toStdString();
    EXPECT_TRUE(name.endsWith(QStringLiteral("-%1-0123456789abcdef").arg(session)))
        << name.toStdString();
}

TEST(WindowsHandOver, OnlyAProcessOfTheSameUserAndSessionIsBelieved) {
    EXPECT_TRUE(sameUserAndSession(GetCurrentProcessId()));
    // No process has these numbers: Windows gives process ids in multiples of four.
    EXPECT_FALSE(sameUserAndSession(0xFFFFFFF1));
    EXPECT_FALSE(sameUserAndSession(3));
}

TEST(WindowsHandOver, OneCopyHoldsTheMutexAndTheNextFindsItHeld) {
    const QString name = uniqueName("mutex");
    void* first = nullptr;
    ASSERT_EQ(claimWindowsMutex(name, &first), "");
    ASSERT_NE(first, nullptr);
    void* second = reinterpret_cast<void*>(1);
    EXPECT_EQ(claimWindowsMutex(name, &second), "") << "another copy's claim is no fault";
    EXPECT_EQ(second, nullptr);
    // The claim ends with the copy that held it.
    CloseHandle(first);
    void* third = nullptr;
    EXPECT_EQ(claimWindowsMutex(name, &third), "");
    EXPECT_NE(third, nullptr);
    CloseHandle(third);
}

TEST(WindowsHandOver, AMutexOfTheNameThatAnotherOwnsIsInTheWay) {
    const QString name = uniqueName("planted");
    // Owned by Everyone and open to all, as another user could plant it. Windows itself lets
    // no one but an administrator name another owner: there the case cannot be made.
    PSECURITY_DESCRIPTOR planted = nullptr;
    ASSERT_TRUE(ConvertStringSecurityDescriptorToSecurityDescriptorW(
        L"O:WDD:(A;;GA;;;WD)", SDDL_REVISION_1, &planted, nullptr));
    SECURITY_ATTRIBUTES attributes{sizeof(SECURITY_ATTRIBUTES), planted, FALSE};
    const std::wstring full = L"Local\\" + name.toStdWString();
    const HANDLE other = CreateMutexW(&attributes, FALSE, full.c_str());
    LocalFree(planted);
    if (!other) GTEST_SKIP() << "no mutex of another owner can be made here";
    void* mine = nullptr;
    const std::string why = claimWindowsMutex(name, &mine);
    EXPECT_NE(why.find("another user"), std::string::npos) << why;
    EXPECT_EQ(mine, nullptr);
    CloseHandle(other);
}

TEST(WindowsHandOver, ALaunchIsAnsweredAndHandedOnAndAnythingElseIsNot) {
    struct Case {
        const char* what;
        QByteArray message;
        bool answered;
    };
    const std::vector<Case> cases = {
        {"a launch", "activate\nstartup-id=\nactivation-token=\n\n", true},
        {"the statistics", "statistics\nstartup-id=x\nactivation-token=\n\n", true},
        {"no end", QByteArray(5000, 'a'), false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::vector<QByteArray> received;
        WindowsPipeServer server([&](const QByteArray& text) { received.push_back(text); },
                                 nullptr);
        const QString name = uniqueName("pipe");
        ASSERT_EQ(server.listen(name), "");
        // The caller waits on a thread of its own while the server answers in the event loop.
        std::future<std::string> reply =
            std::async(std::launch::async, [&] { return sendToPipeServer(name, c.message, 3000); });
        runUntil(
            [&] { return reply.wait_for(std::chrono::seconds(0)) == std::future_status::ready; });
        ASSERT_EQ(reply.wait_for(std::chrono::seconds(5)), std::future_status::ready);
        const std::string why = reply.get();
        if (c.answered) {
            EXPECT_EQ(why, "");
            ASSERT_EQ(received.size(), 1u);
            EXPECT_EQ(received.front(), c.message.left(c.message.size() - 2));
        } else {
            EXPECT_NE(why, "");
            EXPECT_TRUE(received.empty());
        }
    }
}

TEST(WindowsHandOver, NoServerIsNoAnswer) {
    EXPECT_NE(sendToPipeServer(uniqueName("none"), "activate\n\n", 500), "");
}

} // namespace

#endif
