// The main() of the GoogleTest programs, built by marvisten_test_main()
// (TestMain.cmake) with what a program needs: the application object (fonts
// and painting need a GUI application, widgets a widget application), the
// Windows font names installed as the programs install them, direct
// connections to the tests' own server. Qt's offscreen platform needs no
// display.

#if MARVISTEN_TEST_FONT_ALIASES
#include "platform/Fonts.hpp"
#endif

#if MARVISTEN_TEST_WIDGETS
#include <QApplication>
using TestApplication = QApplication;
#elif MARVISTEN_TEST_GUI
#include <QGuiApplication>
using TestApplication = QGuiApplication;
#else
#include <QCoreApplication>
using TestApplication = QCoreApplication;
#endif

#include <gtest/gtest.h>

#include <cstdlib>

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
#if MARVISTEN_TEST_DIRECT_NETWORK
    // The tests' server is on 127.0.0.1: no proxy may stand between it and
    // the program under test.
    for (const char* variable : {"http_proxy", "https_proxy", "all_proxy", "ALL_PROXY", "HTTPS_PROXY"})
        ::unsetenv(variable);
#endif
    TestApplication app(argc, argv);
#if MARVISTEN_TEST_FONT_ALIASES
    // "宋体" and the other Windows names resolve as they do in the programs.
    platform::installFontAliases();
#endif
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
