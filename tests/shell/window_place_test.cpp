#include "shell/qt_shell.h"

#include <QApplication>
#include <QMouseEvent>
#include <QScreen>
#include <QWidget>
#include <QWindow>

#include <gtest/gtest.h>

#ifdef _WIN32
#include <windows.h>
#endif

using namespace model;

namespace {

constexpr WindowName form1{"Form1"};
constexpr WindowName keyboardWindow{"Dialog6"};

// A window where the window manager, the player and the screen put it, and the model's idea
// of its place.
class WindowPlace : public ::testing::Test {
protected:
    WindowPlace() : shell(desktop, scheduler) {
        for (const WindowName name : {form1, keyboardWindow}) {
            WindowDesign w;
            w.name = name.name;
            w.frame = WindowFrame::None;
            w.rect = {7575, 6330, 2760, 1065};
            desktop.addDesign(w);
        }
    }
    ~WindowPlace() override { QApplication::processEvents(); }

    void show(WindowName name) {
        shell.deliver([&] { desktop.show(name); });
    }
    QWidget* widget() { return shell.widget(form1); }
    const Window& model() { return desktop.window(form1); }
    // The window manager moves the real window.
    void moveByDesktop(QPoint p) {
        widget()->windowHandle()->setPosition(p);
        QApplication::processEvents();
    }
    void mouse(QEvent::Type type, Qt::MouseButtons held) {
        const QPoint global = widget()->mapToGlobal(QPoint(3, 3));
        QMouseEvent e(type, QPointF(3, 3), QPointF(global), Qt::LeftButton, held, Qt::NoModifier);
        QApplication::sendEvent(widget(), &e);
    }

    Desktop desktop;
    Scheduler scheduler;
    shell::QtShell shell;
};

TEST_F(WindowPlace, AMoveByTheDesktopReachesTheModelAndTheModelsOwnMovesStayAsTheyWere) {
    show(form1);
    moveByDesktop({100, 120});
    EXPECT_EQ(model().left(), 1500);
    EXPECT_EQ(model().top(), 1800);

    // A place between two pixels stays the model's own when the window system confirms it.
    shell.deliver([&] { desktop.window(form1).move(3007, 4502); });
    QApplication::processEvents();
    EXPECT_EQ(widget()->geometry().topLeft(), QPoint(200, 300));
    EXPECT_EQ(model().left(), 3007);
    EXPECT_EQ(model().top(), 4502);
}

TEST_F(WindowPlace, AMoveByTheDesktopWhileAButtonIsHeldReachesTheModelAtTheRelease) {
    show(form1);
    mouse(QEvent::MouseButtonPress, Qt::LeftButton);
    moveByDesktop({100, 120});
    EXPECT_EQ(model().left(), 7575) << "the pointer is still measured from the game's place";
    mouse(QEvent::MouseButtonRelease, Qt::NoButton);
    EXPECT_EQ(model().left(), 1500);
    EXPECT_EQ(model().top(), 1800);
}

TEST_F(WindowPlace, AWindowPartlyOffTheScreenIsMovedInsideWhenShownAndOneThatFitsStays) {
    const QRect area = QGuiApplication::primaryScreen()->availableGeometry();
    shell.deliver([&] {
        desktop.window(keyboardWindow)
            .move((area.right() - 100) * twipsPerPixel, (area.bottom() - 20) * twipsPerPixel);
        desktop.show(keyboardWindow);
        desktop.show(form1);
    });
    QApplication::processEvents();
    QWidget* off = shell.widget(keyboardWindow);
    ASSERT_NE(off, nullptr);
    EXPECT_TRUE(area.contains(off->frameGeometry())) << "moved inside";
    EXPECT_EQ(desktop.window(keyboardWindow).left(), off->geometry().left() * twipsPerPixel);
    EXPECT_EQ(desktop.window(keyboardWindow).top(), off->geometry().top() * twipsPerPixel);
    EXPECT_EQ(widget()->geometry().topLeft(), QPoint(505, 422)) << "the strip fits";
    EXPECT_EQ(model().left(), 7575);
}

} // namespace

