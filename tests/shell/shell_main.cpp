// The shell tests need a QApplication; they run under QT_QPA_PLATFORM=offscreen.
#include "shell/look.h"

#include <QApplication>

#include <gtest/gtest.h>

int main(int argc, char** argv) {
    ::testing::InitGoogleTest(&argc, argv);
    // Also when ctest lists the tests: the shell tests never need a real display.
    if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    // The fonts the game draws with, as it finds them on the player's machine.
    shell::installFontSubstitutes();
    return RUN_ALL_TESTS();
}
