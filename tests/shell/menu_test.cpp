#include "shell/qt_shell.h"

#include <QAction>
#include <QApplication>
#include <QMenu>

#include <algorithm>

#include <gtest/gtest.h>

using namespace model;

namespace {

constexpr WindowName form1{"Form1"};

// The model's pop-up menu on the screen as Qt's own menu, and the player's answer back.
class ShellMenu : public ::testing::Test {
protected:
    ShellMenu() : shell(desktop, scheduler) {
        desktop.addDesign({.name = std::string(form1.name),
                           .frame = WindowFrame::None,
                           .rect = {0, 0, 2760, 1065}});
        desktop.on(form1).menuChosen = [this](int item) { chosen.push_back(item); };
        shell.deliver([&] { desktop.show(form1); });
    }
    ~ShellMenu() override { QApplication::processEvents(); }

    void open() {
        shell.deliver([&] {
            desktop.popUpMenu(form1, {{"スタート", "F1"}, {"統計", ""}, {"A&B", ""}},
                              {300 * twipsPerPixel, 200 * twipsPerPixel});
        });
    }

    Desktop desktop;
    Scheduler scheduler;
    shell::QtShell shell;
    std::vector<int> chosen;
};

TEST_F(ShellMenu, ShowsTheItemsWithTheirKeysAtThePointer) {
    open();
    QMenu* menu = shell.menu();
    ASSERT_NE(menu, nullptr);
    EXPECT_TRUE(menu->isVisible());
    EXPECT_EQ(menu->pos(), QPoint(300, 200));
    const QList<QAction*> actions = menu->actions();
    ASSERT_EQ(actions.size(), 3);
    EXPECT_EQ(actions[0]->text(), QStringLiteral("スタート\tF1"));
    EXPECT_EQ(actions[1]->text(), QStringLiteral("統計"));
    EXPECT_EQ(actions[2]->text(), QStringLiteral("A&&B")) << "an ampersand is no mnemonic";
    EXPECT_TRUE(actions[0]->shortcut().isEmpty()) << "the keys stay the window's";
}

TEST_F(ShellMenu, AChosenItemReachesTheWindowAndTheMenuCloses) {
    open();
    QMenu* menu = shell.menu();
    ASSERT_NE(menu, nullptr);
    // As Qt does when the player clicks an item: the menu hides, then the item is triggered.
    menu->hide();
    const QList<QAction*> actions = menu->actions();
    const auto statistics = std::ranges::find(actions, QStringLiteral("統計"), &QAction::text);
    ASSERT_NE(statistics, actions.end());
    (*statistics)->trigger();
    QApplication::processEvents();
    EXPECT_EQ(chosen, std::vector<int>{1}) << "the window is told the item's place in its menu";
    EXPECT_FALSE(desktop.menu());
    // A menu Qt only hid is gone too, so that menus do not pile up over a long session.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(shell.menu(), nullptr);
}

TEST_F(ShellMenu, AMenuClosedWithoutAChoiceClosesInTheModelAndANewOneReplacesIt) {
    open();
    QMenu* first = shell.menu();
    open();
    QApplication::processEvents();
    ASSERT_TRUE(desktop.menu()) << "the first menu's closing is not the second's";
    EXPECT_NE(shell.menu(), first);
    shell.menu()->close();
    QApplication::processEvents();
    EXPECT_FALSE(desktop.menu());
    EXPECT_TRUE(chosen.empty());
}

} // namespace
