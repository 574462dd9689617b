// The client tests' main: one QApplication for the in-process client, offscreen.
#include "client/clientstrings.h"
#include "client/settings.h"

#include <QApplication>
#include <gtest/gtest.h>

int main(int argc, char** argv)
{
    // Test discovery runs this binary too, without the test's environment: never need a display.
    if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    ::testing::InitGoogleTest(&argc, argv);
    clientSettingNames();
    QApplication app(argc, argv);
    QApplication::setQuitOnLastWindowClosed(false);
    addClientStrings();
    return RUN_ALL_TESTS();
}