// The window system learns, as each window is mapped, whether it is to take the keys: a window
// that focuses new windows must leave them with the one the game made active.
TEST_F(WindowPlace, OnlyTheWindowTheGameMakesActiveIsMappedToTakeTheKeys) {
    const auto mappedToTakeKeys = [&](WindowName name) {
        return !shell.widget(name)->windowHandle()->property("_q_showWithoutActivating").toBool();
    };
    shell.deliver([&] {
        desktop.show(keyboardWindow);
        desktop.show(form1);
    });
    EXPECT_FALSE(mappedToTakeKeys(keyboardWindow));
    EXPECT_TRUE(mappedToTakeKeys(form1));

    shell.deliver([&] { desktop.window(keyboardWindow).setVisible(false); });
    show(keyboardWindow);
    EXPECT_TRUE(mappedToTakeKeys(keyboardWindow));
}

// What the shell raises itself after a round of changes: a window manager that activates a
// window raised by its program would take the keys from the window the game keeps active.
#ifdef _WIN32
// What the title bar and the task bar show: a window's caption, and nothing for a window
// without one (the name entry), where Windows' plugin would put the program's name.
TEST(WindowTitle, IsTheCaptionOrEmptyAsTheDesignHasIt) {
    Desktop desktop;
    Scheduler scheduler;
    shell::QtShell shell(desktop, scheduler);
    for (const char* caption : {"", "成績"}) {
        const std::string name = std::string("Titled") + (*caption ? "1" : "0");
        WindowDesign w;
        w.name = name;
        w.caption = caption;
        w.rect = {1500, 1500, 2760, 1065};
        desktop.addDesign(w);
        shell.deliver([&] { desktop.show(WindowName{name}); });
        QApplication::processEvents();
        wchar_t text[64] = L"?";
        GetWindowTextW(reinterpret_cast<HWND>(shell.widget(name)->winId()), text, 64);
        EXPECT_EQ(QString::fromWCharArray(text), QString::fromUtf8(caption)) << name;
    }
}
#endif

TEST(RaisesNeeded, WindowsMappedBeforeTheActiveOneThatKeepsTheKeysAreLeftToTheMapping) {
    using Names = std::vector<std::string>;
    struct Case {
        const char* what;
        Names raised, mapped;
        std::string activate;
        bool activeHasKeys;
        Names expected;
    };
    const Case cases[] = {
        {"every window shown again, the strip raised after each",
         {"Form1", "Dialog6", "Form1", "Dialog7", "Form1"},
         {"Dialog6", "Dialog7"},
         "Form1",
         true,
         {"Form1"}},
        {"the same while the strip does not have the keys",
         {"Form1", "Dialog6", "Form1", "Dialog7", "Form1"},
         {"Dialog6", "Dialog7"},
         "Form1",
         false,
         {"Form1", "Dialog6", "Form1", "Dialog7", "Form1"}},
        {"the keyboard shown behind the strip",
         {"Dialog6", "Form1"},
         {"Dialog6"},
         "Form1",
         true,
         {"Form1"}},
        {"a window shown and made active", {"Dialog2"}, {"Dialog2"}, "Dialog2", true, {"Dialog2"}},
        {"a window already shown raised before the one mapped",
         {"Dialog7", "Dialog6", "Form1"},
         {"Dialog6"},
         "Form1",
         true,
         {"Dialog7", "Dialog6", "Form1"}},
        {"windows mapped in another order than raised",
         {"Dialog6", "Dialog7", "Form1"},
         {"Dialog7", "Dialog6"},
         "Form1",
         true,
         {"Dialog6", "Dialog7", "Form1"}},
        {"a window mapped in front of the active one",
         {"Form1", "Dialog6"},
         {"Dialog6"},
         "Form1",
         true,
         {"Form1", "Dialog6"}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(shell::raisesNeeded(c.raised, c.mapped, c.activate, c.activeHasKeys), c.expected)
            << c.what;
}
