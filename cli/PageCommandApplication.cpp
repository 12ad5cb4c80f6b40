#include "cli/PageCommandApplication.hpp"

#include "platform/Fonts.hpp"

#include <cstdio>

namespace cli {
namespace {

int argc = 1;
char name[] = "marvisten-cli";
char* argv[] = {name, nullptr};

// Prepares Qt before the application exists, so that what Qt says while it
// starts is kept back too, and hands on the arguments.
int& quietArgc()
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    if (qEnvironmentVariableIsEmpty("QT_LOGGING_RULES")) {
        qInstallMessageHandler([](QtMsgType type, const QMessageLogContext&, const QString& message) {
            // Qt ends the program after a fatal message: its reason is worth reading.
            if (type == QtFatalMsg)
                std::fprintf(stderr, "marvisten-cli: %s\n", qPrintable(message));
        });
    }
    return argc;
}

} // namespace

PageCommandApplication::PageCommandApplication()
    : application_(quietArgc(), argv)
{
    platform::installFontAliases();
}

} // namespace cli
