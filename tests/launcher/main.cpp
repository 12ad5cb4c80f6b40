#include <QApplication>

#include <gtest/gtest.h>

#include <cstdlib>

// The progress window needs a widget application; the offscreen platform
// needs no display. The test server is on 127.0.0.1, so no proxy may stand
// between it and the launcher.
int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    for (const char* variable : {"http_proxy", "https_proxy", "all_proxy", "ALL_PROXY", "HTTPS_PROXY"}) {
        ::unsetenv(variable);
    }
    QApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
