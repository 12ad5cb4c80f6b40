#include "platform/Fonts.hpp"

#include <QApplication>

#include <gtest/gtest.h>

// The sheet draws text and the preview is a widget: both need an application
// object. The offscreen platform needs no display.
int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    platform::installFontAliases();
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
