#include "platform/Fonts.hpp"

#include <QGuiApplication>

#include <gtest/gtest.h>

// Fonts and painting need a GUI application; the offscreen platform needs no
// display. "宋体" resolves as it does in the program.
int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    platform::installFontAliases();
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
